// Tool bar editing in the running IDE: buttons moved, copied and removed with Alt and the mouse,
// the Active Configuration box as a button that keeps working where it goes, the kit's bars kept
// in the settings and read back, and the Toolbars page's Reset.
#include "app.h"
#include "builtintoolbars.h"
#include "commandids.h"
#include "commandmanager.h"
#include "customizepagecommands.h"
#include "customizepagetoolbars.h"
#include "customizesheet.h"
#include "mainframe.h"
#include "mainframetables.h"
#include "mdichildwnd.h"
#include "options.h"
#include "outputbar.h"
#include "profilemap.h"
#include "registrystore.h"
#include "scriptedpromptservice.h"
#include "shelltestsupport.h"
#include "testdocument.h"
#include "testsupport.h"
#include "toolbareditor.h"
#include "usertoolbars.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace
{

using Buttons = std::vector<UINT>;

class ToolBarEditorTest : public ::testing::Test, protected RunningOsw
{
  protected:
    ToolBarEditorTest() : RunningOsw(TestDocuments()) { Start(); }

    // Stop closes the frame as the user does (the workspace state is saved).
    void Start()
    {
        started = RunningOsw::Start();
        // Wide enough for every button of the three bars in one row.
        if (frame)
            frame->resize(1600, 700);
        QApplication::processEvents();
        prompts.Clear();
    }

    QToolBar* Bar(UINT id) const { return frame->GetToolBar(id); }
    static Buttons Resource(UINT id)
    {
        for (const CToolBarDef& def : MainToolBarTable())
            if (def.id == id)
                return def.buttons;
        return {};
    }
    // The button of the n-th occurrence of the command on the bar.
    static QWidget* Button(QToolBar* bar, UINT id, int occurrence = 0)
    {
        for (QAction* action : bar->actions())
            if (CCommandManager::CommandId(action) == id && occurrence-- == 0)
                return bar->widgetForAction(action);
        return nullptr;
    }
    // A point on the bar's left or right half of a button, or right of its last button.
    static QPoint Before(QWidget* button) { return button->geometry().topLeft() + QPoint(2, 4); }
    static QPoint After(QWidget* button) { return button->geometry().topRight() + QPoint(-2, 4); }
    // Presses on the button, moves past the drag distance and on to the point of the target
    // widget, and lets go there, all with the modifiers held.
    static void Drag(QWidget* button, QWidget* target, QPoint at, Qt::KeyboardModifiers modifiers,
                     bool release = true)
    {
        const QPoint start = button->rect().center();
        QTest::mousePress(button, Qt::LeftButton, modifiers, start);
        QTest::mouseMove(button, start + QPoint(QApplication::startDragDistance() + 4, 0));
        QTest::mouseMove(target, at);
        if (release)
            QTest::mouseRelease(target, Qt::LeftButton, modifiers, at);
    }
    // The bar's buttons once a drop has been carried out (drops apply after their event).
    Buttons Settled(UINT bar, const Buttons& before)
    {
        WaitFor([&] { return frame->GetBarButtons(bar) != before; }, 5000);
        return frame->GetBarButtons(bar);
    }
    std::vector<QComboBox*> ConfigurationBoxes() const
    {
        std::vector<QComboBox*> boxes;
        int position = 0;
        while (QWidget* button = frame->FindToolbarButton(ID_BUILD_ACTIVE_CONFIGURATION, position))
            boxes.push_back(qobject_cast<QComboBox*>(button));
        return boxes;
    }
    static QStringList Items(QComboBox* box)
    {
        QStringList items;
        for (int i = 0; box && i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    void AddConfigurations()
    {
        g_profiles.AddProfile("Box Debug", CProfile());
        g_profiles.AddProfile("Box Release", CProfile());
        g_profiles.SetActiveProfile("Box Release");
        app->UpdateConfigurationCombos();
    }

    bool started = false;
};

} // namespace

TEST_F(ToolBarEditorTest, AltDragMovesCopiesAndRemovesButtons)
{
    ASSERT_TRUE(started);
    QToolBar* standard = Bar(IDR_MAINFRAME);
    QToolBar* find = Bar(IDR_TOOLBAR_FIND);
    ASSERT_EQ(frame->GetBarButtons(IDR_MAINFRAME), Resource(IDR_MAINFRAME));
    ASSERT_EQ(frame->GetBarButtons(IDR_TOOLBAR_FIND), Resource(IDR_TOOLBAR_FIND));

    // Within its bar: Open goes before New Text File; a mark shows where while it is dragged.
    Buttons before = frame->GetBarButtons(IDR_MAINFRAME);
    Drag(Button(standard, ID_FILE_OPEN), standard, Before(Button(standard, ID_FILE_NEW_TEXT)),
         Qt::AltModifier, false);
    EXPECT_TRUE(frame->GetToolBarEditor()->IsDragging());
    QWidget* mark = frame->GetToolBarEditor()->InsertionMark();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->parentWidget(), standard);
    EXPECT_LT(mark->geometry().left(), Button(standard, ID_FILE_NEW_TEXT)->geometry().left() + 2);
    EXPECT_TRUE(SaveScreenshot(*frame, "toolbar_drag_in_progress"));
    QTest::mouseRelease(standard, Qt::LeftButton, Qt::AltModifier,
                        Before(Button(standard, ID_FILE_NEW_TEXT)));
    EXPECT_EQ(Settled(IDR_MAINFRAME, before),
              (Buttons{ID_FILE_OPEN, ID_FILE_NEW_TEXT, 0, ID_FILE_SAVE, ID_FILE_SAVE_ALL, 0,
                       ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_EDIT_UNDO, ID_EDIT_REDO, 0,
                       ID_VIEW_NAVIGATOR_BAR, ID_VIEW_OUTPUT_BAR, ID_WINDOW_MANAGER, 0,
                       ID_VIEW_WHITESPACE}));
    EXPECT_FALSE(frame->GetToolBarEditor()->IsDragging());
    EXPECT_EQ(frame->GetToolBarEditor()->InsertionMark(), nullptr);

    // To another bar: Cut goes after the Find bar's last button and leaves the Standard bar.
    before = frame->GetBarButtons(IDR_TOOLBAR_FIND);
    Drag(Button(standard, ID_EDIT_CUT), find, After(Button(find, ID_PREVIOUS_ITEM_LIST)),
         Qt::AltModifier);
    Buttons findButtons = Settled(IDR_TOOLBAR_FIND, before);
    ASSERT_FALSE(findButtons.empty());
    EXPECT_EQ(findButtons.back(), ID_EDIT_CUT);
    EXPECT_EQ(Button(standard, ID_EDIT_CUT), nullptr);

    // Ctrl + Alt copies: Copy goes first on the Find bar and stays on the Standard bar.
    before = findButtons;
    Drag(Button(standard, ID_EDIT_COPY), find, Before(Button(find, ID_EDIT_FIND)),
         Qt::AltModifier | Qt::ControlModifier);
    findButtons = Settled(IDR_TOOLBAR_FIND, before);
    EXPECT_EQ(findButtons.front(), ID_EDIT_COPY);
    EXPECT_NE(Button(standard, ID_EDIT_COPY), nullptr);

    // A copy on its own bar is a second button that carries the command out as the first does.
    before = frame->GetBarButtons(IDR_MAINFRAME);
    Drag(Button(standard, ID_VIEW_OUTPUT_BAR), standard,
         After(Button(standard, ID_VIEW_WHITESPACE)), Qt::AltModifier | Qt::ControlModifier);
    Buttons standardButtons = Settled(IDR_MAINFRAME, before);
    EXPECT_EQ(std::count(standardButtons.begin(), standardButtons.end(), ID_VIEW_OUTPUT_BAR), 2);
    EXPECT_EQ(standardButtons.back(), ID_VIEW_OUTPUT_BAR);
    QWidget* copy = Button(standard, ID_VIEW_OUTPUT_BAR, 1);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(frame->GetOutputBar()->isVisible());
    ASSERT_TRUE(WaitFor([&] { return copy->isEnabled(); }));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_TRUE(frame->GetOutputBar()->isHidden());

    // Dropped outside every bar, a button is taken off its bar; the separator it leaves alone
    // at the end of the bar goes with it.
    before = standardButtons;
    QWidget* client = frame->GetMDIClient()->viewport();
    Drag(Button(standard, ID_VIEW_WHITESPACE), client, client->rect().center(), Qt::AltModifier);
    before = Settled(IDR_MAINFRAME, before);
    EXPECT_EQ(std::count(before.begin(), before.end(), ID_VIEW_WHITESPACE), 0);
    Drag(Button(standard, ID_VIEW_OUTPUT_BAR, 1), client, client->rect().center(), Qt::AltModifier);
    standardButtons = Settled(IDR_MAINFRAME, before);
    EXPECT_EQ(standardButtons.back(), ID_WINDOW_MANAGER);
    EXPECT_EQ(std::count(standardButtons.begin(), standardButtons.end(), ID_VIEW_OUTPUT_BAR), 1);
    // A copy dropped outside goes nowhere.
    before = standardButtons;
    Drag(Button(standard, ID_FILE_SAVE), client, client->rect().center(),
         Qt::AltModifier | Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_EQ(frame->GetBarButtons(IDR_MAINFRAME), before);
    EXPECT_TRUE(SaveScreenshot(*frame, "toolbar_edited"));
}

TEST_F(ToolBarEditorTest, WithoutAltButtonsArePressedUnlessTheSheetIsOpen)
{
    ASSERT_TRUE(started);
    QToolBar* standard = Bar(IDR_MAINFRAME);
    QWidget* toggle = Button(standard, ID_VIEW_OUTPUT_BAR);
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(WaitFor([&] { return toggle->isEnabled(); }));
    ASSERT_TRUE(frame->GetOutputBar()->isVisible());

    // A plain click carries the command out; an Alt click does not.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(frame->GetOutputBar()->isHidden());
    QTest::mouseClick(toggle, Qt::LeftButton, Qt::AltModifier);
    EXPECT_TRUE(frame->GetOutputBar()->isHidden());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(frame->GetOutputBar()->isVisible());

    // A plain drag moves nothing.
    const Buttons resource = Resource(IDR_MAINFRAME);
    Drag(toggle, standard, Before(Button(standard, ID_FILE_NEW_TEXT)), Qt::NoModifier);
    QTest::qWait(100);
    EXPECT_EQ(frame->GetBarButtons(IDR_MAINFRAME), resource);
    EXPECT_FALSE(frame->GetToolBarEditor()->IsDragging());

    // Escape ends a drag where it is.
    Drag(toggle, standard, Before(Button(standard, ID_FILE_NEW_TEXT)), Qt::AltModifier, false);
    ASSERT_TRUE(frame->GetToolBarEditor()->IsDragging());
    QTest::keyClick(standard, Qt::Key_Escape);
    EXPECT_FALSE(frame->GetToolBarEditor()->IsDragging());
    QTest::mouseRelease(standard, Qt::LeftButton, Qt::AltModifier,
                        Before(Button(standard, ID_FILE_NEW_TEXT)));
    QTest::qWait(100);
    EXPECT_EQ(frame->GetBarButtons(IDR_MAINFRAME), resource);

    // While the Customize sheet is open the same drag moves the button, and the Commands page
    // shows the bar as it now is.
    ASSERT_TRUE(frame->GetCommandManager()->Execute(ID_TOOLS_CUSTOMIZE));
    CCustomizeSheet* sheet = CCustomizeSheet::GetOpenSheet();
    ASSERT_NE(sheet, nullptr);
    CCustomizePageCommands* commands = sheet->CommandsPage();
    ASSERT_EQ(commands->ToolbarBox()->currentText(), "Standard");
    Drag(toggle, standard, Before(Button(standard, ID_FILE_NEW_TEXT)), Qt::NoModifier);
    const Buttons moved = Settled(IDR_MAINFRAME, resource);
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.front(), ID_VIEW_OUTPUT_BAR);
    ASSERT_EQ(commands->ButtonList()->count(), static_cast<int>(moved.size()));
    EXPECT_EQ(commands->ButtonList()->item(0)->data(Qt::UserRole).toUInt(), ID_VIEW_OUTPUT_BAR);
    EXPECT_TRUE(frame->GetOutputBar()->isVisible());
    sheet->CloseButton()->click();
    ASSERT_TRUE(WaitFor([] { return CCustomizeSheet::GetOpenSheet() == nullptr; }));
    // Closed, the sheet no longer turns clicks into drags.
    QWidget* moveBack = Button(standard, ID_VIEW_OUTPUT_BAR);
    ASSERT_TRUE(WaitFor([&] { return moveBack->isEnabled(); }));
    QTest::mouseClick(moveBack, Qt::LeftButton);
    EXPECT_TRUE(frame->GetOutputBar()->isHidden());
}

TEST_F(ToolBarEditorTest, ConfigurationBoxMovesAndCopiesAsAWorkingBox)
{
    ASSERT_TRUE(started);
    AddConfigurations();
    QToolBar* standard = Bar(IDR_MAINFRAME);
    QToolBar* build = Bar(IDR_TOOLBAR_BUILD);
    QToolBar* find = Bar(IDR_TOOLBAR_FIND);
    auto* box = qobject_cast<QComboBox*>(Button(build, ID_BUILD_ACTIVE_CONFIGURATION));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "Box Release");

    // Copied onto the Standard bar, twice: each copy is a box listing the configurations.
    Buttons before = frame->GetBarButtons(IDR_MAINFRAME);
    Drag(box, standard, Before(Button(standard, ID_FILE_NEW_TEXT)),
         Qt::AltModifier | Qt::ControlModifier);
    before = Settled(IDR_MAINFRAME, before);
    EXPECT_EQ(before.front(), ID_BUILD_ACTIVE_CONFIGURATION);
    Drag(box, standard, After(Button(standard, ID_VIEW_WHITESPACE)),
         Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(Settled(IDR_MAINFRAME, before).back(), ID_BUILD_ACTIVE_CONFIGURATION);
    std::vector<QComboBox*> boxes = ConfigurationBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (QComboBox* each : boxes) {
        ASSERT_NE(each, nullptr);
        EXPECT_TRUE(Items(each).contains("Box Debug"));
        EXPECT_EQ(each->currentText(), "Box Release");
    }
    // Every box follows the active configuration.
    g_profiles.SetActiveProfile("Box Debug");
    app->UpdateConfigurationCombos();
    for (QComboBox* each : ConfigurationBoxes())
        EXPECT_EQ(each->currentText(), "Box Debug");

    // Moved off the Build bar onto the Find bar: the separator after it goes with it, and the
    // box found first is the Find bar's.
    before = frame->GetBarButtons(IDR_TOOLBAR_BUILD);
    Drag(Button(build, ID_BUILD_ACTIVE_CONFIGURATION), find, Before(Button(find, ID_EDIT_FIND)),
         Qt::AltModifier);
    EXPECT_EQ(Settled(IDR_TOOLBAR_BUILD, before), (Buttons{ID_BUILD_BUILD, ID_BUILD_STOP}));
    ASSERT_TRUE(WaitFor(
        [&] {
            return frame->GetBarButtons(IDR_TOOLBAR_FIND).front() == ID_BUILD_ACTIVE_CONFIGURATION;
        },
        5000));
    boxes = ConfigurationBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(find->isAncestorOf(boxes[0]));
    EXPECT_EQ(boxes[0]->currentText(), "Box Debug");
    EXPECT_EQ(frame->GetChosenConfigurationBox(), boxes[0]);

    // Alt on a box starts a drag, not its list.
    QTest::mousePress(boxes[0], Qt::LeftButton, Qt::AltModifier, boxes[0]->rect().center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::mouseRelease(boxes[0], Qt::LeftButton, Qt::AltModifier, boxes[0]->rect().center());

    // A replaced button: true only where a kit's bar holds the command.
    EXPECT_FALSE(frame->ReplaceToolbarButton(ID_APP_ABOUT, [](QToolBar*, QAction*) {
        ADD_FAILURE() << "nothing to replace";
        return nullptr;
    }));
    EXPECT_TRUE(frame->ReplaceToolbarButton(ID_BUILD_BUILD, [](QToolBar* bar, QAction* before) {
        auto* action = new QAction("made", bar);
        CCommandManager::SetCommandId(action, ID_BUILD_REBUILD_ALL);
        bar->insertAction(before, action);
        return action;
    }));
    EXPECT_EQ(frame->GetBarButtons(IDR_TOOLBAR_BUILD),
              (Buttons{ID_BUILD_REBUILD_ALL, ID_BUILD_STOP}));
}

TEST_F(ToolBarEditorTest, ResetGivesBackTheResourceButtonsAndAFilledBox)
{
    ASSERT_TRUE(started);
    AddConfigurations();
    ASSERT_TRUE(frame->SetBarButtons(IDR_TOOLBAR_BUILD, {ID_BUILD_STOP, 0, ID_BUILD_BUILD}));
    frame->SaveWorkspaceState();
    const std::string key = frame->GetBuiltInToolbars()->Key(IDR_TOOLBAR_BUILD);
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, key, "Buttons").value_or(""),
              "33553 0 32772");
    EXPECT_TRUE(ConfigurationBoxes().empty());

    ASSERT_TRUE(frame->GetCommandManager()->Execute(ID_TOOLS_CUSTOMIZE));
    CCustomizeSheet* sheet = CCustomizeSheet::GetOpenSheet();
    ASSERT_NE(sheet, nullptr);
    CCustomizePageToolbars* page = sheet->ToolbarsPage();
    sheet->Pages()->setCurrentWidget(page);
    ASSERT_EQ(page->ToolbarList()->item(1)->text(), "Build");
    page->ToolbarList()->setCurrentRow(1);
    EXPECT_TRUE(page->ResetButton()->isEnabled());
    EXPECT_TRUE(SaveScreenshot(*sheet, "customize_toolbars_reset"));
    page->ResetButton()->click();

    EXPECT_EQ(frame->GetBarButtons(IDR_TOOLBAR_BUILD), Resource(IDR_TOOLBAR_BUILD));
    auto* box =
        qobject_cast<QComboBox*>(Button(Bar(IDR_TOOLBAR_BUILD), ID_BUILD_ACTIVE_CONFIGURATION));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Items(box).contains("Box Debug"));
    EXPECT_EQ(box->currentText(), "Box Release");
    EXPECT_FALSE(registry::KeyExists(RegHive::CurrentUser, key));
    // The chosen configuration reaches the route from the new box.
    EXPECT_EQ(frame->GetChosenConfigurationBox(), box);

    // A user's own bar has nothing to reset to.
    std::optional<std::string> name = "Mine";
    page->m_askName = [&](const std::string&) { return name; };
    page->NewButton()->click();
    ASSERT_EQ(page->ToolbarList()->currentItem()->text(), "Mine");
    EXPECT_FALSE(page->ResetButton()->isEnabled());
    sheet->CloseButton()->click();
}

TEST_F(ToolBarEditorTest, EditedBarsAreKeptAndJunkInTheSettingsIsSkipped)
{
    ASSERT_TRUE(started);
    // Edited on the Commands page: Find in Files put first on the Find bar.
    ASSERT_TRUE(frame->GetCommandManager()->Execute(ID_TOOLS_CUSTOMIZE));
    CCustomizeSheet* sheet = CCustomizeSheet::GetOpenSheet();
    ASSERT_NE(sheet, nullptr);
    CCustomizePageCommands* commands = sheet->CommandsPage();
    QComboBox* bars = commands->ToolbarBox();
    ASSERT_EQ(bars->count(), 3);
    bars->setCurrentIndex(bars->findText("Find & Bookmarks"));
    ASSERT_EQ(commands->ButtonList()->count(), static_cast<int>(Resource(IDR_TOOLBAR_FIND).size()));
    commands->ButtonList()->setCurrentRow(0);
    commands->RemoveButton()->click();
    commands->ButtonList()->setCurrentRow(-1);
    commands->CategoryList()->setCurrentRow(5); // Build
    commands->CommandList()->setCurrentRow(0);
    commands->AddButton()->click();
    Buttons expected = Resource(IDR_TOOLBAR_FIND);
    expected.erase(expected.begin());
    expected.push_back(ID_BUILD_BUILD);
    EXPECT_EQ(frame->GetBarButtons(IDR_TOOLBAR_FIND), expected);
    EXPECT_EQ(Bar(IDR_TOOLBAR_FIND)->actions().size(), static_cast<qsizetype>(expected.size()));
    sheet->CloseButton()->click();
    ASSERT_TRUE(WaitFor([] { return CCustomizeSheet::GetOpenSheet() == nullptr; }));

    // Hidden as well, so the restored layout is seen to come after the buttons.
    frame->GetCommandManager()->Execute(ID_VIEW_FIND_BAR);
    ASSERT_TRUE(Bar(IDR_TOOLBAR_FIND)->isHidden());
    const std::string standardKey = frame->GetBuiltInToolbars()->Key(IDR_MAINFRAME);
    const std::string buildKey = frame->GetBuiltInToolbars()->Key(IDR_TOOLBAR_BUILD);
    Stop();
    EXPECT_FALSE(registry::KeyExists(RegHive::CurrentUser, buildKey));

    // Junk in a stored list: words, numbers out of range, unknown commands, doubled and trailing
    // separators.
    ASSERT_TRUE(registry::SetValue(RegHive::CurrentUser, standardKey, "Buttons",
                                   RegValue::String("0 32772 abc 99999 -5 12345 0 0 57601 70000 "
                                                    "0x10 0")));
    Start();
    ASSERT_TRUE(started);
    EXPECT_EQ(frame->GetBarButtons(IDR_TOOLBAR_FIND), expected);
    EXPECT_TRUE(Bar(IDR_TOOLBAR_FIND)->isHidden());
    EXPECT_EQ(frame->GetBarButtons(IDR_MAINFRAME), (Buttons{ID_BUILD_BUILD, 0, ID_FILE_OPEN}));
    EXPECT_EQ(frame->GetBarButtons(IDR_TOOLBAR_BUILD), Resource(IDR_TOOLBAR_BUILD));
    ASSERT_EQ(ConfigurationBoxes().size(), 1u);
    EXPECT_NE(ConfigurationBoxes()[0], nullptr);
}

TEST_F(ToolBarEditorTest, UserBarsTakeAndGiveButtonsAsTheKitsDo)
{
    ASSERT_TRUE(started);
    CUserToolbars* user = frame->GetUserToolbars();
    const int index = user->Create("Mine");
    ASSERT_GE(index, 0);
    const UINT mine = CUserToolbars::FIRST_CONTROL_ID + static_cast<UINT>(index);
    ASSERT_TRUE(frame->SetBarButtons(mine, {ID_FILE_SAVE}));
    QToolBar* bar = user->GetBar(index);
    QToolBar* build = Bar(IDR_TOOLBAR_BUILD);
    ASSERT_TRUE(
        WaitFor([&] { return bar->isVisible() && Button(bar, ID_FILE_SAVE)->isVisible(); }));

    // From the Build bar onto the user's bar, after its one button.
    Buttons before = user->GetButtons(index);
    Drag(Button(build, ID_BUILD_BUILD), bar, After(Button(bar, ID_FILE_SAVE)), Qt::AltModifier);
    EXPECT_EQ(Settled(mine, before), (Buttons{ID_FILE_SAVE, ID_BUILD_BUILD}));
    EXPECT_EQ(frame->GetBarButtons(IDR_TOOLBAR_BUILD),
              (Buttons{ID_BUILD_ACTIVE_CONFIGURATION, 0, ID_BUILD_STOP}));

    // From the user's bar off the bars; the list the settings keep follows.
    before = user->GetButtons(index);
    QWidget* client = frame->GetMDIClient()->viewport();
    Drag(Button(bar, ID_FILE_SAVE), client, client->rect().center(), Qt::AltModifier);
    EXPECT_EQ(Settled(mine, before), (Buttons{ID_BUILD_BUILD}));
    ASSERT_TRUE(user->SaveState());
    const std::string key =
        app->m_strAppKey + "\\User Interface\\UserToolbars\\Toolbar" + std::to_string(index);
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, key, "Buttons").value_or(""),
              std::to_string(ID_BUILD_BUILD));
}
