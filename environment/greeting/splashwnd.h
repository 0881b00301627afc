// The splash window of osw: the start-up picture for four seconds, gone at the first key or
// mouse-button press anywhere in the program, which goes nowhere.
#pragma once

#include "splashbase.h"

class CSplashWnd : public CSplashBase
{
    Q_OBJECT
  public:
    static constexpr int SPLASH_TIMER_MS = 4000;

    // Allows or forbids the splash window for this process (forbidden at start).
    static void EnableSplash(bool enable);
    // Shows the splash window, owned by parent, when allowed and none is up.
    static void ShowSplash(QWidget* parent = nullptr);
    // Stops the timer, destroys the window and repaints the main window at once.
    static void HideSplash();
    // The splash window while it exists.
    static CSplashWnd* Instance() { return c_pSplashWnd; }

    ~CSplashWnd() override;

  protected:
    CSplashWnd(QWidget* parent, const QImage& bitmap);
    void Dismiss() override;

  private:
    static CSplashWnd* c_pSplashWnd;
    static bool c_bShowSplashWnd;
};
