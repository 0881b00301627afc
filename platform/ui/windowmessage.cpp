// Registered window messages.
#include "windowmessage.h"

#include <QCoreApplication>
#include <map>
#include <mutex>
#include <string>

// Gives each message name one Qt event type for the life of the process, and posts messages of
// such types through Qt's event queue.
QEvent::Type RegisterWindowMessage(const char* name)
{
    static std::mutex lock;
    static std::map<std::string, QEvent::Type> registered;
    // Held over lookup and registration together, so two threads asking for a new name get the
    // same type.
    std::lock_guard<std::mutex> guard(lock);
    auto found = registered.find(name);
    if (found != registered.end())
        return found->second;
    const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    registered.emplace(name, type);
    return type;
}

bool PostMessage(QObject* receiver, QEvent::Type type, intptr_t wParam, intptr_t lParam,
                 std::any payload)
{
    if (!receiver)
        return false;
    // The event must be on the heap: Qt's queue takes ownership and deletes it after delivery.
    QCoreApplication::postEvent(receiver,
                                new CWindowMessage(type, wParam, lParam, std::move(payload)));
    return true;
}
