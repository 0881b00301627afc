// The toolkit's application object.
#include "appapp.h"

#include "appdlg.h"
#include "splashscreen.h"

#include <QApplication>

CAppApp::CAppApp() : CWinApp("Ostrakine Toolkit"), m_settings(TheRegistrySettings()) {}

bool CAppApp::InitInstance()
{
    QApplication::setStyle("Fusion");
    CSplashScreen::EnableSplashScreen(true);
    CSplashScreen::ShowSplashScreen(nullptr);
    m_settings.SetNames(nullptr, "Pellwick", "Ostrakine Toolkit");

    CAppDlg dlg;
    m_pMainWnd = &dlg;
    dlg.exec();
    m_pMainWnd = nullptr;
    // The program ends when the main dialog closes.
    return false;
}
