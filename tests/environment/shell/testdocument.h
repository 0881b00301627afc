// A small document type for the shell's tests: a file's bytes, its read-only state and marked
// line, a save counter, and the outside-change check as a source document makes it; with a view
// that remembers the line it was sent to. Commands 40001 to 40003 let tests follow the route.
#pragma once

#include "app.h"
#include "document.h"
#include "filechangeaware.h"
#include "linedocument.h"
#include "lineview.h"
#include "view.h"

#include <QWidget>
#include <string>
#include <sys/stat.h>
#include <vector>

// Test commands: 40001 handled by view and document, 40002 handled by the document and disabled
// by the view, 40003 handled by the document only.
constexpr UINT ID_TEST_BOTH = 40001;
constexpr UINT ID_TEST_DISABLED = 40002;
constexpr UINT ID_TEST_DOCUMENT = 40003;

// Who carried a test command out, in order.
std::vector<std::string>& TestCommandLog();

class CTestDoc : public CDocument, public CLineDocument, public CFileChangeAware
{
  public:
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    bool IsReadOnly() const override { return m_readOnly; }
    void SetReadOnly(bool readOnly) override { m_readOnly = readOnly; }
    void SetMarkedLine(int line) override { m_markedLine = line; }
    // Asks whether to load the file again when its size, time (nanoseconds) or inode changed.
    void CheckOutsideChange() override;

    std::string m_text;
    bool m_readOnly = false;
    int m_markedLine = -1;
    int m_saves = 0;
    int m_loads = 0;
    int m_checks = 0;

  private:
    void Remember(const std::string& path);
    void OnBoth();
    void OnDocumentOnly();

    struct stat m_state = {};
};

// The application's source documents made of the test document, a plain document window and the
// test view.
CApp::TextDocumentType TestDocuments();

class CTestView : public QWidget, public CView, public CLineView
{
  public:
    explicit CTestView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QWidget* GetWidget() override { return this; }
    void GoToLine(int line) override { m_line = line; }
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    int m_line = -1;

  private:
    void OnBoth();
    void OnUpdateDisabled(CCmdUI* ui);
};
