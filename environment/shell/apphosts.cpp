// The application's answers to the libraries below it: the output document's questions and the
// user tools' context, from osw's application object and its main frame.
#include "apphosts.h"

#include "app.h"
#include "mainframe.h"
#include "outputhost.h"
#include "usertool.h"

namespace
{

// Keeps no state of its own: apart from the set-up hint, every answer starts from a fresh look-up
// of the application object. Without one, questions yield nullptr and requests do nothing.
class CAppOutputHost : public COutputHost
{
  public:
    CProject* GetOpenProject() const override
    {
        CApp* app = CApp::Get();
        return app ? app->GetOpenProject() : nullptr;
    }

    void OpenDocumentAtLine(const std::string& path, int line) override
    {
        // Opens the file writable and marks the line; the returned document is dropped, so the
        // caller gets no word of a failed open.
        if (CApp* app = CApp::Get())
            app->OpenDocumentAtLine(path, false, line, true);
    }

    void SaveAllDocuments() override
    {
        // The default argument applies, ProjectSave::Always, so the open project is written even
        // when unchanged.
        if (CApp* app = CApp::Get())
            app->SaveAllDocuments();
    }

    void UpdateConfigurationCombos() override
    {
        if (CApp* app = CApp::Get())
            app->UpdateConfigurationCombos();
    }

    std::string SetupHint() const override { return CApp::SetupHint(); }

    QMainWindow* GetMainWindow() const override { return Frame(); }

    CCommandManager* GetCommandManager() const override
    {
        CMainFrame* frame = Frame();
        return frame ? frame->GetCommandManager() : nullptr;
    }

    QComboBox* GetChosenConfigurationBox() const override
    {
        CMainFrame* frame = Frame();
        return frame ? frame->GetChosenConfigurationBox() : nullptr;
    }

    void SetActiveOutputTab(int tab) override
    {
        if (CMainFrame* frame = Frame())
            frame->SetActiveOutputTab(tab);
    }

  private:
    // Null when either the application or its main frame is absent, so callers test the result
    // before using it.
    static CMainFrame* Frame()
    {
        CApp* app = CApp::Get();
        return app ? app->GetMainFrame() : nullptr;
    }
};

} // namespace

void InstallAppHosts()
{
    // Static because Install receives its address: the object must outlive this call.
    static CAppOutputHost host;
    COutputHost::Install(&host);
    CUserTool::SetContextSource({[]() -> CProject* {
                                     CApp* app = CApp::Get();
                                     return app ? app->GetOpenProject() : nullptr;
                                 },
                                 []() -> CView* {
                                     // Also null when the active view is not a source view.
                                     CApp* app = CApp::Get();
                                     return app ? app->GetActiveTextEdit() : nullptr;
                                 }});
}
