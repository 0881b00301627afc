// The splash window of osw.
#include "splashwnd.h"

#include "shellbitmaps.h"
#include "winapp.h"

#include <QGuiApplication>
#include <QScreen>

// Keeps at most one splash window registered in c_pSplashWnd: ShowSplash creates and stores it,
// HideSplash or the destructor clears it. EnableSplash(true) has to come first, because ShowSplash
// does nothing while the flag is false.
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;
bool CSplashWnd::c_bShowSplashWnd = false;

void CSplashWnd::EnableSplash(bool enable)
{
    c_bShowSplashWnd = enable;
}

void CSplashWnd::ShowSplash(QWidget* parent)
{
    if (!c_bShowSplashWnd || c_pSplashWnd)
        return;
    const QImage bitmap = LoadShellBitmap(IDB_SPLASH);
    if (bitmap.isNull())
        return;
    auto* splash = new CSplashWnd(parent, bitmap);
    c_pSplashWnd = splash;
    // Centred on its owner, or on the screen without one.
    QRect area;
    if (parent)
        area = parent->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    splash->Start(area, SPLASH_TIMER_MS);
}

CSplashWnd::CSplashWnd(QWidget* parent, const QImage& bitmap) : CSplashBase(parent, bitmap) {}

CSplashWnd::~CSplashWnd()
{
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
}

void CSplashWnd::HideSplash()
{
    CSplashWnd* splash = c_pSplashWnd;
    if (!splash)
        return;
    // Cleared before the window is hidden, so a nested HideSplash finds null and returns at once.
    c_pSplashWnd = nullptr;
    splash->HideWindow();
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd)
        app->m_pMainWnd->repaint();
}

void CSplashWnd::Dismiss()
{
    // A window that is no longer the registered one hides only itself and leaves the current one
    // alone.
    if (c_pSplashWnd == this)
        HideSplash();
    else
        HideWindow();
}
