// A keyboard hook for the whole program.
#include "keyboardhook.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace
{

// Sends the application's key events to the virtual handlers of one hook object. This pointer
// holds the active hook, or null; Install and Uninstall keep it in step with the event filter on
// the application object, and eventFilter passes on what the handlers do not swallow.
CKeyboardHook* g_activeHook = nullptr;

} // namespace

CKeyboardHook::~CKeyboardHook()
{
    Uninstall();
}

bool CKeyboardHook::Install()
{
    if (g_activeHook || !QCoreApplication::instance())
        return false;
    QCoreApplication::instance()->installEventFilter(this);
    g_activeHook = this;
    return true;
}

void CKeyboardHook::Uninstall()
{
    // An object that is not active must not clear another hook's registration.
    if (g_activeHook != this)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    g_activeHook = nullptr;
}

bool CKeyboardHook::IsInstalled() const
{
    return g_activeHook == this;
}

bool CKeyboardHook::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return KeyDown(*static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        return KeyUp(*static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride:
        if (ClaimsKey(*static_cast<QKeyEvent*>(event))) {
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which then
            // reaches KeyDown.
            event->accept();
            return true;
        }
        break;
    case QEvent::ApplicationDeactivate:
        KeyboardLost();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
