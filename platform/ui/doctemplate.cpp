// The document template: making documents with their frames and views, untitled names, reuse.
#include "doctemplate.h"

#include "afxstrings.h"
#include "document.h"
#include "fileidentity.h"
#include "mdichildwnd.h"
#include "mdiframewnd.h"
#include "nocase.h"
#include "promptservice.h"
#include "view.h"
#include "winapp.h"

#include <QApplication>
#include <algorithm>

CDocTemplate::CDocTemplate(UINT idResource, std::string docString, DocumentFactory makeDocument,
                           FrameFactory makeFrame, ViewFactory makeView)
    : m_nIDResource(idResource), m_makeDocument(std::move(makeDocument)),
      m_makeFrame(std::move(makeFrame)), m_makeView(std::move(makeView))
{
    size_t pos = 0;
    while (true) {
        const size_t next = docString.find('\n', pos);
        // For the last piece next is npos, and the huge count makes substr take the rest. Empty
        // pieces are kept, because a piece's position is its DocStringIndex: "\nText" gives an
        // empty windowTitle and "Text" as docName.
        m_docStrings.push_back(docString.substr(pos, next - pos));
        if (next == std::string::npos)
            break;
        pos = next + 1;
    }
}

CDocTemplate::~CDocTemplate()
{
    // The template goes with the application: its documents go at once, not later.
    while (!m_documents.empty()) {
        CDocument* document = m_documents.back();
        // Cleared before closing, so that the document still exists for RemoveDocument and the
        // delete below.
        document->m_bAutoDelete = false;
        document->OnCloseDocument();
        // Does nothing when closing has already unlisted the document; otherwise it makes the list
        // shrink, which the loop needs to end.
        RemoveDocument(document);
        delete document;
    }
}

bool CDocTemplate::GetDocString(std::string& out, DocStringIndex index) const
{
    out.clear();
    // The document string may have fewer pieces than the enum has values, so the index is checked
    // against what was really split.
    if (static_cast<size_t>(index) >= m_docStrings.size())
        return false;
    out = m_docStrings[index];
    return !out.empty();
}

void CDocTemplate::AddDocument(CDocument* document)
{
    // Adding a document twice must not list it twice: RemoveDocument erases one entry only, and a
    // second would be left dangling after the delete.
    if (document == nullptr || document->m_pDocTemplate == this)
        return;
    // A document is listed in one template at a time; the old one lets go first, since its
    // RemoveDocument clears the pointer that is set below.
    if (document->m_pDocTemplate != nullptr)
        document->m_pDocTemplate->RemoveDocument(document);
    m_documents.push_back(document);
    document->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* document)
{
    const auto it = std::find(m_documents.begin(), m_documents.end(), document);
    // A document that isn't listed here keeps its template pointer, which may name another
    // template.
    if (it == m_documents.end())
        return;
    m_documents.erase(it);
    document->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    CDocument* document = m_makeDocument ? m_makeDocument() : nullptr;
    if (document != nullptr)
        AddDocument(document);
    return document;
}

CMDIChildWnd* CDocTemplate::CreateNewFrame(CDocument* document, CMDIChildWnd* other)
{
    (void)other;
    CMDIFrameWnd* main = AfxGetMainFrame();
    if (!m_makeFrame || main == nullptr)
        return nullptr;
    CMDIChildWnd* frame = m_makeFrame();
    if (frame == nullptr)
        return nullptr;
    CCreateContext context;
    context.m_pCurrentDoc = document;
    context.m_pNewDocTemplate = this;
    // The frame gets the view factory through the context, so LoadFrame can make views without
    // knowing their type.
    context.m_pNewViewClass = m_makeView;
    if (!frame->LoadFrame(context, main)) {
        frame->DestroyFrame();
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CMDIChildWnd* frame, CDocument* document, bool makeVisible)
{
    if (frame != nullptr)
        frame->InitialUpdateFrame(document, makeVisible);
}

CDocument* CDocTemplate::OpenDocumentFile(const std::string& path, bool makeVisible, DocReuse reuse)
{
    if (!path.empty() && reuse == DocReuse::ActivateOpen) {
        // An open document is returned even when makeVisible is false or it has no frame; it just
        // isn't activated then. An empty path skips this search, so each such call makes a new
        // document.
        if (CDocument* open = FindOpenDocument(path)) {
            const std::vector<CMDIChildWnd*> frames = open->GetFrames();
            if (!frames.empty() && makeVisible)
                frames.front()->ActivateFrame();
            return open;
        }
    }

    QWidget* parent = AfxGetApp() != nullptr ? AfxGetApp()->m_pMainWnd : nullptr;
    CDocument* document = CreateNewDocument();
    if (document == nullptr) {
        AfxMessageBox(parent, AfxLoadString(AFX_IDP_FAILED_TO_CREATE_DOC), "", MB_OK);
        return nullptr;
    }
    CMDIChildWnd* frame = nullptr;
    if (m_makeFrame) {
        frame = CreateNewFrame(document, nullptr);
        if (frame == nullptr) {
            AfxMessageBox(parent, AfxLoadString(AFX_IDP_FAILED_TO_CREATE_DOC), "", MB_OK);
            RemoveDocument(document);
            delete document;
            return nullptr;
        }
    }

    // A document that fails is closed with its frame; without a frame it is closed directly.
    auto giveUp = [&] {
        if (frame != nullptr) {
            frame->DestroyFrame(); // the last view leaves, which closes the document
            // Destroying the frame may have deleted the document, so its pointer is only compared
            // with the list and not followed until it is found there.
            if (std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end())
                document->OnCloseDocument();
        } else {
            document->OnCloseDocument();
        }
        return nullptr;
    };

    if (path.empty()) {
        SetDefaultTitle(document);
        if (!document->OnNewDocument())
            return giveUp();
        // Counted only after success: if making "Text3" fails, the next untitled document is
        // "Text3" again.
        ++m_nUntitledCount;
    } else {
        // A long load may show the frame with the text read so far; the recent file list
        // gets the path only once the whole file is in.
        bool shown = false;
        // The callback refers to locals of this function, so it is taken away again as soon as
        // OnOpenDocument returns. Without a frame there is nothing to show early, and it is not
        // set.
        if (frame != nullptr)
            document->m_showWhileLoading = [&] {
                shown = true;
                document->SetPathName(path, false);
                InitialUpdateFrame(frame, document, makeVisible);
                // Takes back the wait cursor set before the load. The shown flag keeps the code
                // after the load from popping a second one, so the callback may run only once per
                // load.
                QApplication::restoreOverrideCursor();
            };
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool opened = document->OnOpenDocument(path);
        document->m_showWhileLoading = nullptr;
        if (!shown)
            QApplication::restoreOverrideCursor();
        // This also covers a load that fails after the frame was shown: giveUp destroys the
        // visible frame.
        if (!opened)
            return giveUp();
        document->SetPathName(path);
        // The callback has already done the initial update of the frame; going on would run it a
        // second time.
        if (shown)
            return document;
    }
    InitialUpdateFrame(frame, document, makeVisible);
    return document;
}

void CDocTemplate::SetDefaultTitle(CDocument* document)
{
    std::string name;
    // Only reads the counter, so calling this again gives the same name: with a count of 2 and the
    // document name "Text" the title is "Text3".
    if (GetDocString(name, docName))
        name += std::to_string(m_nUntitledCount + 1);
    else
        name = AfxLoadString(AFX_IDS_UNTITLED);
    document->SetTitle(name);
}

CDocument* CDocTemplate::FindOpenDocument(const std::string& path) const
{
    if (path.empty())
        return nullptr;
    const std::string wanted = NormalizeFilePath(path);
    // A closing document is passed over, so a file reopened at that moment gets a new document
    // instead of one about to go. The comparison is exact and relies on GetPathName giving the
    // same normalised form as wanted.
    for (CDocument* document : m_documents)
        if (!document->IsClosing() && document->GetPathName() == wanted)
            return document;
    return nullptr;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(const std::string& path,
                                                    CDocument*& match) const
{
    match = FindOpenDocument(path);
    if (match != nullptr)
        return yesAlreadyOpen;
    std::string ext;
    if (GetDocString(ext, filterExt)) {
        const size_t dot = path.find_last_of('.');
        const size_t slash = path.find_last_of("/\\");
        // The dot must come after the last separator: "notes.txt/readme" has no extension, though
        // its folder name has a dot. The dot stays in the compared part, so filterExt must be
        // written as ".txt".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
            if (EqualNoCase(std::string_view(path).substr(dot), ext))
                return yesAttemptNative;
        }
    }
    // A file with another extension or none is still accepted, only with a lower rank than a
    // matching one; this function never gives noAttempt.
    return yesAttemptForeign;
}

bool CDocTemplate::SaveAllModified()
{
    // Works on a copy, because SaveModified may change the list while the loop runs. Each pointer
    // is looked up in the live list before use, which skips documents that have gone meanwhile.
    const std::vector<CDocument*> documents = m_documents;
    for (CDocument* document : documents)
        if (std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end() &&
            !document->SaveModified())
            return false;
    return true;
}

void CDocTemplate::CloseAllDocuments(bool endSession)
{
    (void)endSession;
    // Closing takes documents out of the list, which would upset a loop over the list itself. The
    // lookup skips one that went along with an earlier document.
    const std::vector<CDocument*> documents = m_documents;
    for (CDocument* document : documents)
        if (std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end())
            document->OnCloseDocument();
}
