// The document: title, path, modified state, views, saving and closing.
#include "document.h"

#include "afxstrings.h"
#include "doctemplate.h"
#include "fileidentity.h"
#include "mdichildwnd.h"
#include "promptservice.h"
#include "view.h"
#include "winapp.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

// Keeps one open file's title, path, modified state and list of views, and carries the document
// from creation to closing. Views enter and leave through AddView and RemoveView; both end in
// OnChangedViewList, which renumbers the frames or, once the list is empty, may close the
// document. The save question and the Save command go through DoFileSave to DoSave, which calls
// OnSaveDocument and takes over the new path only after it succeeds. m_bClosing is set while
// OnCloseDocument runs, so views that leave as their frames are destroyed do not start a second
// close.
CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // The back pointers are cleared directly, because RemoveView would run OnChangedViewList and
    // could start a close from inside the destructor.
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
    m_views.clear();
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const std::string& title)
{
    if (title == m_strTitle)
        return;
    m_strTitle = title;
    UpdateFrameCounts();
    emit titleChanged();
}

void CDocument::SetPathName(const std::string& path, bool addToMRU)
{
    m_strPathName = NormalizeFilePath(path);
    const size_t slash = m_strPathName.find_last_of('/');
    // The title is what follows the last slash: "/src/main.c" gives "main.c". An empty path has no
    // slash and gives an empty title.
    SetTitle(slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1));
    if (addToMRU && AfxGetApp() != nullptr)
        AfxGetApp()->AddToRecentFileList(m_strPathName);
    emit pathNameChanged();
}

void CDocument::ClearPathName()
{
    m_strPathName.clear();
    emit pathNameChanged();
}

void CDocument::SetModifiedFlag(bool modified)
{
    if (modified == m_bModified)
        return;
    if (m_bModifiedMarker) {
        std::string title = m_strTitle;
        // An old marker is cut before a new one is added, so it cannot double. Clearing the flag
        // turns "main.c *" into "main.c"; a title without the marker stays as it is.
        if (title.size() >= 2 && title.compare(title.size() - 2, 2, " *") == 0)
            title.resize(title.size() - 2);
        SetTitle(modified ? title + " *" : title);
    }
    // The flag changes after the title, so a slot on titleChanged still finds the old value here,
    // while modifiedChanged goes out when both agree.
    m_bModified = modified;
    emit modifiedChanged(modified);
}

void CDocument::AddView(CView* view)
{
    if (view == nullptr || view->m_pDocument == this)
        return;
    // A view belongs to one document at a time. Losing its last view can make the old document
    // close itself.
    if (view->m_pDocument != nullptr)
        view->m_pDocument->RemoveView(view);
    m_views.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

std::vector<CMDIChildWnd*> CDocument::GetFrames() const
{
    std::vector<CMDIChildWnd*> frames;
    for (CView* view : m_views) {
        CMDIChildWnd* frame = view->GetParentFrame();
        // Several panes can share one frame, which is listed once. Frames being destroyed are left
        // out, so they neither get a number nor keep the document open in CanCloseFrame.
        if (frame != nullptr && !frame->IsDestroying() &&
            std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    return frames;
}

void CDocument::UpdateAllViews(CView* sender, intptr_t hint, void* hintObject)
{
    const std::vector<CView*> views = m_views; // a view may leave while it updates
    // Membership is checked again before each call, because the copy may still hold a view that an
    // earlier update removed.
    for (CView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, hintObject);
}

bool CDocument::OnNewDocument()
{
    DeleteContents();
    // Cleared directly, so pathNameChanged is not emitted here as it is by ClearPathName.
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::string& path)
{
    (void)path;
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path)
{
    (void)path;
    SetModifiedFlag(false);
    return true;
}

void CDocument::OnCloseDocument()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    // The loop runs over a returned copy of the frames, since DestroyFrame calls RemoveView and so
    // shrinks m_views underneath it.
    for (CMDIChildWnd* frame : GetFrames())
        frame->DestroyFrame();
    // Views outside frames only let go of the document.
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
    m_views.clear();
    DeleteContents();
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
    // deleteLater keeps the object alive until the event loop runs, so callers on the stack can
    // unwind; m_bClosing stays set until then. A document that is kept gets the flag cleared and
    // can be closed again.
    if (m_bAutoDelete)
        deleteLater();
    else
        m_bClosing = false;
}

bool CDocument::SaveModified()
{
    if (!IsModified())
        return true;
    std::string name = m_strPathName;
    if (!name.empty())
        name = name.substr(name.find_last_of('/') + 1);
    else
        name = m_strTitle;
    if (name.empty())
        name = AfxLoadString(AFX_IDS_UNTITLED);
    QWidget* parent = AfxGetApp() != nullptr ? AfxGetApp()->m_pMainWnd : nullptr;
    switch (AfxMessageBox(parent, AfxFormatString1(AFX_IDP_ASK_TO_SAVE, name), "",
                          MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        // A failed save, or a cancelled name dialog, gives false and so stops the close just as
        // Cancel does.
        return DoFileSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CDocument::DoPromptFileName(std::string& name, UINT titleId)
{
    CFileDialogRequest request;
    request.title = AfxLoadString(titleId);
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) {
        // A slash at position 0 is kept as the folder: "/a.txt" splits into "/" and "a.txt", while
        // "/src/a.txt" splits into "/src" and "a.txt".
        request.initialFolder = name.substr(0, slash == 0 ? 1 : slash);
        request.initialName = name.substr(slash + 1);
    } else {
        request.initialName = name;
    }
    SetSaveFilters(request);
    request.confirmOverwrite = true;
    QWidget* parent = AfxGetApp() != nullptr ? AfxGetApp()->m_pMainWnd : nullptr;
    const auto chosen = Prompts().GetSaveFileName(parent, request);
    if (!chosen || chosen->empty())
        return false;
    name = *chosen;
    return true;
}

void CDocument::SetSaveFilters(CFileDialogRequest& request) const
{
    std::string filterName;
    std::string filterExt;
    if (m_pDocTemplate != nullptr &&
        m_pDocTemplate->GetDocString(filterName, CDocTemplate::filterName) &&
        m_pDocTemplate->GetDocString(filterExt, CDocTemplate::filterExt)) {
        // The extension string has to bring its own dot: ".txt" becomes the pattern "*.txt".
        request.filters.push_back({filterName, "*" + filterExt});
        request.defaultExtension = filterExt;
    }
    request.filters.push_back(AllFilesFilter());
}

bool CDocument::DoSave(const std::string& path, bool replace)
{
    std::string newName = path;
    if (newName.empty()) {
        newName = m_strPathName;
        if (replace && newName.empty()) {
            newName = m_strTitle;
            // The title is cut before the extension is added: with ".txt", "Draft *" becomes
            // "Draft" and then "Draft.txt", which also drops the modified marker.
            const size_t bad = newName.find_first_of(" #%;/\\");
            if (bad != std::string::npos)
                newName.resize(bad);
            std::string ext;
            if (m_pDocTemplate != nullptr &&
                m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt))
                newName += ext;
        }
        if (!DoPromptFileName(newName, replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY))
            return false;
    }
    // Qt stacks override cursors, so the restore has to come before either return below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = OnSaveDocument(newName);
    QApplication::restoreOverrideCursor();
    // A failed save leaves every file as it was: nothing is deleted here.
    if (!saved)
        return false;
    // Without replace the document keeps its path and title, as when a copy is saved.
    if (replace)
        SetPathName(newName);
    return true;
}

bool CDocument::DoFileSave()
{
    struct stat info = {};
    // The empty argument makes DoSave ask for a name; it proposes the stored path if there is one.
    if (m_strPathName.empty() || stat(m_strPathName.c_str(), &info) != 0 ||
        access(m_strPathName.c_str(), W_OK) != 0)
        return DoSave({});
    return DoSave(m_strPathName);
}

bool CDocument::CanCloseFrame(CMDIChildWnd* frame)
{
    for (CMDIChildWnd* other : GetFrames())
        if (other != frame && !other->IsDestroying())
            return true;
    return SaveModified();
}

bool CDocument::ShowWhileLoading()
{
    if (!m_showWhileLoading)
        return false;
    // Moved out and reset before the call, so a nested call made while the frame is being shown
    // finds nothing waiting and returns false.
    const std::function<void()> show = std::move(m_showWhileLoading);
    m_showWhileLoading = nullptr;
    show();
    return true;
}

void CDocument::OnChangedViewList()
{
    if (m_views.empty() && m_bAutoDelete && !m_bClosing) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
    const std::vector<CMDIChildWnd*> frames = GetFrames();
    // A single frame gets 0, which adds no suffix and is not counted up. Three frames get 1, 2 and
    // 3.
    int number = frames.size() > 1 ? 1 : 0;
    for (CMDIChildWnd* frame : frames) {
        frame->m_nWindow = number;
        if (number > 0)
            ++number;
        frame->OnUpdateFrameTitle();
    }
}

bool CDocument::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    static const CCmdMap<CDocument> map = {
        CCmdEntry<CDocument>::Command(ID_FILE_CLOSE, &CDocument::OnFileClose),
        CCmdEntry<CDocument>::Command(ID_FILE_SAVE, &CDocument::OnFileSave),
        CCmdEntry<CDocument>::Command(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs),
    };
    if (DispatchCmdMsg(this, map, id, code, ui))
        return true;
    return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(id, code, ui);
}

void CDocument::OnFileClose()
{
    // The question comes before anything is torn down, because OnCloseDocument has no way to
    // cancel.
    if (SaveModified())
        OnCloseDocument();
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    // The empty path forces the name dialog even if the document has a path, and the default
    // replace makes the choice its new path.
    DoSave({});
}
