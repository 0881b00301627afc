// The start-up picture of the toolkit.
#include "splashscreen.h"

#include "toolkitres.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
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

namespace
{

Qt::KeyboardModifiers ModifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

bool CSplashScreen::PreTranslateAppMessage(QObject*, QEvent* event)
{
    // The key that closed the splash goes nowhere: its press after the shortcut check, and when
    // it was a modifier, every key pressed with it held (Ctrl+F must not run Flash).
    static int s_swallowKey = 0;
    static Qt::KeyboardModifiers s_held = Qt::NoModifier;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride ||
        type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyRelease) {
            s_held &= ~ModifierOfKey(key->key());
        } else if (s_held != Qt::NoModifier && (key->modifiers() & s_held)) {
            event->accept();
            return true;
        } else if (type == QEvent::KeyPress && s_swallowKey != 0) {
            const bool same = key->key() == s_swallowKey;
            s_swallowKey = 0;
            if (same)
                return true;
        }
    }
    if (!c_pSplashWnd)
        return false;
    switch (type) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // Shortcuts are matched before the key press arrives: accepting the check keeps an
        // accelerator from running, and the press itself is swallowed when it comes.
        const auto* key = static_cast<QKeyEvent*>(event);
        s_swallowKey = type == QEvent::ShortcutOverride ? key->key() : 0;
        s_held = ModifierOfKey(key->key()) | (key->modifiers() & ~Qt::KeypadModifier);
        event->accept();
        HideSplashScreen();
        return true;
    }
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
