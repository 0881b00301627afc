// Renders an edit view with a coloured C file, a selection and the bookmark icons, and the Find
// dialog, a source view in the colours of the options with the Go To dialog and the Text Format
// page, to PNG files in the build folder for people to look at. Nothing compares pixels.
#include "cppparser.h"
#include "customizepageeditor.h"
#include "editoruitest.h"
#include "finddialog.h"
#include "gotodialog.h"
#include "options.h"
#include "testsupport.h"
#include "textdoc.h"
#include "textedit.h"

#include <QLineEdit>

using namespace editoruitest;
using testsupport::SaveScreenshot;

namespace
{

using Screenshot = EditViewTest;

TEST_F(Screenshot, ColouredCFileWithASelectionAndTheFindDialog)
{
    // Line numbers below count from 0 in this list: the opening comment is 0, main is 5, the print
    // call is 9. The last entry holds bytes outside printable ASCII, to show how they are drawn.
    Load({"/* The unit's panel greets the user. */", "#include \"ostrakine.h\"", "",
          "static const char* greeting = \"Hello, unit\\n\";", "",
          "int main(int argc, char** argv)", "{", "\tint count = 0x10; // tabs shown below",
          "\tfor (count = 0; count < 42; ++count)", "\t\tpanel_out_lcd_print(greeting);",
          "\treturn sizeof(BYTE) * 1.5f;", "}",
          "const char bytes[] = \"\x01\x7f\xe4\xf6\xfc \x80\";"});
    // The parser is a local while the view belongs to the fixture, so it has to be detached again
    // before the test returns, or the view would keep a dangling pointer.
    CCppParser parser;
    view.SetParser(&parser);
    view.SetShowWhitespace(true);
    buffer.ChangeLineFlag(0, LF_MARKED, true, true);
    buffer.ChangeLineFlag(5, LF_BOOKMARK_N(1), true, true);
    buffer.ChangeLineFlag(9, LF_BOOKMARK, true, false);
    view.SetSelection({1, 7}, {9, 8});
    view.SetCursorPos({9, 8});
    view.setFocus();
    view.resize(620, 300);
    EXPECT_TRUE(SaveScreenshot(view, "editorui-coloured-c-file"));

    CFindDialog dialog(&view);
    dialog.m_sText = "count";
    EXPECT_TRUE(SaveScreenshot(dialog, "editorui-find-dialog"));
    view.SetParser(nullptr);
}

TEST(SourceScreenshot, SourceViewGoToAndTextFormatPage)
{
    testsupport::EnsureQApplication();
    const COptions saved = theOptions;
    theOptions.m_EditorTabWidth = 4;
    theOptions.m_EditorFont = MakePointFont(100, "Monospace");
    // -1 stands for the automatic colour, so the picture does not depend on the colours set
    // before.
    for (COLORREF& color : theOptions.m_EditorColor)
        color = static_cast<COLORREF>(-1);
    testsupport::TempFolder folder("source-shot");
    const std::string path = folder.File("panel.c");
    ASSERT_TRUE(testsupport::WriteWholeFile(
        path, "/* The unit's panel. */\r\n#include \"ostrakine.h\"\r\n\r\nint main(void)\r\n{\r\n"
              "\treturn 0x2A; // the answer\r\n}\r\n"));
    {
        CTextDoc doc;
        // The document is a local object, so it must not delete itself when its view is removed
        // below.
        doc.m_bAutoDelete = false;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        doc.SetPathName(path, false);
        CTextEdit view;
        doc.AddView(&view);
        view.resize(520, 200);
        view.show();
        view.OnInitialUpdate();
        // Marked lines count from 1, so 6 is the return statement.
        doc.SetMarkedLine(6);
        EXPECT_TRUE(SaveScreenshot(view, "editorui-source-view"));
        doc.RemoveView(&view);
    }
    // 1234 is the highest line accepted: 17 is a valid entry, and 1235, one past the end, shows
    // the refusal.
    CGotoDialog go(1234);
    go.m_nLine = 17;
    go.LineEdit()->setText("17");
    EXPECT_TRUE(SaveScreenshot(go, "editorui-goto-dialog"));
    go.LineEdit()->setText("1235");
    EXPECT_TRUE(SaveScreenshot(go, "editorui-goto-dialog-refused"));
    {
        CCustomizePageEditor page;
        page.resize(460, 300);
        EXPECT_TRUE(SaveScreenshot(page, "editorui-text-format-page"));
        page.TabWidthBox()->setText(QString::number(saved.m_EditorTabWidth));
    }
    // The options are global, so later tests in the same process would otherwise see the values
    // set here.
    theOptions = saved;
}

} // namespace
