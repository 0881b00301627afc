// The main window with document windows: MDI area, activation tracking, routing and closing.
#include "mdiframewnd.h"

#include "commandmanager.h"
#include "document.h"
#include "keyboardindicators.h"
#include "mdichildwnd.h"
#include "view.h"
#include "winapp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <algorithm>

namespace
{

// The window id of the MDI client area, the name tests and tools find it by.
constexpr int MDI_CLIENT_ID = 59648;

} // namespace

namespace
{
// The MDI area without Qt's own Ctrl+Tab switching: the key goes on to its target, where the
// program's switching sees it.
class CMDIClientArea : public QMdiArea
{
  public:
    using QMdiArea::QMdiArea;

  protected:
    // Qt's window switching runs from the Tab press to the release of Control, so presses and
    // releases of both keys bypass the base filter. False means "not filtered", and the event goes
    // on to the watched object.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                key->key() == Qt::Key_Control)
                return false;
        }
        return QMdiArea::eventFilter(object, event);
    }
};
} // namespace

CMDIFrameWnd* AfxGetMainFrame()
{
    CWinApp* app = AfxGetApp();
    return app != nullptr ? dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd) : nullptr;
}

CMDIFrameWnd::CMDIFrameWnd(QWidget* parent) : QMainWindow(parent)
{
    m_pMDIArea = new CMDIClientArea(this);
    m_pMDIArea->setObjectName(QString::number(MDI_CLIENT_ID));
    m_pMDIArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMDIArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMDIArea);
    m_pCommands = new CCommandManager(this, this);
    connect(m_pMDIArea, &QMdiArea::subWindowActivated, this, &CMDIFrameWnd::OnSubWindowActivated);
    // focusChanged reports focus moves in the whole application, so OnFocusChanged has to sort out
    // the widgets that belong to this frame.
    connect(qApp, &QApplication::focusChanged, this, &CMDIFrameWnd::OnFocusChanged);
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    // QObject would drop this connection by itself, but not until its own destructor runs, after
    // the members here are gone. Focus moves while the children are being deleted would then reach
    // a half-destroyed frame.
    disconnect(qApp, &QApplication::focusChanged, this, &CMDIFrameWnd::OnFocusChanged);
    // The MDI area goes with the window's children, after this part of the frame: the
    // activation it reports on the way must not reach it.
    m_pMDIArea->disconnect(this);
    m_pCommands->SetRoute(nullptr);
    // Drops the destroyed connections made in AddChildFrame. Otherwise a window deleted later with
    // the MDI area would call RemoveChildFrame on a vector that no longer exists.
    for (CMDIChildWnd* frame : m_activationOrder)
        frame->disconnect(this);
    // The document windows are deleted after this part of the frame is gone (with the MDI area,
    // or later when they were closed): none may call back into it.
    for (CMDIChildWnd* frame : m_activationOrder)
        frame->m_pMDIFrame = nullptr;
    // The search through the object tree also finds windows that RemoveChildFrame has already
    // taken out of m_activationOrder but that are not yet deleted.
    for (CMDIChildWnd* frame : findChildren<CMDIChildWnd*>())
        frame->m_pMDIFrame = nullptr;
    m_activationOrder.clear();
}

QSize CMDIFrameWnd::GetDocumentAreaSize() const
{
    // While the window is hidden no layout runs by itself.
    if (!m_pMDIArea->isVisible())
        if (QLayout* frameLayout = layout())
            frameLayout->activate();
    // The viewport leaves out the area's border, scroll bars and tab bar, which leaves the room
    // the document windows have.
    return m_pMDIArea->viewport()->size();
}

void CMDIFrameWnd::SetMDITabs(bool tabs)
{
    // The mode is set first, as the tab bar looked up below does not exist before. Calling this
    // again while tabs are shown applies the style anew, which SetMDITabStyle relies on.
    m_pMDIArea->setViewMode(tabs ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    if (tabs) {
        m_pMDIArea->setTabsClosable(true);
        m_pMDIArea->setTabsMovable(true);
        m_pMDIArea->setDocumentMode(true);
        m_pMDIArea->setTabPosition(m_tabsAtBottom ? QTabWidget::South : QTabWidget::North);
        // The area makes its tab bar when it turns to tabs.
        if (auto* bar = m_pMDIArea->findChild<QTabBar*>()) {
            // An empty icon size hides the icons. Switching them back on finds 0x0 and sets 16x16,
            // while a bar whose icons were not hidden keeps the size it has.
            if (!m_tabIcons)
                bar->setIconSize(QSize(0, 0));
            else if (bar->iconSize().isEmpty())
                bar->setIconSize(QSize(16, 16));
        }
    }
}

void CMDIFrameWnd::SetMDITabStyle(bool icons, bool atBottom)
{
    // Kept in window mode too, so that the next SetMDITabs(true) picks them up.
    m_tabIcons = icons;
    m_tabsAtBottom = atBottom;
    if (IsMDITabs())
        SetMDITabs(true);
}

bool CMDIFrameWnd::IsMDITabs() const
{
    return m_pMDIArea->viewMode() == QMdiArea::TabbedView;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    // The frame's own record, not the area's: it holds while the application is inactive (see
    // OnSubWindowActivated).
    return m_pActiveFrame;
}

CView* CMDIFrameWnd::GetActiveView() const
{
    return m_pActiveFrame != nullptr ? m_pActiveFrame->GetActiveView() : nullptr;
}

CDocument* CMDIFrameWnd::GetActiveDocument() const
{
    return m_pActiveFrame != nullptr ? m_pActiveFrame->GetActiveDocument() : nullptr;
}

void CMDIFrameWnd::SetWindowMenu(QMenu* menu)
{
    if (m_pWindowMenu != nullptr)
        m_pWindowMenu->disconnect(this);
    m_pWindowMenu = menu;
    // After the menu's own update: the entries added here are up to date as they are made.
    if (menu != nullptr)
        connect(menu, &QMenu::aboutToShow, this, &CMDIFrameWnd::FillWindowMenu);
}

void CMDIFrameWnd::EnableWindowsDialog(UINT id, const std::string& text, bool showAlways)
{
    // An id of 0, the initial value, means no windows dialog entry. The values take effect the
    // next time the menu opens.
    m_nWindowsDialogId = id;
    m_strWindowsDialogText = text;
    m_bWindowsDialogAlways = showAlways;
}

void CMDIFrameWnd::FillWindowMenu()
{
    QMenu* menu = m_pWindowMenu;
    if (menu == nullptr)
        return;
    // Takes out the entries of the last opening. They are children of the menu and may have been
    // deleted in the meantime, which the QPointer shows as null.
    for (const QPointer<QAction>& entry : m_windowMenuEntries)
        if (entry != nullptr) {
            menu->removeAction(entry);
            entry->deleteLater();
        }
    m_windowMenuEntries.clear();
    const auto add = [&](QAction* action) {
        menu->addAction(action);
        m_windowMenuEntries.emplace_back(action);
    };

    constexpr int LISTED = 9;
    std::vector<CMDIChildWnd*> windows;
    // Creation order keeps a window's number steady when another is activated. The search in
    // m_activationOrder leaves out windows that RemoveChildFrame has dropped but the area still
    // holds.
    for (QMdiSubWindow* window : m_pMDIArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(window);
            frame != nullptr && !frame->IsDestroying() && !frame->isHidden() &&
            std::find(m_activationOrder.begin(), m_activationOrder.end(), frame) !=
                m_activationOrder.end())
            windows.push_back(frame);
    // With nine windows and showAlways off, 9 > 9 is false and there is no dialog entry; with ten,
    // nine are listed and the dialog entry follows.
    const bool dialog = m_nWindowsDialogId != 0 &&
                        (m_bWindowsDialogAlways || static_cast<int>(windows.size()) > LISTED);
    if (windows.empty() && !dialog)
        return;
    add(new QAction(menu));
    m_windowMenuEntries.back()->setSeparator(true);
    for (size_t i = 0; i < windows.size() && i < LISTED; ++i) {
        CMDIChildWnd* frame = windows[i];
        // A title's own "&" is no mnemonic.
        QString title = frame->windowTitle();
        title.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The number is filled in before the title, so a "%1" within a title is not taken for a
        // placeholder. A first window titled "A&B" gives "&1 A&&B", shown as "1 A&B" with 1 as the
        // mnemonic.
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title), menu);
        entry->setCheckable(true);
        entry->setChecked(frame == m_pActiveFrame);
        // The window may be deleted between the opening of the menu and the choice, so the lambda
        // holds a QPointer and not the bare pointer.
        const QPointer<CMDIChildWnd> target = frame;
        connect(entry, &QAction::triggered, this, [this, target] {
            if (target == nullptr || target->IsDestroying())
                return;
            if (target->isMinimized())
                target->showNormal();
            MDIActivate(target);
            if (CView* view = target->GetActiveView())
                view->GetWidget()->setFocus(Qt::OtherFocusReason);
        });
        add(entry);
    }
    if (dialog) {
        QAction* entry = m_pCommands->MakeStandIn(
            m_nWindowsDialogId, QString::fromStdString(m_strWindowsDialogText), menu);
        add(entry);
        m_pCommands->UpdateAction(entry, CCmdUI::Kind::MenuItem, menu);
    }
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* frame)
{
    if (frame == nullptr || frame->IsDestroying())
        return;
    // When Qt reports the change during this call, OnSubWindowActivated has already set
    // m_pActiveFrame and the direct call below is skipped.
    m_pMDIArea->setActiveSubWindow(frame);
    // Offscreen or while the main window is hidden Qt may not report the activation.
    if (m_pActiveFrame != frame)
        OnSubWindowActivated(frame);
}

void CMDIFrameWnd::BeginDeferredActivation()
{
    ++m_nDeferredActivation;
}

void CMDIFrameWnd::DeferActivation(CMDIChildWnd* frame)
{
    // Requests are kept in order and may repeat. The QPointer covers a window deleted before the
    // batch ends.
    m_deferredActivations.emplace_back(frame);
}

void CMDIFrameWnd::EndDeferredActivation()
{
    // After two Begins the first End counts 2 down to 1 and returns, and the second reaches 0 and
    // does the work. An End without a Begin leaves the count at 0.
    if (m_nDeferredActivation == 0 || --m_nDeferredActivation > 0)
        return;
    std::vector<QPointer<CMDIChildWnd>> asked;
    // The list is emptied before anything is activated, so a batch begun by a slot during
    // MDIActivate starts with a list of its own.
    asked.swap(m_deferredActivations);
    std::vector<CMDIChildWnd*> frames;
    for (const QPointer<CMDIChildWnd>& frame : asked) {
        if (frame == nullptr || frame->IsDestroying())
            continue;
        const auto it = std::find(m_activationOrder.begin(), m_activationOrder.end(), frame);
        if (it == m_activationOrder.end())
            continue;
        // Moves the window to the front and keeps the order of the rest. With the order C, A, B
        // and requests for A then B, it becomes A, C, B and then B, A, C: the window active before
        // ends up behind both.
        std::rotate(m_activationOrder.begin(), it, it + 1);
        frames.push_back(frame);
    }
    if (frames.empty())
        return;
    CMDIChildWnd* last = frames.back();
    // This is the one activation of the batch, so views and listeners hear of the last window and
    // not of those in between.
    MDIActivate(last);
    // Each window came to the top as it was activated in its turn (minimized ones go to the
    // bottom again at the next activation); the one active before went below the first of them.
    for (CMDIChildWnd* frame : frames)
        if (!frame->isMinimized())
            frame->raise();
    // Needed when the last window is minimized, as the loop skips it; otherwise it is on top
    // already.
    last->raise();
    if (CView* view = last->GetActiveView())
        view->GetWidget()->setFocus(Qt::OtherFocusReason);
}

void CMDIFrameWnd::MDINext()
{
    // The area picks the window. The change comes back through subWindowActivated, which keeps the
    // frame's own records in step.
    m_pMDIArea->activateNextSubWindow();
}

void CMDIFrameWnd::MDIPrev()
{
    m_pMDIArea->activatePreviousSubWindow();
}

void CMDIFrameWnd::AddChildFrame(CMDIChildWnd* frame)
{
    // Adding a window twice would list it twice and connect its destroyed signal a second time.
    if (std::find(m_activationOrder.begin(), m_activationOrder.end(), frame) !=
        m_activationOrder.end())
        return;
    m_pMDIArea->addSubWindow(frame);
    // A new window starts as the least recently used and moves to the front once it is activated.
    m_activationOrder.push_back(frame);
    // By the time destroyed is emitted the CMDIChildWnd part is gone. RemoveChildFrame may
    // therefore compare the pointer but must not follow it.
    connect(frame, &QObject::destroyed, this, [this, frame] { RemoveChildFrame(frame); });
}

void CMDIFrameWnd::RemoveChildFrame(CMDIChildWnd* frame)
{
    // A window can leave twice, first when it is dropped and again when it is deleted; the second
    // call finds nothing and returns.
    const auto it = std::find(m_activationOrder.begin(), m_activationOrder.end(), frame);
    if (it == m_activationOrder.end())
        return;
    m_activationOrder.erase(it);
    if (m_pActiveFrame == frame) {
        // Cleared before the signals, so that slots asking for the active frame or view get null.
        // The old view is sent no OnActivateView, as it may be gone already.
        m_pActiveFrame = nullptr;
        m_pLastActiveView = nullptr;
        emit activeFrameChanged(nullptr);
        emit activeViewChanged(nullptr);
    }
}

void CMDIFrameWnd::OnSubWindowActivated(QMdiSubWindow* window)
{
    // Null stands for no active window, and a window being destroyed is treated the same way.
    auto* frame = dynamic_cast<CMDIChildWnd*>(window);
    if (frame != nullptr && frame->IsDestroying())
        frame = nullptr;
    if (frame != nullptr) {
        const auto it = std::find(m_activationOrder.begin(), m_activationOrder.end(), frame);
        if (it == m_activationOrder.end())
            return; // not one of ours
        // Done before the check for the same frame, so the order of use is right even when nothing
        // else changes. Activating C in A, B, C gives C, A, B.
        std::rotate(m_activationOrder.begin(), it, it + 1);
    }
    if (frame == m_pActiveFrame)
        return;
    // Qt reports no active window while the whole application is inactive; the last active
    // document window stays the active one then.
    if (frame == nullptr && !m_activationOrder.empty() && QApplication::activeWindow() != this)
        return;
    // Must be read before m_pActiveFrame changes, since GetActiveView goes through it.
    CView* oldView = GetActiveView();
    m_pActiveFrame = frame;
    CView* newView = GetActiveView();
    if (oldView != newView) {
        // The old view is told before the new one, and both calls come before the signals.
        if (oldView != nullptr)
            oldView->OnActivateView(false, newView, oldView);
        if (newView != nullptr)
            newView->OnActivateView(true, newView, oldView);
    }
    m_pLastActiveView = newView;
    emit activeFrameChanged(frame);
    emit activeViewChanged(newView);
}

void CMDIFrameWnd::OnFocusChanged(QWidget* old, QWidget* now)
{
    (void)old;
    CMDIChildWnd* frame = nullptr;
    CView* view = nullptr;
    // Climbs from the focused widget to its document window and remembers the innermost view on
    // the way. When the focus leaves the application, now is null, the loop does not run and the
    // active view stays.
    for (QWidget* w = now; w != nullptr; w = w->parentWidget()) {
        if (auto* f = dynamic_cast<CMDIChildWnd*>(w)) {
            frame = f;
            break;
        }
        if (view == nullptr)
            view = dynamic_cast<CView*>(w);
    }
    if (frame == nullptr || view == nullptr || frame->GetMDIFrame() != this ||
        frame->IsDestroying())
        return;
    if (frame->GetActiveView() != view) {
        // A frame that is not active records its view without a signal here; activeViewChanged
        // follows from OnSubWindowActivated once that frame becomes active.
        frame->SetActiveView(view, frame == m_pActiveFrame);
        if (frame == m_pActiveFrame) {
            m_pLastActiveView = view;
            emit activeViewChanged(view);
        }
    }
}

bool CMDIFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    if (m_pActiveFrame != nullptr && m_pActiveFrame->OnCmdMsg(id, code, ui))
        return true;
    if (OnFrameCmdMsg(id, code, ui))
        return true;
    if (AfxGetApp() != nullptr && AfxGetApp()->OnCmdMsg(id, code, ui))
        return true;
    // Asked last, so a view, the frame or the application can handle the lock-key ids itself.
    return OnKeyIndicator(id, code, ui);
}

bool CMDIFrameWnd::OnKeyIndicator(UINT id, int code, CCmdUI* ui)
{
    if (id != ID_INDICATOR_CAPS && id != ID_INDICATOR_NUM && id != ID_INDICATOR_SCRL)
        return false;
    // The panes have a state to show but nothing to carry out, so a command with one of these ids
    // stays unhandled.
    if (code != CN_UPDATE_COMMAND_UI || ui == nullptr)
        return false;
    const KeyIndicator which = id == ID_INDICATOR_CAPS  ? KeyIndicator::CapsLock
                               : id == ID_INDICATOR_NUM ? KeyIndicator::NumLock
                                                        : KeyIndicator::ScrollLock;
    // Blank where the display tells nothing.
    ui->Enable(KeyboardIndicatorState(which).value_or(false));
    return true;
}

bool CMDIFrameWnd::OnFrameCmdMsg(UINT id, int code, CCmdUI* ui)
{
    (void)id;
    (void)code;
    (void)ui;
    // The default handles nothing, which lets the application have its turn; a derived frame
    // overrides this for its own commands.
    return false;
}

bool CMDIFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    if (app != nullptr) {
        if (!app->SaveAllModified())
            return false;
        app->CloseAllDocuments(false);
        return true;
    }
    // Without an application object: the documents of the windows still open.
    std::vector<CDocument*> documents;
    // The documents are gathered first because closing them can change m_activationOrder. A
    // document with two views is listed once, and so asks once.
    for (CMDIChildWnd* frame : m_activationOrder)
        for (CView* view : frame->GetViews())
            if (CDocument* document = view->GetDocument();
                document != nullptr &&
                std::find(documents.begin(), documents.end(), document) == documents.end())
                documents.push_back(document);
    // All questions come before the first close: a Cancel at the third document leaves the first
    // two open as well.
    for (CDocument* document : documents)
        if (!document->SaveModified())
            return false;
    for (CDocument* document : documents)
        document->OnCloseDocument();
    return true;
}

void CMDIFrameWnd::closeEvent(QCloseEvent* event)
{
    if (!OnClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
