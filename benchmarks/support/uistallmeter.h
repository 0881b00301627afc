// How long the user-interface thread was held at the most: a precise 5 ms ticker on the thread
// notes the longest gap between its ticks while the benchmark's work runs.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace benchsupport
{

class CUiStallMeter
{
  public:
    CUiStallMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestGap = std::max(m_longestGap, now - m_lastTick);
            m_lastTick = now;
        });
    }

    // Starts the clock and the ticker.
    void Start()
    {
        m_lastTick = 0;
        m_longestGap = 0;
        m_clock.start();
        m_ticker.start(5);
    }
    void Stop() { m_ticker.stop(); }

    // Nanoseconds since Start.
    qint64 Elapsed() const { return m_clock.nsecsElapsed(); }
    qint64 LongestGap() const { return m_longestGap; }

    // Runs the event loop until done() holds (true) or the milliseconds since Start have passed.
    template <typename Done> bool RunUntil(Done done, qint64 deadlineMs)
    {
        while (!done()) {
            if (m_clock.elapsed() > deadlineMs)
                return false;
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        return true;
    }

  private:
    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_lastTick = 0;
    qint64 m_longestGap = 0;
};

} // namespace benchsupport
