// CDocTemplate: makes the documents of one type together with their child frames and views,
// keeps the open ones and names the untitled ones.
//
// Contract:
// - Made from a resource id, the document string ("\nText\nText File\nText Files
//   (*.txt)\n.txt\n\n": window title, document name, file-new name, filter name, filter
//   extension, registry type id and name, separated by "\n") and three factories: document,
//   child frame and view. Without a frame factory documents are made without windows.
// - OpenDocumentFile(path): with an empty path a new untitled document (named document name +
//   counter: "Text1", "Text2", ...; "Untitled" without a document name); with a path the file is
//   loaded through OnOpenDocument and SetPathName. With DocReuse::ActivateOpen a document of the
//   same file (normalised absolute path, compared exactly) that is open already is activated
//   and returned instead; with DocReuse::AlwaysNew a further document is opened. nullptr when
//   the document could not be made or loaded (its frame is closed again).
// - Frames are created in the application's main frame (AfxGetMainFrame).
// - Commands that reach the template (after the view and the document) go to its own table;
//   the base answers none.
#pragma once

#include "cmdtarget.h"

#include <functional>
#include <string>
#include <vector>

class CDocument;
class CView;
class CMDIChildWnd;
class CMDIFrameWnd;
class QWidget;

class CDocTemplate;

// What a frame needs to make its views.
struct CCreateContext {
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    std::function<CView*(QWidget* parent)> m_pNewViewClass;
    CMDIChildWnd* m_pCurrentFrame = nullptr;
};

enum class DocReuse { ActivateOpen, AlwaysNew };

class CDocTemplate : public CCmdTarget
{
  public:
    using DocumentFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CMDIChildWnd*()>;
    using ViewFactory = std::function<CView*(QWidget* parent)>;

    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    // How well a file fits the template, from nothing to "is open already".
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };

    CDocTemplate(UINT idResource, std::string docString, DocumentFactory makeDocument,
                 FrameFactory makeFrame, ViewFactory makeView);
    // Documents still open are closed (their frames too).
    ~CDocTemplate() override;
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    UINT GetResourceId() const { return m_nIDResource; }
    // The sub-string at index; false when there is none or it is empty.
    bool GetDocString(std::string& out, DocStringIndex index) const;

    const std::vector<CDocument*>& GetDocuments() const { return m_documents; }
    virtual void AddDocument(CDocument* document);
    virtual void RemoveDocument(CDocument* document);

    // A new document of the type, listed here; nullptr when the factory gave none.
    virtual CDocument* CreateNewDocument();
    // A child frame with its views for document in the main frame; nullptr when there is no
    // frame factory, no main frame or the frame could not be made.
    virtual CMDIChildWnd* CreateNewFrame(CDocument* document, CMDIChildWnd* other = nullptr);
    // Views get their initial update; the frame is shown and activated when visible.
    virtual void InitialUpdateFrame(CMDIChildWnd* frame, CDocument* document,
                                    bool makeVisible = true);

    virtual CDocument* OpenDocumentFile(const std::string& path, bool makeVisible = true,
                                        DocReuse reuse = DocReuse::ActivateOpen);
    virtual void SetDefaultTitle(CDocument* document);

    // The open document of the file at path, or nullptr.
    CDocument* FindOpenDocument(const std::string& path) const;
    virtual Confidence MatchDocType(const std::string& path, CDocument*& match) const;

    // SaveModified of every document; false at the first refusal.
    virtual bool SaveAllModified();
    virtual void CloseAllDocuments(bool endSession);

    const ViewFactory& GetViewFactory() const { return m_makeView; }

    // The number behind the next untitled name is this plus one.
    int m_nUntitledCount = 0;

  private:
    UINT m_nIDResource;
    std::vector<std::string> m_docStrings;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    std::vector<CDocument*> m_documents;
};
