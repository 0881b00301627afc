// Posting and sending calls to the user-interface thread.
#include "uithread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

// Both functions hand the call to Qt's event queue for the thread that context lives on.
void PostCall(QObject* context, std::function<void()> fn)
{
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

void SendCall(QObject* context, std::function<void()> fn)
{
    // A blocking queued call to one's own thread would deadlock.
    if (QThread::currentThread() == context->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(context, std::move(fn), Qt::BlockingQueuedConnection);
}
