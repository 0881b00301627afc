// The start-up picture of the toolkit.
#include "splashscreen.h"

#include "toolkitres.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>

CSplashScreen* CSplashScreen::c_pSplashWnd = nullptr;
bool CSplashScreen::c_bShowSplashWnd = false;

// Offers the program's events to the splash screen before their receivers see them.
class CSplashScreen::CAppFilter : public QObject
{
  public:
    using QObject::QObject;
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        return CSplashScreen::PreTranslateAppMessage(receiver, event);
    }
};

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
    if (!splash->Create()) {
        delete splash;
        return;
    }
    c_pSplashWnd = splash;
    splash->repaint();
}

CSplashScreen::CSplashScreen(QWidget* parent, const QImage& bitmap)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_bitmap(bitmap)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_bitmap.size());
    setWindowTitle(QApplication::applicationName());
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [] { HideSplashScreen(); });
    // Lives as long as the splash window: a child of it.
    qApp->installEventFilter(new CAppFilter(this));
}

CSplashScreen::~CSplashScreen()
{
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
}

bool CSplashScreen::Create()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    m_timer.start(3000);
    return true;
}

void CSplashScreen::HideSplashScreen()
{
    CSplashScreen* splash = c_pSplashWnd;
    if (!splash)
        return;
    splash->m_timer.stop();
    c_pSplashWnd = nullptr;
    splash->hide();
    splash->deleteLater();
    if (QWidget* main = QApplication::activeWindow())
        main->update();
}

bool CSplashScreen::PreTranslateAppMessage(QObject*, QEvent* event)
{
    if (!c_pSplashWnd)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        HideSplashScreen();
        return true;
    default:
        return false;
    }
}

void CSplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_bitmap);
}

void CSplashScreen::keyPressEvent(QKeyEvent*)
{
    HideSplashScreen();
}

void CSplashScreen::mousePressEvent(QMouseEvent*)
{
    HideSplashScreen();
}

void CSplashScreen::mouseDoubleClickEvent(QMouseEvent*)
{
    HideSplashScreen();
}
