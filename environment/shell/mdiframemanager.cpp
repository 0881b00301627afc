// The document windows in the order of their last use, and the keys that walk it.
#include "mdiframemanager.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <algorithm>

CMDIFrameManager::CMDIFrameManager() = default;

CMDIFrameManager::~CMDIFrameManager()
{
    // The windows may outlive the manager: their ends must not reach it any more.
    for (QMdiSubWindow* frame : m_order)
        disconnect(frame, nullptr, this, nullptr);
}

bool CMDIFrameManager::Attach(QMdiArea* mdiArea)
{
    m_mdiArea = mdiArea;
    if (mdiArea) {
        // When a window closes, the one used before it becomes active, as the order says.
        mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
        connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* frame) {
            if (frame)
                BringToFront(frame);
        });
        for (QMdiSubWindow* frame : mdiArea->subWindowList(QMdiArea::CreationOrder))
            AddFrame(frame);
    }
    return Install();
}

void CMDIFrameManager::AddFrame(QMdiSubWindow* frame)
{
    if (!frame || IndexOf(frame) >= 0)
        return;
    m_order.insert(m_order.begin(), frame);
    // Qt's own close key of a sub-window (Ctrl+F4, Ctrl+W) belongs to this manager and the
    // program's commands.
    if (QMenu* menu = frame->systemMenu())
        for (QAction* action : menu->actions())
            action->setShortcut(QKeySequence());
    connect(frame, &QObject::destroyed, this, [this, frame] { RemoveFrame(frame); });
}

bool CMDIFrameManager::eventFilter(QObject* watched, QEvent* event)
{
    // A window made inside the area is complete only when it is polished; one made before it is
    // announced when it is added.
    if ((event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) &&
        m_mdiArea && watched == m_mdiArea->viewport())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child()))
            AddFrame(frame);
    return CKeyboardHook::eventFilter(watched, event);
}

void CMDIFrameManager::RemoveFrame(QMdiSubWindow* frame)
{
    const int index = IndexOf(frame);
    if (index < 0)
        return;
    if (m_cursor >= index)
        --m_cursor;
    m_order.erase(m_order.begin() + index);
    disconnect(frame, nullptr, this, nullptr);
}

void CMDIFrameManager::BringToFront(QMdiSubWindow* frame)
{
    const int index = IndexOf(frame);
    // During a walk the window at the cursor is activated without changing the order.
    if (index < 0 || index == m_cursor)
        return;
    std::rotate(m_order.begin(), m_order.begin() + index, m_order.begin() + index + 1);
    m_cursor = 0;
}

bool CMDIFrameManager::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    static const CCmdMap<CMDIFrameManager> map = {
        CCmdEntry<CMDIFrameManager>::Range(ID_WINDOW_ACTIVATE_FIRST, ID_WINDOW_ACTIVATE_LAST,
                                           &CMDIFrameManager::OnActivateWindow),
    };
    return DispatchCmdMsg(this, map, id, code, ui);
}

void CMDIFrameManager::OnActivateWindow(UINT id)
{
    const size_t index = id - ID_WINDOW_ACTIVATE_FIRST;
    if (index < m_order.size() && m_mdiArea)
        m_mdiArea->setActiveSubWindow(m_order[index]);
}

bool CMDIFrameManager::IsWalkKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const int key = event.key();
    return (mods & Qt::ControlModifier) && !(mods & (Qt::AltModifier | Qt::MetaModifier)) &&
           (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_F6);
}

bool CMDIFrameManager::IsCloseKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    return event.key() == Qt::Key_F4 && (mods & Qt::ControlModifier) &&
           !(mods & (Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier));
}

bool CMDIFrameManager::ClaimsKey(const QKeyEvent& event)
{
    if (m_order.empty())
        return false;
    if (IsCloseKey(event))
        return QApplication::activeModalWidget() == nullptr;
    return IsWalkKey(event);
}

bool CMDIFrameManager::KeyDown(const QKeyEvent& event)
{
    const int key = event.key();
    if (key == Qt::Key_Control) {
        // Holding Ctrl repeats its press on some keyboards; only the first one starts a walk.
        if (!event.isAutoRepeat())
            m_cursor = m_order.empty() ? -1 : 0;
        return false;
    }
    if (!(event.modifiers() & Qt::ControlModifier)) {
        // Ctrl is up although its release never arrived (it went to another program): the walk
        // ends here, and the key goes on as it is.
        if (m_cursor > 0)
            Commit();
        return false;
    }
    if (m_order.empty())
        return false;
    if (IsWalkKey(event)) {
        if (m_cursor < 0)
            m_cursor = 0;
        const bool backwards = key == Qt::Key_Backtab || (event.modifiers() & Qt::ShiftModifier);
        Step(backwards);
        return true;
    }
    if (IsCloseKey(event)) {
        // Under a modal dialog (a save question of this very window, say) the window stays.
        if (QApplication::activeModalWidget())
            return false;
        if (m_mdiArea)
            if (QMdiSubWindow* active = m_mdiArea->activeSubWindow())
                active->close();
        return true;
    }
    return false;
}

bool CMDIFrameManager::KeyUp(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Control && !event.isAutoRepeat())
        Commit();
    return false;
}

void CMDIFrameManager::KeyboardLost()
{
    Commit();
}

void CMDIFrameManager::Commit()
{
    if (!m_order.empty() && m_cursor > 0 && m_cursor < static_cast<int>(m_order.size())) {
        const int chosen = m_cursor;
        std::rotate(m_order.begin(), m_order.begin() + chosen, m_order.begin() + chosen + 1);
    }
    if (m_cursor > 0)
        m_cursor = 0;
}

void CMDIFrameManager::Step(bool backwards)
{
    const int count = static_cast<int>(m_order.size());
    m_cursor = std::min(m_cursor, count - 1);
    if (backwards)
        m_cursor = m_cursor == 0 ? count - 1 : m_cursor - 1;
    else
        m_cursor = m_cursor == count - 1 ? 0 : m_cursor + 1;
    if (m_mdiArea)
        m_mdiArea->setActiveSubWindow(m_order[static_cast<size_t>(m_cursor)]);
}

int CMDIFrameManager::IndexOf(const QMdiSubWindow* frame) const
{
    const auto it = std::find(m_order.begin(), m_order.end(), frame);
    return it == m_order.end() ? -1 : static_cast<int>(it - m_order.begin());
}
