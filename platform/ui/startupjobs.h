// Start-up work that the main window's first paint does not need, run once that paint is done.
#pragma once

#include <functional>

class QObject;

class CStartupJobs
{
  public:
    // Runs job for context when the event loop next turns; while jobs are held, once they are
    // released instead. A job whose context is gone by then is dropped.
    static void Post(QObject* context, std::function<void()> job);
    // From now on posted jobs wait for Release: the program holds them while its main window
    // comes up, so that they do not run before the window's first paint.
    static void Hold();
    // Runs the jobs held, in the order they were posted (and those they post in turn), and posts
    // later jobs at once again.
    static void Release();
    static bool IsHeld();
};
