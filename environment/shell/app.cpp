// The application object of osw.
#include "app.h"

#include "apphosts.h"
#include "backingstore.h"
#include "commandids.h"
#include "commandmanager.h"
#include "controlid.h"
#include "cygwinmounts.h"
#include "ddeclient.h"
#include "ddeserver.h"
#include "document.h"
#include "documentloadprogress.h"
#include "documentnewdialog.h"
#include "filebaseddocumenttemplateitem.h"
#include "fileidentity.h"
#include "linedocument.h"
#include "lineview.h"
#include "loadresstring.h"
#include "mainframe.h"
#include "mdichildwnd.h"
#include "mdiframemanager.h"
#include "options.h"
#include "ostrakineproject.h"
#include "pathhelpers.h"
#include "profilemap.h"
#include "project.h"
#include "projectcommands.h"
#include "projectmanager.h"
#include "projectnewdialog.h"
#include "projectview.h"
#include "promptservice.h"
#include "sessionframe.h"
#include "shelldialogs.h"
#include "shellopen.h"
#include "singleprojecttemplate.h"
#include "startupjobs.h"
#include "startupmarker.h"
#include "toolbarimages.h"
#include "usertoolsmanager.h"
#include "view.h"
#include "workspacebar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <clocale>
#include <unistd.h>

namespace
{

constexpr const char* APP_NAME = "Ostrakine Development Environment";
constexpr const char* COMPANY_KEY = "Pellwick";
constexpr const char* WORKSPACE_SECTION = "User Interface";
constexpr const char* DDE_SERVICE = "OSW";
constexpr const char* DDE_TOPIC = "System";

// Resource ids of the program's own strings and document types.
constexpr UINT IDR_TEXTTYPE = 129;            // the text document type
constexpr UINT IDR_PROJECTTYPE = 130;         // the project document type
constexpr UINT IDS_CANNOT_OPEN_URL = 111;     // a web link could not be opened
constexpr UINT IDS_SOURCE_FILTER = 135;       // the Open dialog's filters
constexpr UINT IDS_LICENSE_FILE = 136;        // the licence text beside the program
constexpr UINT IDS_RECENT_PROJECT = 400;      // the empty recent project list's entry
constexpr UINT IDS_RECENT_FILE = 401;         // the empty recent file list's entry
constexpr UINT IDS_SDK_NOT_INSTALLED = 32787; // the first-start message without the SDK
constexpr UINT IDS_MAKE_PROGRAM = 32788;      // the make program of the SDK
// The control id of the project tree in the navigator bar.
constexpr int IDC_PROJECT_TREE = 1;

CApp::TextDocumentType& TextType()
{
    static CApp::TextDocumentType type;
    return type;
}

CProject* MakeOstrakineProject()
{
    return new COstrakineProject;
}

} // namespace

CApp::CApp()
    : CProjectSupportingWinApp(APP_NAME),
      m_projectMRU(ID_FILE_MRU_PROJECT1, "Recent Project List", "Project%d", 4)
{
    InstallAppHosts();
}

CApp::~CApp()
{
    if (GetProjectWorkspace() == this)
        SetProjectWorkspace(nullptr);
}

CApp* CApp::Get()
{
    return dynamic_cast<CApp*>(AfxGetApp());
}

void CApp::SetTextDocumentType(TextDocumentType type)
{
    TextType() = std::move(type);
}

CMainFrame* CApp::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

bool CApp::InitInstance()
{
    std::setlocale(LC_ALL, "C.UTF-8");
    std::vector<std::string> args;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments[i].toStdString());
    m_cmdInfo.Parse(args);
    // Drawing the tool bar images loads the fonts: a thread of its own does both from here on,
    // while the window is made, unless this start may only hand a command over.
    std::future<QImage> toolBarImages;
    if (m_cmdInfo.m_strDdeCommand.empty())
        toolBarImages = DrawToolBarImagesAsync(ToolBarImageCommands());

    SetRegistryKey(COMPANY_KEY);
    m_strAppKey = AppKey();
    LoadStdProfileSettings(4, ID_FILE_MRU_TEXT1);
    theOptions.LoadSaveOptions(false);

    // A command for a running instance: handed over, this instance ends at once, without a
    // window and without an event loop.
    if (!m_cmdInfo.m_strDdeCommand.empty() &&
        SendDdeExecute(DDE_SERVICE, m_cmdInfo.m_strDdeCommand, DDE_TOPIC)) {
        m_bHandedOff = true;
        return false;
    }

    ShowStartupSplash(m_cmdInfo.m_bShowSplash && !m_cmdInfo.m_bRunEmbedded &&
                      !m_cmdInfo.m_bRunAutomated && theOptions.m_ShowSplash != 0);

    m_strAppDir = QCoreApplication::applicationDirPath().toStdString();
    ReadCygwinMounts();

    const TextDocumentType& type = TextType();
    m_pTextTemplate = new CDocTemplate(IDR_TEXTTYPE, LoadResString(IDR_TEXTTYPE), type.makeDocument,
                                       type.makeFrame, type.makeView);
    AddDocTemplate(m_pTextTemplate);
    m_pProjectTemplate = new CSingleProjectTemplate(IDR_PROJECTTYPE, &MakeOstrakineProject, 0);
    AddProjectTemplate(m_pProjectTemplate);

    // The user tools: commands 38200 to 38299 in place of the Tools menu's 33508.
    m_pUserTools = std::make_unique<CUserToolsManager>(m_strAppKey);

    // The single-instance service: commands of later starts arrive here, from before the window
    // shows, so that a start made once it is seen hands its command over. They are carried out
    // when the event loop first runs, with the frame whole. Without the service (another
    // instance serves already) this one runs on alone.
    m_pDdeServer = std::make_unique<CDdeServer>();
    QObject::connect(m_pDdeServer.get(), &CDdeServer::execute, m_pDdeServer.get(),
                     [this](const QByteArray& command) { OnDdeExecute(command.toStdString()); });
    m_pDdeServer->Start(DDE_SERVICE, DDE_TOPIC);

    // What the first paint does not need waits for it: the window's, and the first screen of the
    // documents named on the command line (ReleaseStartupJobs).
    CStartupJobs::Hold();
    auto* frame = new CMainFrame(std::move(toolBarImages));
    m_pMainWnd = frame;
    // The window maps as soon as its place is known: at once where it last closed, at a first
    // start once its tool bars are made, whose row it holds. The window system shows it while
    // the rest of its bars are built and the fonts load, and its first paint holds them all.
    const auto show = [frame] {
        frame->show();
        // Its memory ready before the first paint fills it.
        PrefaultBackingStore(*frame);
    };
    if (!frame->LoadFrame(show)) {
        CStartupJobs::Release();
        return false;
    }
    m_pUserTools->Start(frame->GetCommandManager(), frame, m_strAppDir);
    SetProjectWorkspace(this);
    m_pFrameManager = std::make_unique<CMDIFrameManager>();
    m_pFrameManager->Attach(frame->GetMDIClient());
    frame->setAcceptDrops(true);
    // Long loads show their progress in the frame's status bar and can be stopped there.
    m_pLoadProgress = std::make_unique<CDocumentLoadProgress>(frame);
    m_pLoadProgress->SetFinishedHandler([this] {
        if (!m_deferredDde.empty())
            QTimer::singleShot(0, GetMainFrame(), [this] { RunDeferredDdeCommands(); });
    });
    SetDocumentLoadObserver(m_pLoadProgress.get());
    RegisterShellFileTypes(true);

    // The window comes first: documents named on the command line or in the project's session
    // open into a window that is there, at its size, and long loads show their progress in it.
    PaintMainWindowFirst();
    if (!ActOnCommandLine())
        return false;
    ReleaseStartupJobs();

    AddDefaultConfigurations();
    g_profiles.LoadActiveProfile();
    UpdateConfigurationCombos();
    if (theOptions.m_LoadLastProject && !theOptions.m_LastProject.empty())
        OpenProject(theOptions.m_LastProject);
    CSettingsNotifier::Announce(CSettingsNotifier::Change::Options);
    ShowTipAtStartup();
    MarkStartupMoment("started");
    return true;
}

void CApp::PaintMainWindowFirst()
{
    // The window system maps the window that showed where LoadFrame placed it, and asks for its
    // paint; what it asks for within a moment is done before the first document loads. The
    // start-up work that the paint did not need comes after the documents of the command line
    // have painted too (ReleaseStartupJobs).
    CMainFrame* frame = GetMainFrame();
    QWindow* window = frame->windowHandle();
    QElapsedTimer clock;
    clock.start();
    while (window != nullptr && !(window->isExposed() && frame->IsPainted()) &&
           clock.elapsed() < 500)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

void CApp::ReleaseStartupJobs()
{
    // A long load has run them at its first screen already (CDocumentLoadProgress).
    if (!CStartupJobs::IsHeld())
        return;
    // The documents' windows paint first.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    CStartupJobs::Release();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CApp::OnDdeExecute(const std::string& command)
{
    if (IsDocumentLoadInProgress() || !m_deferredDde.empty()) {
        m_deferredDde.push_back(command);
        return;
    }
    OnDDECommand(command);
}

void CApp::RunDeferredDdeCommands()
{
    while (!m_deferredDde.empty() && !IsDocumentLoadInProgress()) {
        const std::string command = m_deferredDde.front();
        m_deferredDde.erase(m_deferredDde.begin());
        OnDDECommand(command);
    }
}

void CApp::ShowTipAtStartup()
{
    // The command line as given (before start-up turned a new file into nothing): only a start
    // that opens nothing greets the user with a tip.
    std::vector<std::string> args;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments[i].toStdString());
    CCommandLineInfo info;
    info.ParseCommandLine(args, CCommandLineInfo::StandardSwitches());
    if (info.m_nShellCommand != CCommandLineInfo::FileNothing &&
        info.m_nShellCommand != CCommandLineInfo::FileNew)
        return;
    if (!info.m_bShowSplash || info.m_bRunEmbedded || info.m_bRunAutomated)
        return;
    ShowTipAtStartupIfWanted(m_strAppDir);
}

bool CApp::ActOnCommandLine()
{
    CCommandLineInfo& info = m_cmdInfo;
    // osw never makes an empty document at start-up.
    if (info.m_nShellCommand == CCommandLineInfo::FileNew)
        info.m_nShellCommand = CCommandLineInfo::FileNothing;
    if (info.m_nShellCommand == CCommandLineInfo::FileDDE) {
        theOptions.m_LastProject.clear();
        return true;
    }
    if (!m_cmdInfo.m_strDdeCommand.empty()) {
        // The hand-off failed: the command goes to this instance's own service, which carries
        // it out once the event loop runs.
        SendDdeExecute(DDE_SERVICE, m_cmdInfo.m_strDdeCommand, DDE_TOPIC);
        return true;
    }
    if (info.m_nShellCommand != CCommandLineInfo::FileOpen)
        return true;
    std::string extension;
    m_pProjectTemplate->GetProjectString(extension, CProjectTemplate::filterExt);
    const std::string& name = info.m_strFileName;
    theOptions.m_LastProject.clear();
    if (!extension.empty() && name.size() >= extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
        OpenProject(name);
        return true;
    }
    // A file that cannot be opened is not the end of start-up: the window comes up without it.
    OpenDocumentAtLine(name, false, -1, false);
    return true;
}

std::string CApp::SetupHint()
{
    std::string folder = QCoreApplication::applicationDirPath().toStdString();
    if (folder.empty())
        folder = ".";
    return "To set it up, run \"scripts/run.sh\" in the kit's source folder, or run once as "
           "root:\n    " +
           folder + "/ostrasetup --machine\nthen start osw again.";
}

void CApp::AddDefaultConfigurations()
{
    if (TranslateCygwinPath("/Ostrakine.sdk").empty()) {
        AfxMessageBox(m_pMainWnd, LoadResString(IDS_SDK_NOT_INSTALLED) + "\n\n" + SetupHint(),
                      LoadResString(IDR_MAINFRAME), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::string program = TranslateCygwinPath(LoadResString(IDS_MAKE_PROGRAM));
    const std::pair<UINT, UINT> configurations[] = {{32773, 32790}, {32776, 32791}};
    for (const auto& [name, arguments] : configurations) {
        const std::string configuration = LoadResString(name);
        if (g_profiles.ProfileExists(configuration))
            continue;
        CProfile profile;
        profile.SetCommandLine(program, LoadResString(arguments));
        g_profiles.AddProfile(configuration, profile);
    }
}

int CApp::ExitInstance()
{
    if (m_bHandedOff)
        return 0;
    m_pDdeServer.reset();
    SetDocumentLoadObserver(nullptr);
    m_pLoadProgress.reset();
    if (GetProjectWorkspace() == this)
        SetProjectWorkspace(nullptr);
    m_pFrameManager.reset();
    FreeCygwinMounts();
    SaveStdProfileSettings();
    return CProjectSupportingWinApp::ExitInstance();
}

CProject* CApp::GetOpenProject() const
{
    auto* single = dynamic_cast<CSingleProjectTemplate*>(m_pProjectTemplate);
    return single ? single->GetOpenProject() : nullptr;
}

bool CApp::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    if (m_pFrameManager && m_pFrameManager->OnCmdMsg(id, code, ui))
        return true;
    if (m_pUserTools && m_pUserTools->OnCmdMsg(id, code, ui))
        return true;
    using E = CCmdEntry<CApp>;
    static const CCmdMap<CApp> map = {
        E::Command(ID_FILE_NEW, &CApp::OnFileNew),
        E::Command(ID_FILE_NEW_TEXT, &CApp::OnFileNewText),
        E::Command(ID_TOOLS_OPTIONS, &CApp::OnToolsOptions),
        E::Command(ID_HELP_TIP, &CApp::OnHelpTip),
        E::Command(ID_HELP_TIP_ALT, &CApp::OnHelpTip),
        E::Command(ID_FILE_OPEN, &CApp::OnFileOpen),
        E::Command(ID_FILE_SAVE_ALL, &CApp::OnFileSaveAll),
        E::Update(ID_FILE_CLOSE, &CApp::OnUpdateDocumentCommand),
        E::Update(ID_FILE_SAVE, &CApp::OnUpdateDocumentCommand),
        E::Update(ID_FILE_SAVE_AS, &CApp::OnUpdateDocumentCommand),
        E::Command(ID_PROJECT_SAVE, &CApp::OnProjectSave, &CApp::OnUpdateProjectOpen),
        E::Update(ID_PROJECT_CLOSE, &CApp::OnUpdateProjectOpen),
        E::Range(ID_FILE_MRU_PROJECT1, ID_FILE_MRU_PROJECT_LAST, &CApp::OnRecentProject,
                 &CApp::OnUpdateRecentProject),
        E::Range(ID_FILE_MRU_TEXT1, ID_FILE_MRU_TEXT_LAST, &CApp::OnRecentFile,
                 &CApp::OnUpdateRecentFile),
        E::Command(ID_WINDOW_CLOSE_ALL, &CApp::OnWindowCloseAll, &CApp::OnUpdateDocumentCommand),
        E::Range(ID_WEB_LINK_FIRST, ID_WEB_LINK_LAST, &CApp::OnWebLink),
        E::Command(ID_HELP_LICENSE, &CApp::OnHelpLicense),
        E::Command(ID_APP_ABOUT, &CApp::OnAppAbout),
        E::Command(ID_PROJECT_OPEN, &CApp::OnProjectOpen),
    };
    return DispatchCmdMsg(this, map, id, code, ui) ||
           CProjectSupportingWinApp::OnCmdMsg(id, code, ui);
}

CDocument* CApp::OpenDocumentAtLine(const std::string& path, bool readOnly, int line, bool mark)
{
    if (!m_pTextTemplate)
        return nullptr;
    // The document's own name for path ("\" stays when the name as written is a file).
    const std::string absolute = NormalizeFilePath(path);
    CDocument* document = nullptr;
    for (CDocument* open : m_pTextTemplate->GetDocuments()) {
        auto* lines = dynamic_cast<CLineDocument*>(open);
        if (open->GetPathName() == absolute && lines && lines->IsReadOnly() == readOnly) {
            document = open;
            break;
        }
    }
    if (!document)
        document = m_pTextTemplate->OpenDocumentFile(absolute, true, DocReuse::AlwaysNew);
    if (!document)
        return nullptr;
    // A document loaded without a window (for a session frame that then failed) gets one now.
    if (!document->GetFirstView())
        if (CMDIChildWnd* frame = m_pTextTemplate->CreateNewFrame(document))
            m_pTextTemplate->InitialUpdateFrame(frame, document, true);
    auto* lines = dynamic_cast<CLineDocument*>(document);
    if (lines && readOnly && !lines->IsReadOnly())
        lines->SetReadOnly(true);
    if (lines && mark)
        lines->SetMarkedLine(line);
    if (CView* view = document->GetFirstView()) {
        if (CMDIChildWnd* frame = view->GetParentFrame()) {
            frame->ActivateFrame();
            CView* active = frame->GetActiveView();
            if (auto* target = dynamic_cast<CLineView*>(active)) {
                if (line >= 0)
                    target->GoToLine(std::max(line - 1, 0));
                if (QWidget* widget = active->GetWidget())
                    widget->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    return document;
}

CDocument* CApp::OpenDocumentFile(const std::string& path)
{
    return OpenDocumentAtLine(path, false, -1, false);
}

CDocument* CApp::FindOrOpenTextDoc(const std::string& path, bool readOnly)
{
    if (!m_pTextTemplate)
        return nullptr;
    // The document's own name for path ("\" stays when the name as written is a file).
    const std::string absolute = NormalizeFilePath(path);
    for (CDocument* open : m_pTextTemplate->GetDocuments()) {
        auto* lines = dynamic_cast<CLineDocument*>(open);
        if (open->GetPathName() == absolute && lines && lines->IsReadOnly() == readOnly) {
            if (readOnly && !lines->IsReadOnly())
                lines->SetReadOnly(true);
            return open;
        }
    }
    CDocument* document = m_pTextTemplate->CreateNewDocument();
    if (!document)
        return nullptr;
    if (!document->OnOpenDocument(absolute)) {
        m_pTextTemplate->RemoveDocument(document);
        delete document;
        return nullptr;
    }
    document->SetPathName(absolute);
    if (auto* lines = dynamic_cast<CLineDocument*>(document); lines && readOnly)
        lines->SetReadOnly(true);
    return document;
}

void CApp::SaveAllDocuments(ProjectSave projectSave)
{
    if (m_pProjectTemplate)
        for (CProject* project : m_pProjectTemplate->GetProjects()) {
            if (project->GetPathName().empty())
                continue;
            if (projectSave == ProjectSave::WhenModified && !project->IsModified())
                continue;
            project->DoSave(project->GetPathName(), true);
        }
    if (m_pTextTemplate) {
        const std::vector<CDocument*> documents = m_pTextTemplate->GetDocuments();
        for (CDocument* document : documents)
            if (!document->GetPathName().empty() && document->IsModified())
                document->DoSave(document->GetPathName(), true);
    }
}

CView* CApp::GetActiveTextEdit() const
{
    CMainFrame* frame = GetMainFrame();
    CView* view = frame ? frame->GetActiveView() : nullptr;
    return dynamic_cast<CLineView*>(view) ? view : nullptr;
}

bool CApp::OpenProject(const std::string& path)
{
    if (CMainFrame* frame = GetMainFrame())
        frame->OnCmdMsg(ID_PROJECT_CLOSE, CN_COMMAND, nullptr);
    else
        OnCmdMsg(ID_PROJECT_CLOSE, CN_COMMAND, nullptr);
    // Cancel at the open project's question keeps it, and ends the opening: nothing more is
    // asked.
    if (GetOpenProject() != nullptr)
        return false;
    CProject* project = m_pProjectTemplate ? m_pProjectTemplate->OpenProjectFile(path) : nullptr;
    if (project) {
        m_projectMRU.Add(project->GetPathName());
        return true;
    }
    if (CMainFrame* frame = GetMainFrame())
        frame->OnCmdMsg(ID_PROJECT_CLOSE, CN_COMMAND, nullptr);
    return false;
}

void CApp::UpdateConfigurationCombos()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    const std::string active = g_profiles.GetActiveProfileName();
    std::vector<std::string> names;
    g_profiles.GetProfileNames(names);
    std::sort(names.begin(), names.end());
    int position = 0;
    while (QWidget* button = frame->FindToolbarButton(ID_BUILD_ACTIVE_CONFIGURATION, position)) {
        auto* box = qobject_cast<QComboBox*>(button);
        if (!box)
            continue;
        // Filling the box is no choice of the user's.
        const QSignalBlocker quiet(box);
        box->clear();
        for (const std::string& name : names)
            box->addItem(QString::fromStdString(name));
        // A list the user has open keeps what it shows.
        if (!box->view()->isVisible())
            box->setCurrentIndex(box->findText(QString::fromStdString(active),
                                               Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

bool CApp::PrepareClose()
{
    m_bClosing = true;
    if (CMainFrame* frame = GetMainFrame())
        ExecuteCommand(*frame, ID_PROJECT_CLOSE);
    if (GetOpenProject() == nullptr)
        return true;
    m_bClosing = false;
    return false;
}

void CApp::LoadCustomState()
{
    auto read = [this](const char* name, int def) {
        return GetProfileInt(WORKSPACE_SECTION, name, def);
    };
    m_nControlBarCaption = read("ControlBarCaption", 0);
    m_nGradientCaption = m_nControlBarCaption != 0 ? read("GradientCaption", 0) : 0;
    m_bTabFlatBorders = read("TabFlatBorders", 1) != 0;
    m_bMDITabs = read("MDITabs", 0) != 0;
    m_bMDITabIcons = read("MDITabIcons", 1) != 0;
    m_nMDITabLocation = read("MDITabLocation", 0);
    m_projectMRU.ReadList(*this);
}

void CApp::SaveCustomState()
{
    WriteProfileInt(WORKSPACE_SECTION, "ControlBarCaption", m_nControlBarCaption);
    WriteProfileInt(WORKSPACE_SECTION, "GradientCaption", m_nGradientCaption);
    WriteProfileInt(WORKSPACE_SECTION, "TabFlatBorders", m_bTabFlatBorders ? 1 : 0);
    WriteProfileInt(WORKSPACE_SECTION, "MDITabs", m_bMDITabs ? 1 : 0);
    WriteProfileInt(WORKSPACE_SECTION, "MDITabIcons", m_bMDITabIcons ? 1 : 0);
    WriteProfileInt(WORKSPACE_SECTION, "MDITabLocation", m_nMDITabLocation);
    m_projectMRU.WriteList(*this);
    if (m_pUserTools)
        m_pUserTools->SaveState();
    theOptions.LoadSaveOptions(true);
    g_profiles.SaveActiveProfile();
}

bool CApp::OnDocumentDDECommand(const std::string& command)
{
    // [goto("file","line")]: opens the file (writable) at the line.
    if (command.compare(0, 7, "[goto(\"") != 0)
        return false;
    const size_t q1 = command.find('"');
    const size_t q2 = q1 == std::string::npos ? q1 : command.find('"', q1 + 1);
    if (q2 == std::string::npos || q2 == q1 + 1)
        return false;
    const size_t q3 = command.find('"', q2 + 1);
    const size_t q4 = q3 == std::string::npos ? q3 : command.find('"', q3 + 1);
    if (q4 == std::string::npos || q4 == q3 + 1)
        return false;
    const std::string file = command.substr(q1 + 1, q2 - q1 - 1);
    const int line = static_cast<int>(std::atol(command.substr(q3 + 1, q4 - q3 - 1).c_str()));
    return OpenDocumentAtLine(file, false, line, false) != nullptr;
}

void CApp::OnFileNew()
{
    // New files go beside the open project (the folder above its "prj" folder).
    CProject* project = GetOpenProject();
    CDocumentNewDialog dialog(
        CDocumentNewDialog::DefaultLocation(project ? project->GetPathName() : std::string()),
        m_pMainWnd);
    dialog.AddTemplateDirectory(JoinPath(m_strAppDir, "Templates/Documents"));
    dialog.AddTemplateClass(
        "*.ost", [] { return std::unique_ptr<CTemplateItem>(new CFileBasedDocumentTemplateItem); });
    static_cast<QDialog&>(dialog).exec();
}

void CApp::OnToolsOptions()
{
    if (!RunOptionsDialog())
        return;
    CSettingsNotifier::Announce(CSettingsNotifier::Change::Options);
    theOptions.LoadSaveOptions(true);
    g_profiles.SaveActiveProfile();
}

void CApp::OnHelpTip()
{
    RunTipOfTheDay(m_strAppDir);
}

void CApp::OnFileNewText()
{
    if (m_pTextTemplate)
        m_pTextTemplate->OpenDocumentFile({});
}

void CApp::OnFileOpen()
{
    CFileDialogRequest request;
    request.defaultExtension = ".txt";
    const std::string filters = LoadResString(IDS_SOURCE_FILTER);
    // "label|pattern|label|pattern||"
    size_t start = 0;
    while (start < filters.size()) {
        const size_t bar1 = filters.find('|', start);
        if (bar1 == std::string::npos || bar1 == start)
            break;
        const size_t bar2 = filters.find('|', bar1 + 1);
        if (bar2 == std::string::npos)
            break;
        request.filters.push_back(
            {filters.substr(start, bar1 - start), filters.substr(bar1 + 1, bar2 - bar1 - 1)});
        start = bar2 + 1;
    }
    request.initialFolder = OpenDialogFolder();
    bool readOnly = false;
    request.openReadOnly = &readOnly;
    const std::optional<std::string> path = Prompts().GetOpenFileName(nullptr, request);
    if (path)
        OpenDocumentAtLine(*path, readOnly, -1, false);
}

std::string CApp::OpenDialogFolder() const
{
    std::string file;
    if (CProject* project = GetOpenProject())
        file = project->GetPathName();
    if (file.empty())
        if (CView* view = GetActiveTextEdit())
            if (CDocument* document = view->GetDocument())
                file = document->GetPathName();
    // Untitled and without a project: the dialog's own choice.
    return file.empty() ? std::string()
                        : QFileInfo(QString::fromStdString(file)).absolutePath().toStdString();
}

void CApp::OnFileSaveAll()
{
    SaveAllDocuments(ProjectSave::Always);
}

void CApp::OnUpdateDocumentCommand(CCmdUI* ui)
{
    ui->Enable(m_pTextTemplate && !m_pTextTemplate->GetDocuments().empty());
}

void CApp::OnProjectSave()
{
    if (CProject* project = GetOpenProject())
        project->DoSave(project->GetPathName(), true);
}

void CApp::OnUpdateProjectOpen(CCmdUI* ui)
{
    ui->Enable(GetOpenProject() != nullptr);
}

void CApp::OnUpdateRecentProject(CCmdUI* ui)
{
    if (auto* menuUi = dynamic_cast<CActionCmdUI*>(ui); menuUi && ui->IsMenuItem()) {
        m_projectMRU.UpdateMenu(*menuUi, LoadResString(IDS_RECENT_PROJECT));
        return;
    }
    ui->Enable(!m_projectMRU[0].empty());
}

void CApp::OnRecentProject(UINT id)
{
    const int index = static_cast<int>(id - ID_FILE_MRU_PROJECT1);
    const std::string path = m_projectMRU[index];
    if (path.empty())
        return;
    // Only a project file that cannot be opened leaves the list.
    if (!OpenProject(path) && access(path.c_str(), R_OK) != 0)
        m_projectMRU.Remove(index);
}

void CApp::OnUpdateRecentFile(CCmdUI* ui)
{
    CRecentFileList* list = GetRecentFileList();
    if (!list) {
        ui->Enable(false);
        return;
    }
    if (auto* menuUi = dynamic_cast<CActionCmdUI*>(ui); menuUi && ui->IsMenuItem()) {
        list->UpdateMenu(*menuUi, LoadResString(IDS_RECENT_FILE));
        return;
    }
    ui->Enable(!(*list)[0].empty());
}

void CApp::OnRecentFile(UINT id)
{
    CRecentFileList* list = GetRecentFileList();
    const int index = static_cast<int>(id - ID_FILE_MRU_TEXT1);
    if (!list || (*list)[index].empty())
        return;
    const std::string path = (*list)[index];
    if (!OpenDocumentFile(path) && access(path.c_str(), R_OK) != 0)
        list->Remove(index);
}

void CApp::OnWindowCloseAll()
{
    if (!m_pTextTemplate || !m_pTextTemplate->SaveAllModified())
        return;
    m_pTextTemplate->CloseAllDocuments(false);
}

void CApp::OnWebLink(UINT id)
{
    const std::string text = LoadResString(id);
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    if (second == std::string::npos || second + 1 >= text.size())
        return;
    if (!ShellOpen(text.substr(second + 1)).Succeeded())
        AfxMessageBox(m_pMainWnd, LoadResString(IDS_CANNOT_OPEN_URL), LoadResString(IDR_MAINFRAME),
                      MB_OK | MB_ICONERROR);
}

void CApp::OnHelpLicense()
{
    ShellOpen(JoinPath(m_strAppDir, LoadResString(IDS_LICENSE_FILE)));
}

void CApp::OnProjectOpen()
{
    if (!theOptions.m_ProjectDir.empty())
        QDir::setCurrent(QString::fromStdString(theOptions.m_ProjectDir));
    CFileDialogRequest request;
    std::string name;
    std::string extension;
    if (m_pProjectTemplate &&
        m_pProjectTemplate->GetProjectString(name, CProjectTemplate::filterName) &&
        m_pProjectTemplate->GetProjectString(extension, CProjectTemplate::filterExt))
        request.filters.push_back({name, "*" + extension});
    request.filters.push_back(AllFilesFilter());
    if (const std::optional<std::string> path = Prompts().GetOpenFileName(m_pMainWnd, request))
        OpenProject(*path);
}

bool CApp::HasNavigatorTabs() const
{
    CMainFrame* frame = GetMainFrame();
    return frame && frame->GetNavigatorBar();
}

int CApp::GetActiveNavigatorTab() const
{
    CMainFrame* frame = GetMainFrame();
    return frame && frame->GetNavigatorBar() ? frame->GetNavigatorBar()->GetTabWnd()->currentIndex()
                                             : 0;
}

void CApp::SetActiveNavigatorTab(int tab)
{
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->GetNavigatorBar() && tab >= 0 &&
        tab < frame->GetNavigatorBar()->GetTabWnd()->count())
        frame->GetNavigatorBar()->GetTabWnd()->setCurrentIndex(tab);
}

CProjectViewBase* CApp::CreateProjectView(COstrakineProject& project, int activeTab)
{
    (void)project;
    CMainFrame* frame = GetMainFrame();
    CWorkspaceBar* bar = frame ? frame->GetNavigatorBar() : nullptr;
    if (!bar)
        return nullptr;
    auto* tree = new CProjectView(bar->GetTabWnd());
    SetControlId(tree, IDC_PROJECT_TREE);
    bar->AddProjectTab(tree, false);
    SetActiveNavigatorTab(activeTab);
    return tree;
}

void CApp::DestroyProjectView(CProjectViewBase* view)
{
    auto* tree = dynamic_cast<CProjectView*>(view);
    if (!tree)
        return;
    if (CMainFrame* frame = GetMainFrame())
        if (CWorkspaceBar* bar = frame->GetNavigatorBar())
            bar->RemoveProjectTab(tree);
    // Later: the close may come from a command that the tree itself is still carrying out.
    tree->hide();
    tree->deleteLater();
}

std::vector<CSessionFrame*> CApp::GetSessionFrames()
{
    std::vector<CSessionFrame*> frames;
    CMainFrame* main = GetMainFrame();
    if (main == nullptr)
        return frames;
    // Bottom of the stack first: restored in that order, the top window ends on top again.
    for (QMdiSubWindow* window : main->GetMDIClient()->subWindowList(QMdiArea::StackingOrder)) {
        auto* frame = dynamic_cast<CMDIChildWnd*>(window);
        if (frame != nullptr && !frame->IsDestroying())
            if (auto* sessionFrame = dynamic_cast<CSessionFrame*>(frame))
                frames.push_back(sessionFrame);
    }
    return frames;
}

CProjectWorkspace::FrameRestore CApp::RestoreSessionFrame(CIniFile& ini, const std::string& section)
{
    const TextDocumentType& type = TextType();
    CMDIChildWnd* frame = type.makeFrame ? type.makeFrame() : nullptr;
    auto* sessionFrame = dynamic_cast<CSessionFrame*>(frame);
    const int stopped = DocumentLoadsStopped();
    if (sessionFrame == nullptr || !sessionFrame->SerializeSession(ini, section, false)) {
        delete frame;
        return DocumentLoadsStopped() != stopped ? FrameRestore::Stopped : FrameRestore::Failed;
    }
    return FrameRestore::Restored;
}

void CApp::BeginSessionRestore()
{
    if (CMainFrame* main = GetMainFrame())
        main->BeginDeferredActivation();
}

void CApp::EndSessionRestore()
{
    if (CMainFrame* main = GetMainFrame())
        main->EndDeferredActivation();
}

bool CApp::SaveAllModifiedDocuments()
{
    return CProjectSupportingWinApp::SaveAllModifiedDocuments();
}

void CApp::CloseAllDocuments()
{
    CWinApp::CloseAllDocuments(false);
}

bool CApp::IsMainWindowAlive() const
{
    return GetMainFrame() != nullptr;
}

bool CApp::RunNewProjectDialog(COstrakineProject& project)
{
    CProjectNewDialog dialog(project, m_pMainWnd);
    dialog.AddTemplateDirectory(JoinPath(m_strAppDir, "Templates/Projects"));
    return static_cast<QDialog&>(dialog).exec() == QDialog::Accepted;
}

void CApp::AddToRecentProjects(const std::string& path)
{
    m_projectMRU.Add(path);
}

void CApp::OnAppAbout()
{
    RunAboutBox(m_pMainWnd);
}
