// CDocument: the data of one open file, shared by the views that show it.
//
// Contract:
// - A document belongs to at most one template (GetDocTemplate) and lists its views in the order
//   they were added. AddView/RemoveView keep view and document in step; when the last view goes
//   and m_bAutoDelete is set, the document closes itself (OnCloseDocument).
// - SetPathName stores the normalised absolute path (file identity: fileidentity.h), makes the
//   file name the title and, unless told otherwise, adds the path to the application's recent
//   file list. SetTitle renames the frames that show the document.
// - Every save returns whether it worked: OnSaveDocument (write the file; the base writes
//   nothing), DoSave (asks for a name when none is given; a failure never deletes a file),
//   DoFileSave (Save: asks for a name when the file is missing or read-only) and SaveModified
//   (the save question through the prompt service: Yes saves, No gives true, Cancel false).
// - With m_bModifiedMarker set, SetModifiedFlag adds " *" to the title of a changed document
//   and removes it again, so frames and tabs show the state.
// - OnCloseDocument closes the document's frames, empties it (DeleteContents), leaves its
//   template and, with m_bAutoDelete, deletes the object later (deleteLater): callers must not
//   use the pointer after the call.
// - Commands: Close (57602), Save (57603) and Save As (57604) are answered here; what the
//   document does not answer goes on to its template.
#pragma once

#include "cmdtarget.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CView;
class CDocTemplate;
class CMDIChildWnd;
struct CFileDialogRequest;

constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;

class CDocument : public QObject, public CCmdTarget
{
    Q_OBJECT

  public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const std::string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return m_strPathName; }
    // path is made absolute and normalised; with addToMRU the application's recent file list
    // gets it.
    virtual void SetPathName(const std::string& path, bool addToMRU = true);
    // Forgets the path (the document becomes untitled again; the title stays).
    void ClearPathName();
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true);

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }
    CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    // The frames that show the document, in the order of their first view.
    std::vector<CMDIChildWnd*> GetFrames() const;
    // Every view but sender gets OnUpdate(sender, hint, hintObject).
    void UpdateAllViews(CView* sender, intptr_t hint = 0, void* hintObject = nullptr);

    // New, empty document: DeleteContents, not modified. True when it worked.
    virtual bool OnNewDocument();
    // Loads path; the base only empties the document. True when it worked.
    virtual bool OnOpenDocument(const std::string& path);
    // Writes the document to path; the base writes nothing and clears the modified flag.
    virtual bool OnSaveDocument(const std::string& path);
    virtual void OnCloseDocument();
    // Empties the document's data; the base has none.
    virtual void DeleteContents() {}

    virtual bool SaveModified();
    // path empty: asks for a name (proposing the path, or the title cut at the first of
    // " #%;/\" plus the template's extension). With replace the new name becomes the path.
    virtual bool DoSave(const std::string& path, bool replace = true);
    virtual bool DoFileSave();
    // Whether frame may close: another frame still shows the document, or SaveModified agrees.
    virtual bool CanCloseFrame(CMDIChildWnd* frame);

    // After the view list changed; the base closes an auto-delete document without views.
    virtual void OnChangedViewList();
    // Renumbers the frames (":1", ":2" when there are several) and retitles them.
    void UpdateFrameCounts();

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    // Set while OnCloseDocument runs, so that views leaving do not close it a second time.
    bool IsClosing() const { return m_bClosing; }

    // While OnOpenDocument of a document that OpenDocumentFile made for a frame runs: shows the
    // frame with the part of the file loaded so far (a long load then goes on behind it). Once
    // only; false when there is no frame waiting.
    bool ShowWhileLoading();

    bool m_bAutoDelete = true;

  signals:
    void titleChanged();
    void pathNameChanged();
    void modifiedChanged(bool modified);

  protected:
    // Asks for a file name to save under (name in: the proposal, out: the choice); titleId is
    // the dialog title's string id. The dialog offers the filters of SetSaveFilters.
    bool DoPromptFileName(std::string& name, UINT titleId);
    // The filters and the default extension of the save dialog. The base offers the template's
    // filter and all files.
    virtual void SetSaveFilters(CFileDialogRequest& request) const;

    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();

    bool m_bModifiedMarker = false;

  private:
    friend class CDocTemplate;

    std::string m_strTitle;
    std::string m_strPathName;
    bool m_bModified = false;
    bool m_bClosing = false;
    std::vector<CView*> m_views;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::function<void()> m_showWhileLoading;
};
