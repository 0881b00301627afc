// What the start-up pictures of osw and the toolkit share: a borderless top-most window showing a
// bitmap unscaled, gone after its time or at the first key or mouse-button press anywhere in the
// program. The press that closes it goes nowhere, nor does a key pressed while a modifier that
// closed it is still held, so an accelerator typed at start-up never runs.
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class CSplashBase : public QWidget
{
    Q_OBJECT
  public:
    ~CSplashBase() override;

  protected:
    CSplashBase(QWidget* parent, const QImage& bitmap);

    // Centres the window on area (when valid), shows it, paints it at once and starts the timer
    // of durationMs. From then on the program's input is offered to the splash first.
    void Start(const QRect& area, int durationMs);
    // The time ran out, or a press closed the splash: the subclass hides it (HideWindow).
    virtual void Dismiss() = 0;
    // Stops the timer, hides the window and deletes it once control returns to the event loop.
    void HideWindow();

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    class CInputFilter;

    QImage m_bitmap;
    QTimer m_timer;
    bool m_hidden = false;
    // The filter may go before the window (once the window is hidden and no key is pending).
    QPointer<QObject> m_filter;
};
