// The Text Format page against the options: fonts per window, colours with "Automatic", the
// tab width check, and the settings reaching open source views when the page goes.
#include "colorindex.h"
#include "customizepageeditor.h"
#include "options.h"
#include "scriptedpromptservice.h"
#include "textedit.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// The face array need not hold a terminator when the name fills it, so the scan is bounded by
// LF_FACESIZE.
std::string Face(const LOGFONTA& font)
{
    return std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
}

// Looks actions up by object name, so the visible captions can be checked separately. Only the
// menu's own entries are searched, not submenus; null means no match.
QAction* MenuAction(QMenu* menu, const char* name)
{
    for (QAction* action : menu->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// Gives each test known options and puts the global ones back afterwards. A page writes to
// theOptions when it is destroyed, so it must go before the fixture does; a page held in a local
// of the test body meets that.
class TextFormatPage : public ::testing::Test
{
  protected:
    TextFormatPage()
    {
        testsupport::EnsureQApplication();
        saved = theOptions;
        theOptions.m_EditorFont = MakePointFont(100, "EditorFace");
        theOptions.m_NavigatorFont = MakePointFont(90, "NavigatorFace");
        theOptions.m_OutputFont = MakePointFont(80, "OutputFace");
        theOptions.m_EditorTabWidth = 4;
        // A different grey for each index, such as 0x030303 for index 3, so a colour read from the
        // wrong slot shows up as a mismatch.
        for (int i = 0; i < EDITOR_COLOR_COUNT; ++i)
            theOptions.m_EditorColor[i] = static_cast<COLORREF>(0x010101 * i);
    }
    ~TextFormatPage() override { theOptions = saved; }

    // A page whose font dialog answers with face (or cancels when face is null).
    std::unique_ptr<CCustomizePageEditor> MakePage(const char* face = nullptr)
    {
        auto page = std::make_unique<CCustomizePageEditor>();
        page->m_chooseFont = [this, face](const LOGFONTA& font,
                                          bool fixedOnly) -> std::optional<LOGFONTA> {
            // Recorded before the answer is chosen, so a cancelled dialog is logged too. The
            // lambda holds the fixture's this pointer, so the page must not outlive the fixture.
            fontDialogs.push_back({Face(font), fixedOnly});
            if (face == nullptr)
                return std::nullopt;
            return MakePointFont(120, face);
        };
        return page;
    }

    COptions saved;
    CScriptedPromptService prompts;
    // One entry per dialog opened: the face it was offered, and whether it was limited to
    // fixed-width fonts.
    std::vector<std::pair<std::string, bool>> fontDialogs;
};

// Follows a font from the dialog to the options by two routes: switching the window box stores the
// font of the window being left, and destroying the page stores the one still shown.
TEST_F(TextFormatPage, WindowBoxSwitchesFontsAndEnablesTheEditorControls)
{
    auto page = MakePage("NewNavigator");
    EXPECT_EQ(page->FontSample()->text(), "EditorFace");
    EXPECT_TRUE(page->ElementBox()->isEnabled());

    page->WindowBox()->setCurrentIndex(CCustomizePageEditor::WindowNavigator);
    EXPECT_EQ(page->FontSample()->text(), "NavigatorFace");
    EXPECT_FALSE(page->ElementBox()->isEnabled());
    EXPECT_FALSE(page->ColorButton()->isEnabled());
    EXPECT_FALSE(page->TabWidthBox()->isEnabled());

    page->ChangeButton()->click();
    ASSERT_EQ(fontDialogs.size(), 1u);
    // The dialog starts from the navigator's current font and is not limited to fixed-width faces,
    // unlike the editor's dialog further down.
    EXPECT_EQ(fontDialogs[0], (std::pair<std::string, bool>{"NavigatorFace", false}));
    EXPECT_EQ(page->FontSample()->text(), "NewNavigator");

    // Going back to the editor keeps the navigator's new font in the options at once.
    page->WindowBox()->setCurrentIndex(CCustomizePageEditor::WindowEditor);
    EXPECT_EQ(Face(theOptions.m_NavigatorFont), "NewNavigator");
    EXPECT_TRUE(page->ElementBox()->isEnabled());
    EXPECT_TRUE(page->ColorButton()->isEnabled());
    EXPECT_TRUE(page->TabWidthBox()->isEnabled());
    page->ChangeButton()->click();
    EXPECT_EQ(fontDialogs[1], (std::pair<std::string, bool>{"EditorFace", true}));
    // The editor's change is only the page's until the sheet applies or closes.
    EXPECT_EQ(Face(theOptions.m_EditorFont), "EditorFace");
    // Destroying the page without OnOK is enough to store the editor's pending font.
    page.reset();
    EXPECT_EQ(Face(theOptions.m_EditorFont), "NewNavigator");
    // The output window was never selected, so its font must come through unchanged.
    EXPECT_EQ(Face(theOptions.m_OutputFont), "OutputFace");
}

TEST_F(TextFormatPage, CancelledFontDialogKeepsTheFont)
{
    auto page = MakePage(nullptr);
    page->ChangeButton()->click();
    EXPECT_EQ(page->FontSample()->text(), "EditorFace");
    // OnOK stores the page's working font, which the cancelled dialog must have left as it was
    // loaded.
    page->OnOK();
    EXPECT_EQ(Face(theOptions.m_EditorFont), "EditorFace");
}

TEST_F(TextFormatPage, ColoursRoundTripWithAutomatic)
{
    auto page = MakePage();
    const struct {
        const char* element;
        int index;
    } elements[] = {{"Selection Margin", CI_SELECTION_MARGIN},
                    {"Background", CI_BACKGROUND},
                    {"Comment", CI_COMMENT},
                    {"User2", CI_USER2}};
    for (const auto& e : elements) {
        // Items are found by caption and the colour index is read from the item data, so the check
        // does not depend on the order of the list. findText gives -1 for a missing caption.
        const int item = page->ElementBox()->findText(e.element);
        ASSERT_GE(item, 0) << e.element;
        EXPECT_EQ(page->ElementBox()->itemData(item).toInt(), e.index);
    }
    page->ElementBox()->setCurrentIndex(page->ElementBox()->findText("Comment"));
    EXPECT_EQ(page->ShownColor(), static_cast<COLORREF>(0x010101 * CI_COMMENT));
    QAction* automatic = MenuAction(page->ColorMenu(), "automatic");
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(automatic->text(), "Automatic");
    automatic->trigger();
    // Automatic is kept as the COLORREF value -1, that is 0xFFFFFFFF, which no plain RGB value
    // equals because those leave the top byte zero.
    EXPECT_EQ(page->ShownColor(), static_cast<COLORREF>(-1));

    page->ElementBox()->setCurrentIndex(page->ElementBox()->findText("Keyword"));
    // A COLORREF holds red in its lowest byte, so this answer is pure red.
    page->m_chooseColor = [](COLORREF) -> std::optional<COLORREF> { return 0x0000FF; };
    QAction* other = MenuAction(page->ColorMenu(), "other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->text(), "Other Colors...");
    other->trigger();
    EXPECT_EQ(page->ShownColor(), 0x0000FFu);
    // Back on "Comment" the button shows its working colour again.
    page->ElementBox()->setCurrentIndex(page->ElementBox()->findText("Comment"));
    EXPECT_EQ(page->ShownColor(), static_cast<COLORREF>(-1));

    // Both edits have so far touched only the page's working colours; the options still hold the
    // fixture's grey until OnOK.
    EXPECT_EQ(theOptions.m_EditorColor[CI_COMMENT], static_cast<COLORREF>(0x010101 * CI_COMMENT));
    page->OnOK();
    EXPECT_EQ(theOptions.m_EditorColor[CI_COMMENT], static_cast<COLORREF>(-1));
    EXPECT_EQ(theOptions.m_EditorColor[CI_KEYWORD], 0x0000FFu);
    // A colour nobody edited must be written back with its old value.
    EXPECT_EQ(theOptions.m_EditorColor[CI_NUMBER], static_cast<COLORREF>(0x010101 * CI_NUMBER));
}

TEST_F(TextFormatPage, TabWidthMustBeFromOneToTwenty)
{
    auto page = MakePage();
    EXPECT_EQ(page->TabWidthBox()->text(), "4");
    // The order matters: 8 comes last and is valid, so it is the text left in the box when OnOK
    // stores the width. The limits 1 and 20 are accepted, while their neighbours 0 and 21 and an
    // empty box are refused.
    const struct {
        const char* text;
        bool leaves;
    } cases[] = {{"1", true}, {"20", true}, {"0", false}, {"21", false}, {"", false}, {"8", true}};
    for (const auto& c : cases) {
        // Empties the log so that the count below covers this case alone: one message for a
        // refused value, none for an accepted one.
        prompts.Clear();
        page->TabWidthBox()->setText(c.text);
        EXPECT_EQ(page->OnKillActive(), c.leaves) << c.text;
        const auto boxes = prompts.MessageBoxes();
        ASSERT_EQ(boxes.size(), c.leaves ? 0u : 1u) << c.text;
        if (!c.leaves) {
            EXPECT_EQ(boxes[0].text,
                      "Please insert a number between 1 and 20 for the tabulator size.");
        }
    }
    page->OnOK();
    EXPECT_EQ(theOptions.m_EditorTabWidth, 8);
}

// The view exists before the page and is never handed to it, so the new settings can reach it only
// through what the page does when it is destroyed.
TEST_F(TextFormatPage, ClosingThePageReachesOpenSourceViews)
{
    CTextEdit view;
    view.show();
    auto page = MakePage();
    page->TabWidthBox()->setText("9");
    page->ElementBox()->setCurrentIndex(page->ElementBox()->findText("Comment"));
    MenuAction(page->ColorMenu(), "automatic")->trigger();
    page.reset();
    EXPECT_EQ(view.GetTabSize(), 9);
    // The option now holds the automatic marker, but the view reports an actual colour, green, in
    // its place.
    EXPECT_EQ(view.GetElementColor(CI_COMMENT), 0x008000u);
}

} // namespace
