// The toolkit's start-up picture: bitmap 142 for 3000 ms, gone at the first key or mouse-button
// press anywhere in the program, which goes nowhere.
#pragma once

#include "splashbase.h"

class CSplashScreen : public CSplashBase
{
    Q_OBJECT
  public:
    static constexpr int SPLASH_TIMER_MS = 3000;

    static void EnableSplashScreen(bool on);
    // Shows the splash, owned by parent and centred on the screen, when enabled and none is up.
    static void ShowSplashScreen(QWidget* parent = nullptr);
    // Stops the timer, destroys the window and updates the main window.
    static void HideSplashScreen();
    // The splash window while it exists.
    static CSplashScreen* Instance() { return c_pSplashWnd; }

    ~CSplashScreen() override;

  protected:
    CSplashScreen(QWidget* parent, const QImage& bitmap);
    void Dismiss() override;

  private:
    static CSplashScreen* c_pSplashWnd;
    static bool c_bShowSplashWnd;
};
