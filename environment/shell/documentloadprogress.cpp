// The progress of a long document load in the main window's status bar, and Escape to stop it.
#include "documentloadprogress.h"

#include "startupjobs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QStatusBar>
#include <algorithm>

CDocumentLoadProgress::CDocumentLoadProgress(QMainWindow* frame) : m_frame(frame) {}

CDocumentLoadProgress::~CDocumentLoadProgress()
{
    if (m_shown)
        qApp->removeEventFilter(this);
}

void CDocumentLoadProgress::LoadStarted(const std::string& path, long long size)
{
    const size_t slash = path.find_last_of('/');
    m_name = slash == std::string::npos ? path : path.substr(slash + 1);
    m_size = size;
    m_percent = -1;
    m_running = true;
    m_shown = false;
    m_cancelled = false;
    m_lastEvents = 0;
    m_clock.start();
}

bool CDocumentLoadProgress::LoadProgress(long long done)
{
    m_done = done;
    const qint64 now = m_clock.elapsed();
    if ((!m_shown && now < kMomentMs) || now - m_lastEvents < kIntervalMs)
        return !m_cancelled;
    m_lastEvents = now;
    ShowProgress(done);
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    return !m_cancelled;
}

void CDocumentLoadProgress::LoadShowsText()
{
    // The first screen is painted now, not after the next interval.
    m_lastEvents = m_clock.elapsed();
    ShowProgress(m_done);
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    // A file opened at start-up: the work held back for the first paint runs now, while the rest
    // loads, and not only once the whole file is in.
    CStartupJobs::Release();
}

void CDocumentLoadProgress::ShowProgress(long long done)
{
    if (!m_shown) {
        m_shown = true;
        qApp->installEventFilter(this);
    }
    const int percent = m_size > 0 ? static_cast<int>(std::min(done, m_size) * 100 / m_size) : 0;
    if (percent != m_percent && m_frame) {
        m_percent = percent;
        m_frame->statusBar()->showMessage(QStringLiteral("Loading %1: %2%  (Esc stops)")
                                              .arg(QString::fromStdString(m_name))
                                              .arg(percent));
    }
}

void CDocumentLoadProgress::LoadFinished(bool loaded)
{
    if (m_shown) {
        qApp->removeEventFilter(this);
        if (m_frame)
            m_frame->statusBar()->clearMessage();
    }
    m_running = false;
    m_shown = false;
    m_done = 0;
    // The keys typed meanwhile reach their windows now, after the work that the load is part of
    // (a jump to a line, the focus) is done; a stopped or failed load drops them with the rest.
    std::vector<HeldKey> held = std::move(m_heldKeys);
    m_heldKeys.clear();
    if (loaded && !m_cancelled)
        for (HeldKey& key : held)
            if (key.receiver)
                QCoreApplication::postEvent(key.receiver, key.event.release());
    if (m_finished)
        m_finished();
}

bool CDocumentLoadProgress::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken as the key's own, so no shortcut carries out a command meanwhile.
        event->accept();
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_cancelled = true;
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            if (event->type() == QEvent::KeyPress)
                m_cancelled = true;
            return true;
        }
        // The window system's key goes on to the widget with the focus, which keeps it.
        if (!watched->isWidgetType())
            return false;
        m_heldKeys.push_back(
            {watched,
             std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text(),
                                         key->isAutoRepeat(), static_cast<quint16>(key->count()))});
        return true;
    }
    case QEvent::Close:
        // Closing the window stops the load first; the window stays for the user to close.
        if (watched == m_frame) {
            m_cancelled = true;
            event->ignore();
            return true;
        }
        return false;
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}
