// The toolkit's application object: the splash screen, the settings' names and the main dialog,
// which runs for the whole life of the program.
#pragma once

#include "registrysettings.h"
#include "winapp.h"

class CAppApp : public CWinApp
{
  public:
    CAppApp();

    bool InitInstance() override;

    CRegistrySettings& m_settings;
};
