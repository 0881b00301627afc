// One page of the Options dialog: it copies its options when it is built, loads its controls when
// it is first shown, checks and takes them back when it is left or the dialog ends with OK, and
// writes them into the options on OK.
#pragma once

#include <QWidget>
#include <string>

class COptionPage : public QWidget
{
    Q_OBJECT
  public:
    COptionPage(int dialogId, const std::string& caption);

    const std::string& Caption() const { return m_caption; }
    // Whether the page's window was made (it was shown once): only such pages take part in OK.
    bool IsCreated() const { return m_created; }
    // Makes the page's window now (loads the controls and runs the page's initialisation).
    void Create();

    // Moves the values between the controls and the members; false when a control holds a value
    // of the wrong form (the user was told, and the control has the focus).
    virtual bool DoDataExchange(bool save) = 0;
    // Writes the members into the options.
    virtual void OnOK() = 0;

  protected:
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent* event) override;

  private:
    std::string m_caption;
    bool m_created = false;
};
