// The "General" page of the Options dialog: splash window, tip of the day and the last session at
// start-up.
#pragma once

#include "optionpage.h"

class QCheckBox;

class COptionPageGeneric : public COptionPage
{
    Q_OBJECT
  public:
    enum { IDD = 161, IDC_LOAD_LAST_PROJECT = 1084, IDC_SHOW_SPLASH = 1085, IDC_SHOW_TIPS = 1086 };

    COptionPageGeneric();

    bool DoDataExchange(bool save) override;
    void OnOK() override;

    bool m_bShowSplash;
    bool m_bLoadLastProject;
    bool m_bStartUp;

  private:
    QCheckBox* m_showSplash = nullptr;
    QCheckBox* m_showTips = nullptr;
    QCheckBox* m_loadLastProject = nullptr;
};
