// The Set Active Configuration dialog: the build configurations in a sorted list, the active one
// selected; OK makes the selected one active.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

class CActiveProfileDialog : public QDialog
{
    Q_OBJECT
  public:
    static constexpr int IDD = 224;
    static constexpr int IDC_LIST = 1216;

    explicit CActiveProfileDialog(QWidget* parent = nullptr);

    void accept() override;

  private:
    void OnSelectionChanged();

    QListWidget* m_list;
    QPushButton* m_ok;
};
