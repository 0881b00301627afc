// What a user tool gets from the running IDE: the active source view's file, caret line and the
// selection or the word at the caret, each as one argument however it is spelt.
#include "app.h"
#include "childframe.h"
#include "mainframe.h"
#include "scriptedpromptservice.h"
#include "shelltestsupport.h"
#include "testsupport.h"
#include "textdoc.h"
#include "textedit.h"
#include "usertool.h"
#include "usertoolsmanager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// The first user tool's command (the shell's ids and the editor's share names).
constexpr UINT CMD_USER_TOOL_FIRST = 38200;

class UserToolContextTest : public ::testing::Test, protected RunningOsw
{
  protected:
    UserToolContextTest() : RunningOsw(SourceDocuments())
    {
        started = Start();
        prompts.Clear();
    }

    bool started = false;
};

} // namespace

TEST_F(UserToolContextTest, LineAndWordOrSelectionOfTheActiveSourceView)
{
    ASSERT_TRUE(started);
    // Without a source view the line and the text stay as typed.
    CUserTool::Context none = CUserTool::CurrentContext();
    EXPECT_EQ(none.line, -1);
    EXPECT_TRUE(none.documentPath.empty());

    const std::string path = folder.File("it's a \"file\".c");
    ASSERT_TRUE(testsupport::WriteWholeFile(path, "int alpha;\nbeta \"x y\" gamma\n"));
    auto* doc = dynamic_cast<CTextDoc*>(app->OpenDocumentAtLine(path, false, 1, false));
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CTextEdit*>(app->GetActiveTextEdit());
    ASSERT_NE(view, nullptr);

    // On line 1 with the caret on "alpha" and no selection: that word.
    view->SetCursorPos({6, 0});
    CUserTool::Context context = CUserTool::CurrentContext();
    EXPECT_EQ(context.documentPath, path);
    EXPECT_EQ(context.line, 1);
    EXPECT_EQ(context.selection, "alpha");

    // A selection with quotes and blanks reaches the tool as one argument, through its command.
    const std::string out = folder.File("argv");
    const std::string script = folder.File("tool");
    ASSERT_TRUE(testsupport::WriteWholeFile(
        script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" + out +
                    ".tmp\"\nmv \"" + out + ".tmp\" \"" + out + "\"\n"));
    chmod(script.c_str(), 0755);
    app->GetUserToolsManager()->SetTools({{"Tool", script, "%l %s %nc", ""}});
    view->SetCursorPos({0, 1});
    view->SetSelection({5, 1}, {16, 1});
    EXPECT_TRUE(frame->GetCommandManager()->Execute(CMD_USER_TOOL_FIRST));
    ASSERT_TRUE(WaitFor([&] { return testsupport::ReadWholeFile(out).has_value(); }));
    const std::string expected =
        std::string("2") + '\0' + "\"x y\" gamma" + '\0' + "it's a \"file\".c" + '\0';
    EXPECT_EQ(*testsupport::ReadWholeFile(out), expected);
    EXPECT_TRUE(prompts.MessageBoxes().empty());
}
