// The document window: a splitter of views in a sub-window of the MDI area.
#include "mdichildwnd.h"

#include "doctemplate.h"
#include "document.h"
#include "mdiframewnd.h"
#include "view.h"
#include "winapp.h"
#include "windowgeometry.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QSplitter>
#include <QStyle>

// Shows a document's views in a splitter inside an MDI sub-window and manages that window's
// placement, activation and end. LoadFrame creates the first view and joins the main frame,
// InitialUpdateFrame prepares the views, and ActivateFrame places and shows the window.
// DestroyFrame, closeEvent and the destructor each set m_bDestroying before detaching the views,
// because a document that loses its last view may close and destroy its frames. PlaceNewWindow,
// showEvent and SetWindowPlacement share m_placed, m_placedHidden and m_normalGeometry to tell a
// default place from a chosen one.
CMDIChildWnd::CMDIChildWnd(QWidget* parent) : QMdiSubWindow(parent)
{
    // A close by the user relies on this attribute for the deletion; DestroyFrame asks for it
    // itself with deleteLater.
    setAttribute(Qt::WA_DeleteOnClose);
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setChildrenCollapsible(false);
    setWidget(m_pSplitter);
    // The program's own keys close and switch windows; the system menu keeps its entries
    // without keys.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions())
            action->setShortcuts({});
}

CMDIChildWnd::~CMDIChildWnd()
{
    // Views leave their documents while this is still a whole frame (a document may close
    // when its last view goes).
    m_bDestroying = true;
    if (m_pMDIFrame != nullptr)
        m_pMDIFrame->RemoveChildFrame(this);
    // After DestroyFrame or closeEvent the views have already left their document; this loop
    // serves a window that is deleted directly.
    for (CView* view : GetViews())
        if (CDocument* document = view->GetDocument())
            document->RemoveView(view);
    m_pActiveView = nullptr;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    return m_pMDIFrame.data();
}

bool CMDIChildWnd::LoadFrame(CCreateContext& context, CMDIFrameWnd* mainFrame)
{
    // Set before the client is built, so the main frame can already be reached while views are
    // made. The window joins the frame's list only after that succeeds, so a failed load leaves no
    // entry there.
    m_pMDIFrame = mainFrame;
    context.m_pCurrentFrame = this;
    if (!OnCreateClient(context))
        return false;
    if (mainFrame != nullptr)
        mainFrame->AddChildFrame(this);
    OnUpdateFrameTitle();
    return true;
}

bool CMDIChildWnd::OnCreateClient(CCreateContext& context)
{
    return CreateView(context) != nullptr;
}

CView* CMDIChildWnd::CreateView(CCreateContext& context)
{
    if (!context.m_pNewViewClass)
        return nullptr;
    CView* view = context.m_pNewViewClass(m_pSplitter);
    if (view == nullptr)
        return nullptr;
    // The widget goes into the splitter first, because AddView can retitle the frames at once, and
    // the title comes from the active view found in the splitter.
    m_pSplitter->addWidget(view->GetWidget());
    if (context.m_pCurrentDoc != nullptr)
        context.m_pCurrentDoc->AddView(view);
    if (m_pActiveView == nullptr)
        m_pActiveView = view;
    return view;
}

std::vector<CView*> CMDIChildWnd::GetViews() const
{
    std::vector<CView*> views;
    for (int i = 0; i < m_pSplitter->count(); ++i)
        if (auto* view = dynamic_cast<CView*>(m_pSplitter->widget(i)))
            views.push_back(view);
    return views;
}

CView* CMDIChildWnd::GetActiveView() const
{
    const std::vector<CView*> views = GetViews();
    // m_pActiveView is only compared here, not dereferenced, so a pointer to a view that has left
    // the splitter falls back to the first pane.
    for (CView* view : views)
        if (view == m_pActiveView)
            return view;
    return views.empty() ? nullptr : views.front();
}

void CMDIChildWnd::SetActiveView(CView* view, bool notify)
{
    CView* previous = GetActiveView();
    m_pActiveView = view;
    if (!notify || previous == view)
        return;
    // The old view is told before the new one, but m_pActiveView already holds the new view when
    // either handler runs.
    if (previous != nullptr)
        previous->OnActivateView(false, view, previous);
    if (view != nullptr)
        view->OnActivateView(true, view, previous);
}

CDocument* CMDIChildWnd::GetActiveDocument() const
{
    CView* view = GetActiveView();
    return view != nullptr ? view->GetDocument() : nullptr;
}

void CMDIChildWnd::PlaceNewWindow()
{
    if (m_pMDIFrame == nullptr)
        return;
    const QSize area = m_pMDIFrame->GetDocumentAreaSize();
    // The previous window: the last one used that still stands in the area.
    QRect previous;
    for (CMDIChildWnd* other : m_pMDIFrame->GetChildFrames())
        if (other != this && !other->IsDestroying() && other->m_placed != Placed::No &&
            !other->isMinimized()) {
            // The normal position is used instead of the current geometry, so a maximised window
            // still gives a sensible rectangle to cascade from.
            previous = other->GetWindowPlacement().normalPosition;
            break;
        }
    // Each window steps down by a title bar, as far as the title of the one below stays in
    // sight.
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) +
                     style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const QRect place = CascadedWindowRect(area, previous, step);
    // m_placed is left unchanged here, so a window without a place is tried again at the next
    // ActivateFrame.
    if (place.isNull())
        return;
    m_placed = Placed::ByDefault;
    // Stored even when the window is maximised or minimised and setGeometry is skipped, so
    // GetWindowPlacement can report it as the normal position.
    m_normalGeometry = place;
    if (isMaximized() || isMinimized())
        return;
    setGeometry(place);
    m_placedHidden = m_pMDIFrame->GetMDIClient()->isVisible() ? QRect() : place;
}

void CMDIChildWnd::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    // Placed while the main window was hidden: the document area has its real size only now.
    if (!m_placedHidden.isNull()) {
        const QRect placed = m_placedHidden;
        m_placedHidden = QRect();
        // An unchanged geometry means the window was not moved since. m_placed goes back to No
        // first, so that it stays unplaced if no rectangle can be found this time.
        if (m_placed == Placed::ByDefault && geometry() == placed) {
            m_placed = Placed::No;
            PlaceNewWindow();
        }
    }
}

void CMDIChildWnd::ActivateFrame(int showCmd)
{
    // The place is chosen before the window shows; a window that is only being hidden does not
    // need one yet.
    if (m_placed == Placed::No && showCmd != SW_HIDE)
        PlaceNewWindow();
    if (showCmd == SW_HIDE) {
        hide();
        return;
    }
    const bool deferred = m_pMDIFrame != nullptr && m_pMDIFrame->IsActivationDeferred();
    // A sub-window activates itself as it shows, unless it is disabled: while activation is
    // deferred it is disabled for that moment.
    const bool disable = deferred && isEnabled();
    if (disable)
        setEnabled(false);
    switch (showCmd) {
    case SW_SHOWMAXIMIZED:
        showMaximized();
        break;
    case SW_SHOWMINIMIZED:
        showMinimized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        showNormal();
        break;
    // SW_SHOW and the default -1 end here and keep a maximised or minimised state.
    default:
        show();
        break;
    }
    if (disable)
        setEnabled(true);
    // The main frame takes over the activation, so neither MDIActivate nor the focus change
    // happens now.
    if (deferred) {
        m_pMDIFrame->DeferActivation(this);
        return;
    }
    if (m_pMDIFrame != nullptr)
        m_pMDIFrame->MDIActivate(this);
    if (CView* view = GetActiveView())
        view->GetWidget()->setFocus(Qt::OtherFocusReason);
}

void CMDIChildWnd::InitialUpdateFrame(CDocument* document, bool makeVisible)
{
    (void)document;
    // The views get their first update before ActivateFrame can show them.
    for (CView* view : GetViews())
        view->OnInitialUpdate();
    OnUpdateFrameTitle();
    if (makeVisible)
        ActivateFrame();
}

void CMDIChildWnd::OnUpdateFrameTitle()
{
    if (m_bDestroying)
        return;
    CDocument* document = GetActiveDocument();
    QString title = document != nullptr ? QString::fromStdString(document->GetTitle()) : QString();
    // With m_nWindow at 2, "main.c" becomes "main.c:2".
    if (m_nWindow > 0)
        title += QStringLiteral(":%1").arg(m_nWindow);
    if (title != windowTitle())
        setWindowTitle(title);
}

void CMDIChildWnd::DestroyFrame()
{
    if (m_bDestroying)
        return;
    // Set before RemoveView, which may make the document close: GetFrames then skips this frame,
    // and a repeated call returns above.
    m_bDestroying = true;
    if (m_pMDIFrame != nullptr)
        m_pMDIFrame->RemoveChildFrame(this);
    for (CView* view : GetViews())
        if (CDocument* document = view->GetDocument())
            document->RemoveView(view);
    m_pActiveView = nullptr;
    hide();
    // removeSubWindow takes the window out of the area without deleting it, hence the separate
    // deleteLater.
    if (QMdiArea* area = mdiArea())
        area->removeSubWindow(this);
    deleteLater();
}

CWindowPlacement CMDIChildWnd::GetWindowPlacement() const
{
    CWindowPlacement placement;
    // The hidden test comes last, so a hidden window that is also maximised or minimised reports
    // that state instead.
    if (isMaximized())
        placement.showCmd = SW_SHOWMAXIMIZED;
    else if (isMinimized())
        placement.showCmd = SW_SHOWMINIMIZED;
    else if (isHidden())
        placement.showCmd = SW_HIDE;
    placement.normalPosition = m_normalGeometry.isValid() ? m_normalGeometry : geometry();
    return placement;
}

void CMDIChildWnd::SetWindowPlacement(const CWindowPlacement& placement)
{
    // Without a valid rectangle only the show command applies, and ActivateFrame may still choose
    // the default place.
    if (placement.normalPosition.isValid()) {
        m_placed = Placed::Own;
        // Clearing this keeps a later showEvent from replacing the given position with the default
        // one.
        m_placedHidden = QRect();
        m_normalGeometry = placement.normalPosition;
        if (!isMaximized() && !isMinimized())
            setGeometry(placement.normalPosition);
    }
    ActivateFrame(placement.showCmd);
}

void CMDIChildWnd::RememberNormalGeometry()
{
    // Move and resize events also arrive while the window is maximised, minimised or hidden; those
    // rectangles must not overwrite the normal one.
    if (!isMaximized() && !isMinimized() && isVisible())
        m_normalGeometry = geometry();
}

void CMDIChildWnd::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    RememberNormalGeometry();
}

void CMDIChildWnd::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    RememberNormalGeometry();
}

bool CMDIChildWnd::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    if (CView* view = GetActiveView(); view != nullptr && view->OnCmdMsg(id, code, ui))
        return true;
    if (OnFrameCmdMsg(id, code, ui))
        return true;
    return AfxGetApp() != nullptr && AfxGetApp()->OnCmdMsg(id, code, ui);
}

bool CMDIChildWnd::OnFrameCmdMsg(UINT id, int code, CCmdUI* ui)
{
    (void)id;
    (void)code;
    (void)ui;
    return false;
}

void CMDIChildWnd::closeEvent(QCloseEvent* event)
{
    // The views are already being detached, so the save question is not asked again.
    if (m_bDestroying) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    CDocument* document = GetActiveDocument();
    // Asked before anything is detached, so a refusal leaves the window and its views as they
    // were.
    if (document != nullptr && !document->CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    // The views leave now, so a document whose last frame this is closes before the window
    // goes (deleted on close).
    m_bDestroying = true;
    if (m_pMDIFrame != nullptr)
        m_pMDIFrame->RemoveChildFrame(this);
    for (CView* view : GetViews())
        if (CDocument* doc = view->GetDocument())
            doc->RemoveView(view);
    m_pActiveView = nullptr;
    QMdiSubWindow::closeEvent(event);
}
