// The start-up picture shared by osw and the toolkit.
#include "splashbase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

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

bool IsKeyEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::ShortcutOverride ||
           type == QEvent::KeyRelease;
}

} // namespace

// Sees every event of the program before its receiver. It outlives the splash window until the
// key that closed it is fully dealt with: the modifiers it held may be released long after the
// window has gone.
class CSplashBase::CInputFilter : public QObject
{
  public:
    explicit CInputFilter(CSplashBase* splash) : QObject(qApp), m_splash(splash)
    {
        qApp->installEventFilter(this);
    }

    // The splash window is being destroyed (it is told before its widget part goes, so that no
    // event seen meanwhile reaches it).
    void Forget()
    {
        m_splash = nullptr;
        ReleaseWhenDone();
    }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        (void)receiver;
        const bool swallowed = Filter(event);
        ReleaseWhenDone();
        return swallowed;
    }

  private:
    bool SplashShown() const { return m_splash && !m_splash->m_hidden; }

    // The filter goes once the splash is no longer shown and nothing is left to swallow.
    void ReleaseWhenDone()
    {
        if (!SplashShown() && m_held == Qt::NoModifier && m_swallowKey == 0)
            deleteLater();
    }

    bool Filter(QEvent* event)
    {
        const QEvent::Type type = event->type();
        // A release that went to another program is never seen: leaving the program, or a key
        // pressed without the modifier, says the modifier is no longer held.
        if (type == QEvent::ApplicationDeactivate) {
            m_held = Qt::NoModifier;
            m_swallowKey = 0;
        }
        if (IsKeyEvent(type)) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (type != QEvent::KeyRelease && ModifierOfKey(key->key()) == Qt::NoModifier)
                m_held &= key->modifiers();
            if (type == QEvent::KeyRelease) {
                m_held &= ~ModifierOfKey(key->key());
            } else if (m_held != Qt::NoModifier && (key->modifiers() & m_held)) {
                // Pressed with a modifier that closed the splash (Ctrl, then F).
                event->accept();
                return true;
            } else if (type == QEvent::KeyPress && m_swallowKey != 0) {
                const bool same = key->key() == m_swallowKey;
                m_swallowKey = 0;
                if (same)
                    return true;
            }
        }
        if (!SplashShown())
            return false;
        switch (type) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            // Shortcuts are matched before the key press arrives: accepting the check keeps an
            // accelerator from running, and the press itself is swallowed when it comes.
            const auto* key = static_cast<QKeyEvent*>(event);
            m_swallowKey = type == QEvent::ShortcutOverride ? key->key() : 0;
            m_held = ModifierOfKey(key->key()) | (key->modifiers() & ~Qt::KeypadModifier);
            event->accept();
            m_splash->Dismiss();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick: {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
                return false;
            m_splash->Dismiss();
            return true;
        }
        default:
            return false;
        }
    }

    CSplashBase* m_splash;
    int m_swallowKey = 0;
    Qt::KeyboardModifiers m_held = Qt::NoModifier;
};

CSplashBase::CSplashBase(QWidget* parent, const QImage& bitmap)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_bitmap(bitmap)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The bitmap covers the whole window: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_bitmap.size());
    // The times are exact; a coarse timer may fire up to 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { Dismiss(); });
}

CSplashBase::~CSplashBase()
{
    if (m_filter)
        static_cast<CInputFilter*>(m_filter.data())->Forget();
}

void CSplashBase::Start(const QRect& area, int durationMs)
{
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    m_filter = new CInputFilter(this);
    show();
    m_timer.start(durationMs);
    repaint();
}

void CSplashBase::HideWindow()
{
    m_hidden = true;
    m_timer.stop();
    hide();
    deleteLater();
}

void CSplashBase::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(0, 0, m_bitmap);
}

void CSplashBase::keyPressEvent(QKeyEvent*)
{
    Dismiss();
}

void CSplashBase::mousePressEvent(QMouseEvent*)
{
    Dismiss();
}
