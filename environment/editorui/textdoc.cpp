// CTextDoc: loading, saving and reloading a source file through its text buffer.
#include "textdoc.h"

#include "loadresstring.h"

#include <QProcess>
#include <QStandardPaths>
#include <afxstrings.h>
#include <cmdtarget.h>
#include <cmdui.h>
#include <doctemplate.h>
#include <promptservice.h>
#include <winapp.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr unsigned IDS_CANNOT_SAVE = 138;
constexpr unsigned IDS_RELOAD = 140;
constexpr unsigned IDS_RELOAD_MODIFIED = 141;
constexpr unsigned IDS_CANNOT_REOPEN = 155;

QWidget* MainWindow()
{
    return AfxGetApp() != nullptr ? AfxGetApp()->m_pMainWnd : nullptr;
}

// The resource string with its one "%s" replaced by arg.
std::string Format1(unsigned id, const std::string& arg)
{
    std::string text = LoadResString(id);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, arg);
    return text;
}

CDocumentLoadObserver* g_loadObserver = nullptr;
int g_loadDepth = 0;
int g_loadsStopped = 0;

} // namespace

void SetDocumentLoadObserver(CDocumentLoadObserver* observer)
{
    g_loadObserver = observer;
}

bool IsDocumentLoadInProgress()
{
    return g_loadDepth > 0;
}

int DocumentLoadsStopped()
{
    return g_loadsStopped;
}

bool CTextDoc::LoadBuffer(const std::string& path)
{
    CDocumentLoadObserver* observer = g_loadDepth == 0 ? g_loadObserver : nullptr;
    struct Depth {
        Depth() { ++g_loadDepth; }
        ~Depth() { --g_loadDepth; }
    } depth;
    m_loadCancelled = false;
    if (observer == nullptr)
        return m_buffer->Load(path, LineEndDetect);
    bool started = false;
    const bool loaded = m_buffer->Load(
        path, LineEndDetect,
        [&](long long done, long long total) {
            if (!started) {
                started = true;
                observer->LoadStarted(path, total);
            }
            m_loadCancelled = !observer->LoadProgress(done);
            return !m_loadCancelled;
        },
        [&] {
            // The window comes up with the first lines; the rest loads behind them.
            if (ShowWhileLoading())
                observer->LoadShowsText();
        });
    if (started)
        observer->LoadFinished(loaded);
    if (m_loadCancelled)
        ++g_loadsStopped;
    return loaded;
}

CTextDoc::CTextDoc() : m_buffer(std::make_unique<CTextBufferEx>(this))
{
    m_bModifiedMarker = true;
}

CTextDoc::~CTextDoc()
{
    // The buffer must not report to a document that is half gone.
    m_buffer->SetOwner(nullptr);
}

bool CTextDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument() || m_buffer == nullptr)
        return false;
    return m_buffer->CreateEmpty(LineEndDos);
}

bool CTextDoc::OnOpenDocument(const std::string& path)
{
    return LoadBuffer(path);
}

void CTextDoc::DeleteContents()
{
    SetWatchedFile({});
    m_buffer->Clear();
    m_linePosition = 0;
    CDocument::DeleteContents();
}

void CTextDoc::SetPathName(const std::string& path, bool addToMRU)
{
    SetWatchedFile(path);
    CDocument::SetPathName(path, addToMRU);
    // The file the document now stands for: a later save writes into nothing else.
    m_identityPath = GetPathName();
    m_fileIdentity = CSaveFile::IdentityOf(m_identityPath);
    // The watcher keeps the same normalised path the document shows.
    if (GetWatchedFile() != GetPathName() && !GetWatchedFile().empty())
        SetWatchedFile(GetPathName());
    UpdateAllViews(nullptr, 1, nullptr);
}

void CTextDoc::SetModifiedFlag(bool modified)
{
    CDocument::SetModifiedFlag(modified);
}

bool CTextDoc::OnSaveDocument(const std::string& path)
{
    if (!SaveTextFile(path)) {
        // A path that now leads somewhere else is named, so the user sees where it leads.
        std::string text = Format1(IDS_CANNOT_SAVE, path);
        if (!m_buffer->GetSaveError().empty())
            text += "\n\n" + m_buffer->GetSaveError();
        AfxMessageBox(MainWindow(), text, "", MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

bool CTextDoc::SaveTextFile(const std::string& path)
{
    // Writing now would overwrite the outside edit the user just chose to take over, or the file
    // the failed reload could not read: the save stops instead.
    if (CheckFileChanged() == FileCheck::ReloadFailed)
        return false;
    // The file read under this name must still be the one the name leads to: a link planted in
    // its place since is never written through.
    const bool known = !m_identityPath.empty() && path == m_identityPath;
    const bool saved = m_buffer->Save(path, LineEndDetect, true, known ? &m_fileIdentity : nullptr);
    if (saved) {
        if (known)
            m_fileIdentity = CSaveFile::IdentityOf(path);
        // The file just written is the state to compare with from now on; a save under another
        // name is watched once the document takes that name.
        if (!GetWatchedFile().empty())
            ReadFileState();
    }
    return saved;
}

bool CTextDoc::LoadTextFile(const std::string& path)
{
    m_buffer->Clear();
    if (!LoadBuffer(path))
        return false;
    SetModifiedFlag(true);
    return true;
}

void CTextDoc::SetMarkedLine(int line)
{
    if (line < 1) {
        const int marked = m_buffer->FindLineWithFlag(LF_MARKED);
        if (marked >= 0)
            m_buffer->ChangeLineFlag(marked, LF_MARKED, false, false);
        return;
    }
    if (line <= m_buffer->GetLineCount())
        m_buffer->ChangeLineFlag(line - 1, LF_MARKED, true, true);
}

CTextDoc::FileCheck CTextDoc::CheckFileChanged()
{
    // The present state is taken over before any question is shown, so the focus and activation
    // changes the message box causes find nothing new.
    const uint16_t bits = CheckForChanges(true);
    if (bits & CHANGE_READONLY)
        RefreshReadOnly();
    // A new write protection does not hide new contents: the next save would overwrite them.
    if (bits & CHANGE_CONTENTS)
        return AskReload();
    return FileCheck::Unchanged;
}

void CTextDoc::RefreshReadOnly()
{
    const std::string& path = GetPathName();
    struct stat st = {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return;
    m_buffer->SetReadOnly((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0);
}

CTextDoc::FileCheck CTextDoc::AskReload()
{
    const std::string& path = GetPathName();
    const bool modified = IsModified();
    const int answer =
        AfxMessageBox(MainWindow(), Format1(modified ? IDS_RELOAD_MODIFIED : IDS_RELOAD, path), "",
                      MB_YESNO | (modified ? MB_ICONWARNING : MB_ICONINFORMATION));
    if (answer != IDYES)
        return FileCheck::Kept;
    if (!LoadBuffer(path)) {
        // Stopped by the user: the text stays as it was, as if the answer had been No.
        if (m_loadCancelled)
            return FileCheck::Kept;
        AfxMessageBox(MainWindow(), Format1(IDS_CANNOT_REOPEN, path), "",
                      MB_OK | MB_ICONINFORMATION);
        m_buffer->SetReadOnly(true);
        return FileCheck::ReloadFailed;
    }
    // The text is now the file's: nothing is left to save.
    SetModifiedFlag(false);
    return FileCheck::Reloaded;
}

bool CTextDoc::GetNextLine(const char*& text, int& length)
{
    if (m_linePosition >= m_buffer->GetLineCount())
        return false;
    const std::string_view line = m_buffer->GetLine(m_linePosition++);
    text = line.data();
    length = static_cast<int>(line.size());
    return true;
}

void CTextDoc::SetSaveFilters(CFileDialogRequest& request) const
{
    request.filters = {
        {"Source Code Files",
         "*.c;*.cpp;*.cxx;*.h;*.hpp;*.hxx;*.asm;*.s;makefile;*.mak;*.sci;*.sce"},
        {"C/C++ Files (.c;.cpp;.cxx;.h;.hpp;.hxx)", "*.c;*.cpp;*.cxx;*.h;*.hpp;*.hxx"},
        {"DSP Assembler Files (.asm)", "*.asm"},
        {"ColdFire Assembler Files (.s)", "*.s"},
        {"Scilab Files (.sci;.sce)", "*.sci;*.sce"},
        {"Makefiles (makefile;.mak)", "makefile;*.mak"},
        {"All Files (*.*)", "*"},
    };
    std::string ext;
    if (GetDocTemplate() != nullptr && GetDocTemplate()->GetDocString(ext, CDocTemplate::filterExt))
        request.defaultExtension = ext;
}

bool CTextDoc::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    static const CCmdMap<CTextDoc> map = {
        CCmdEntry<CTextDoc>::Update(ID_FILE_SAVE, &CTextDoc::OnUpdateFileSave),
        CCmdEntry<CTextDoc>::Command(ID_FILE_SEND_MAIL, &CTextDoc::OnFileSendMail,
                                     &CTextDoc::OnUpdateFileSendMail),
    };
    return DispatchCmdMsg(this, map, id, code, ui) || CDocument::OnCmdMsg(id, code, ui);
}

void CTextDoc::OnUpdateFileSave(CCmdUI* ui)
{
    ui->Enable(IsModified());
}

void CTextDoc::OnUpdateFileSendMail(CCmdUI* ui)
{
    ui->Enable(!QStandardPaths::findExecutable("xdg-email").isEmpty());
}

void CTextDoc::OnFileSendMail()
{
    // The mail program gets a copy of the text as it is in the editor, under the document's own
    // name in a folder of its own (it may read the file after this returns, so it stays).
    std::string folder =
        QStandardPaths::writableLocation(QStandardPaths::TempLocation).toStdString() +
        "/osw-mail-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr)
        return;
    std::string name = GetTitle();
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, " *") == 0)
        name.resize(name.size() - 2);
    if (!GetPathName().empty())
        name = GetPathName().substr(GetPathName().find_last_of('/') + 1);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        name = "document.txt";
    const std::string copy = folder + "/" + name;
    if (!m_buffer->Save(copy, LineEndDetect, false))
        return;
    QProcess::startDetached("xdg-email", {"--attach", QString::fromStdString(copy)});
}
