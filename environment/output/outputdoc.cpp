// The output document.
#include "outputdoc.h"

#include "activeprofiledialog.h"
#include "buildview.h"
#include "commandids.h"
#include "commandmanager.h"
#include "cygwinmounts.h"
#include "findinfilesdialog.h"
#include "grepview.h"
#include "loadresstring.h"
#include "options.h"
#include "outputhost.h"
#include "pathhelpers.h"
#include "profilemap.h"
#include "project.h"
#include "threadpriority.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace
{

// The lines a search writes into its pane.
constexpr unsigned IDS_FIND_STARTED = 336;
constexpr unsigned IDS_FIND_FAILED = 337;
constexpr unsigned IDS_FIND_HIT = 339;
constexpr unsigned IDS_FIND_NOTHING = 340;
constexpr unsigned IDS_FIND_COUNT = 341;
constexpr unsigned IDS_FIND_NO_ACCESS = 342;

// The hints of UpdateAllViews: a build message, and a hit of find pane 0 (pane 1 is one more).
constexpr int HINT_BUILD_MESSAGE = 1;
// The pane number is added to this: a hit of pane 0 goes out as 3, one of pane 1 as 4.
// CGrepView::Update compares with its pane + 3, so both places must change together.
constexpr int HINT_FIRST_FIND_PANE = 3;

// A message of the string table with its "%s" and "%d" replaced by the values in order, in one
// pass: a value that holds "%s" itself stays as it is.
std::string Substitute(const std::string& pattern, std::initializer_list<std::string> values)
{
    std::string result;
    result.reserve(pattern.size() + 64);
    auto value = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // "%s" and "%d" are treated alike: each takes the next value, whatever its letter. Once
        // the values run out, further markers are copied as they stand. For example "%s(%d)" with
        // "a.c" and "12" gives "a.c(12)".
        if (pattern[i] == '%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == 's' || pattern[i + 1] == 'd') && value != values.end()) {
            result += *value++;
            // Steps over the marker's letter; the loop's own increment passes the "%".
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

// String 339 taken apart once: a search of many hits formats every hit line with it.
struct HitLineFormat {
    std::string beforeFile, beforeLine, beforeText, after;
    bool plain = false; // "%s", "%d", "%s" in that order, so the pieces apply

    HitLineFormat()
    {
        const std::string pattern = LoadResString(IDS_FIND_HIT);
        // Each search starts behind the marker before it, and a marker that is not found hands
        // npos on to the next step. One test of the last position therefore tells whether all
        // three were found in order.
        const size_t file = pattern.find("%s");
        const size_t line = file == std::string::npos ? file : pattern.find("%d", file + 2);
        const size_t text = line == std::string::npos ? line : pattern.find("%s", line + 2);
        if (text == std::string::npos)
            return;
        plain = true;
        // Each piece is the text between two markers, which are two characters long. With "%s(%d):
        // %s" the markers stand at 0, 3 and 8, so the pieces are "", "(", "): " and "".
        beforeFile = pattern.substr(0, file);
        beforeLine = pattern.substr(file + 2, line - file - 2);
        beforeText = pattern.substr(line + 2, text - line - 2);
        after = pattern.substr(text + 2);
    }

    std::string Format(const std::string& path, int number, const std::string& text) const
    {
        const std::string digits = std::to_string(number);
        // A string with its markers missing or in another order is still formatted, by the slower
        // general way that loads and scans it for every hit.
        if (!plain)
            return Substitute(LoadResString(IDS_FIND_HIT), {path, digits, text});
        std::string line;
        line.reserve(beforeFile.size() + path.size() + beforeLine.size() + digits.size() +
                     beforeText.size() + text.size() + after.size());
        line += beforeFile;
        line += path;
        line += beforeLine;
        line += digits;
        line += beforeText;
        line += text;
        line += after;
        return line;
    }
};

const HitLineFormat& HitLine()
{
    // Built at the first call and kept until the program ends. C++ guarantees that a local static
    // is initialised once, even when several threads arrive together.
    static const HitLineFormat format;
    return format;
}

// Opens a file at a line, writable, with the line marked; nothing for a message without a file.
void OpenAtLine(const std::string& path, int line)
{
    if (path.empty())
        return;
    if (COutputHost* host = COutputHost::Get())
        host->OpenDocumentAtLine(path, line);
}

// The main window, the owner of the output document's dialogs; nullptr without one.
QMainWindow* MainWindow()
{
    COutputHost* host = COutputHost::Get();
    return host ? host->GetMainWindow() : nullptr;
}

} // namespace

COutputDoc::COutputDoc(QObject* parent) : QObject(parent) {}

COutputDoc::~COutputDoc()
{
    // The workers are members and call back into this object, so they have to end before any
    // member is destroyed.
    EndWorkers();
}

void COutputDoc::SetViews(CBuildView* build, CGrepView* find1, CGrepView* find2)
{
    m_build = build;
    m_find[0] = find1;
    m_find[1] = find2;
    // The Build view starts as the active pane. m_activeFindPane keeps its value, because the
    // Build view matches neither Find view.
    SetActivePane(build);
}

CGrepView* COutputDoc::GetGrepView(int pane) const
{
    // Any pane but 0 and 1 gives nullptr, which keeps the index inside the two-element array.
    return pane == 0 || pane == 1 ? m_find[pane] : nullptr;
}

COutputView* COutputDoc::FindView(int pane) const
{
    return GetGrepView(pane);
}

void COutputDoc::SetActivePane(COutputView* view)
{
    // The last active Find pane is remembered apart from the active view: going to the Build view,
    // or passing nullptr, leaves m_activeFindPane alone, so the hit commands still know which pane
    // to work on.
    m_activePane = view;
    for (int pane = 0; pane < 2; ++pane)
        if (view != nullptr && view == m_find[pane])
            m_activeFindPane = pane;
}

void COutputDoc::UpdateAllViews(COutputView* sender, int hint, int index)
{
    // A null sender matches no view, so every existing view gets the hint; each Find view then
    // decides by the hint whether the index is meant for it.
    for (COutputView* view :
         {static_cast<COutputView*>(m_build), static_cast<COutputView*>(m_find[0]),
          static_cast<COutputView*>(m_find[1])})
        if (view && view != sender)
            view->Update(sender, hint, index);
}

bool COutputDoc::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    using E = CCmdEntry<COutputDoc>;
    // The map is built once, at the first message, and shared by all documents, so it holds member
    // pointers and no object. Each command is paired with the method that sets its state; the
    // three build modes and both configuration commands share OnUpdateBuild.
    static const CCmdMap<COutputDoc> map = {
        E::Command(ID_BUILD_BUILD, &COutputDoc::OnBuild, &COutputDoc::OnUpdateBuild),
        E::Command(ID_BUILD_REBUILD_ALL, &COutputDoc::OnRebuildAll, &COutputDoc::OnUpdateBuild),
        E::Command(ID_BUILD_CLEAN, &COutputDoc::OnClean, &COutputDoc::OnUpdateBuild),
        E::Command(ID_BUILD_STOP, &COutputDoc::OnStopBuild, &COutputDoc::OnUpdateStopBuild),
        E::Command(ID_BUILD_SET_ACTIVE_CONFIGURATION, &COutputDoc::OnSetActiveConfiguration,
                   &COutputDoc::OnUpdateBuild),
        E::Command(ID_BUILD_ACTIVE_CONFIGURATION, &COutputDoc::OnActiveConfiguration,
                   &COutputDoc::OnUpdateBuild),
        E::Command(ID_FIND_IN_FILES, &COutputDoc::OnFindInFiles, &COutputDoc::OnUpdateFindInFiles),
        E::Command(ID_NEXT_ERROR, &COutputDoc::OnNextMessage, &COutputDoc::OnUpdateMessageList),
        E::Command(ID_PREVIOUS_ERROR, &COutputDoc::OnPreviousMessage,
                   &COutputDoc::OnUpdateMessageList),
        E::Command(ID_NEXT_ITEM_LIST, &COutputDoc::OnNextItemList, &COutputDoc::OnUpdateAlways),
        E::Command(ID_PREVIOUS_ITEM_LIST, &COutputDoc::OnPreviousItemList,
                   &COutputDoc::OnUpdateAlways),
    };
    return DispatchCmdMsg(this, map, id, code, ui);
}

void COutputDoc::EndWorkers()
{
    // Both workers are told to stop before either is waited for, so they wind down side by side.
    if (m_builder.IsRunning())
        m_builder.StopBuild();
    m_grep.RequestStop();
    // A worker may be waiting for a view to take its lines: the views' calls are carried out
    // while the workers end, and nothing else of the event loop runs meanwhile (the windows
    // around may be on their way out).
    while (m_builder.IsRunning() || m_grep.IsBusy()) {
        // Only calls queued for the three views are delivered here. Sleeping without this could
        // hang the loop: a worker waiting for its line to be taken would never get as far as
        // ending.
        for (QObject* view : {static_cast<QObject*>(m_build), static_cast<QObject*>(m_find[0]),
                              static_cast<QObject*>(m_find[1])})
            if (view)
                QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // This comes after the loop on purpose: waiting here first would block the thread that has to
    // carry out the views' calls.
    m_grep.Wait();
}

bool COutputDoc::IsBuildAllowed() const
{
    return BuildDisabledReason().empty();
}

// The tests run in a fixed order and the first obstacle found is the one reported; an empty result
// means that a build may start. IsBuildAllowed and OnUpdateBuild both rest on this, so the
// command's state and its explanation cannot disagree.
std::string COutputDoc::BuildDisabledReason() const
{
    COutputHost* host = COutputHost::Get();
    if (!host || !host->GetOpenProject())
        return "No project is open: open one, or make one with Project, New Project.";
    if (g_profiles.GetActiveProfileName().empty()) {
        // Without an active configuration there are two cases: an SDK folder that translates to an
        // empty path is reported as not installed, otherwise the user is asked to choose a
        // configuration.
        if (TranslateCygwinPath("/Ostrakine.sdk").empty())
            return "The Ostrakine SDK is not installed, so there is no build configuration. " +
                   host->SetupHint();
        return "No build configuration is active: choose one with Build, Set Active "
               "Configuration.";
    }
    if (m_builder.IsRunning())
        return "A build is running: Stop Build is on the Build tool bar.";
    return {};
}

// Both conditions are needed. The flag is cleared by StartSearch and set again in OnFinished,
// which the engine calls while it may still count as busy, so the flag alone would allow a new
// start too early.
bool COutputDoc::IsSearchAllowed() const
{
    // The engine is free a moment after it reported its end.
    return m_searchAllowed.load() && !m_grep.IsBusy();
}

std::string COutputDoc::GetBaseDirectory() const
{
    COutputHost* host = COutputHost::Get();
    CProject* project = host ? host->GetOpenProject() : nullptr;
    if (!project)
        return {};
    return GetPathDirectory(project->GetPathName());
}

std::string COutputDoc::ResolvePath(const std::string& name) const
{
    if (name.empty())
        return {};
    const std::string base = GetBaseDirectory();
    // Relative names are taken from the project's folder, or from the current directory when no
    // project is open. With the base "/work/demo", "src/../main.c" becomes "/work/demo/main.c"; a
    // name that is absolute already is not joined to the base.
    const QDir folder(base.empty() ? QDir::currentPath() : QString::fromStdString(base));
    const QString written = QDir::cleanPath(folder.absoluteFilePath(QString::fromStdString(name)));
    // A "\" is an ordinary character of a Linux name; only a name that does not exist as
    // written is taken as a path with Windows separators (the build filter joins some names
    // that way).
    return QDir::cleanPath(QString::fromStdString(NativePath(written.toStdString()))).toStdString();
}

std::vector<COutputInfo> COutputDoc::GetOutputInfos() const
{
    // The caller gets a copy made under the lock, so it can walk the records without holding the
    // lock while a worker adds more. Changes to the copy do not reach the document.
    std::lock_guard lock(m_listLock);
    return m_infos;
}

std::vector<COutputDoc::tagGrepHit> COutputDoc::GetGrepHits(int pane) const
{
    std::lock_guard lock(m_listLock);
    return pane == 0 || pane == 1 ? m_hits[pane] : std::vector<tagGrepHit>();
}

int COutputDoc::GetCurrentGrepHit(int pane) const
{
    return pane == 0 || pane == 1 ? m_currentHit[pane] : -1;
}

// Build, Rebuild All, Clean.

void COutputDoc::StartBuildMode(int mode)
{
    // Leaves the running build and its messages untouched. The test has to come before the list is
    // cleared below.
    if (m_builder.IsRunning())
        return;
    COutputHost* host = COutputHost::Get();
    // Saving comes before the builder starts, so that it finds the edited text on disk.
    if (host && theOptions.m_SaveBeforeCompilation)
        host->SaveAllDocuments();
    {
        std::lock_guard lock(m_listLock);
        // The old records go before the build starts; clearing them later could throw away
        // messages of the new one. The current index returns to -1, so Next starts at the first
        // message.
        m_infos.clear();
        m_currentInfo = -1;
    }
    if (host)
        host->SetActiveOutputTab(0);
    m_builder.StartBuild(mode, this, m_build, GetBaseDirectory(), 0, THREAD_PRIORITY_BELOW_NORMAL);
}

void COutputDoc::OnBuild()
{
    StartBuildMode(BUILD_MODE_BUILD);
}

void COutputDoc::OnRebuildAll()
{
    StartBuildMode(BUILD_MODE_REBUILD_ALL);
}

void COutputDoc::OnClean()
{
    StartBuildMode(BUILD_MODE_CLEAN);
}

void COutputDoc::OnUpdateBuild(CCmdUI* ui)
{
    const std::string reason = BuildDisabledReason();
    ui->Enable(reason.empty());
    // A disabled entry tells why in the status bar, instead of its usual prompt: on the entry
    // itself, and as soon as its menu opens (a disabled entry may not take the mouse).
    COutputHost* host = COutputHost::Get();
    QMainWindow* frame = host ? host->GetMainWindow() : nullptr;
    CCommandManager* commands = host ? host->GetCommandManager() : nullptr;
    QAction* action = commands ? commands->FindAction(ui->m_nID) : nullptr;
    // The command is already enabled or disabled by now; without a host, a command manager or an
    // action only the status text is left out.
    if (!action)
        return;
    // The action's own prompt is kept in a dynamic property, because setStatusTip below overwrites
    // it. It is stored the first time only: a later round might find a reason in the tip and would
    // save that as the prompt.
    const char* promptProperty = "ostrakinePrompt";
    if (!action->property(promptProperty).isValid())
        action->setProperty(promptProperty, action->statusTip());
    const QString tip = reason.empty() ? action->property(promptProperty).toString()
                                       : QString::fromStdString(reason);
    if (action->statusTip() != tip)
        action->setStatusTip(tip);
    // Once the menu is up: opening it clears the status bar's message.
    if (!reason.empty() && ui->IsMenuItem() && frame && frame->statusBar())
        QTimer::singleShot(0, frame->statusBar(),
                           [bar = frame->statusBar(), tip] { bar->showMessage(tip); });
}

void COutputDoc::OnStopBuild()
{
    m_builder.StopBuild();
}

void COutputDoc::OnUpdateStopBuild(CCmdUI* ui)
{
    ui->Enable(m_builder.IsRunning());
}

void COutputDoc::OnSetActiveConfiguration()
{
    // exec returns when the dialog is closed. Its result is not looked at; the configuration boxes
    // are refreshed either way.
    CActiveProfileDialog dialog(MainWindow());
    dialog.exec();
    if (COutputHost* host = COutputHost::Get())
        host->UpdateConfigurationCombos();
}

void COutputDoc::OnActiveConfiguration()
{
    COutputHost* host = COutputHost::Get();
    QComboBox* box = host ? host->GetChosenConfigurationBox() : nullptr;
    // An index of -1 means that nothing is selected in the box; the active profile then stays as
    // it is.
    if (box && box->currentIndex() >= 0)
        g_profiles.SetActiveProfile(box->currentText().toStdString());
    // Every other copy of the box shows the choice too.
    if (host)
        host->UpdateConfigurationCombos();
}

// Every record may give its output line an image, but only errors and warnings enter m_infos. Next
// and Previous therefore step over included-file lines and other messages, and choosing such a
// line opens nothing.
void COutputDoc::AddOutputInfo(const COutputInfo& info)
{
    int image = BUILD_IMAGE_NONE;
    switch (info.kind) {
    case OUTPUT_KIND_ERROR:
        image = BUILD_IMAGE_ERROR;
        break;
    case OUTPUT_KIND_WARNING:
        image = BUILD_IMAGE_WARNING;
        break;
    case OUTPUT_KIND_INCLUDED:
        image = BUILD_IMAGE_MESSAGE;
        break;
    default:
        break;
    }
    // The line first, then the record: no lock is held while a view is reached.
    if (m_build && info.item >= 0)
        m_build->SetItemImage(info.item, image);
    if (info.kind == OUTPUT_KIND_ERROR || info.kind == OUTPUT_KIND_WARNING) {
        std::lock_guard lock(m_listLock);
        // Records are appended in the order they arrive. OnLinesDropped relies on that order when
        // it cuts the list at the front.
        m_infos.push_back(info);
    }
}

void COutputDoc::ClearOutputInfos()
{
    {
        // The inner block releases the lock before the view is cleared, so here too no lock is
        // held while a view is reached.
        std::lock_guard lock(m_listLock);
        m_infos.clear();
    }
    if (m_build)
        m_build->Clear();
}

// Find in Files.

void COutputDoc::OnFindInFiles()
{
    // StartSearch makes this test again, because the dialog runs an event loop of its own and the
    // state may have changed by the time it is accepted.
    if (!IsSearchAllowed())
        return;
    CFindInFilesDialog dialog(MainWindow());
    COutputHost* host = COutputHost::Get();
    if (CProject* project = host ? host->GetOpenProject() : nullptr)
        dialog.m_strProjectPath = project->GetPathName();
    // Cancelling leaves the panes and the hits of the previous search as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    unsigned flags = CFileGrep::kThread;
    if (dialog.m_bMatchCase)
        flags |= CFileGrep::kMatchCase;
    if (dialog.m_bSubFolders)
        flags |= CFileGrep::kSubfolders;
    if (dialog.m_bRegExp)
        flags |= CFileGrep::kRegularExpression;
    if (dialog.m_bWholeWord)
        flags |= CFileGrep::kWholeWord;
    StartSearch(dialog.m_nOutput, dialog.m_strFind, dialog.m_strFileTypes, dialog.m_strDirectory,
                flags);
}

void COutputDoc::OnUpdateFindInFiles(CCmdUI* ui)
{
    // While a search runs the command shows pressed and cannot be used.
    const bool allowed = IsSearchAllowed();
    ui->Enable(allowed);
    ui->SetCheck(allowed ? 0 : 1);
}

bool COutputDoc::StartSearch(int pane, const std::string& text, const std::string& fileTypes,
                             const std::string& directory, unsigned flags)
{
    if (!IsSearchAllowed())
        return false;
    // Whatever is not 1 becomes 0, so pane can index m_hits and m_currentHit below without another
    // check.
    pane = pane == 1 ? 1 : 0;
    // The pane a search writes to is kept apart from the active one: the user may go to the other
    // Find view meanwhile, and the hits must still arrive where the search began. The test above
    // keeps it from changing during a search.
    m_searchPane = pane;
    m_activeFindPane = pane;
    if (COutputHost* host = COutputHost::Get())
        host->SetActiveOutputTab(pane + 1);
    COutputView* view = FindView(pane);
    if (view) {
        // The lines and the hit records are cleared together, because a record holds the number of
        // its line. The started message goes in first, so hits begin below it.
        view->Clear();
        view->AddLine(Substitute(LoadResString(IDS_FIND_STARTED), {text}));
    }
    {
        std::lock_guard lock(m_listLock);
        m_hits[pane].clear();
    }
    m_currentHit[pane] = -1;
    // Cleared before the engine starts: a search that ends at once sets it again.
    m_searchAllowed.store(false);
    if (!m_grep.Start(this, text, fileTypes, directory, flags)) {
        // Without this, a start that failed would leave Find in Files disabled for good.
        m_searchAllowed.store(true);
        if (view)
            view->AddLine(LoadResString(IDS_FIND_FAILED));
        return false;
    }
    return true;
}

void COutputDoc::OnHit(CFileGrep* grep, const std::string& path, int lineNumber,
                       const std::string& text)
{
    // A report from any engine but this document's own is ignored; the two other callbacks make
    // the same test.
    if (grep != &m_grep)
        return;
    const int pane = m_searchPane;
    COutputView* view = FindView(pane);
    // The line is added first because its number goes into the record. The lock is taken only
    // afterwards: the view may need the window thread, and that thread may itself be waiting for
    // the lock, for instance in OnUpdateMessageList. Without a view the number is -1.
    const int item = view ? view->AddLine(HitLine().Format(path, lineNumber, text)) : -1;
    std::lock_guard lock(m_listLock);
    m_hits[pane].push_back({path, lineNumber, item});
}

void COutputDoc::OnFileUnreadable(CFileGrep* grep, const std::string& path)
{
    if (grep != &m_grep)
        return;
    if (COutputView* view = FindView(m_searchPane))
        view->AddLine(Substitute(LoadResString(IDS_FIND_NO_ACCESS), {path}));
}

void COutputDoc::OnFinished(CFileGrep* grep, int hitCount)
{
    if (grep != &m_grep)
        return;
    if (COutputView* view = FindView(m_searchPane))
        view->AddLine(hitCount > 0
                          ? Substitute(LoadResString(IDS_FIND_COUNT), {std::to_string(hitCount)})
                          : LoadResString(IDS_FIND_NOTHING));
    // Set after the closing line is written; earlier, a new search could clear the pane and then
    // receive the old search's count. The signal goes out last, when the flag already allows the
    // next search.
    m_searchAllowed.store(true);
    emit SearchFinished(hitCount);
}

void COutputDoc::OnLinesDropped(COutputView* view, int firstKept)
{
    // Records stand in the order of their lines.
    const auto forget = [firstKept](auto& records, int& current) {
        const auto kept = std::find_if(records.begin(), records.end(),
                                       [firstKept](const auto& r) { return r.item >= firstKept; });
        const int gone = static_cast<int>(kept - records.begin());
        records.erase(records.begin(), kept);
        current = current >= gone ? current - gone : -1;
    };
    // One lock covers the erasing and the index shift, so no reader of the records sees them half
    // done. A null or unknown view matches nothing and changes nothing.
    std::lock_guard lock(m_listLock);
    if (view != nullptr && view == static_cast<COutputView*>(m_build))
        forget(m_infos, m_currentInfo);
    for (int pane = 0; pane < 2; ++pane)
        if (view != nullptr && view == static_cast<COutputView*>(m_find[pane]))
            forget(m_hits[pane], m_currentHit[pane]);
}

// Going to messages and hits.

void COutputDoc::GotoOutputInfo(int index)
{
    // The record is copied under the lock, which is released before a document is opened or a view
    // is reached. The copy stays valid even if the list changes meanwhile.
    COutputInfo info;
    {
        std::lock_guard lock(m_listLock);
        // GotoListItem passes -1 for a line without a record, and Previous does so for an empty
        // list; both end here with nothing opened.
        if (index < 0 || index >= static_cast<int>(m_infos.size()))
            return;
        info = m_infos[static_cast<size_t>(index)];
    }
    // A message without a file name resolves to an empty path and opens nothing, but its line is
    // still selected and it still becomes the current message.
    OpenAtLine(ResolvePath(info.file), info.line);
    UpdateAllViews(nullptr, HINT_BUILD_MESSAGE, info.item);
    m_currentInfo = index;
}

void COutputDoc::GotoGrepHit(int index)
{
    // Read once, so the hit, the hint and the current index all belong to the same pane even if
    // opening the document makes another view active.
    const int pane = m_activeFindPane;
    tagGrepHit hit;
    {
        std::lock_guard lock(m_listLock);
        if (index < 0 || index >= static_cast<int>(m_hits[pane].size()))
            return;
        hit = m_hits[pane][static_cast<size_t>(index)];
    }
    OpenAtLine(ResolvePath(hit.file), hit.line);
    UpdateAllViews(nullptr, HINT_FIRST_FIND_PANE + pane, hit.item);
    m_currentHit[pane] = index;
}

void COutputDoc::OnNextMessage()
{
    int size = 0;
    {
        std::lock_guard lock(m_listLock);
        size = static_cast<int>(m_infos.size());
    }
    // Wraps at the end and starts at the front when there is no current message. With 3 messages,
    // -1 gives 0, 0 gives 1 and 2 gives 0.
    const int next = m_currentInfo < 0 || m_currentInfo >= size - 1 ? 0 : m_currentInfo + 1;
    m_currentInfo = next;
    GotoOutputInfo(next);
}

void COutputDoc::OnPreviousMessage()
{
    int size = 0;
    {
        std::lock_guard lock(m_listLock);
        size = static_cast<int>(m_infos.size());
    }
    // Wraps the other way: with 3 messages, 2 gives 1, while 0 and -1 both give 2. An empty list
    // gives -1, which GotoOutputInfo turns down.
    const int previous =
        m_currentInfo >= 1 && m_currentInfo <= size - 1 ? m_currentInfo - 1 : size - 1;
    m_currentInfo = previous;
    GotoOutputInfo(previous);
}

void COutputDoc::OnUpdateMessageList(CCmdUI* ui)
{
    std::lock_guard lock(m_listLock);
    ui->Enable(!m_infos.empty());
}

void COutputDoc::StepHit(bool forward)
{
    // Steps through the hits of the last active Find pane with the same wrapping as the message
    // commands: with 3 hits, forward from 2 gives 0 and back from 0 gives 2.
    const int pane = m_activeFindPane;
    int size = 0;
    {
        std::lock_guard lock(m_listLock);
        size = static_cast<int>(m_hits[pane].size());
    }
    const int current = m_currentHit[pane];
    int index = 0;
    if (forward)
        index = current < 0 || current >= size - 1 ? 0 : current + 1;
    else
        index = current >= 1 && current <= size - 1 ? current - 1 : size - 1;
    m_currentHit[pane] = index;
    GotoGrepHit(index);
}

void COutputDoc::OnNextItemList()
{
    // The active view decides what the command steps through: messages when it is the Build view,
    // hits in every other case, also when no view is active.
    if (m_activePane != nullptr && m_activePane == m_build)
        OnNextMessage();
    else
        StepHit(true);
}

void COutputDoc::OnPreviousItemList()
{
    if (m_activePane != nullptr && m_activePane == m_build)
        OnPreviousMessage();
    else
        StepHit(false);
}

// These commands stay enabled with empty lists too; the Goto methods then find no record at the
// index and do nothing.
void COutputDoc::OnUpdateAlways(CCmdUI* ui)
{
    ui->Enable(true);
}

void COutputDoc::GotoListItem(int index)
{
    // The signal goes out for every chosen line, before it is known whether a message or a hit
    // belongs to it.
    emit ListItemChosen(m_activePane, index);
    if (m_activePane != nullptr && m_activePane == m_build) {
        int found = -1;
        {
            std::lock_guard lock(m_listLock);
            // Looks through the messages one by one and stops at the first with this line number.
            // If there is none, found stays -1 and GotoOutputInfo returns at once.
            for (size_t i = 0; i < m_infos.size() && found < 0; ++i)
                if (m_infos[i].item == index)
                    found = static_cast<int>(i);
        }
        GotoOutputInfo(found);
        return;
    }
    const int pane = m_activeFindPane;
    int found = -1;
    {
        // A search's hits stand in the order of their lines: a search of half a million hits
        // finds its line at once.
        std::lock_guard lock(m_listLock);
        const std::vector<tagGrepHit>& hits = m_hits[pane];
        const auto it =
            std::lower_bound(hits.begin(), hits.end(), index,
                             [](const tagGrepHit& hit, int item) { return hit.item < item; });
        if (it != hits.end() && it->item == index)
            found = static_cast<int>(it - hits.begin());
    }
    GotoGrepHit(found);
}
