// Window switching: the order of last use, walks with Ctrl+Tab and Ctrl+F6 committed by releasing
// Ctrl, Ctrl+F4, lost key releases and modal dialogs, and the window activation commands.
#include "mdiframemanager.h"
#include "shelltestsupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// A document window that records the keys that reach it and may refuse to close.
class CTestFrame : public QMdiSubWindow
{
  public:
    bool refuseClose = false;

  protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose)
            event->ignore();
        else
            QMdiSubWindow::closeEvent(event);
    }
};

// Records every key press that reaches it.
class CKeyRecorder : public QLineEdit
{
  public:
    std::vector<int> keys;

  protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        keys.push_back(event->key());
        event->accept();
    }
    bool focusNextPrevChild(bool) override { return false; }
};

class SwitchingTest : public ::testing::Test
{
  protected:
    SwitchingTest()
    {
        area.resize(600, 400);
        area.show();
        EXPECT_TRUE(manager.Attach(&area));
    }

    // Windows made in reverse, so that the first name is the most recently used.
    void Open(const std::vector<std::string>& names)
    {
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            auto* frame = new CTestFrame;
            frame->setWindowTitle(QString::fromStdString(*it));
            frame->setAttribute(Qt::WA_DeleteOnClose);
            frame->setWidget(new CKeyRecorder);
            area.addSubWindow(frame);
            manager.AddFrame(frame);
            frame->show();
            area.setActiveSubWindow(frame);
        }
    }
    std::string Order() const
    {
        std::string names;
        for (QMdiSubWindow* frame : manager.GetOrder())
            names += frame->windowTitle().toStdString();
        return names;
    }
    std::string Active() const
    {
        return area.activeSubWindow() ? area.activeSubWindow()->windowTitle().toStdString() : "";
    }
    CTestFrame* Frame(const std::string& name) const
    {
        for (QMdiSubWindow* frame : manager.GetOrder())
            if (frame->windowTitle().toStdString() == name)
                return static_cast<CTestFrame*>(frame);
        return nullptr;
    }
    // Where keys go: the active window's recorder.
    QWidget* Target() const
    {
        return area.activeSubWindow() ? area.activeSubWindow()->widget() : nullptr;
    }

    // One key event as the window system delivers it: the shortcut override first, then the
    // press (QTest would wrap every key in presses and releases of its modifiers).
    static void Send(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers mods)
    {
        if (type == QEvent::KeyPress) {
            QKeyEvent override(QEvent::ShortcutOverride, key, mods);
            override.ignore();
            QApplication::sendEvent(target, &override);
        }
        QKeyEvent event(type, key, mods);
        QApplication::sendEvent(target, &event);
    }
    static void Click(QWidget* target, int key, Qt::KeyboardModifiers mods)
    {
        Send(target, QEvent::KeyPress, key, mods);
        Send(target, QEvent::KeyRelease, key, mods);
    }

    // Keys: "^" Ctrl down, "v" Ctrl up, "T" Tab, "B" Shift+Tab, "6" F6, "S" Shift+F6 (all
    // with Ctrl held), "t" a plain Tab without Ctrl.
    void Keys(const std::string& script, QWidget* to = nullptr)
    {
        for (const char c : script) {
            QWidget* target = to ? to : Target();
            ASSERT_NE(target, nullptr);
            switch (c) {
            case '^':
                Send(target, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
                break;
            case 'v':
                Send(target, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
                break;
            case 'T':
                Click(target, Qt::Key_Tab, Qt::ControlModifier);
                break;
            case 'B':
                Click(target, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
                break;
            case '6':
                Click(target, Qt::Key_F6, Qt::ControlModifier);
                break;
            case 'S':
                Click(target, Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
                break;
            case 't':
                Click(target, Qt::Key_Tab, Qt::NoModifier);
                break;
            default:
                FAIL() << "unknown key " << c;
            }
        }
    }

    AppInstance app;
    QMdiArea area;
    CMDIFrameManager manager;
};

} // namespace

TEST_F(SwitchingTest, WalksCommitOnReleasingCtrl)
{
    struct Case {
        const char* keys;
        const char* active;
        const char* order;
    } cases[] = {
        {"^TTv", "C", "CAB"}, // the third most recent window becomes the most recent
        {"^Tv", "B", "BAC"},  // one step swaps the two most recent
        {"^Bv", "C", "CAB"},  // backwards from the front wraps to the last
        {"^BBv", "B", "BAC"}, {"^TTTv", "A", "ABC"}, // all the way round
        {"^66v", "C", "CAB"},                        // F6 walks as Tab does
        {"^Sv", "C", "CAB"},  {"^TBv", "A", "ABC"},  // there and back
    };
    for (const Case& c : cases) {
        for (QMdiSubWindow* frame : area.subWindowList())
            delete frame;
        ASSERT_TRUE(manager.GetOrder().empty());
        Open({"A", "B", "C"});
        ASSERT_EQ(Order(), "ABC");
        Keys(c.keys);
        EXPECT_EQ(Active(), c.active) << c.keys;
        EXPECT_EQ(Order(), c.order) << c.keys;
        EXPECT_EQ(manager.GetCursor(), 0) << c.keys;
    }
}

TEST_F(SwitchingTest, WalkKeepsTheOrderUntilCtrlIsReleased)
{
    Open({"A", "B", "C"});
    Keys("^TT");
    EXPECT_EQ(Active(), "C");
    EXPECT_EQ(Order(), "ABC") << "windows shown on the way do not move";
    Keys("v");
    EXPECT_EQ(Order(), "CAB");
}

TEST_F(SwitchingTest, ActivatingAWindowBringsItToTheFront)
{
    Open({"A", "B", "C"});
    area.setActiveSubWindow(Frame("C"));
    EXPECT_EQ(Order(), "CAB");
    // The next Ctrl+Tab goes to the window used before it.
    Keys("^Tv");
    EXPECT_EQ(Active(), "A");
    EXPECT_EQ(Order(), "ACB");
}

TEST_F(SwitchingTest, KeysGoOnWhenTheManagerDoesNotWantThem)
{
    // Without a document window, Ctrl+Tab reaches the focused window.
    CKeyRecorder recorder;
    recorder.show();
    Send(&recorder, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    Click(&recorder, Qt::Key_Tab, Qt::ControlModifier);
    Click(&recorder, Qt::Key_F4, Qt::ControlModifier);
    Send(&recorder, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(recorder.keys, (std::vector<int>{Qt::Key_Control, Qt::Key_Tab, Qt::Key_F4}));

    // Plain Tab and F4 always go on.
    Open({"A", "B"});
    auto* target = static_cast<CKeyRecorder*>(Target());
    Click(target, Qt::Key_Tab, Qt::NoModifier);
    Click(target, Qt::Key_F4, Qt::NoModifier);
    EXPECT_EQ(target->keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_F4}));
    EXPECT_EQ(Order(), "AB");
}

TEST_F(SwitchingTest, LostCtrlReleaseNeverSwallowsAPlainKey)
{
    Open({"A", "B", "C"});
    // Ctrl goes up in another program: no release arrives, the next key comes without Ctrl.
    Keys("^T");
    EXPECT_EQ(Active(), "B");
    auto* target = static_cast<CKeyRecorder*>(Target());
    target->keys.clear();
    Keys("t");
    EXPECT_EQ(target->keys, std::vector<int>{Qt::Key_Tab}) << "the plain Tab reaches the window";
    EXPECT_EQ(Order(), "BAC") << "the walk ended with the window it had reached";
    Click(target, Qt::Key_F4, Qt::NoModifier);
    EXPECT_EQ(target->keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_F4}));
    EXPECT_EQ(area.subWindowList().size(), 3);

    // A Ctrl press that never arrived: Ctrl+Tab still walks from the front.
    Keys("Tv");
    EXPECT_EQ(Active(), "A");
    EXPECT_EQ(Order(), "ABC");

    // Losing the keyboard ends a walk too.
    Keys("^TT");
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_EQ(Order(), "CAB");
}

TEST_F(SwitchingTest, CtrlF4ClosesTheActiveWindowUnlessRefusedOrUnderAModalDialog)
{
    Open({"A", "B", "C"});
    Click(Target(), Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return manager.GetOrder().size() == 2; }));
    EXPECT_EQ(Order(), "BC");

    // A window that refuses (the user cancelled its save question) stays in its place.
    area.setActiveSubWindow(Frame("C"));
    Frame("C")->refuseClose = true;
    Click(Target(), Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Order(), "CB");

    // Under a modal dialog Ctrl+F4 destroys nothing.
    Frame("C")->refuseClose = false;
    QDialog dialog;
    dialog.setModal(true);
    auto* field = new CKeyRecorder;
    field->setParent(&dialog);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    Click(field, Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Order(), "CB");
    EXPECT_EQ(field->keys, std::vector<int>{Qt::Key_F4});

    // Ctrl+Tab under the dialog walks the windows behind it and never reaches the dialog.
    Keys("^Tv", field);
    EXPECT_EQ(Active(), "B");
    EXPECT_EQ(Order(), "BC");
    EXPECT_EQ(field->keys, (std::vector<int>{Qt::Key_F4, Qt::Key_Control}));
    dialog.close();
}

TEST_F(SwitchingTest, ClosingWindowsDuringAWalkKeepsTheCursorInTheOrder)
{
    Open({"A", "B", "C", "D"});
    Keys("^TT"); // cursor on C
    delete Frame("A");
    EXPECT_EQ(Order(), "BCD");
    Keys("v");
    EXPECT_EQ(Active(), "C");
    EXPECT_EQ(Order(), "CBD");
    delete Frame("D");
    delete Frame("B");
    delete Frame("C");
    EXPECT_TRUE(manager.GetOrder().empty());
    CKeyRecorder recorder;
    recorder.show();
    Keys("^Tv", &recorder);
    EXPECT_EQ(manager.GetCursor(), -1);
}

TEST_F(SwitchingTest, ActivationCommandsTakeThePlaceInTheOrder)
{
    Open({"A", "B", "C"});
    EXPECT_TRUE(ExecuteCommand(manager, ID_WINDOW_ACTIVATE_FIRST + 2));
    EXPECT_EQ(Active(), "C");
    EXPECT_EQ(Order(), "CAB");
    // A place beyond the order does nothing.
    ExecuteCommand(manager, ID_WINDOW_ACTIVATE_LAST);
    EXPECT_EQ(Active(), "C");
    EXPECT_EQ(Order(), "CAB");
    EXPECT_FALSE(manager.OnCmdMsg(ID_WINDOW_ACTIVATE_LAST + 1, CN_COMMAND, nullptr));
}

TEST_F(SwitchingTest, OneHookAtATime)
{
    CMDIFrameManager second;
    EXPECT_FALSE(second.Attach(&area));
    EXPECT_TRUE(manager.IsInstalled());
}
