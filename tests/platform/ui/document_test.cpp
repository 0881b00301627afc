// Documents and views: the title marker, the save question, saving under a name, the view list.
#include "afxstrings.h"
#include "docviewfixture.h"
#include "recentfilelist.h"
#include "scriptedpromptservice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace docviewtest;

namespace
{

// Gives each test its own sandbox, folder, scripted answers and application. A test queues an
// answer in m_prompts before the call that asks, then reads back what was asked.
class DocumentTest : public ::testing::Test
{
  protected:
    void SetUp() override { testsupport::EnsureQApplication(); }
    // Runs before the members below are destroyed, so documents waiting for deletion go while the
    // application and the sandbox still exist.
    void TearDown() override { FlushDeletes(); }

    // Members are built from top to bottom and destroyed in reverse: the sandbox has to stand
    // before m_app sets its registry key, and outlast it.
    testsupport::RegistrySandbox m_registry;
    testsupport::TempFolder m_folder;
    CScriptedPromptService m_prompts;
    CNoteApp m_app;
};

TEST_F(DocumentTest, ModifiedMarkerFollowsTheFlag)
{
    CNoteDoc doc;
    // The document is a local variable, so it must not delete itself when it closes.
    doc.m_bAutoDelete = false;
    // An existing writable file lets DoFileSave below write at once; a missing one would make it
    // ask for a name, and no answer is queued here.
    ASSERT_TRUE(testsupport::WriteWholeFile(m_folder.File("main.c"), ""));
    doc.SetPathName(m_folder.File("main.c"), false);
    EXPECT_EQ(doc.GetTitle(), "main.c");
    int changes = 0;
    QObject::connect(&doc, &CDocument::modifiedChanged, [&](bool) { ++changes; });

    doc.Edit("x");
    EXPECT_EQ(doc.GetTitle(), "main.c *");
    doc.SetModifiedFlag(true); // no second marker
    EXPECT_EQ(doc.GetTitle(), "main.c *");
    ASSERT_TRUE(doc.DoFileSave());
    EXPECT_EQ(doc.GetTitle(), "main.c");
    EXPECT_FALSE(doc.IsModified());
    // One signal for the edit and one for the save. Setting the flag to true again in between is
    // no change and sends none.
    EXPECT_EQ(changes, 2);
}

TEST_F(DocumentTest, PathIsNormalisedAndKeepsItsCase)
{
    CNoteDoc doc;
    doc.m_bAutoDelete = false;
    // Neither sub nor Main.C is created, so the path is tidied as text: "/sub/../Main.C" becomes
    // "/Main.C".
    doc.SetPathName(m_folder.Path() + "/sub/../Main.C", false);
    EXPECT_EQ(doc.GetPathName(), m_folder.Path() + "/Main.C");
    EXPECT_EQ(doc.GetTitle(), "Main.C");
}

TEST_F(DocumentTest, SaveQuestionAnswers)
{
    // expected is the return value of SaveModified, true when closing may go on; written tells
    // whether the new text reaches the file. They differ for IDNO: closing goes on, but the file
    // stays old and the document stays modified.
    struct Case {
        int answer;
        bool saveFails;
        bool expected;
        bool written;
    };
    const Case cases[] = {
        {IDYES, false, true, true},
        {IDYES, true, false, false}, // a failed save is no agreement to close
        {IDNO, false, true, false},
        {IDCANCEL, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        CNoteDoc doc;
        doc.m_bAutoDelete = false;
        const std::string path = m_folder.File("note" + std::to_string(c.answer) + ".note");
        // Both IDYES rows use the same file name, so the old text has to be put back, or the
        // failing save would find "new" from the row before.
        ASSERT_TRUE(testsupport::WriteWholeFile(path, "old"));
        doc.SetPathName(path, false);
        doc.Edit("new");
        doc.m_failSaves = c.saveFails;
        m_prompts.Clear();
        m_prompts.AnswerMessageBox(c.answer);

        EXPECT_EQ(doc.SaveModified(), c.expected);
        ASSERT_EQ(m_prompts.MessageBoxes().size(), 1u);
        EXPECT_EQ(m_prompts.MessageBoxes()[0].text,
                  "Save changes to note" + std::to_string(c.answer) + ".note?");
        EXPECT_EQ(testsupport::ReadWholeFile(path).value_or("<missing>"),
                  c.written ? "new" : "old");
        EXPECT_EQ(doc.IsModified(), !c.written);
    }

    CNoteDoc clean;
    clean.m_bAutoDelete = false;
    m_prompts.Clear();
    EXPECT_TRUE(clean.SaveModified());
    EXPECT_TRUE(m_prompts.Prompts().empty()); // nothing to ask about
}

TEST_F(DocumentTest, SaveAsProposesTheTitleAndKeepsFilesOnFailure)
{
    m_app.LoadStdProfileSettings(4);
    CDocTemplate* docTemplate = m_app.AddNoteTemplate(false);
    auto* doc = static_cast<CNoteDoc*>(docTemplate->OpenDocumentFile({}));
    ASSERT_NE(doc, nullptr);
    doc->SetTitle("a b.c");
    doc->Edit("text");

    // Cancelled: nothing is written and the document keeps its state.
    m_prompts.AnswerFile(std::nullopt);
    EXPECT_FALSE(doc->DoSave({}));
    ASSERT_EQ(m_prompts.Prompts().size(), 1u);
    // The title "a b.c" loses everything from the blank on and gets the template's extension,
    // which gives "a.note".
    EXPECT_EQ(m_prompts.Prompts()[0].request.initialName, "a.note");
    EXPECT_EQ(m_prompts.Prompts()[0].request.defaultExtension, ".note");
    EXPECT_TRUE(doc->IsModified());

    // A save that fails leaves the chosen file as it was.
    const std::string target = m_folder.File("target.note");
    ASSERT_TRUE(testsupport::WriteWholeFile(target, "keep me"));
    // OnSaveDocument now fails before it opens the file, so "keep me" survives only if DoSave
    // itself leaves the target alone. The path stays empty because a new name is kept only after a
    // successful save.
    doc->m_failSaves = true;
    m_prompts.AnswerFile(target);
    EXPECT_FALSE(doc->DoSave({}));
    EXPECT_EQ(testsupport::ReadWholeFile(target).value_or("<missing>"), "keep me");
    EXPECT_TRUE(doc->GetPathName().empty());

    doc->m_failSaves = false;
    m_prompts.AnswerFile(target);
    EXPECT_TRUE(doc->DoSave({}));
    EXPECT_EQ(doc->GetPathName(), target);
    EXPECT_EQ(doc->GetTitle(), "target.note");
    EXPECT_EQ(testsupport::ReadWholeFile(target).value_or("<missing>"), "text");
    // The saved file is a recent file now.
    ASSERT_NE(m_app.GetRecentFileList(), nullptr);
    EXPECT_EQ((*m_app.GetRecentFileList())[0], target);
}

TEST_F(DocumentTest, SaveAsksForANameOnlyWhenTheFileCannotBeWritten)
{
    struct Case {
        const char* name;
        bool create;
        mode_t mode;
        bool asks;
    };
    const Case cases[] = {
        {"plain.note", true, 0644, false},
        {"missing.note", false, 0644, true},
        {"readonly.note", true, 0444, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (geteuid() == 0 && c.mode == 0444)
            continue; // root writes read-only files
        CNoteDoc doc;
        doc.m_bAutoDelete = false;
        const std::string path = m_folder.File(c.name);
        if (c.create) {
            ASSERT_TRUE(testsupport::WriteWholeFile(path, "old"));
            ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        }
        doc.SetPathName(path, false);
        doc.Edit("new");
        m_prompts.Clear();
        // The answer is a cancel, so DoFileSave returns false exactly in the rows that ask.
        m_prompts.AnswerFile(std::nullopt);
        EXPECT_EQ(doc.DoFileSave(), !c.asks);
        EXPECT_EQ(m_prompts.Prompts().size(), c.asks ? 1u : 0u);
    }
}

TEST_F(DocumentTest, ViewsFollowTheirDocument)
{
    // Made with new and left with its default auto-delete, since this test watches the document
    // delete itself; alive turns null when that happens.
    auto* doc = new CNoteDoc;
    QPointer<CNoteDoc> alive(doc);
    CNoteView a;
    auto* b = new CNoteView;
    doc->AddView(&a);
    doc->AddView(b);
    doc->AddView(b); // listed once
    ASSERT_EQ(doc->GetViews().size(), 2u);
    EXPECT_EQ(a.GetDocument(), doc);

    doc->UpdateAllViews(&a, 7);
    EXPECT_TRUE(a.m_log.empty());
    // The sender is skipped. The log of b holds nothing else, so AddView by itself sends no
    // update.
    EXPECT_EQ(b->m_log, std::vector<std::string>{"update 7 from view"});

    delete b; // a destroyed view leaves its document
    ASSERT_EQ(doc->GetViews().size(), 1u);
    FlushDeletes();
    ASSERT_FALSE(alive.isNull());

    // Deletion waits for FlushDeletes; after that doc must not be used, and alive is the way to
    // check.
    doc->RemoveView(&a); // the last view: the document closes itself
    EXPECT_EQ(a.GetDocument(), nullptr);
    FlushDeletes();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(DocumentTest, CommandsGoFromTheViewToItsDocument)
{
    CNoteDoc doc;
    doc.m_bAutoDelete = false;
    const std::string path = m_folder.File("cmd.note");
    ASSERT_TRUE(testsupport::WriteWholeFile(path, "old"));
    doc.SetPathName(path, false);
    CNoteView view;
    doc.AddView(&view);
    doc.Edit("by command");
    EXPECT_TRUE(ExecuteCommand(view, ID_FILE_SAVE));
    EXPECT_EQ(testsupport::ReadWholeFile(path).value_or("<missing>"), "by command");
    doc.RemoveView(&view);
    EXPECT_FALSE(ExecuteCommand(view, ID_FILE_SAVE)); // no document, no handler
}

TEST(AfxStrings, ProgramTextsComeFirst)
{
    EXPECT_EQ(AfxFormatString1(AFX_IDP_ASK_TO_SAVE, "x"), "Save changes to x?");
    // A null result means the program has no text for that id and the built-in one is used:
    // AFX_IDS_SAVEFILE still gives "Save As".
    SetAfxStringSource([](UINT id) { return id == AFX_IDS_UNTITLED ? "Nameless" : nullptr; });
    EXPECT_EQ(AfxLoadString(AFX_IDS_UNTITLED), "Nameless");
    EXPECT_EQ(AfxLoadString(AFX_IDS_SAVEFILE), "Save As");
    // The source is global, so it is taken out again to keep later tests on the built-in texts.
    SetAfxStringSource(nullptr);
    EXPECT_EQ(AfxLoadString(AFX_IDS_UNTITLED), "Untitled");
}

} // namespace
