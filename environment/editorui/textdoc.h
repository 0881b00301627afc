// CTextDoc: the document of a source file: its text buffer, the marked line, the modified
// marker in the title and the check for changes made to the file outside the editor.
#pragma once

#include "documentloadobserver.h"
#include "filechangeaware.h"
#include "filechangewatcher.h"
#include "linedocument.h"
#include "textbufferex.h"
#include "textbufferowner.h"
#include "textsource.h"

#include <document.h>
#include <memory>

class CCmdUI;

constexpr UINT ID_FILE_SEND_MAIL = 57612;

class CTextDoc : public CDocument,
                 public CTextSource,
                 public CFileChangeWatcher,
                 public CTextBufferOwner,
                 public CLineDocument,
                 public CFileChangeAware
{
    Q_OBJECT

  public:
    // What a look at the file on disk led to.
    enum class FileCheck {
        Unchanged,    // nothing new, or only the write protection changed
        Kept,         // changed outside; the user kept the text in the editor
        Reloaded,     // changed outside and reloaded
        ReloadFailed, // the reload failed; the document is now read-only
    };

    CTextDoc();
    ~CTextDoc() override;

    // Whether the user stopped the last load of this document.
    bool WasLoadCancelled() const { return m_loadCancelled; }

    CTextBufferEx* GetBuffer() const { return m_buffer.get(); }
    // The buffer's write protection: a document opened read-only refuses edits.
    bool IsReadOnly() const override { return m_buffer->IsReadOnly(); }
    void SetReadOnly(bool readOnly) override { m_buffer->SetReadOnly(readOnly); }

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    void DeleteContents() override;
    void SetPathName(const std::string& path, bool addToMRU = true) override;
    bool IsModified() const override { return CDocument::IsModified(); }
    void SetModifiedFlag(bool modified = true) override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    // Offers an outside change for reloading (first), then writes the buffer and remembers the
    // written file's state. A reload that the user asked for and that failed stops the save.
    bool SaveTextFile(const std::string& path);
    // Loads path into the buffer and marks the document modified.
    bool LoadTextFile(const std::string& path);
    // Marks line n (1-based) in the margin; below 1 removes the mark; beyond the text nothing
    // changes.
    void SetMarkedLine(int line) override;
    // Looks at the file on disk: a change of its write protection is taken over, a change of its
    // contents is offered for reloading (once: the new state is remembered before asking).
    FileCheck CheckFileChanged();
    // The application became active: the same look at the file.
    void CheckOutsideChange() override { CheckFileChanged(); }
    void RefreshReadOnly();
    FileCheck AskReload();

    // CTextSource: the buffer's lines from the first one on.
    bool GetNextLine(const char*& text, int& length) override;
    void Close() override {}

  protected:
    // The save dialog offers the source file types.
    void SetSaveFilters(CFileDialogRequest& request) const override;

  private:
    // Loads path into the buffer, telling the observer how it goes.
    bool LoadBuffer(const std::string& path);
    void OnUpdateFileSave(CCmdUI* ui);
    void OnFileSendMail();
    void OnUpdateFileSendMail(CCmdUI* ui);

    std::unique_ptr<CTextBufferEx> m_buffer;
    int m_linePosition = 0;
    // What the document's path led to when it was named or last saved.
    CSaveFile::Identity m_fileIdentity;
    std::string m_identityPath;
    bool m_loadCancelled = false;
};
