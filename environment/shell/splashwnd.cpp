// The splash window of osw.
#include "splashwnd.h"

#include "shellbitmaps.h"
#include "winapp.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

// Shows one start-up picture at a time and takes it down on a timer, a key press or a click. The
// static pointer is the shared state: showing sets it, hiding clears it, and the application-wide
// event filter acts only while it is set. EnableSplash must come before ShowSplash, which
// otherwise does nothing.
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;
bool CSplashWnd::c_bShowSplashWnd = false;

// Offers the program's events to the splash window before their receivers see them.
class CSplashWnd::CInputFilter : public QObject
{
  public:
    using QObject::QObject;
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        return CSplashWnd::FilterStartupInput(receiver, event);
    }
};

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
    if (area.isValid())
        splash->move(area.center() - QPoint(splash->width() / 2, splash->height() / 2));
    splash->show();
    splash->m_timer.start(SPLASH_TIMER_MS);
    // Paints at once instead of waiting for the event loop, which start-up may not have reached
    // yet.
    splash->repaint();
}

CSplashWnd::CSplashWnd(QWidget* parent, const QImage& bitmap)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_bitmap(bitmap)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_bitmap.size());
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [] { HideSplash(); });
    // A child of the splash window: it goes with it.
    qApp->installEventFilter(new CInputFilter(this));
}

CSplashWnd::~CSplashWnd()
{
    // A hidden window is deleted later, when a newer one may already be registered; that one's
    // pointer must survive.
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
}

void CSplashWnd::HideSplash()
{
    CSplashWnd* splash = c_pSplashWnd;
    if (!splash)
        return;
    splash->m_timer.stop();
    // Cleared first, so that a repeated call returns early and the filter lets further input
    // through although the window still exists.
    c_pSplashWnd = nullptr;
    splash->hide();
    // The call can come from this window's own timer or filter, so deleting it right here would
    // destroy objects whose code is still running.
    splash->deleteLater();
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd)
        app->m_pMainWnd->repaint();
}

bool CSplashWnd::FilterStartupInput(QObject*, QEvent* event)
{
    if (!c_pSplashWnd)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so that a key that is a shortcut arrives as a key press, which is swallowed.
        event->accept();
        return true;
    case QEvent::KeyPress:
        HideSplash();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        // Other buttons reach their receivers and leave the splash up.
        if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
            return false;
        HideSplash();
        return true;
    }
    default:
        return false;
    }
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(0, 0, m_bitmap);
}
