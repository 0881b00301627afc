// An application object for tests of windows that keep settings: it stands for osw, so the
// profile functions read and write osw's key in the registry (a test's sandbox).
#pragma once

#include "winapp.h"

class CSettingsApp : public CWinApp
{
  public:
    CSettingsApp();
    bool InitInstance() override { return true; }
};
