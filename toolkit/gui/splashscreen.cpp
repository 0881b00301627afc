// The start-up picture of the toolkit.
#include "splashscreen.h"

#include "toolkitres.h"

#include <QApplication>
#include <QScreen>

// Keeps track of one start-up picture at a time: ShowSplashScreen creates it only if enabled
// beforehand, and hiding or destroying it empties c_pSplashWnd so that another can be shown.
CSplashScreen* CSplashScreen::c_pSplashWnd = nullptr;
bool CSplashScreen::c_bShowSplashWnd = false;

void CSplashScreen::EnableSplashScreen(bool on)
{
    c_bShowSplashWnd = on;
}

void CSplashScreen::ShowSplashScreen(QWidget* parent)
{
    if (!c_bShowSplashWnd || c_pSplashWnd)
        return;
    const QImage bitmap = LoadBitmapResource(IDB_SPLASH);
    if (bitmap.isNull())
        return;
    auto* splash = new CSplashScreen(parent, bitmap);
    c_pSplashWnd = splash;
    QRect area;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    splash->Start(area, SPLASH_TIMER_MS);
}

CSplashScreen::CSplashScreen(QWidget* parent, const QImage& bitmap) : CSplashBase(parent, bitmap)
{
    setWindowTitle(QApplication::applicationName());
}

CSplashScreen::~CSplashScreen()
{
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
}

void CSplashScreen::HideSplashScreen()
{
    CSplashScreen* splash = c_pSplashWnd;
    if (!splash)
        return;
    // Emptied before HideWindow, so a destructor run during that call finds nothing to reset.
    c_pSplashWnd = nullptr;
    splash->HideWindow();
    if (QWidget* main = QApplication::activeWindow())
        main->update();
}

// The tracked splash goes through HideSplashScreen, which also repaints the active window; any
// other just hides itself.
void CSplashScreen::Dismiss()
{
    if (c_pSplashWnd == this)
        HideSplashScreen();
    else
        HideWindow();
}
