// Tests of the application base that supports projects: the project commands routed after the
// application's own, the framework's questions and file dialogs through the prompt service, the
// DDE open command and the save-all order.
#include "projectsupportingwinapp.h"

#include "ostrakineproject.h"
#include "projectcommands.h"
#include "projectmanager.h"
#include "projecttesthost.h"
#include "scriptedpromptservice.h"
#include "singleprojecttemplate.h"

#include "testsupport.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Sends commands, DDE strings and save-all requests to an application object that supports
// projects, while a scripted prompt service answers in the user's place. CTestApp replaces the two
// document-side hooks with recorders, so a test can see which requests got past the projects and
// can choose what the documents answer. The fixture works on a private copy of abc.osp and
// registers one template, through which the open project is read back. Answers are queued before
// the action that asks for them, and the recorded prompts are examined afterwards.
class CTestApp : public CProjectSupportingWinApp
{
  public:
    CTestApp() : CProjectSupportingWinApp("Ostrakine Development Environment") {}
    bool InitInstance() override { return true; }

    // Records the command and reports it as handled without opening anything. A path taken by the
    // project side is recognised by this list staying empty.
    bool OnDocumentDDECommand(const std::string& command) override
    {
        m_documentCommands.push_back(command);
        return true;
    }
    // Counts each call and returns the preset answer; false plays a user who refuses at the
    // documents.
    bool SaveAllModifiedDocuments() override
    {
        ++m_documentQuestions;
        return m_documentsAnswer;
    }

    std::vector<std::string> m_documentCommands;
    int m_documentQuestions = 0;
    bool m_documentsAnswer = true;
};

class ProjectSupportingWinAppTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { testsupport::EnsureQApplication(); }
    void SetUp() override
    {
        // A fatal assertion here ends SetUp and the test body is skipped, so no test runs on a
        // half-prepared folder.
        ASSERT_FALSE(m_folder.Path().empty());
        m_path = m_folder.File("abc.osp");
        const auto bytes = testsupport::ReadWholeFile(std::string(PROJECT_TEST_DATA) + "/abc.osp");
        ASSERT_TRUE(bytes.has_value());
        // Save commands write to this copy, so the shared test data stays unchanged.
        ASSERT_TRUE(testsupport::WriteWholeFile(m_path, *bytes));
        // The fixture keeps a plain pointer to reach the open project and never deletes the
        // template itself.
        m_template = new CSingleProjectTemplate(130, &COstrakineProject::CreateObject, 2);
        m_app.AddProjectTemplate(m_template);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion ended SetUp early, so the manager is tested before
        // it is used.
        if (m_app.GetProjectManager())
            m_app.GetProjectManager()->CloseAllProjects(false);
        // The override cursor belongs to the whole QApplication, so one left behind would carry
        // over into later tests of the process.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "a wait cursor was left on";
    }

    // Members are destroyed in reverse order: the application goes first, then the prompt service,
    // and the folder last.
    testsupport::TempFolder m_folder{"projectui"};
    std::string m_path;
    CScriptedPromptService m_prompts;
    CTestApp m_app;
    CSingleProjectTemplate* m_template = nullptr;
};

} // namespace

TEST_F(ProjectSupportingWinAppTest, OpenProjectCommandAsksThroughThePromptService)
{
    EXPECT_EQ(&ProjectHost(), &m_app);
    m_prompts.AnswerFile(m_path);
    EXPECT_TRUE(ExecuteCommand(m_app, ID_PROJECT_OPEN));
    ASSERT_EQ(m_prompts.Prompts().size(), 1u);
    const CScriptedPromptService::Prompt& prompt = m_prompts.Prompts()[0];
    EXPECT_EQ(prompt.kind, CScriptedPromptService::Kind::OpenFile);
    EXPECT_EQ(prompt.request.title, "Open");
    ASSERT_EQ(prompt.request.filters.size(), 2u);
    EXPECT_EQ(prompt.request.filters[0].label, "Ostrakine Projects (*.osp)");
    EXPECT_EQ(prompt.request.filters[0].pattern, "*.osp");
    EXPECT_EQ(prompt.request.filters[1].pattern, "*.*");
    EXPECT_EQ(prompt.request.defaultExtension, ".osp");
    ASSERT_NE(m_template->GetOpenProject(), nullptr);
    EXPECT_EQ(m_template->GetOpenProject()->GetPathName(), m_path);

    // Save Project reaches the open project, enabled only while it is modified.
    CCmdUI save(ID_PROJECT_SAVE);
    // The project has just been opened and is unmodified, so the update must leave the command
    // disabled.
    UpdateCommandState(m_app, save);
    EXPECT_FALSE(save.m_bEnabled);
    m_template->GetOpenProject()->SetModifiedFlag(true);
    EXPECT_TRUE(ExecuteCommand(m_app, ID_PROJECT_SAVE));
    EXPECT_FALSE(m_template->GetOpenProject()->IsModified());

    // Close Project: the question goes through the prompt service; Cancel keeps the project.
    m_template->GetOpenProject()->SetModifiedFlag(true);
    m_prompts.Clear();
    m_prompts.AnswerMessageBox(IDCANCEL);
    // The command counts as handled even though Cancel stops the close; only the project still
    // being open shows the refusal.
    EXPECT_TRUE(ExecuteCommand(m_app, ID_PROJECT_CLOSE));
    ASSERT_NE(m_template->GetOpenProject(), nullptr);
    const auto boxes = m_prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save changes to abc.osp?");
    EXPECT_EQ(boxes[0].caption, "Ostrakine Development Environment");
    // The style also carries icon bits, so the mask isolates the button set before the comparison.
    EXPECT_EQ(boxes[0].style & MB_TYPEMASK, MB_YESNOCANCEL);
}

TEST_F(ProjectSupportingWinAppTest, FailedSaveShowsThePath)
{
    ASSERT_NE(m_app.OpenProjectFile(m_path), nullptr);
    CProject* project = m_template->GetOpenProject();
    project->SetModifiedFlag(true);
    // The folder "missing" is never created, so writing to this path has to fail.
    const std::string target = m_folder.File("missing/abc.osp");
    m_prompts.AnswerFile(target);
    // With an empty path DoSave asks for a file name first, which uses up the queued answer. The
    // failed write must return false and leave the modified flag set, or a later close would drop
    // the changes without asking.
    EXPECT_FALSE(project->DoSave({}, true));
    const auto boxes = m_prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(target), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONERROR);
    EXPECT_TRUE(project->IsModified());
    // Two prompts in order: the save dialog, then the error box. The dialog's suggestions come
    // from the project's current path, not from the failed target.
    ASSERT_EQ(m_prompts.Prompts().size(), 2u);
    EXPECT_EQ(m_prompts.Prompts()[0].kind, CScriptedPromptService::Kind::SaveFile);
    EXPECT_EQ(m_prompts.Prompts()[0].request.initialFolder, m_folder.Path());
    EXPECT_EQ(m_prompts.Prompts()[0].request.initialName, "abc.osp");
    EXPECT_TRUE(m_prompts.Prompts()[0].request.confirmOverwrite);
}

TEST_F(ProjectSupportingWinAppTest, DdeAndSaveAllGoToProjectsAndDocumentsInOrder)
{
    // The .osp path is opened as a project, so the document hook is not called. The main.c path
    // below reaches the hook with its text unchanged.
    EXPECT_TRUE(m_app.OnDDECommand("[open(\"" + m_path + "\")]"));
    EXPECT_TRUE(m_app.m_documentCommands.empty());
    ASSERT_NE(m_template->GetOpenProject(), nullptr);
    EXPECT_TRUE(m_app.OnDDECommand("[open(\"/src/main.c\")]"));
    EXPECT_EQ(m_app.m_documentCommands, std::vector<std::string>{"[open(\"/src/main.c\")]"});

    // A workspace whose documents are asked by the project's own question as well.
    CFakeWorkspace workspace;
    m_template->GetOpenProject()->SetModifiedFlag(true);
    m_app.m_documentsAnswer = false;
    EXPECT_FALSE(m_app.SaveAllModified());
    EXPECT_TRUE(m_prompts.MessageBoxes().empty()) << "the documents refused; projects not asked";
    m_app.m_documentsAnswer = true;
    // No lets the save-all succeed without saving the project, so one box is expected and the
    // result is true.
    m_prompts.AnswerMessageBox(IDNO);
    EXPECT_TRUE(m_app.SaveAllModified());
    EXPECT_EQ(m_prompts.MessageBoxes().size(), 1u);
    // Two save-all calls, one question each: the refused one and the accepted one.
    EXPECT_EQ(m_app.m_documentQuestions, 2);
    EXPECT_EQ(workspace.m_documentQuestions, 0) << "the documents are asked once per save-all";
}
