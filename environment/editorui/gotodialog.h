// CGotoDialog: asks for the line to go to, from 1 to the document's last line.
#pragma once

#include <QDialog>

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

  private:
    // The line in the edit when it is a number from 1 to the highest line.
    bool ReadLine(long& line) const;
    void OnEditChanged();

    int m_maxLine;
    QLineEdit* m_edit = nullptr;
    QSpinBox* m_upDown = nullptr;
    QPushButton* m_ok = nullptr;
};
