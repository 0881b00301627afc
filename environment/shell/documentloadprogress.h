// The progress of a long document load in the main window's status bar, and Escape to stop it.
#pragma once

#include "documentloadobserver.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMainWindow;

// A load that takes longer than a moment, or whose window already shows the first lines of the
// file, shows "Loading name: n%" in the status bar and keeps the window painted. While it runs,
// clicks go nowhere and keys wait (the text they would act on is not all there yet): once the
// load is over the keys are carried out in the order they were typed, as if typed then (a load
// that failed drops them). Escape, or closing the main window, stops the load: the document is
// then not opened, the waiting keys are dropped, and nothing else changes.
class CDocumentLoadProgress : public QObject, public CDocumentLoadObserver
{
  public:
    // How long a load runs before it shows its progress and lets events through.
    static constexpr qint64 kMomentMs = 200;
    // How often the window is kept alive after that.
    static constexpr qint64 kIntervalMs = 40;

    explicit CDocumentLoadProgress(QMainWindow* frame);
    ~CDocumentLoadProgress() override;

    // Called once a load has ended (the event loop has let other work wait meanwhile).
    void SetFinishedHandler(std::function<void()> handler) { m_finished = std::move(handler); }
    // Stops the load that runs now (as Escape does); nothing when none runs.
    void Cancel() { m_cancelled = m_running; }

    void LoadStarted(const std::string& path, long long size) override;
    bool LoadProgress(long long done) override;
    void LoadShowsText() override;
    void LoadFinished(bool loaded) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowProgress(long long done);

    struct HeldKey {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
    };
    QPointer<QMainWindow> m_frame;
    std::vector<HeldKey> m_heldKeys;
    long long m_done = 0;
    std::function<void()> m_finished;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    std::string m_name;
    long long m_size = 0;
    int m_percent = -1;
    bool m_running = false;
    bool m_shown = false;
    bool m_cancelled = false;
};
