// The source document window: its two panes, the maximize option and its session sections.
#include "childframe.h"

#include "app.h"
#include "cmdui.h"
#include "commandids.h"
#include "document.h"
#include "editviewex.h"
#include "inifile.h"
#include "mdiframewnd.h"
#include "options.h"
#include "pathlimit.h"
#include "splitbox.h"
#include "startupjobs.h"
#include "view.h"

#include <QAbstractScrollArea>
#include <QIcon>
#include <QSplitter>
#include <QStyle>
#include <algorithm>
#include <climits>

namespace
{

std::string RowSection(const std::string& section, int row)
{
    return section + "_Row" + std::to_string(row);
}

std::string ColumnSection(const std::string& section, int column)
{
    return section + "_Col" + std::to_string(column);
}

std::string ViewSection(const std::string& section, int row, int column)
{
    return section + "_View" + std::to_string(row) + "," + std::to_string(column);
}

// One icon for every document window: made once, shared (a session may open hundreds). The
// style looks it up in the icon theme, and the first look-up reads the theme's index, which
// takes longer than showing the first screen of a document.
const QIcon* g_documentIcon = nullptr;

const QIcon& DocumentIcon(const QStyle* style)
{
    if (g_documentIcon == nullptr)
        g_documentIcon = new QIcon(style->standardIcon(QStyle::SP_FileIcon));
    return *g_documentIcon;
}

} // namespace

CChildFrame::CChildFrame(QWidget* parent) : CMDIChildWnd(parent)
{
    // A document's icon in its title bar and tab, not the toolkit's logo. A window opened at
    // start-up shows its text first and takes the icon with the rest of the held work.
    if (g_documentIcon != nullptr || !CStartupJobs::IsHeld())
        setWindowIcon(DocumentIcon(style()));
    else
        CStartupJobs::Post(this, [this] { setWindowIcon(DocumentIcon(style())); });
    // A pane dragged below its size by the divider closes instead of staying as a sliver.
    GetSplitter()->setChildrenCollapsible(true);
    connect(GetSplitter(), &QSplitter::splitterMoved, this, [this] { OnSplitterMoved(); });
}

CChildFrame::~CChildFrame()
{
    // The last document window decides how the next ones open.
    CMDIFrameWnd* main = GetMDIFrame();
    if (main == nullptr)
        return;
    for (CMDIChildWnd* other : main->GetChildFrames())
        if (other != this && !other->IsDestroying())
            return;
    theOptions.m_OpenDocWndMaximized = isMaximized() ? 1 : 0;
}

bool CChildFrame::OnCreateClient(CCreateContext& context)
{
    m_context = context;
    m_context.m_pCurrentFrame = this;
    // Panes of a later split show the document of the first one.
    CView* pane = CreateView(m_context);
    if (pane == nullptr)
        return false;
    AddSplitBox(pane);
    return true;
}

void CChildFrame::AddSplitBox(CView* pane)
{
    if (auto* area = dynamic_cast<QAbstractScrollArea*>(pane->GetWidget()))
        area->addScrollBarWidget(new CSplitBox(this, area), Qt::AlignTop);
    UpdateSplitBoxes();
}

void CChildFrame::UpdateSplitBoxes()
{
    const std::vector<CView*> views = GetViews();
    for (CView* view : views)
        for (CSplitBox* box : view->GetWidget()->findChildren<CSplitBox*>())
            box->setVisible(views.size() == 1);
}

void CChildFrame::ActivateFrame(int showCmd)
{
    if (!m_bRestoring && theOptions.m_OpenDocWndMaximized != 0 &&
        (showCmd == -1 || showCmd == SW_SHOW || showCmd == SW_SHOWNORMAL))
        showCmd = SW_SHOWMAXIMIZED;
    CMDIChildWnd::ActivateFrame(showCmd);
}

void CChildFrame::InitialUpdateFrame(CDocument* document, bool makeVisible)
{
    m_bInitialUpdateDone = true;
    CMDIChildWnd::InitialUpdateFrame(document, makeVisible);
}

int CChildFrame::GetRowCount() const
{
    return static_cast<int>(GetViews().size());
}

bool CChildFrame::SplitRow(int upperHeight)
{
    const std::vector<CView*> views = GetViews();
    if (views.empty() || views.size() >= static_cast<size_t>(MAX_ROWS))
        return false;
    QSplitter* splitter = GetSplitter();
    // Before the window is laid out its height is not known yet: the stored heights stand.
    const int total = splitter->isVisible() ? splitter->height() - splitter->handleWidth() : 0;
    if (splitter->isVisible() && total < 2 * MIN_PANE)
        return false;
    if (upperHeight < 1)
        upperHeight = total > 0 ? total / 2 : MIN_PANE;
    upperHeight = std::max(upperHeight, MIN_PANE);
    if (total > 0)
        upperHeight = std::min(upperHeight, total - MIN_PANE);

    m_context.m_pCurrentDoc = views.front()->GetDocument();
    CView* pane = CreateView(m_context);
    if (pane == nullptr)
        return false;
    pane->GetWidget()->setMinimumSize(MIN_PANE, MIN_PANE);
    splitter->setCollapsible(1, true);
    if (m_bInitialUpdateDone)
        pane->OnInitialUpdate();
    const int lowerHeight = total > 0 ? total - upperHeight : upperHeight;
    // Shown first: the splitter gives a pane that appears later a size of its own choosing.
    pane->GetWidget()->show();
    splitter->setSizes({upperHeight, std::max(lowerHeight, MIN_PANE)});
    // The new pane starts where the one above it stands, its caret with it (so that a later
    // change of size, which keeps the caret in sight, keeps that place), once both have their
    // sizes.
    auto* upper = dynamic_cast<CTextView*>(views.front());
    auto* lower = dynamic_cast<CTextView*>(pane);
    if (upper != nullptr && lower != nullptr && m_bInitialUpdateDone) {
        lower->SetCursorPos(upper->GetCursorPos());
        lower->ScrollToLine(upper->GetTopLine(), true);
    }
    AddSplitBox(pane);
    return true;
}

bool CChildFrame::DeleteRow(int row)
{
    const std::vector<CView*> views = GetViews();
    if (views.size() < 2 || row < 0 || row >= static_cast<int>(views.size()))
        return false;
    CView* going = views[static_cast<size_t>(row)];
    CView* staying = views[row == 0 ? 1 : 0];
    const bool hadFocus = going->GetWidget()->hasFocus();
    if (GetActiveView() == going)
        SetActiveView(staying);
    // The document keeps its other view, so it stays open.
    if (CDocument* document = going->GetDocument())
        document->RemoveView(going);
    QWidget* widget = going->GetWidget();
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
    UpdateSplitBoxes();
    if (hadFocus)
        staying->GetWidget()->setFocus(Qt::OtherFocusReason);
    return true;
}

void CChildFrame::OnSplitterMoved()
{
    if (GetRowCount() < 2)
        return;
    const QList<int> sizes = GetSplitter()->sizes();
    for (int row = 0; row < sizes.size(); ++row)
        if (sizes[row] < MIN_PANE) {
            DeleteRow(row);
            return;
        }
}

bool CChildFrame::OnFrameCmdMsg(UINT id, int code, CCmdUI* ui)
{
    using E = CCmdEntry<CChildFrame>;
    static const CCmdMap<CChildFrame> map = {
        E::Command(ID_WINDOW_SPLIT, &CChildFrame::OnWindowSplit, &CChildFrame::OnUpdateWindowSplit),
        E::Command(ID_WINDOW_NEW, &CChildFrame::OnWindowNew),
        E::Range(ID_NEXT_PANE, ID_PREV_PANE, &CChildFrame::OnNextPane,
                 &CChildFrame::OnUpdateNextPane),
    };
    return DispatchCmdMsg(this, map, id, code, ui);
}

void CChildFrame::OnWindowSplit()
{
    // Split splits the window in two; in a split window it joins the panes again, keeping the
    // one in use.
    if (GetRowCount() >= 2) {
        const std::vector<CView*> views = GetViews();
        DeleteRow(GetActiveView() == views[0] ? 1 : 0);
        return;
    }
    SplitRow();
}

void CChildFrame::OnUpdateWindowSplit(CCmdUI* ui)
{
    ui->Enable(true);
    ui->SetCheck(GetRowCount() >= 2 ? 1 : 0);
}

void CChildFrame::OnNextPane(UINT id)
{
    const std::vector<CView*> views = GetViews();
    if (views.size() < 2)
        return;
    const auto count = static_cast<ptrdiff_t>(views.size());
    const ptrdiff_t at = std::find(views.begin(), views.end(), GetActiveView()) - views.begin();
    const ptrdiff_t step = id == ID_NEXT_PANE ? 1 : count - 1;
    CView* next = views[static_cast<size_t>((std::min(at, count - 1) + step) % count)];
    SetActiveView(next);
    next->GetWidget()->setFocus(Qt::ShortcutFocusReason);
}

void CChildFrame::OnUpdateNextPane(CCmdUI* ui)
{
    ui->Enable(GetRowCount() >= 2);
}

void CChildFrame::OnWindowNew()
{
    CDocument* document = GetActiveDocument();
    CDocTemplate* docTemplate = document != nullptr ? document->GetDocTemplate() : nullptr;
    if (docTemplate == nullptr)
        return;
    if (CMDIChildWnd* frame = docTemplate->CreateNewFrame(document, this))
        docTemplate->InitialUpdateFrame(frame, document, true);
}

QRect CChildFrame::FitIntoMDIArea(const CStoredRect& rect) const
{
    CMDIFrameWnd* main = GetMDIFrame();
    if (main == nullptr)
        return {};
    const QSize space = main->GetDocumentAreaSize();
    if (space.width() < MIN_PANE || space.height() < MIN_PANE)
        return {};
    return FitRectInto(rect, QRect(QPoint(0, 0), space));
}

bool CChildFrame::SerializeSession(CIniFile& ini, const std::string& section, bool store)
{
    if (store) {
        const CWindowPlacement placement = GetWindowPlacement();
        const std::vector<CView*> views = GetViews();
        QRect normal = placement.normalPosition;
        if (m_sessionNormal.isValid() && normal == m_fittedNormal)
            normal = m_sessionNormal;
        ini.SetInt(section, "Columns", 1, true);
        ini.SetInt(section, "Rows", static_cast<int>(views.size()), true);
        ini.SetInt(section, "Flags", static_cast<int>(placement.flags), true);
        ini.SetInt(section, "ShowCmd", placement.showCmd, true);
        ini.SetInt(section, "MinPos.x", placement.minPosition.x(), true);
        ini.SetInt(section, "MinPos.y", placement.minPosition.y(), true);
        ini.SetInt(section, "MaxPos.x", placement.maxPosition.x(), true);
        ini.SetInt(section, "MaxPos.y", placement.maxPosition.y(), true);
        // Right and bottom lie just outside the rectangle, as the placement record has them.
        ini.SetInt(section, "NormalPos.left", normal.left(), true);
        ini.SetInt(section, "NormalPos.top", normal.top(), true);
        ini.SetInt(section, "NormalPos.right", normal.left() + normal.width(), true);
        ini.SetInt(section, "NormalPos.bottom", normal.top() + normal.height(), true);
        CDocument* document = views.empty() ? nullptr : views.front()->GetDocument();
        ini.SetString(section, "Document", document != nullptr ? document->GetPathName() : "",
                      true);
        for (size_t row = 0; row < views.size(); ++row) {
            const std::string rowSection = RowSection(section, static_cast<int>(row));
            ini.SetInt(rowSection, "cyCur", views[row]->GetWidget()->height(), true);
            ini.SetInt(rowSection, "cyMin", MIN_PANE, true);
        }
        ini.SetInt(ColumnSection(section, 0), "cxCur", GetSplitter()->width(), true);
        ini.SetInt(ColumnSection(section, 0), "cxMin", MIN_PANE, true);
        for (size_t row = 0; row < views.size(); ++row)
            if (auto* view = dynamic_cast<CEditViewEx*>(views[row]))
                view->SerializeSession(ini, ViewSection(section, static_cast<int>(row), 0), true);
        return true;
    }

    // Counts below 1 read as 1; the splitter never holds more than its two rows.
    const int rows = std::clamp(ini.GetInt(section, "Rows", 1), 1, MAX_ROWS);
    CWindowPlacement placement;
    placement.flags = static_cast<unsigned>(ini.GetInt(section, "Flags", 0));
    placement.showCmd = ini.GetInt(section, "ShowCmd", SW_SHOWNORMAL);
    placement.minPosition = {ini.GetInt(section, "MinPos.x", 0),
                             ini.GetInt(section, "MinPos.y", 0)};
    placement.maxPosition = {ini.GetInt(section, "MaxPos.x", 0),
                             ini.GetInt(section, "MaxPos.y", 0)};
    // Any stored edges: an empty or inverted rectangle leaves the window where new ones open.
    const CStoredRect normal{
        ini.GetInt(section, "NormalPos.left", 0), ini.GetInt(section, "NormalPos.top", 0),
        ini.GetInt(section, "NormalPos.right", 0), ini.GetInt(section, "NormalPos.bottom", 0)};
    const std::string path = ini.GetString(section, "Document", "");
    if (path.empty() || !IsPossiblePathLength(path))
        return false;

    CApp* app = CApp::Get();
    CMDIFrameWnd* main = AfxGetMainFrame();
    if (app == nullptr || app->m_pTextTemplate == nullptr || main == nullptr)
        return false;
    CDocument* document = app->FindOrOpenTextDoc(path, false);
    if (document == nullptr)
        return false;
    CCreateContext context;
    context.m_pCurrentDoc = document;
    context.m_pNewDocTemplate = app->m_pTextTemplate;
    context.m_pNewViewClass = app->m_pTextTemplate->GetViewFactory();
    if (!LoadFrame(context, main)) {
        // A document opened for this frame alone does not stay open without a window.
        if (document->GetViews().empty())
            document->OnCloseDocument();
        return false;
    }

    // A hidden window would be lost to the user: it comes back shown.
    if (placement.showCmd == SW_HIDE)
        placement.showCmd = SW_SHOWNORMAL;
    // A rectangle of a larger screen comes back inside the document area, in reach. While the
    // window stays where it was put, the session keeps the rectangle it stored.
    placement.normalPosition = FitIntoMDIArea(normal);
    m_fittedNormal = placement.normalPosition;
    m_sessionNormal = QRect();
    if (placement.normalPosition.isValid() && normal.right - normal.left <= INT_MAX &&
        normal.bottom - normal.top <= INT_MAX)
        m_sessionNormal = QRect(static_cast<int>(normal.left), static_cast<int>(normal.top),
                                static_cast<int>(normal.right - normal.left),
                                static_cast<int>(normal.bottom - normal.top));
    m_bRestoring = true;
    SetWindowPlacement(placement);
    m_bRestoring = false;

    CView* first = GetViews().front();
    SetActiveView(first, false);
    first->OnInitialUpdate();
    m_bInitialUpdateDone = true;
    OnUpdateFrameTitle();
    for (int row = 1; row < rows; ++row) {
        // A split the window has no room for is skipped.
        const int above = ini.GetInt(RowSection(section, row - 1), "cyCur", 0);
        if (!SplitRow(above))
            break;
        const int height = ini.GetInt(RowSection(section, row), "cyCur", 0);
        if (above >= MIN_PANE && height >= MIN_PANE)
            GetSplitter()->setSizes({above, height});
    }
    // Every pane takes its caret and top line; stored values the text no longer has are
    // ignored, and the pane stays.
    const std::vector<CView*> views = GetViews();
    for (size_t row = 0; row < views.size(); ++row)
        if (auto* view = dynamic_cast<CEditViewEx*>(views[row]))
            view->SerializeSession(ini, ViewSection(section, static_cast<int>(row), 0), false);
    return true;
}
