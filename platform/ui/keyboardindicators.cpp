// Lock indicators from the X keyboard extension, through the display Qt opened.
#include "keyboardindicators.h"

#include <QGuiApplication>
#include <X11/XKBlib.h>

// Asks the X server, over Qt's own display connection, whether a lock light is on, and returns an
// empty optional when a step on the way yields nothing.
std::optional<bool> KeyboardIndicatorState(KeyIndicator indicator)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr)
        return std::nullopt;
    const char* name = indicator == KeyIndicator::CapsLock  ? "Caps Lock"
                       : indicator == KeyIndicator::NumLock ? "Num Lock"
                                                            : "Scroll Lock";
    // True asks only for an existing atom: a name unknown to the server gives None instead of
    // being created.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return std::nullopt;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on == True;
}
