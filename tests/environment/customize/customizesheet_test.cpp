// The Customize sheet in the running IDE: one modeless sheet at a time, the Tools page's edits
// reaching the menu and the settings, the placeholder menus, the Text Format page's round trip
// through the options, the Toolbars page, the names of the bars' buttons on the Commands page, and
// the tool bar menu.
#include "app.h"
#include "commandids.h"
#include "commandmanager.h"
#include "customizepagecommands.h"
#include "customizepageeditor.h"
#include "customizepagetoolbars.h"
#include "customizepagetools.h"
#include "customizesheet.h"
#include "mainframe.h"
#include "mdichildwnd.h"
#include "options.h"
#include "outputbar.h"
#include "outputview.h"
#include "profilemap.h"
#include "registrystore.h"
#include "scriptedpromptservice.h"
#include "shelltestsupport.h"
#include "testdocument.h"
#include "testsupport.h"
#include "usertoolbars.h"
#include "usertoolsmanager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// Drives the Customize sheet inside a started application, through the same command, buttons and
// lists a user would reach. The fixture starts the application, and its helpers open the sheet by
// command and find menu entries by their id. Most tests open the sheet, work on one or two pages
// and close it, then look at the options, the tools, the bars or the registry. Tools, tab width
// and fonts are checked after the sheet has closed, whereas changes to tool bars are expected at
// once. A closed sheet has to be opened again for a new pointer before its pages are used.
class CustomizeSheetTest : public ::testing::Test, protected RunningOsw
{
  protected:
    CustomizeSheetTest() : RunningOsw(TestDocuments())
    {
        // Forgets the prompts raised while starting, so that a test counts only its own.
        started = Start();
        prompts.Clear();
    }

    // Goes through the command manager like the menu entry does. Returns null when the command
    // does not run, and the same sheet again while one is open.
    CCustomizeSheet* Open()
    {
        if (!frame->GetCommandManager()->Execute(ID_TOOLS_CUSTOMIZE))
            return nullptr;
        return CCustomizeSheet::GetOpenSheet();
    }
    // Finds an entry by the command id kept in its action data, since texts may repeat between
    // menus. Looks at the top level only and returns null when nothing matches.
    static QAction* Item(QMenu* menu, unsigned id)
    {
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->data().toUInt() == id)
                return action;
        return nullptr;
    }

    // Googletest's ASSERT macros cannot be used in a constructor, so the result is kept here for
    // the tests to assert.
    bool started = false;
};

} // namespace

TEST_F(CustomizeSheetTest, OneModelessSheetWithItsPages)
{
    ASSERT_TRUE(started);
    CCustomizeSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->isModal());
    EXPECT_EQ(sheet->windowTitle(), "Customize");
    QTabWidget* pages = sheet->Pages();
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), "Commands");
    EXPECT_EQ(pages->tabText(1), "Toolbars");
    EXPECT_EQ(pages->tabText(2), "Tools");
    EXPECT_EQ(pages->tabText(3), "Text Format");
    // The command again brings the same sheet forward.
    EXPECT_EQ(Open(), sheet);

    // The main window stays usable meanwhile.
    EXPECT_TRUE(frame->GetCommandManager()->Execute(ID_VIEW_OUTPUT_BAR));

    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        // Lets the page just selected lay itself out and paint before its picture is taken.
        QApplication::processEvents();
        // Makes a file name from the tab text: "Text Format" becomes "customize_text_format".
        const std::string name =
            "customize_" + pages->tabText(page).replace(' ', '_').toLower().toStdString();
        EXPECT_TRUE(SaveScreenshot(*sheet, name));
    }
    pages->setCurrentIndex(0);
    sheet->CloseButton()->click();
    // The sheet's going is waited for, not checked once right after the click.
    EXPECT_TRUE(WaitFor([] { return CCustomizeSheet::GetOpenSheet() == nullptr; }));
}

TEST_F(CustomizeSheetTest, ToolsPageEditsReachTheMenuAndTheSettings)
{
    ASSERT_TRUE(started);
    CCustomizeSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    CCustomizePageTools* page = sheet->ToolsPage();
    sheet->Pages()->setCurrentWidget(page);
    QListWidget* list = page->ToolList();
    // The three default tools: the toolkit, the simulator and the file manager.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Ostrakine Toolkit");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_FALSE(page->UpButton()->isEnabled());

    // The placeholder menus: 217 for the arguments, 227 (a shorter one) for the folder.
    QMenu* arguments = page->ArgumentsMenu();
    QMenu* directory = page->DirectoryMenu();
    // Separators count too, as the "-" entries in the folder menu's list below show.
    EXPECT_EQ(MenuTexts(arguments).size(), 29u);
    EXPECT_EQ(MenuTexts(arguments).front(), "Project's full directory path");
    EXPECT_EQ(MenuTexts(arguments).back(), "Percent sign ('%')");
    EXPECT_EQ(MenuTexts(directory),
              (std::vector<std::string>{
                  "Project's full directory path",
                  "Project's full directory path (using '/' as separator)",
                  "Project's full directory path (8.3-format)",
                  "Project's full directory path (8.3-format) (using '/' as separator)", "-",
                  "Current document's full directory path",
                  "Current document's full directory path (using '/' as separator)",
                  "Current document's full directory path (8.3-format)",
                  "Current document's full directory path (using '/' as separator) (8.3-format)",
                  "-", "Percent sign ('%')"}));

    // A new tool, named, with its command and placeholders put where the caret is.
    page->NewButton()->click();
    ASSERT_EQ(list->count(), 4);
    // The new tool goes to the end and becomes the current row, so the edits below fill that tool.
    EXPECT_EQ(list->currentRow(), 3);
    list->item(3)->setText("Grep it");
    page->CommandEdit()->setText("/usr/bin/grep");
    // Two spaces follow "-n", and caret position 3 lies between them. The first placeholder gives
    // "-n %s " with the second space behind it, and the next one, put at the end, gives "-n %s
    // %pc".
    page->ArgumentsEdit()->setText("-n  ");
    page->ArgumentsEdit()->setCursorPosition(3);
    ASSERT_NE(Item(arguments, 38309), nullptr);
    Item(arguments, 38309)->trigger(); // selected text
    // Moves the caret behind the remaining space without selecting text, which an insertion would
    // replace.
    page->ArgumentsEdit()->end(false);
    Item(arguments, 38121)->trigger(); // document path
    EXPECT_EQ(page->ArgumentsEdit()->text(), "-n %s %pc");
    Item(directory, 38126)->trigger();
    EXPECT_EQ(page->DirectoryEdit()->text(), "%dc");

    // Moved up over the third tool, the simulator deleted.
    page->UpButton()->click();
    // The order is now toolkit, simulator, "Grep it", file manager, which puts the simulator in
    // row 1 for the deletion.
    EXPECT_EQ(list->currentRow(), 2);
    list->setCurrentRow(1);
    EXPECT_EQ(page->CommandEdit()->isEnabled(), true);
    page->DeleteButton()->click();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "Grep it");
    EXPECT_EQ(page->CommandEdit()->text(), "/usr/bin/grep"); // the next one is selected

    // Nothing changes before the sheet closes.
    CUserToolsManager* tools = app->GetUserToolsManager();
    // The page has worked on its own list so far: the manager still holds the three old tools with
    // the simulator in second place.
    EXPECT_EQ(tools->GetTools().size(), 3u);
    EXPECT_EQ(tools->GetTools()[1].m_strLabel, "DSP56303 Simulator");
    sheet->CloseButton()->click();
    ASSERT_TRUE(WaitFor([] { return CCustomizeSheet::GetOpenSheet() == nullptr; }));

    // The first and third defaults must come through unchanged, with the new tool between them
    // where the simulator was.
    const auto defaults = CUserToolsManager::DefaultTools(app->GetAppDirectory());
    const std::vector<CUserTool> expected = {
        defaults[0], {"Grep it", "/usr/bin/grep", "-n %s %pc", "%dc"}, defaults[2]};
    EXPECT_EQ(tools->GetTools(), expected);
    // A second manager on the same key reads the list back, which shows that it was written and
    // not just changed in memory.
    CUserToolsManager stored(app->m_strAppKey);
    ASSERT_TRUE(stored.LoadState());
    EXPECT_EQ(stored.GetTools(), expected);
    // The Tools menu lists them in their new order.
    QMenu* menu = nullptr;
    for (QAction* action : frame->menuBar()->actions())
        if (action->menu() && action->text() == "&Tools")
            menu = action->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuTexts(menu),
              (std::vector<std::string>{"&Options...", "&Customize...", "-", "Ostrakine Toolkit",
                                        "Grep it", "File Manager"}));
}

TEST_F(CustomizeSheetTest, TextFormatPageRoundTripAndTabWidthCheck)
{
    ASSERT_TRUE(started);
    // The expected text comes from the options as loaded, so the test does not depend on a
    // particular default width.
    const int before = theOptions.m_EditorTabWidth;
    CCustomizeSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    CCustomizePageEditor* page = sheet->EditorPage();
    sheet->Pages()->setCurrentWidget(page);
    EXPECT_EQ(page->TabWidthBox()->text(), QString::number(before));

    // A tab width out of range keeps the page and the sheet.
    page->TabWidthBox()->setText("21");
    // Changing the tab makes the page check its input; on failure the sheet goes back to this
    // page.
    sheet->Pages()->setCurrentIndex(1);
    EXPECT_EQ(sheet->Pages()->currentWidget(), page);
    EXPECT_FALSE(sheet->CloseSheet());
    EXPECT_EQ(CCustomizeSheet::GetOpenSheet(), sheet);
    // One message for the refused tab change and one for the refused close.
    ASSERT_EQ(prompts.MessageBoxes().size(), 2u);
    EXPECT_EQ(prompts.MessageBoxes()[0].text,
              "Please insert a number between 1 and 20 for the tabulator size.");

    // A valid one and a colour go into the options when the sheet closes.
    page->TabWidthBox()->setText("7");
    page->ElementBox()->setCurrentIndex(5); // Keyword
    ASSERT_FALSE(page->ColorMenu()->actions().isEmpty());
    sheet->CloseButton()->click();
    ASSERT_TRUE(WaitFor([] { return CCustomizeSheet::GetOpenSheet() == nullptr; }));
    EXPECT_EQ(theOptions.m_EditorTabWidth, 7);

    // And come back into the page the next time.
    sheet = Open();
    ASSERT_NE(sheet, nullptr);
    // This is a newly opened sheet, so the 7 can only have come from the options.
    EXPECT_EQ(sheet->EditorPage()->TabWidthBox()->text(), "7");
    sheet->CloseButton()->click();
}

TEST_F(CustomizeSheetTest, ClosingTheSheetGivesTheOutputViewsTheirNewFont)
{
    ASSERT_TRUE(started);
    // The options are global and outlive this test, so the old font is kept to be put back at the
    // end.
    const LOGFONTA saved = theOptions.m_OutputFont;
    CCustomizeSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    CCustomizePageEditor* page = sheet->EditorPage();
    // Takes the place of the font dialog, which would otherwise wait for a user. It ignores the
    // current font and answers with a 140 "DejaVu Sans Mono" at once.
    page->m_chooseFont = [](const LOGFONTA&, bool) -> std::optional<LOGFONTA> {
        return MakePointFont(140, "DejaVu Sans Mono");
    };
    // The window must be picked before the button is pressed, because the button changes the font
    // of the window chosen here.
    page->WindowBox()->setCurrentIndex(CCustomizePageEditor::WindowOutput);
    page->ChangeButton()->click();
    sheet->CloseButton()->click();
    ASSERT_TRUE(WaitFor([] { return CCustomizeSheet::GetOpenSheet() == nullptr; }));
    COutputBar* bar = frame->GetOutputBar();
    ASSERT_NE(bar, nullptr);
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_EQ(bar->GetView(tab)->font().family(), "DejaVu Sans Mono") << tab;
    theOptions.m_OutputFont = saved;
    // Putting the option back does not reach views that already exist; they have to be given the
    // font again.
    bar->ApplyFont();
}

TEST_F(CustomizeSheetTest, ToolbarsPageShowsAndHidesTheBars)
{
    ASSERT_TRUE(started);
    CCustomizeSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    QListWidget* list = sheet->ToolbarsPage()->ToolbarList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Standard");
    EXPECT_EQ(list->item(1)->text(), "Build");
    EXPECT_EQ(list->item(2)->text(), "Find & Bookmarks");
    QToolBar* build = frame->GetToolBar(IDR_TOOLBAR_BUILD);
    ASSERT_TRUE(build->isVisible());
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    // Unticking acts on the bar right away, without the sheet being closed.
    list->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(build->isHidden());
    // A bar hidden elsewhere shows unticked when the page is looked at again.
    frame->GetCommandManager()->Execute(ID_VIEW_FIND_BAR);
    // The command has changed the bar behind the page's back, so the ticks must be read again
    // before they are compared.
    sheet->ToolbarsPage()->Refresh();
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_FALSE(build->isHidden());
    sheet->CloseButton()->click();
}

TEST_F(CustomizeSheetTest, CommandsPageListsTheMenusCommandsByCategory)
{
    // The categories come from a static function, so this test needs no open sheet.
    const auto categories = CCustomizePageCommands::Categories();
    std::vector<std::string> names;
    for (const auto& category : categories)
        names.push_back(category.name);
    // The menu bar's menus in order; the customisation's own "Window" and "Build" commands join
    // the menus of those names.
    EXPECT_EQ(names, (std::vector<std::string>{"File", "Edit", "Search", "View", "Project", "Build",
                                               "Tools", "Window", "Help"}));
    // Positions 5, 6 and 7 are Build, Tools and Window in the order checked above; a menu added
    // before them shifts these numbers.
    const auto& build = categories[5].commands;
    EXPECT_EQ(build, (std::vector<UINT>{ID_BUILD_BUILD, ID_BUILD_REBUILD_ALL, ID_BUILD_CLEAN,
                                        ID_BUILD_SET_ACTIVE_CONFIGURATION,
                                        ID_BUILD_ACTIVE_CONFIGURATION}));
    const auto& tools = categories[6].commands;
    // The comparison is exact, so the user's own tools, which the Tools menu also shows, must not
    // appear here.
    EXPECT_EQ(tools, (std::vector<UINT>{ID_TOOLS_OPTIONS, ID_TOOLS_CUSTOMIZE}));
    const auto& window = categories[7].commands;
    EXPECT_NE(std::find(window.begin(), window.end(), ID_ACTIVATE_OUTPUT), window.end());
}

TEST_F(CustomizeSheetTest, EveryButtonOfTheKitsBarsHasANameOnTheCommandsPage)
{
    ASSERT_TRUE(started);
    CCustomizeSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    CCustomizePageCommands* page = sheet->CommandsPage();
    sheet->Pages()->setCurrentWidget(page);
    ASSERT_EQ(page->ToolbarBox()->count(), 3);
    for (int bar = 0; bar < page->ToolbarBox()->count(); ++bar) {
        // Choosing a bar refills the button list, so the list is read only after this.
        page->ToolbarBox()->setCurrentIndex(bar);
        const QListWidget* buttons = page->ButtonList();
        // Without this an empty list would pass, since the loop over its rows would check nothing.
        ASSERT_GT(buttons->count(), 0) << bar;
        for (int row = 0; row < buttons->count(); ++row)
            EXPECT_FALSE(buttons->item(row)->text().trimmed().isEmpty())
                << page->ToolbarBox()->itemText(bar).toStdString() << " row " << row;
    }
    // The Standard bar's first button is the one that only the bar and a key reach.
    page->ToolbarBox()->setCurrentIndex(0);
    EXPECT_EQ(page->ButtonList()->item(0)->text(), "New Text File");
}

TEST_F(CustomizeSheetTest, UserToolbarsMadeFilledAndOfferedInTheToolBarMenu)
{
    ASSERT_TRUE(started);
    CCustomizeSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    CCustomizePageToolbars* page = sheet->ToolbarsPage();
    sheet->Pages()->setCurrentWidget(page);
    EXPECT_FALSE(page->RenameButton()->isEnabled());
    std::vector<std::string> proposals;
    // The lambda holds this by reference, so a later assignment changes what the next question is
    // answered with.
    std::optional<std::string> answer = "My Bar";
    page->m_askName = [&](const std::string& proposal) {
        proposals.push_back(proposal);
        return answer;
    };
    page->NewButton()->click();
    ASSERT_EQ(proposals, std::vector<std::string>{"Custom 1"});
    CUserToolbars* user = frame->GetUserToolbars();
    // The first user bar gets index 0, and the first of the user tool bar commands leads to it.
    ASSERT_EQ(user->GetIndexes(), std::vector<int>{0});
    QToolBar* bar = user->GetBar(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), "900");
    EXPECT_EQ(bar->windowTitle(), "My Bar");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(frame->GetBarByCommand(ID_VIEW_USER_TOOLBAR_FIRST) == bar);
    ASSERT_EQ(page->ToolbarList()->count(), 4);
    EXPECT_EQ(page->ToolbarList()->currentItem()->text(), "My Bar");
    EXPECT_TRUE(page->RenameButton()->isEnabled());
    // A cancelled name makes nothing.
    answer.reset();
    page->NewButton()->click();
    EXPECT_EQ(user->GetIndexes().size(), 1u);

    // Commands go onto it from the Commands page.
    CCustomizePageCommands* commands = sheet->CommandsPage();
    sheet->Pages()->setCurrentWidget(commands);
    // The kit's bars come first, then the user's.
    ASSERT_EQ(commands->ToolbarBox()->count(), 4);
    EXPECT_EQ(commands->ToolbarBox()->itemText(0), "Standard");
    commands->ToolbarBox()->setCurrentIndex(3);
    EXPECT_EQ(commands->ToolbarBox()->currentText(), "My Bar");
    // Rows here follow the category order: 5 is Build, whose first command is the build itself,
    // and 0 is File.
    commands->CategoryList()->setCurrentRow(5); // Build
    commands->CommandList()->setCurrentRow(0);
    commands->AddButton()->click();
    commands->SeparatorButton()->click();
    commands->CategoryList()->setCurrentRow(0); // File
    commands->CommandList()->setCurrentRow(1);  // Open
    commands->AddButton()->click();
    // Each addition lands behind the one before it, and a separator is kept as command 0.
    EXPECT_EQ(user->GetButtons(0), (std::vector<UINT>{ID_BUILD_BUILD, 0, ID_FILE_OPEN}));
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(frame->GetCommandManager()->CommandId(bar->actions()[0]), ID_BUILD_BUILD);
    EXPECT_TRUE(bar->actions()[1]->isSeparator());
    commands->CategoryList()->setCurrentRow(5);
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(*sheet, "customize_commands_own_toolbar"));
    // Row 1 is the separator, so only the two commands remain.
    commands->ButtonList()->setCurrentRow(1);
    commands->RemoveButton()->click();
    EXPECT_EQ(user->GetButtons(0), (std::vector<UINT>{ID_BUILD_BUILD, ID_FILE_OPEN}));

    // The Active Configuration command becomes a box that lists the configurations and follows
    // the active one.
    g_profiles.AddProfile("Box Debug", CProfile());
    g_profiles.AddProfile("Box Release", CProfile());
    g_profiles.SetActiveProfile("Box Release");
    commands->CategoryList()->setCurrentRow(5);
    // Row 4 is the fifth Build command; the check below stops the test if that order ever changes.
    commands->CommandList()->setCurrentRow(4);
    ASSERT_EQ(commands->CommandList()->currentItem()->data(Qt::UserRole).toUInt(),
              ID_BUILD_ACTIVE_CONFIGURATION);
    // Row 1 is the last of the two buttons, so the new one is expected third, at action 2.
    commands->ButtonList()->setCurrentRow(1);
    commands->AddButton()->click();
    ASSERT_EQ(bar->actions().size(), 3);
    // The cast gives null if the bar made an ordinary button for the command, so this also proves
    // the kind of widget.
    auto* box = qobject_cast<QComboBox*>(bar->widgetForAction(bar->actions()[2]));
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->findText("Box Debug"), 0);
    EXPECT_EQ(box->currentText(), "Box Release");
    g_profiles.SetActiveProfile("Box Debug");
    // The combo boxes are told to follow after the active profile has been set.
    app->UpdateConfigurationCombos();
    EXPECT_EQ(box->currentText(), "Box Debug");
    commands->ButtonList()->setCurrentRow(2);
    commands->RemoveButton()->click();
    EXPECT_EQ(user->GetButtons(0), (std::vector<UINT>{ID_BUILD_BUILD, ID_FILE_OPEN}));

    // Renamed on the Toolbars page; the tool bar menu offers it before "Customize...".
    sheet->Pages()->setCurrentWidget(page);
    // The ampersand is doubled because Qt reads a single one in a menu text as a mnemonic; title,
    // menu and registry all keep the doubled form.
    answer = "Mine && yours";
    page->RenameButton()->click();
    EXPECT_EQ(bar->windowTitle(), "Mine && yours");
    // The caller owns the menu it gets, hence the smart pointer.
    std::unique_ptr<QMenu> menu(frame->BuildToolBarMenu());
    EXPECT_EQ(MenuTexts(menu.get()),
              (std::vector<std::string>{"Navigator Bar", "Output Bar", "Status Bar", "-",
                                        "Standard", "Build", "Find && Bookmarks", "Mine && yours",
                                        "-", "Customize..."}));
    // Brings the ticks in line with the bars; it runs again after the toggle for the same reason.
    frame->GetCommandManager()->UpdateMenu(menu.get());
    // Three bars, a separator and the three kit bars take places 0 to 6, so the user's bar is
    // entry 7.
    QAction* toggle = menu->actions()[7];
    EXPECT_TRUE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(bar->isHidden());
    frame->GetCommandManager()->UpdateMenu(menu.get());
    EXPECT_FALSE(menu->actions()[7]->isChecked());

    // The bar is kept in the settings when the sheet closes.
    sheet->CloseButton()->click();
    ASSERT_TRUE(WaitFor([] { return CCustomizeSheet::GetOpenSheet() == nullptr; }));
    const std::string key = app->m_strAppKey + "\\User Interface\\UserToolbars\\Toolbar0";
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, key, "Title").value_or(""),
              "Mine && yours");
    // The buttons are stored as decimal command ids with a space between them, in bar order.
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, key, "Buttons").value_or(""),
              std::to_string(ID_BUILD_BUILD) + " " + std::to_string(ID_FILE_OPEN));

    // Deleted, it leaves the menu and the frame.
    sheet = Open();
    ASSERT_NE(sheet, nullptr);
    sheet->Pages()->setCurrentWidget(sheet->ToolbarsPage());
    // The kit's three bars fill rows 0 to 2, so row 3 is the user's bar.
    sheet->ToolbarsPage()->ToolbarList()->setCurrentRow(3);
    sheet->ToolbarsPage()->DeleteButton()->click();
    EXPECT_TRUE(user->GetIndexes().empty());
    EXPECT_EQ(frame->GetBarByCommand(ID_VIEW_USER_TOOLBAR_FIRST), nullptr);
    menu.reset(frame->BuildToolBarMenu());
    // One fewer than the ten entries listed before the deletion.
    EXPECT_EQ(MenuTexts(menu.get()).size(), 9u);
    sheet->CloseButton()->click();
}
