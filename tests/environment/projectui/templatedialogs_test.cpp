// Tests of the New dialog and the New Project dialog: tabs and items, the OK button, files made
// from templates and opened, existing names, and the project made by the wizard.
#include "documentnewdialog.h"
#include "filebaseddocumenttemplateitem.h"
#include "projectnewdialog.h"

#include "document.h"
#include "newprojectwriter.h"
#include "options.h"
#include "ostrakineproject.h"
#include "scriptedpromptservice.h"
#include "winapp.h"

#include "recordingapp.h"
#include "testsupport.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Works the dialogs for new documents and new projects as a user would, through their tabs, lists,
// edit fields and OK button, then checks the files made on disk. A recording application notes
// which paths are opened and can be told to refuse, and the prompt service collects the messages.
// The tests click OK several times on one dialog object, so each step builds on the files and
// selections left by the one before. The project folder in theOptions is global state, which the
// fixture saves and restores.
class TemplateDialogsTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { testsupport::EnsureQApplication(); }
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        // Saved because tests assign this option and a successful New Project changes it too;
        // TearDown puts it back even after a failed assertion.
        m_savedProjectDir = theOptions.m_ProjectDir;
    }
    void TearDown() override { theOptions.m_ProjectDir = m_savedProjectDir; }

    static std::vector<std::string> Tabs(const CTemplateDialog& dialog)
    {
        std::vector<std::string> tabs;
        // Read in display order, so comparing the result checks the order of the tabs as well as
        // their names.
        for (int i = 0; i < dialog.GetTabs()->count(); ++i)
            tabs.push_back(dialog.GetTabs()->tabText(i).toStdString());
        return tabs;
    }
    static std::vector<std::string> Items(const CTemplateDialog& dialog)
    {
        std::vector<std::string> items;
        for (int i = 0; i < dialog.GetList()->count(); ++i)
            items.push_back(dialog.GetList()->item(i)->text().toStdString());
        return items;
    }

    testsupport::TempFolder m_folder{"templatedialogs"};
    CScriptedPromptService m_prompts;
    CRecordingApp m_app;
    std::string m_savedProjectDir;
};

} // namespace

TEST_F(TemplateDialogsTest, NewDocumentFromTemplatesAndTheEmptyDocument)
{
    // A category folder without templates gets no tab; a broken template is not listed.
    const std::string templates = m_folder.File("Templates");
    // A copy, because an empty category and a broken template are added to it below.
    fs::copy(OSTRAKINE_TEMPLATES_DIR "/Documents", templates, fs::copy_options::recursive);
    fs::create_directories(templates + "/Nothing");
    ASSERT_TRUE(testsupport::WriteWholeFile(templates + "/General/broken.ost", "%TITLE: x\n"));
    // The folder given here is where the new documents are created.
    CDocumentNewDialog dialog(m_folder.Path());
    dialog.AddTemplateDirectory(templates);
    // The pattern selects the template files, and the function makes an empty item for a file to
    // be loaded into.
    dialog.AddTemplateClass(
        "*.ost", [] { return std::unique_ptr<CTemplateItem>(new CFileBasedDocumentTemplateItem); });
    dialog.LoadTemplates();
    EXPECT_EQ(Tabs(dialog), (std::vector<std::string>{"ColdFire", "DSP", "General"}));
    // The list follows the tab: index 2 is General, whose broken template must be absent.
    dialog.GetTabs()->setCurrentIndex(2);
    EXPECT_EQ(Items(dialog), (std::vector<std::string>{"Empty Document", "Makefile"}));
    // The description is already there without any click, so the first item is selected when the
    // tab is shown.
    EXPECT_EQ(dialog.GetDescriptionLabel()->text().toStdString(), "Creates an empty document.");
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled()); // no name yet
    QTest::keyClicks(dialog.GetNameEdit(), "foo.txt");
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
    EXPECT_TRUE(testsupport::SaveScreenshot(dialog, "newdocumentdialog"));
    dialog.GetOkButton()->click();
    // The item's extension is added even if the typed name already has one: "foo.txt" becomes
    // "foo.txt.txt".
    EXPECT_EQ(m_app.m_opened, (std::vector<std::string>{m_folder.File("foo.txt.txt")}));
    EXPECT_EQ(testsupport::ReadWholeFile(m_folder.File("foo.txt.txt")).value_or("<missing>"), "");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // The name exists: message, nothing opened.
    dialog.GetOkButton()->click();
    // The dialog still holds the same name and item after being accepted, so the second click
    // meets the file made by the first.
    ASSERT_EQ(m_prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_prompts.MessageBoxes()[0].text,
              "The document cannot be created because the specified file already exists.");

    // A template item: the C header with its guard in capitals, line feeds only.
    dialog.GetTabs()->setCurrentIndex(0);
    EXPECT_EQ(Items(dialog), (std::vector<std::string>{"C Header File", "C Source File"}));
    // A different item is chosen before the name is set, so the extension now comes from the
    // header template: "util" becomes util.h.
    dialog.GetList()->item(0)->setSelected(true);
    dialog.GetNameEdit()->setText("util");
    dialog.GetOkButton()->click();
    const std::string header = testsupport::ReadWholeFile(m_folder.File("util.h")).value_or("");
    // The guard is made from the typed name in capitals: "util" gives UTIL_H.
    EXPECT_NE(header.find("#ifndef UTIL_H\n#define UTIL_H\n"), std::string::npos) << header;
    EXPECT_EQ(header.find('\r'), std::string::npos);

    // The document cannot be opened: message with the path.
    m_app.m_refuse = true;
    // A fresh name gets past the check for existing files, so the refused opening is the only
    // failure left to report.
    dialog.GetNameEdit()->setText("other");
    m_prompts.Clear();
    dialog.GetOkButton()->click();
    ASSERT_EQ(m_prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_prompts.MessageBoxes()[0].text,
              "Cannot create the file " + m_folder.File("other.h") + ".");
}

TEST_F(TemplateDialogsTest, DefaultLocationOfNewDocuments)
{
    // With a project open, the location is the folder above the one holding its file:
    // /work/abc/prj/abc.osp gives /work/abc.
    EXPECT_EQ(CDocumentNewDialog::DefaultLocation("/work/abc/prj/abc.osp"), "/work/abc");
    theOptions.m_ProjectDir = "/projects";
    EXPECT_EQ(CDocumentNewDialog::DefaultLocation(""), "/projects");
    // With neither a project nor a configured folder, the location falls back to Documents under
    // HOME, which is set to the test folder here.
    theOptions.m_ProjectDir.clear();
    testsupport::ScopedEnv home("HOME", m_folder.Path());
    EXPECT_EQ(CDocumentNewDialog::DefaultLocation(""), m_folder.File("Documents"));
}

TEST_F(TemplateDialogsTest, NewProjectFieldsAndCreation)
{
    theOptions.m_ProjectDir = m_folder.File("work");
    COstrakineProject project;
    CProjectNewDialog dialog(project);
    dialog.LoadTemplates();
    EXPECT_EQ(Tabs(dialog), (std::vector<std::string>{"General"}));
    EXPECT_EQ(Items(dialog), (std::vector<std::string>{"Basic Project"}));
    EXPECT_EQ(dialog.GetLocationEdit()->text().toStdString(), m_folder.File("work"));
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());

    QTest::keyClicks(dialog.GetNameEdit(), "abc");
    // The name is appended to the starting folder as it is typed, so work becomes work/abc.
    EXPECT_EQ(dialog.GetLocationEdit()->text().toStdString(), m_folder.File("work/abc"));
    // A typed location is the folder in which the next name's folder is made.
    dialog.GetLocationEdit()->setText(QString::fromStdString(m_folder.File("typed")));
    dialog.GetNameEdit()->setText("xyz");
    EXPECT_EQ(dialog.GetLocationEdit()->text().toStdString(), m_folder.File("typed/xyz"));
    // The browse button's folder likewise.
    dialog.GetChosenEdit()->setText(QString::fromStdString(m_folder.File("chosen")));
    // The chosen folder is combined with the current name at once, while a typed location waits
    // for the next change of name.
    EXPECT_EQ(dialog.GetLocationEdit()->text().toStdString(), m_folder.File("chosen/xyz"));

    // A new name replaces the last folder instead of adding another: chosen/xyz becomes
    // chosen/abc.
    dialog.GetNameEdit()->setText("abc");
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
    dialog.GetOkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The name is used twice, for the project's folder and for its file: chosen/abc/prj/abc.osp.
    EXPECT_EQ(project.GetPathName(), m_folder.File("chosen/abc/prj/abc.osp"));
    EXPECT_TRUE(fs::exists(m_folder.File("chosen/abc/dsp/main.asm")));
    // The parent folder is remembered, without the project's own folder, so the next project
    // starts beside this one.
    EXPECT_EQ(theOptions.m_ProjectDir, m_folder.File("chosen"));

    // The folder exists now: message 194 and nothing more; a refused name likewise creates
    // nothing.
    dialog.GetOkButton()->click();
    dialog.GetNameEdit()->setText("..");
    dialog.GetOkButton()->click();
    const auto boxes = m_prompts.MessageBoxes();
    // One box for each refused click: the first for the folder that exists by now, the second for
    // the name "..", which it quotes.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              "The project cannot be created because the specified directory already exists.");
    EXPECT_NE(boxes[1].text.find("\"..\""), std::string::npos);
}
