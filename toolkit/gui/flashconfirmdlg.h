// The question before the flash memory is written, with its warning picture.
#pragma once

#include <QDialog>

class CFlashConfirmDlg : public QDialog
{
    Q_OBJECT
  public:
    enum { IDD = 153, IDC_PICTURE = 1037 };

    explicit CFlashConfirmDlg(QWidget* parent = nullptr);
};
