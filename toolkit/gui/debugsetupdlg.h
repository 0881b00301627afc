// The debug set-up: port, application file and optional console log, with what the application is.
#pragma once

#include "setupdlgbase.h"

class CColorLabel;
class QCheckBox;

class CDebugSetupDlg : public CSetupDlgBase
{
    Q_OBJECT
  public:
    enum {
        IDD = 135,
        IDC_LOG_BROWSE = 1016,
        IDC_LOG = 1017,
        IDC_TIME = 1021,
        IDC_BSS = 1022,
        IDC_RANGE = 1023,
        IDC_LOG_PATH = 1024,
        IDC_CODE = 1032,
        IDC_DATA = 1033,
    };

    CDebugSetupDlg(CAppImage& image, QWidget* parent = nullptr);

    // Empty when the log box is not ticked.
    std::string LogPath() const { return m_logPath; }

    void OnLogBrowse();

  public Q_SLOTS:
    void accept() override;

  protected:
    void AddControls(QGridLayout& grid, int& row) override;
    void FillValueLabels() override;
    void ClearValueLabels() override;

  private:
    std::string m_logPath;
    QCheckBox* m_log = nullptr;
    CColorLabel* m_logLabel = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_code = nullptr;
    QLabel* m_data = nullptr;
    QLabel* m_bss = nullptr;
    QLabel* m_range = nullptr;
    QLabel* m_time = nullptr;
};
