// A small document type for the shell's tests.
#include "testdocument.h"

#include "mdichildwnd.h"
#include "promptservice.h"
#include "testsupport.h"

// Loads and saves whole files for the shell's tests and shows them which handler took a command.
// Opening and saving both record the file's stat result; the outside check compares that record
// with the disk and, on a yes, opens the file again. Document and view handlers push their words
// into one shared log. It lives as long as the process and is not cleared here, so entries of
// earlier commands stay until a caller removes them.
std::vector<std::string>& TestCommandLog()
{
    static std::vector<std::string> log;
    return log;
}

CApp::TextDocumentType TestDocuments()
{
    return {[] { return new CTestDoc; }, [] { return new CMDIChildWnd; },
            [](QWidget* parent) { return new CTestView(parent); }};
}

bool CTestDoc::OnOpenDocument(const std::string& path)
{
    const auto bytes = testsupport::ReadWholeFile(path);
    if (!bytes)
        return false;
    m_text = *bytes;
    ++m_loads;
    Remember(path);
    SetModifiedFlag(false);
    return true;
}

bool CTestDoc::OnSaveDocument(const std::string& path)
{
    if (!testsupport::WriteWholeFile(path, m_text))
        return false;
    ++m_saves;
    Remember(path);
    SetModifiedFlag(false);
    return true;
}

void CTestDoc::Remember(const std::string& path)
{
    // After a failed stat the record is all zeros, so the next check that can stat the file sees a
    // difference and asks.
    if (stat(path.c_str(), &m_state) != 0)
        m_state = {};
}

void CTestDoc::CheckOutsideChange()
{
    ++m_checks;
    struct stat now = {};
    // A document without a path, or whose file is gone, asks nothing and keeps its old record.
    if (GetPathName().empty() || stat(GetPathName().c_str(), &now) != 0)
        return;
    if (now.st_size == m_state.st_size && now.st_ino == m_state.st_ino &&
        now.st_mtim.tv_sec == m_state.st_mtim.tv_sec &&
        now.st_mtim.tv_nsec == m_state.st_mtim.tv_nsec)
        return;
    // Recorded before the question, so after a no the same change is not asked about again; only a
    // further change is.
    m_state = now;
    if (AfxMessageBox(nullptr, GetPathName() + "\nchanged outside. Reload it?", "osw",
                      MB_YESNO | MB_ICONQUESTION) == IDYES)
        OnOpenDocument(GetPathName());
}

bool CTestDoc::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    static const CCmdMap<CTestDoc> map = {
        CCmdEntry<CTestDoc>::Command(ID_TEST_BOTH, &CTestDoc::OnBoth),
        CCmdEntry<CTestDoc>::Command(ID_TEST_DISABLED, &CTestDoc::OnBoth),
        CCmdEntry<CTestDoc>::Command(ID_TEST_DOCUMENT, &CTestDoc::OnDocumentOnly),
    };
    // The base class sees only what the map did not take.
    return DispatchCmdMsg(this, map, id, code, ui) || CDocument::OnCmdMsg(id, code, ui);
}

void CTestDoc::OnBoth()
{
    TestCommandLog().push_back("document");
}

void CTestDoc::OnDocumentOnly()
{
    TestCommandLog().push_back("document only");
}

bool CTestView::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    static const CCmdMap<CTestView> map = {
        CCmdEntry<CTestView>::Command(ID_TEST_BOTH, &CTestView::OnBoth),
        CCmdEntry<CTestView>::Update(ID_TEST_DISABLED, &CTestView::OnUpdateDisabled),
    };
    return DispatchCmdMsg(this, map, id, code, ui) || CView::OnCmdMsg(id, code, ui);
}

void CTestView::OnBoth()
{
    TestCommandLog().push_back("view");
}

// Disables the command in the view although its handler is in the document's map.
void CTestView::OnUpdateDisabled(CCmdUI* ui)
{
    ui->Enable(false);
}
