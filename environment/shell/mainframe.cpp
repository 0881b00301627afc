// The main window of osw.
#include "mainframe.h"

#include "app.h"
#include "builtintoolbars.h"
#include "commandids.h"
#include "commandmanager.h"
#include "controlid.h"
#include "customizepagecommands.h"
#include "customizesheet.h"
#include "doctemplate.h"
#include "document.h"
#include "documentloadobserver.h"
#include "droppedfiles.h"
#include "filechangeaware.h"
#include "keymapdialog.h"
#include "loadresstring.h"
#include "mainframetables.h"
#include "mdiarrange.h"
#include "mdichildwnd.h"
#include "options.h"
#include "outputbar.h"
#include "outputdoc.h"
#include "projectcommands.h"
#include "shelldialogs.h"
#include "startupjobs.h"
#include "startupmarker.h"
#include "toolbareditor.h"
#include "toolbarimages.h"
#include "usertoolbars.h"
#include "view.h"
#include "windowgeometry.h"
#include "windowsdialog.h"
#include "workspacebar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>
#include <algorithm>
#include <set>

namespace
{

// The workspace state lives below "User Interface" of the application key.
constexpr const char* WORKSPACE_SECTION = "User Interface";

// The index of the user's bar with the control id, or -1 for another bar.
int UserBarIndex(UINT barId)
{
    const UINT first = CUserToolbars::FIRST_CONTROL_ID;
    return barId >= first && barId < first + CUserToolbars::MAX_TOOLBARS
               ? static_cast<int>(barId - first)
               : -1;
}

} // namespace

CMainFrame::CMainFrame(std::future<QImage> toolBarImages)
    // The tool bar images are drawn, and the fonts loaded, while the bars are built.
    : m_toolBarImages(toolBarImages.valid() ? std::move(toolBarImages)
                                            : DrawToolBarImagesAsync(ToolBarImageCommands()))
{
    setWindowTitle(QString::fromStdString(LoadResString(IDR_MAINFRAME)));
    m_autoSaveTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_autoSaveTimer, &QTimer::timeout, this, &CMainFrame::OnAutoSaveTimer);
    connect(&CSettingsNotifier::Instance(), &CSettingsNotifier::settingsChanged, this,
            &CMainFrame::OnSettingsChanged);
    GetMDIClient()->installEventFilter(this);
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::LoadFrame(const std::function<void()>& placed)
{
    // What is built after the window's place is known is in place before the event loop runs:
    // a window shown there paints once, whole.
    const bool stored = RestorePlacement();
    if (stored && placed)
        placed();
    if (!CreateToolBars())
        return false;
    if (!stored) {
        PlaceWindowByDefault(*this, ToolBarRowWidth());
        if (placed)
            placed();
    }
    CreateOtherBars();
    LoadWorkspaceState();
    return true;
}

int CMainFrame::ToolBarRowWidth() const
{
    int width = 0;
    for (const QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (!bar->isHidden() && toolBarArea(bar) == Qt::TopToolBarArea)
            width += bar->sizeHint().width();
    return width;
}

bool CMainFrame::CreateToolBars()
{
    CCommandManager* commands = GetCommandManager();
    commands->SetStringSource([](UINT id) { return LoadResString(id); });
    commands->AddAccelerators(MainAcceleratorTable());

    CApp* app = CApp::Get();
    const std::string appKey = app ? app->m_strAppKey : std::string();
    // Buttons may be moved with Alt and the mouse on every bar, without Alt while the Customize
    // sheet is open.
    m_pToolBarEditor = new CToolBarEditor(
        [this](QToolBar* bar, const std::vector<UINT>& buttons) {
            SetBarButtons(bar->objectName().toUInt(), buttons);
        },
        this);
    m_pToolBarEditor->SetCustomizingCheck(
        [] { return CCustomizeSheet::GetOpenSheet() != nullptr; });
    m_pBuiltInToolbars = new CBuiltInToolbars(appKey, commands, this);
    // The Active Configuration command shows as a combo box on a tool bar.
    m_pBuiltInToolbars->SetControlButtonFactory([this](QToolBar* bar, UINT id) -> QAction* {
        return id == ID_BUILD_ACTIVE_CONFIGURATION ? InsertConfigurationBox(bar, nullptr) : nullptr;
    });
    std::set<UINT> known;
    for (const CCustomizePageCommands::Category& category : CCustomizePageCommands::Categories())
        known.insert(category.commands.begin(), category.commands.end());
    for (const CToolBarDef& def : MainToolBarTable())
        known.insert(def.buttons.begin(), def.buttons.end());
    m_pBuiltInToolbars->SetKnownCommands(std::move(known));
    for (const CToolBarDef& def : MainToolBarTable()) {
        QToolBar* bar = m_pBuiltInToolbars->Create(def);
        if (!bar)
            return false;
        bar->setIconSize(QSize(16, 15));
        addToolBar(Qt::TopToolBarArea, bar);
        m_pToolBarEditor->AddBar(bar);
        if (def.id == IDR_MAINFRAME)
            m_pStandardBar = bar;
        else if (def.id == IDR_TOOLBAR_FIND)
            m_pFindBar = bar;
        else
            m_pBuildBar = bar;
    }
    if (app) {
        m_pUserToolbars = new CUserToolbars(app->m_strAppKey, this, commands);
        connect(m_pUserToolbars, &CUserToolbars::toolbarsChanged, this, [this] {
            for (int index : m_pUserToolbars->GetIndexes())
                m_pToolBarEditor->AddBar(m_pUserToolbars->GetBar(index));
        });
    }
    // The Active Configuration command is a combo box on the user's bars too, filled at once.
    if (m_pUserToolbars)
        m_pUserToolbars->SetControlButtonFactory([this](QToolBar* bar, UINT id) -> QAction* {
            if (id != ID_BUILD_ACTIVE_CONFIGURATION)
                return nullptr;
            QAction* action = InsertConfigurationBox(bar, nullptr);
            if (CApp* app = CApp::Get())
                app->UpdateConfigurationCombos();
            return action;
        });
    // The buttons' images, taken from the strip when the first is drawn: a button without one
    // shows its text, and would be measured so.
    commands->AddImages(
        [images = m_toolBarImages.share()] { return QPixmap::fromImage(images.get()); },
        ToolBarImageCommands());
    return true;
}

void CMainFrame::CreateOtherBars()
{
    CCommandManager* commands = GetCommandManager();
    // Made here, not with the frame: the window may show before its bars are made, and a menu
    // bar would have it wait for the fonts to measure its entries.
    SetControlId(menuBar(), AFX_IDW_MENUBAR);
    commands->BuildMenuBar(menuBar(), MainMenuTable());
    // The images that menu entries borrow: no menu opens before the event loop runs, so they
    // are drawn once the window is up.
    CStartupJobs::Post(this, [commands] {
        commands->AddImages(MakeToolBarImages(ImageToolBarCommands()), ImageToolBarCommands());
    });
    // The Window menu lists the document windows, and the windows dialog is always offered.
    for (QAction* entry : menuBar()->actions())
        if (entry->menu() != nullptr && entry->text() == QLatin1String("&Window"))
            SetWindowMenu(entry->menu());
    EnableWindowsDialog(ID_WINDOW_MANAGER, LoadResString(ID_WINDOW_MANAGER), true);
    commands->BuildStatusBar(statusBar(), StatusBarTable());
    SetControlId(statusBar(), AFX_IDW_STATUS_BAR);

    m_pNavigatorBar = new CWorkspaceBar(this);
    m_pNavigatorBar->resize(200, 200);
    addDockWidget(Qt::LeftDockWidgetArea, m_pNavigatorBar);
    m_pOutputBar = new COutputBar(this);
    m_pOutputBar->resize(200, 100);
    addDockWidget(Qt::BottomDockWidgetArea, m_pOutputBar);
    m_pOutputBar->ApplyFont();
}

COutputDoc* CMainFrame::GetOutputDoc() const
{
    return m_pOutputBar ? m_pOutputBar->GetDocument() : nullptr;
}

QToolBar* CMainFrame::GetToolBar(UINT id) const
{
    switch (id) {
    case IDR_MAINFRAME:
        return m_pStandardBar;
    case IDR_TOOLBAR_FIND:
        return m_pFindBar;
    case IDR_TOOLBAR_BUILD:
        return m_pBuildBar;
    default:
        return nullptr;
    }
}

bool CMainFrame::SetActiveOutputTab(int tab)
{
    return m_pOutputBar && m_pOutputBar->SetActiveTab(tab);
}

void CMainFrame::ConnectToolBarButtonsChanged(QObject* receiver,
                                              std::function<void(UINT barId)> changed)
{
    connect(this, &CMainFrame::toolBarButtonsChanged, receiver, std::move(changed));
}

CUserToolsManager* CMainFrame::GetUserToolsManager() const
{
    CApp* app = CApp::Get();
    return app ? app->GetUserToolsManager() : nullptr;
}

void CMainFrame::UpdateConfigurationCombos()
{
    if (CApp* app = CApp::Get())
        app->UpdateConfigurationCombos();
}

QWidget* CMainFrame::GetBarByCommand(UINT id) const
{
    switch (id) {
    case ID_VIEW_NAVIGATOR_BAR:
        return m_pNavigatorBar;
    case ID_VIEW_OUTPUT_BAR:
        return m_pOutputBar;
    case ID_VIEW_BUILD_BAR:
        return m_pBuildBar;
    case ID_VIEW_MENU_BAR:
        return menuBar();
    case ID_VIEW_FIND_BAR:
        return m_pFindBar;
    case ID_VIEW_TOOLBAR:
        return m_pStandardBar;
    case ID_VIEW_STATUS_BAR:
        return statusBar();
    default:
        if (m_pUserToolbars && id >= ID_VIEW_USER_TOOLBAR_FIRST && id <= ID_VIEW_USER_TOOLBAR_LAST)
            return m_pUserToolbars->GetBar(static_cast<int>(id - ID_VIEW_USER_TOOLBAR_FIRST));
        return nullptr;
    }
}

QWidget* CMainFrame::FindToolbarButton(UINT id, int& position) const
{
    // The position is the bar's place in the search times BAR_STEP plus the index of the next
    // button to look at.
    constexpr int BAR_STEP = 0x10000;
    std::vector<QToolBar*> bars = {m_pFindBar, m_pBuildBar, m_pStandardBar};
    // Then the user's own bars, lowest index first: a box placed there follows the
    // configurations as the kit's own boxes do.
    if (m_pUserToolbars)
        for (int index : m_pUserToolbars->GetIndexes())
            bars.push_back(m_pUserToolbars->GetBar(index));
    if (position < 0)
        return nullptr;
    size_t ordinal = static_cast<size_t>(position / BAR_STEP);
    for (int next = position % BAR_STEP; ordinal < bars.size(); ++ordinal, next = 0) {
        QToolBar* bar = bars[ordinal];
        if (!bar)
            continue;
        const QList<QAction*> actions = bar->actions();
        for (int i = next; i < actions.size(); ++i) {
            if (CCommandManager::CommandId(actions[i]) != id)
                continue;
            if (QWidget* widget = bar->widgetForAction(actions[i])) {
                position = static_cast<int>(ordinal) * BAR_STEP + i + 1;
                return widget;
            }
        }
    }
    position = static_cast<int>(bars.size()) * BAR_STEP;
    return nullptr;
}

bool CMainFrame::ReplaceToolbarButton(
    UINT id, const std::function<QAction*(QToolBar* bar, QAction* before)>& makeButton)
{
    for (QToolBar* bar : {m_pFindBar, m_pBuildBar, m_pStandardBar}) {
        if (!bar)
            continue;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || CCommandManager::CommandId(action) != id)
                continue;
            makeButton(bar, action);
            bar->removeAction(action);
            // A control or a stand-in belongs to the bar; a command's own action stays.
            if (action->parent() == bar)
                delete action;
            emit toolBarButtonsChanged(bar->objectName().toUInt());
            return true;
        }
    }
    return false;
}

std::vector<UINT> CMainFrame::GetBarButtons(UINT barId) const
{
    const int userIndex = UserBarIndex(barId);
    if (userIndex >= 0)
        return m_pUserToolbars ? m_pUserToolbars->GetButtons(userIndex) : std::vector<UINT>();
    return m_pBuiltInToolbars ? m_pBuiltInToolbars->GetButtons(barId) : std::vector<UINT>();
}

bool CMainFrame::SetBarButtons(UINT barId, const std::vector<UINT>& buttons)
{
    bool done = false;
    const int userIndex = UserBarIndex(barId);
    if (userIndex >= 0)
        done = m_pUserToolbars && m_pUserToolbars->SetButtons(userIndex, buttons);
    else
        done = m_pBuiltInToolbars && m_pBuiltInToolbars->SetButtons(barId, buttons);
    if (!done)
        return false;
    // A box made by the rebuild lists the configurations at once.
    if (std::find(buttons.begin(), buttons.end(), ID_BUILD_ACTIVE_CONFIGURATION) != buttons.end())
        if (CApp* app = CApp::Get())
            app->UpdateConfigurationCombos();
    emit toolBarButtonsChanged(barId);
    return true;
}

bool CMainFrame::ResetToolBar(UINT barId)
{
    if (!m_pBuiltInToolbars || !m_pBuiltInToolbars->Reset(barId))
        return false;
    OnToolbarReset(barId);
    emit toolBarButtonsChanged(barId);
    return true;
}

void CMainFrame::OnToolbarReset(UINT /*barId*/)
{
    ReplaceToolbarButton(ID_BUILD_ACTIVE_CONFIGURATION, [this](QToolBar* bar, QAction* before) {
        return InsertConfigurationBox(bar, before);
    });
    if (CApp* app = CApp::Get())
        app->UpdateConfigurationCombos();
}

QAction* CMainFrame::InsertConfigurationBox(QToolBar* bar, QAction* before)
{
    auto* box = new QComboBox(bar);
    SetControlId(box, static_cast<int>(ID_BUILD_ACTIVE_CONFIGURATION));
    box->setEditable(false);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumContentsLength(16);
    box->setToolTip(
        QString::fromStdString(LoadResString(ID_BUILD_ACTIVE_CONFIGURATION)).section('\n', 1, 1));
    QAction* action = bar->insertWidget(before, box);
    // The tool bars' update pass enables the box like any button of the command.
    CCommandManager::SetCommandId(action, ID_BUILD_ACTIVE_CONFIGURATION);
    connect(box, &QComboBox::activated, this, [this, box] {
        m_pChosenConfigurationBox = box;
        const bool done = GetCommandManager()->Execute(ID_BUILD_ACTIVE_CONFIGURATION);
        m_pChosenConfigurationBox = nullptr;
        // A choice that was not taken is not shown either.
        if (!done)
            if (CApp* app = CApp::Get())
                app->UpdateConfigurationCombos();
    });
    return action;
}

QComboBox* CMainFrame::GetChosenConfigurationBox() const
{
    if (m_pChosenConfigurationBox)
        return m_pChosenConfigurationBox;
    int position = 0;
    return qobject_cast<QComboBox*>(FindToolbarButton(ID_BUILD_ACTIVE_CONFIGURATION, position));
}

void CMainFrame::SetAutoSavePeriodForTest(int milliseconds)
{
    m_autoSaveTimer.setInterval(milliseconds);
    if (m_autoSaveTimer.isActive())
        m_autoSaveTimer.start();
}

// Commands: what has the focus in a bar first, then the bars and the output document, then the
// active document window's route, this frame's own commands and the application.
bool CMainFrame::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* bar :
         {static_cast<QWidget*>(m_pNavigatorBar), static_cast<QWidget*>(m_pOutputBar)}) {
        if (!bar || !focus || !bar->isAncestorOf(focus))
            continue;
        for (QWidget* w = focus; w && w != bar; w = w->parentWidget())
            if (auto* target = dynamic_cast<CCmdTarget*>(w))
                if (target->OnCmdMsg(id, code, ui))
                    return true;
    }
    if (auto* target = dynamic_cast<CCmdTarget*>(m_pNavigatorBar))
        if (target->OnCmdMsg(id, code, ui))
            return true;
    if (auto* target = dynamic_cast<CCmdTarget*>(m_pOutputBar))
        if (target->OnCmdMsg(id, code, ui))
            return true;
    if (COutputDoc* doc = GetOutputDoc())
        if (doc->OnCmdMsg(id, code, ui))
            return true;
    return CMDIFrameWnd::OnCmdMsg(id, code, ui);
}

bool CMainFrame::OnFrameCmdMsg(UINT id, int code, CCmdUI* ui)
{
    using E = CCmdEntry<CMainFrame>;
    static const CCmdMap<CMainFrame> map = {
        E::Command(ID_ACTIVATE_EDITOR, &CMainFrame::OnActivateEditor),
        E::Command(ID_ACTIVATE_NAVIGATOR, &CMainFrame::OnActivateNavigator),
        E::Command(ID_ACTIVATE_NAVIGATOR_PROJECT, &CMainFrame::OnActivateExplorerTab),
        E::Command(ID_ACTIVATE_FILE_VIEW, &CMainFrame::OnActivateProjectTab),
        E::Command(ID_ACTIVATE_OUTPUT, &CMainFrame::OnActivateOutput),
        E::Range(ID_VIEW_OUTPUT_BUILD, ID_VIEW_OUTPUT_FIND2, &CMainFrame::OnViewOutputTab),
        E::Range(ID_VIEW_NAVIGATOR_BAR, ID_VIEW_OUTPUT_BAR, &CMainFrame::OnBarCheck,
                 &CMainFrame::OnUpdateBarCheck),
        E::Range(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CMainFrame::OnBarCheck,
                 &CMainFrame::OnUpdateBarCheck),
        E::Range(ID_VIEW_BUILD_BAR, ID_VIEW_BUILD_BAR, &CMainFrame::OnBarCheck,
                 &CMainFrame::OnUpdateBarCheck),
        E::Range(ID_VIEW_MENU_BAR, ID_VIEW_FIND_BAR, &CMainFrame::OnBarCheck,
                 &CMainFrame::OnUpdateBarCheck),
        E::Range(ID_VIEW_USER_TOOLBAR_FIRST, ID_VIEW_USER_TOOLBAR_LAST, &CMainFrame::OnBarCheck,
                 &CMainFrame::OnUpdateBarCheck),
        E::Command(ID_VIEW_DOCUMENT_TABS, &CMainFrame::OnViewDocumentTabs,
                   &CMainFrame::OnUpdateViewDocumentTabs),
        E::Command(ID_WINDOW_NEXT, &CMainFrame::OnWindowNext,
                   &CMainFrame::OnUpdateWindowNextPrevious),
        E::Command(ID_WINDOW_PREVIOUS, &CMainFrame::OnWindowPrevious,
                   &CMainFrame::OnUpdateWindowNextPrevious),
        E::Command(ID_WINDOW_MANAGER, &CMainFrame::OnWindowManager),
        E::Range(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, &CMainFrame::OnWindowArrange,
                 &CMainFrame::OnUpdateWindowArrange),
        E::Update(ID_INDICATOR_READONLY, &CMainFrame::OnUpdateIndicatorBlank),
        E::Update(ID_INDICATOR_OVR, &CMainFrame::OnUpdateIndicatorBlank),
        E::Command(ID_HELP_KEYBOARD_MAP, &CMainFrame::OnHelpKeyboardMap),
        E::Command(ID_TOOLS_CUSTOMIZE, &CMainFrame::OnToolsCustomize),
        E::Command(ID_HELP_CONTENTS, &CMainFrame::OnHelpNothing),
        E::Command(ID_HELP_INDEX, &CMainFrame::OnHelpNothing),
        E::Command(ID_HELP_SEARCH, &CMainFrame::OnHelpNothing),
        E::Command(ID_HELP, &CMainFrame::OnHelpNothing),
        E::Command(ID_CONTEXT_HELP, &CMainFrame::OnHelpNothing),
    };
    return DispatchCmdMsg(this, map, id, code, ui);
}

void CMainFrame::OnSettingsChanged(CSettingsNotifier::Change change)
{
    if (change == CSettingsNotifier::Change::TextFormat) {
        // The output views take their font again; the source views follow on their own.
        if (m_pOutputBar)
            m_pOutputBar->ApplyFont();
        return;
    }
    // The options: the automatic save starts its count again, with the new interval.
    m_autoSaveTimer.stop();
    if (theOptions.m_SaveAutomatic)
        m_autoSaveTimer.start(AutoSavePeriodMs(theOptions.m_SaveInterval));
}

void CMainFrame::OnAutoSaveTimer()
{
    // Never inside its own save (a failed save's message box) nor under another modal dialog:
    // the round is skipped and the next one comes a period later. A document that is still
    // loading has no text to save yet.
    if (m_inAutoSave || QApplication::activeModalWidget() || IsDocumentLoadInProgress())
        return;
    CApp* app = CApp::Get();
    if (!app)
        return;
    m_inAutoSave = true;
    app->SaveAllDocuments(CApp::ProjectSave::WhenModified);
    m_inAutoSave = false;
}

void CMainFrame::CheckFilesChanged()
{
    // A reload question re-activates the frame when it closes: no second round inside the first.
    if (m_inFileCheck || QApplication::activeModalWidget() || IsDocumentLoadInProgress())
        return;
    CApp* app = CApp::Get();
    if (!app || !app->m_pTextTemplate)
        return;
    m_inFileCheck = true;
    // The list is copied: a reload may close a document.
    const std::vector<CDocument*> documents = app->m_pTextTemplate->GetDocuments();
    for (CDocument* document : documents) {
        const auto& current = app->m_pTextTemplate->GetDocuments();
        if (std::find(current.begin(), current.end(), document) == current.end())
            continue;
        if (auto* watcher = dynamic_cast<CFileChangeAware*>(document))
            watcher->CheckOutsideChange();
    }
    m_inFileCheck = false;
    if (CView* view = app->GetActiveTextEdit())
        if (QWidget* widget = view->GetWidget())
            widget->setFocus(Qt::ActiveWindowFocusReason);
}

void CMainFrame::changeEvent(QEvent* event)
{
    CMDIFrameWnd::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        CheckFilesChanged();
}

void CMainFrame::paintEvent(QPaintEvent* event)
{
    CMDIFrameWnd::paintEvent(event);
    MarkStartupMoment("window painted");
    m_painted = true;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Cancel at the project's question ends the close there: the documents are not asked.
    if (CApp* app = CApp::Get(); app && !app->PrepareClose()) {
        event->ignore();
        return;
    }
    SaveWorkspaceState();
    CMDIFrameWnd::closeEvent(event);
    if (!event->isAccepted()) {
        if (CApp* app = CApp::Get())
            app->m_bClosing = false;
        return;
    }
    // The program ends with its main window, which is never destroyed before the exit: a build
    // still running is stopped here, make with every program it started.
    if (COutputDoc* output = GetOutputDoc())
        output->EndWorkers();
}

void CMainFrame::OnActivateEditor()
{
    CApp* app = CApp::Get();
    if (CView* view = app ? app->GetActiveTextEdit() : nullptr)
        if (QWidget* widget = view->GetWidget())
            widget->setFocus(Qt::ShortcutFocusReason);
}

void CMainFrame::FocusBarTab(QWidget* bar, QWidget* tabWindow)
{
    if (!bar || !tabWindow)
        return;
    if (bar->isHidden())
        bar->show();
    if (auto* tabs = qobject_cast<QTabWidget*>(tabWindow))
        if (QWidget* page = tabs->currentWidget()) {
            page->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    tabWindow->setFocus(Qt::ShortcutFocusReason);
}

void CMainFrame::OnActivateNavigator()
{
    if (m_pNavigatorBar)
        FocusBarTab(m_pNavigatorBar, m_pNavigatorBar->GetTabWnd());
}

void CMainFrame::OnActivateExplorerTab()
{
    if (m_pNavigatorBar)
        m_pNavigatorBar->GetTabWnd()->setCurrentIndex(CWorkspaceBar::ExplorerTab);
    OnActivateNavigator();
}

void CMainFrame::OnActivateProjectTab()
{
    // "Activate file view" means the project's files; without a project the active tab stays.
    if (m_pNavigatorBar && m_pNavigatorBar->GetTabWnd()->count() > CWorkspaceBar::ProjectTab)
        m_pNavigatorBar->GetTabWnd()->setCurrentIndex(CWorkspaceBar::ProjectTab);
    OnActivateNavigator();
}

void CMainFrame::OnActivateOutput()
{
    if (m_pOutputBar)
        FocusBarTab(m_pOutputBar, m_pOutputBar->GetTabWnd());
}

void CMainFrame::OnViewOutputTab(UINT id)
{
    SetActiveOutputTab(static_cast<int>(id - ID_VIEW_OUTPUT_BUILD));
}

void CMainFrame::OnBarCheck(UINT id)
{
    if (QWidget* bar = GetBarByCommand(id))
        bar->setVisible(bar->isHidden());
}

void CMainFrame::OnUpdateBarCheck(CCmdUI* ui)
{
    QWidget* bar = GetBarByCommand(ui->m_nID);
    ui->Enable(bar != nullptr);
    ui->SetCheck(bar && !bar->isHidden() ? 1 : 0);
}

void CMainFrame::OnViewDocumentTabs()
{
    CApp* app = CApp::Get();
    const bool tabs = !IsMDITabs();
    if (app)
        app->m_bMDITabs = tabs;
    SetMDITabs(tabs);
}

void CMainFrame::OnUpdateViewDocumentTabs(CCmdUI* ui)
{
    ui->Enable(true);
    ui->SetCheck(IsMDITabs() ? 1 : 0);
}

void CMainFrame::OnWindowNext()
{
    MDINext();
}

void CMainFrame::OnWindowPrevious()
{
    MDIPrev();
}

void CMainFrame::OnUpdateWindowNextPrevious(CCmdUI* ui)
{
    ui->Enable(MDIGetActive() != nullptr);
}

void CMainFrame::OnWindowArrange(UINT id)
{
    QMdiArea& area = *GetMDIClient();
    switch (id) {
    case ID_WINDOW_CASCADE:
        CascadeDocumentWindows(area);
        break;
    case ID_WINDOW_TILE_HORZ:
        TileDocumentWindows(area, Qt::Vertical);
        break;
    case ID_WINDOW_TILE_VERT:
        TileDocumentWindows(area, Qt::Horizontal);
        break;
    default:
        ArrangeMinimizedWindows(area);
        break;
    }
}

void CMainFrame::OnUpdateWindowArrange(CCmdUI* ui)
{
    // Document tabs show one window at a time: there is nothing to arrange.
    ui->Enable(MDIGetActive() != nullptr && !IsMDITabs());
}

void CMainFrame::OnHelpNothing()
{
    // There is no help file: the help commands and keys open nothing.
}

void CMainFrame::OnWindowManager()
{
    CWindowsDialog dialog(this);
    dialog.exec();
}

void CMainFrame::OnHelpKeyboardMap()
{
    CKeyMapDialog dialog(*GetCommandManager(), this);
    dialog.exec();
}

void CMainFrame::OnToolsCustomize()
{
    CCustomizeSheet::ShowSheet(this);
}

void CMainFrame::OnUpdateIndicatorBlank(CCmdUI* ui)
{
    // Shown only while someone on the route answers for it (the active editor for OVR and READ).
    // The lock keys' panes are the frame base's: it reads the keyboard's lights.
    ui->Enable(false);
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event)
{
    ShowToolBarMenu(event->globalPos());
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GetMDIClient() && event->type() == QEvent::ContextMenu) {
        ShowClientAreaMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return CMDIFrameWnd::eventFilter(watched, event);
}

QMenu* CMainFrame::BuildToolBarMenu()
{
    std::vector<CMenuDef> table = ToolBarMenuTable();
    // The user's own bars come before the separator and "Customize...".
    if (m_pUserToolbars)
        for (int index : m_pUserToolbars->GetIndexes())
            table.insert(table.end() - 2,
                         CMenuDef::Item(ID_VIEW_USER_TOOLBAR_FIRST + static_cast<UINT>(index),
                                        m_pUserToolbars->GetTitle(index)));
    return GetCommandManager()->BuildMenu("", table, this);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = DroppedFiles(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    activateWindow();
    // After the drop is done: a save question on the way must not hold the dragging program.
    QMetaObject::invokeMethod(
        this, [files] { OpenDroppedFiles(files); }, Qt::QueuedConnection);
}

void CMainFrame::ShowToolBarMenu(const QPoint& globalPos)
{
    QMenu* menu = BuildToolBarMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void CMainFrame::ShowClientAreaMenu(const QPoint& globalPos)
{
    QMenu* menu = GetCommandManager()->BuildMenu("", ClientAreaMenuTable(), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void CMainFrame::SaveWorkspaceState()
{
    CApp* app = CApp::Get();
    if (!app)
        return;
    if (m_pUserToolbars)
        m_pUserToolbars->SaveState();
    if (m_pBuiltInToolbars)
        m_pBuiltInToolbars->SaveState();
    const QByteArray state = saveState();
    app->WriteProfileBinary(WORKSPACE_SECTION, "BarState", state.constData(),
                            static_cast<size_t>(state.size()));
    const QByteArray geometry = saveGeometry();
    app->WriteProfileBinary(WORKSPACE_SECTION, "Placement", geometry.constData(),
                            static_cast<size_t>(geometry.size()));
    app->SaveCustomState();
}

bool CMainFrame::RestorePlacement()
{
    CApp* app = CApp::Get();
    const auto geometry =
        app ? app->GetProfileBinary(WORKSPACE_SECTION, "Placement") : std::nullopt;
    const bool restored =
        geometry && restoreGeometry(QByteArray(reinterpret_cast<const char*>(geometry->data()),
                                               static_cast<qsizetype>(geometry->size())));
    // Stored on another screen (or at another scale), the window still comes up whole.
    if (restored)
        FitWindowToScreen(*this);
    return restored;
}

void CMainFrame::LoadWorkspaceState()
{
    CApp* app = CApp::Get();
    if (!app)
        return;
    app->LoadCustomState();
    // The user's bars exist before the layout that places them is restored.
    if (m_pUserToolbars)
        m_pUserToolbars->LoadState();
    // The kit's bars get the buttons the user gave them before the layout sizes them.
    if (m_pBuiltInToolbars) {
        m_pBuiltInToolbars->LoadState();
        app->UpdateConfigurationCombos();
    }
    if (auto state = app->GetProfileBinary(WORKSPACE_SECTION, "BarState"))
        restoreState(QByteArray(reinterpret_cast<const char*>(state->data()),
                                static_cast<qsizetype>(state->size())));
    if (m_pNavigatorBar)
        m_pNavigatorBar->SetTabFlatBorders(app->m_bTabFlatBorders);
    if (m_pOutputBar)
        m_pOutputBar->GetTabWnd()->setDocumentMode(app->m_bTabFlatBorders);
    SetMDITabStyle(app->m_bMDITabIcons, app->m_nMDITabLocation == CApp::MDI_TABS_AT_BOTTOM);
    SetMDITabs(app->m_bMDITabs);
}
