// An application object whose settings are osw's.
#include "settingsapp.h"

CSettingsApp::CSettingsApp() : CWinApp("Ostrakine Development Environment")
{
    SetRegistryKey("Pellwick");
}
