// The flash set-up: port and application file, with what the application is and how much flash
// memory it leaves to the user.
#pragma once

#include "setupdlgbase.h"

class CFlashSetupDlg : public CSetupDlgBase
{
    Q_OBJECT
  public:
    enum {
        IDD = 137,
        IDC_TIME = 1021,
        IDC_FLASH_USED = 1035,
        IDC_FLASH_FREE = 1036,
    };

    CFlashSetupDlg(CAppImage& image, QWidget* parent = nullptr);

  public Q_SLOTS:
    void accept() override;

  protected:
    void AddControls(QGridLayout& grid, int& row) override;
    void FillValueLabels() override;
    void ClearValueLabels() override;

  private:
    QLabel* m_version = nullptr;
    QLabel* m_used = nullptr;
    QLabel* m_free = nullptr;
    QLabel* m_time = nullptr;
};
