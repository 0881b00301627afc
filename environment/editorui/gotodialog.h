// CGotoDialog: asks for the line to go to, from 1 to the document's last line.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CGotoDialog : public QDialog
{
    Q_OBJECT

  public:
    explicit CGotoDialog(int maxLine, QWidget* parent = nullptr);

    // The proposed line before the dialog runs; the chosen one after OK.
    long m_nLine = 1;

    int exec() override;
    void accept() override;

    QLineEdit* LineEdit() const { return m_edit; }
    QSpinBox* UpDown() const { return m_upDown; }
    QPushButton* OkButton() const { return m_ok; }
    // What is wrong with the text typed, shown while typing; empty for a line of the text.
    QLabel* Report() const { return m_report; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The edit's text as a whole number of any value; false when it is none.
    bool ReadLine(long& line) const;
    // The message for the edit's text: no number, or a number outside the lines; empty when it
    // is a line.
    std::string Problem() const;
    void OnEditChanged();

    int m_maxLine;
    QLineEdit* m_edit = nullptr;
    QSpinBox* m_upDown = nullptr;
    QPushButton* m_ok = nullptr;
    QLabel* m_report = nullptr;
};
