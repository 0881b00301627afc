// Reaching the user-interface thread from workers: "post" queues a call, "send" waits for it.
#pragma once

#include <functional>

class QObject;

// Queues fn to run on the thread of context (the equivalent of posting a window message).
void PostCall(QObject* context, std::function<void()> fn);
// Runs fn on the thread of context and waits until it ran; called on that thread, runs it at once.
// The caller must hold no lock that the user-interface thread may want.
void SendCall(QObject* context, std::function<void()> fn);
