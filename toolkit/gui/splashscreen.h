// The start-up picture: a borderless top-most window that goes after 3000 ms or at the first key or
// mouse-button press anywhere in the program, which it swallows.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

class CSplashScreen : public QWidget
{
    Q_OBJECT
  public:
    static void EnableSplashScreen(bool on);
    static void ShowSplashScreen(QWidget* parent = nullptr);
    static void HideSplashScreen();
    // Offered every event of the program first; true when the splash swallowed it.
    static bool PreTranslateAppMessage(QObject* receiver, QEvent* event);
    // The splash window while it exists.
    static CSplashScreen* Instance() { return c_pSplashWnd; }

    ~CSplashScreen() override;

  protected:
    explicit CSplashScreen(QWidget* parent, const QImage& bitmap);
    bool Create();
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    class CAppFilter;

    QImage m_bitmap;
    QTimer m_timer;

    static CSplashScreen* c_pSplashWnd;
    static bool c_bShowSplashWnd;
};
