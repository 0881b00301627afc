// The toolkit's drawing controls, the hyperlink static and the splash screen.
#include "animatedstatic.h"
#include "colorlabel.h"
#include "drawtransparentbitmap.h"
#include "flatcombobox.h"
#include "flatcomboboxfiles.h"
#include "hoverbutton.h"
#include "hyperlinkstatic.h"
#include "registrystore.h"
#include "scriptedpromptservice.h"
#include "splashscreen.h"
#include "toolkitres.h"
#include "uitestsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// A file that is not there or cannot be opened gives an empty list, not an error. Callers rely on
// that to poll for a file that a started process has yet to write. A last line without a line
// break still counts as a line.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A stand-in for the desktop's opener (or a browser): writes its arguments, one a line, to a file
// and ends with the given status, after a while when asked to.
std::string WriteOpener(const std::string& folder, const std::string& name, int status,
                        const char* delaySeconds = "0")
{
    // The arguments end up beside the script under the script's own name: for "xdg-open" in the
    // folder that is "xdg-open.args". Tests read them back by adding ".args" to the path returned
    // here.
    const std::string path = folder + "/" + name;
    // printf repeats its format for every argument, so quoted "$@" gives one line per argument
    // with the blanks inside it kept. The sleep comes first, so no arguments file exists until the
    // delay is over. The unnamed stream closes at the end of this statement, which leaves the
    // script complete on disk before it can be run.
    std::ofstream(path) << "#!/bin/sh\nsleep " << delaySeconds << "\nprintf '%s\\n' \"$@\" > \""
                        << path << ".args\"\nexit " << status << "\n";
    // Without the execute bit a search through PATH would pass over the script.
    chmod(path.c_str(), 0755);
    return path;
}

// Members are built in the order written and destroyed in reverse, after the locals of the test
// body. The widgets a test creates on its stack are therefore gone before the prompts, the
// registry and the application object.
class ControlsTest : public ::testing::Test
{
  protected:
    AppInstance m_app;
    TempRegistry m_registry;
    // Message boxes and beeps of the controls are read back from here, so a test can count them
    // and compare their texts.
    CScriptedPromptService m_prompts;
};

// Puts folder in front of PATH for the life of the object.
class PathPrefix
{
  public:
    // The old value is copied into a string because the pointer from getenv may no longer hold
    // after the setenv below. An unset PATH counts as an empty one.
    explicit PathPrefix(const std::string& folder)
        : m_old(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        // The old entries stay behind the folder: a script in it wins over a system program of the
        // same name, while the sleep that the script itself calls is still found.
        setenv("PATH", (folder + ":" + m_old).c_str(), 1);
    }
    // The tests declare this object before their link, so the old PATH comes back after the link
    // has been destroyed.
    ~PathPrefix() { setenv("PATH", m_old.c_str(), 1); }

  private:
    std::string m_old;
};

} // namespace

TEST_F(ControlsTest, TransparentPixelsLeaveTheTargetAlone)
{
    // This format has no alpha channel, so whatever is left out in the drawing is left out because
    // of the key colour alone.
    QImage bitmap(3, 1, QImage::Format_RGB32);
    bitmap.setPixel(0, 0, qRgb(255, 0, 255));
    bitmap.setPixel(1, 0, qRgb(200, 10, 10));
    bitmap.setPixel(2, 0, qRgb(255, 0, 254)); // close to magenta is not magenta
    QImage target(4, 1, QImage::Format_RGB32);
    // A blue that occurs nowhere in the bitmap makes an untouched pixel easy to tell from a
    // painted one.
    target.fill(qRgb(0, 0, 200));
    {
        // The painter lives in its own block so that it has ended before the target's pixels are
        // read.
        QPainter painter(&target);
        // Four pixels wide: the one outside the bitmap is not painted either.
        DrawTransparentBitmap(painter, 0, 0, 4, 1, bitmap, 0, 0, TRANSPARENT_COLOR);
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 200));
    EXPECT_EQ(target.pixel(1, 0), qRgb(200, 10, 10));
    EXPECT_EQ(target.pixel(2, 0), qRgb(255, 0, 254));
    EXPECT_EQ(target.pixel(3, 0), qRgb(0, 0, 200));
}

TEST_F(ControlsTest, TheIndicatorCyclesThroughItsEighteenFrames)
{
    CAnimatedStatic indicator;
    EXPECT_FALSE(indicator.SetFrame(0)); // no strip yet
    // An id without a bitmap is refused and leaves the control without a strip.
    EXPECT_FALSE(indicator.LoadStrip(9999, 1, 18));
    ASSERT_TRUE(indicator.LoadStrip(IDB_INDICATOR, 1, 18));
    EXPECT_EQ(indicator.GetFrameCount(), 18);
    EXPECT_EQ(indicator.sizeHint(), QSize(16, 16));
    // Frames count from 0, so 17 is the last of 18. Both 18 and -1 are refused, and a refusal
    // keeps the frame shown before, as GetFrame confirms below.
    EXPECT_TRUE(indicator.SetFrame(17));
    EXPECT_FALSE(indicator.SetFrame(18));
    EXPECT_FALSE(indicator.SetFrame(-1));
    EXPECT_EQ(indicator.GetFrame(), 17);

    // A frame shows the strip's pixels; magenta shows the button face.
    indicator.resize(16, 16);
    // The control is exactly one frame in size, so its pixel (x, y) is the strip's pixel (x, 17 *
    // 16 + y): (8, 8) comes from row 280.
    const QImage shot = indicator.grab().toImage();
    const QImage strip = LoadBitmapResource(IDB_INDICATOR);
    const QRgb face = QApplication::palette().color(QPalette::Button).rgb();
    // Checks the premise of the next line: the corner of frame 17, in row 272 of the strip, really
    // is magenta. The mask drops the alpha byte.
    EXPECT_EQ(strip.pixel(0, 17 * 16) & 0xFFFFFF, 0xFF00FFu);
    EXPECT_EQ(shot.pixel(0, 0), face);
    EXPECT_EQ(shot.pixel(8, 8), strip.pixel(8, 17 * 16 + 8));
}

TEST_F(ControlsTest, HoverFollowsEnterAndLeaveWithoutPollingOrGrabbing)
{
    QWidget window;
    CHoverButton button(&window);
    button.setGeometry(10, 10, 48, 48);
    CFlatComboBox combo(&window);
    combo.setGeometry(70, 10, 120, 24);
    CHyperLinkStatic link(&window);
    link.setText("https://example.org/");
    // The text has to be set before this call, which takes the address from it when none was
    // given. The test with SetURL goes the other way round and gets its text from the address.
    link.SubclassStatic();
    link.move(10, 70);
    window.show();

    // The event goes straight to the widget and is handled before sendEvent returns. The real
    // pointer can be anywhere, so a control that looked at the cursor position would lose its
    // hover state during the wait below.
    auto enter = [](QWidget* widget) {
        QEnterEvent event(QPointF(3, 3), QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)));
        QApplication::sendEvent(widget, &event);
    };
    auto leave = [](QWidget* widget) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    };
    enter(&button);
    enter(&combo);
    enter(&link);
    // Nothing but the events decides: the state holds with the event loop running.
    QTest::qWait(30);
    EXPECT_TRUE(button.IsHighlighted());
    EXPECT_EQ(combo.BorderState(), CFlatComboBox::FE_RAISED);
    EXPECT_TRUE(link.IsHovering());
    EXPECT_EQ(link.CurrentColour(), link.GetHoverColour());
    // The controls learn of the pointer's leaving from the Leave event, so none of them may hold a
    // mouse grab, which would keep the mouse from the other widgets.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // Holding the mouse button removes the raised frame; releasing it over the button brings
    // it back.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(button.IsHighlighted());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(button.IsHighlighted());

    leave(&button);
    leave(&combo);
    leave(&link);
    EXPECT_FALSE(button.IsHighlighted());
    // In spite of its name, FE_MOUSEOVER is the state at rest: the combo box has it after the
    // pointer has left, and also when it is disabled, while hover and focus both give FE_RAISED.
    EXPECT_EQ(combo.BorderState(), CFlatComboBox::FE_MOUSEOVER);
    EXPECT_FALSE(link.IsHovering());
    EXPECT_EQ(link.CurrentColour(), 0xEE0000u);
}

TEST_F(ControlsTest, ADisabledHoverButtonShowsItsDisabledIconOrTheNormalOne)
{
    // With the icon centred in the 48 by 48 button, its 32 by 40 pixels cover columns 8 to 39 and
    // rows 4 to 43. The probe at (24, 24) lies well inside.
    QPixmap normal(32, 40), disabled(32, 40);
    normal.fill(Qt::blue);
    disabled.fill(Qt::gray);
    CHoverButton button;
    button.resize(48, 48);
    button.SetIcons(normal, QPixmap(), disabled, 32, 40);
    button.setEnabled(false);
    // Copies of a pixmap share its cache key, so equal keys mean that this very icon was chosen,
    // not another one that looks like it.
    EXPECT_EQ(button.CurrentIcon().cacheKey(), disabled.cacheKey());
    const QImage withDisabledIcon = button.grab().toImage();
    EXPECT_EQ(withDisabledIcon.pixel(24, 24), QColor(Qt::gray).rgb());

    // This overload takes no disabled icon, which makes the button fall back to the normal one.
    button.SetIcons(normal, QPixmap(), 32, 40);
    EXPECT_EQ(button.CurrentIcon().cacheKey(), normal.cacheKey());
    // Drawn in the disabled style: not the plain blue.
    const QImage styled = button.grab().toImage();
    EXPECT_NE(styled.pixel(24, 24), QColor(Qt::blue).rgb());
    button.setEnabled(true);
    // Enabling the button brings the plain blue back: the change of colour belongs to the disabled
    // drawing and has not altered the stored icon.
    EXPECT_EQ(button.grab().toImage().pixel(24, 24), QColor(Qt::blue).rgb());
}

TEST_F(ControlsTest, FileListsSortByteWiseAndShortenLongPathsInTheMiddle)
{
    // A null text sorts before a real one, and two nulls are equal. The result is exactly -1, 0 or
    // 1, not just a negative or positive number.
    EXPECT_EQ(CFlatComboBoxFiles::CompareItem(nullptr, nullptr), 0);
    EXPECT_EQ(CFlatComboBoxFiles::CompareItem(nullptr, "a"), -1);
    EXPECT_EQ(CFlatComboBoxFiles::CompareItem("a", nullptr), 1);
    EXPECT_EQ(CFlatComboBoxFiles::CompareItem("B", "a"), -1); // upper case first
    EXPECT_EQ(CFlatComboBoxFiles::CompareItem("a", "a"), 0);

    CFlatComboBoxFiles combo;
    // The texts go in unsorted; AddString puts each in its place.
    for (const char* text : {"COM5", "COM2", "COM10", "COM1"})
        combo.AddString(text);
    std::vector<std::string> items;
    for (int i = 0; i < combo.count(); ++i)
        items.push_back(combo.GetItemText(i));
    // Sorting goes by bytes, not by number: "COM10" stands before "COM2" because '1' is less than
    // '2' at the fourth character.
    EXPECT_EQ(items, (std::vector<std::string>{"COM1", "COM10", "COM2", "COM5"}));

    const std::string path = "/home/developer/projects/ostrakine/applications/" +
                             std::string(80, 'x') + "/build/debug/application.elf";
    combo.AddString(path);
    // The position has to be looked up after the insertion, since sorting decides it: '/' is less
    // than 'C', so the path goes ahead of the COM entries.
    combo.setCurrentIndex(combo.FindStringExact(path));
    combo.resize(200, 24);
    const QString shown = combo.DisplayText();
    EXPECT_TRUE(shown.startsWith("/home")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(".elf")) << shown.toStdString();
    // 0x2026 is the ellipsis character. It shows that the middle was cut out, while the checks
    // above show that both ends of the path stayed.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
}

TEST_F(ControlsTest, AFlatComboBoxRisesWithTheFocusAndCompletesWhenAsked)
{
    QWidget window;
    CFlatComboBox combo(&window);
    // A combo box has a line edit only while it is editable; without this call lineEdit() below
    // would give null.
    combo.setEditable(true);
    combo.addItems({"alpha", "beta", "betamax"});
    combo.SetAutoComplete(true);
    window.show();
    // A widget gets the keyboard focus only in the active window, and the events that tell it so
    // are delivered by processEvents.
    QApplication::setActiveWindow(&window);
    combo.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(combo.BorderState(), CFlatComboBox::FE_RAISED);

    combo.lineEdit()->clear();
    // "bet" fits both "beta" and "betamax", and the first of them is taken. Only the completed
    // part is selected, so that the next key replaces it: 'z' typed over the selected "a" gives
    // "betz", which fits no item and is left as typed.
    QTest::keyClicks(combo.lineEdit(), "bet");
    EXPECT_EQ(combo.lineEdit()->text(), "beta");
    EXPECT_EQ(combo.lineEdit()->selectedText(), "a");
    QTest::keyClicks(combo.lineEdit(), "z");
    EXPECT_EQ(combo.lineEdit()->text(), "betz");

    combo.setEnabled(false);
    // The combo box had the focus up to here; once disabled it no longer shows the raised frame.
    EXPECT_EQ(combo.BorderState(), CFlatComboBox::FE_MOUSEOVER);
}

TEST_F(ControlsTest, AColorLabelKeepsItsColourAndShortensPaths)
{
    QWidget window;
    CColorLabel label(&window);
    // The lowest byte is red and the third one blue, so 0xFF0000 is pure blue here, the reverse of
    // the usual RGB notation.
    label.SetTextColor(0xFF0000);
    EXPECT_EQ(ColorFromRef(label.GetTextColor()), QColor(0, 0, 255));
    label.resize(120, 20);
    label.setText("/a/very/long/path/to/some/folder/with/an/application/file.elf");
    // DisplayText gives what fits into the label's 120 pixels. The cut leaves the file name's
    // ending readable.
    EXPECT_TRUE(label.DisplayText().contains(QChar(0x2026)));
    EXPECT_TRUE(label.DisplayText().endsWith(".elf"));
}

TEST(HyperLinkText, EveryCodeHasItsReport)
{
    // The codes follow ShellExecute, where values up to 32 are failures. A code without a text of
    // its own is reported with its number, whether it lies above the known ones (99) or below them
    // (-4).
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {26, "A sharing violation occurred. "},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {99, "Unknown Error (99) occurred."},
        {-4, "Unknown Error (-4) occurred."},
    };
    // The whole report is compared, so the line breaks and the blank at the end of the text for 26
    // belong to what must stay.
    for (const auto& c : cases)
        EXPECT_EQ(CHyperLinkStatic::ErrorText(c.code),
                  std::string("Unable to open hyperlink:\n\n") + c.text);
}

TEST_F(ControlsTest, AHyperlinkOpensItsTextAndTurnsVisitedOnlyOnSuccess)
{
    // The script sleeps 1.5 seconds before it writes its arguments and ends with status 0.
    const std::string opener = WriteOpener(m_registry.Folder(), "xdg-open", 0, "1.5");
    PathPrefix path(m_registry.Folder());
    CHyperLinkStatic link;
    // An address with characters that a shell would take apart.
    const std::string address = "https://example.org/a b;echo x&y=$(z)";
    link.setText(QString::fromStdString(address));
    link.SubclassStatic();
    EXPECT_EQ(link.GetURL(), address);
    EXPECT_EQ(link.toolTip().toStdString(), address);
    EXPECT_EQ(link.CurrentColour(), 0xEE0000u);
    // At the size of its hint the link has its text under the click at (2, 2).
    link.resize(link.sizeHint());
    link.show();
    // The opener takes its time; the window goes on meanwhile and learns the outcome later.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
    // The limit lies below the opener's 1500 ms, so a click that waited for the opener to end
    // would fail here.
    EXPECT_LT(clock.elapsed(), 1000);
    // Starting the opener is not yet success: the link turns visited when the opener has ended
    // with status 0.
    EXPECT_FALSE(link.GetVisited());
    ASSERT_TRUE(WaitFor([&] { return link.GetVisited(); }, 15000));
    // The real pointer may happen to rest on the link, and then the hover colour takes precedence
    // over the visited one.
    EXPECT_EQ(link.CurrentColour() & 0xFFFFFF,
              link.IsHovering() ? link.GetHoverColour() : 0x8B1A55u);
    // One line means one argument: the blank, ';', '&' and '$(z)' reached the opener as they are,
    // with no shell in between. The file is complete by now because the opener writes it before it
    // ends, and the link turned visited after that.
    EXPECT_EQ(ReadLines(opener + ".args"), std::vector<std::string>{address});
    EXPECT_TRUE(m_prompts.MessageBoxes().empty());
}

TEST_F(ControlsTest, AnAddressNobodyCanOpenIsReported)
{
    WriteOpener(m_registry.Folder(), "xdg-open", 3);
    PathPrefix path(m_registry.Folder());
    CHyperLinkStatic link;
    // Here the address is set and the text is not, so SubclassStatic makes the address the visible
    // text.
    link.SetURL("mailto:someone@example.org");
    link.SubclassStatic();
    EXPECT_EQ(link.text().toStdString(), "mailto:someone@example.org");
    // The direct call returns the outcome itself: the opener's status 3 comes back as 31, the code
    // for a missing association. It shows no message, since the single box counted below belongs
    // to the click.
    EXPECT_EQ(link.GotoURL(link.GetURL(), 5), 31);
    link.show();
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
    // The refusal is reported when the opener's answer comes.
    ASSERT_TRUE(WaitFor([&] { return !m_prompts.MessageBoxes().empty(); }, 15000));
    EXPECT_FALSE(link.GetVisited());
    const auto boxes = m_prompts.MessageBoxes();
    // Two attempts have failed by now, but only the click reports. The size is asserted because
    // the lines below read the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to open hyperlink:\n\nThere is no application associated\n"
                             "with the given filename extension.");
    EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(m_prompts.BeepCount(), 1);
}

TEST_F(ControlsTest, WhenTheOpenerFailsTheRegisteredHtmlProgramGetsTheAddress)
{
    WriteOpener(m_registry.Folder(), "xdg-open", 4);
    // The blank in the program's name makes the test depend on the quotes around it in the
    // registered command.
    const std::string browser = WriteOpener(m_registry.Folder(), "my browser", 0);
    PathPrefix path(m_registry.Folder());
    // The look-up takes two steps: the extension's key names the class "htmlfile", and the class's
    // key holds the command line to run.
    registry::SetString(RegHive::CurrentUser, "Software\\Classes\\.htm", "", "htmlfile");
    registry::SetString(RegHive::CurrentUser, "Software\\Classes\\htmlfile\\shell\\open\\command",
                        "", "\"" + browser + "\" -new \"%1\" --rest");
    CHyperLinkStatic link;
    link.setText("https://example.org/?q=1 2");
    link.SubclassStatic();
    // A result above 32 means success. The opener's own status 4 is not seen once the registered
    // program has been started.
    EXPECT_GT(link.GotoURL(link.GetURL(), 5), 32);
    // The browser runs on its own after GotoURL has returned, so its arguments are polled for.
    ASSERT_TRUE(WaitFor([&] { return ReadLines(browser + ".args").size() == 2; }, 5000));
    // "%1" was replaced by the address, blank included, as one argument. What follows it in the
    // registered command, here "--rest", is not passed on.
    EXPECT_EQ(ReadLines(browser + ".args"),
              (std::vector<std::string>{"-new", "https://example.org/?q=1 2"}));

    // Without the class the opener's failure stands.
    registry::DeleteKey(RegHive::CurrentUser, "Software\\Classes\\htmlfile");
    // The extension still names its class, but the class has no command any more. The opener's
    // status 4 then comes out as 31, the same as status 3 in the test above.
    EXPECT_EQ(link.GotoURL(link.GetURL(), 5), 31);
}

TEST_F(ControlsTest, TheSplashGoesAtTheFirstKeyWhichNobodyElseSees)
{
    // Switched off, ShowSplashScreen creates no window at all, so Instance stays null.
    CSplashScreen::EnableSplashScreen(false);
    CSplashScreen::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashScreen::Instance(), nullptr);

    CSplashScreen::EnableSplashScreen(true);
    CSplashScreen::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashScreen::Instance(), nullptr);
    EXPECT_TRUE(CSplashScreen::Instance()->isVisible());
    EXPECT_EQ(CSplashScreen::Instance()->size(), LoadBitmapResource(IDB_SPLASH).size());

    QLineEdit edit;
    edit.show();
    // The key is sent to the edit field, not to the splash. The splash still closes on it and
    // swallows it: no "a" arrives, while the "b" after it does.
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_EQ(CSplashScreen::Instance(), nullptr);
    EXPECT_EQ(edit.text(), "");
    QTest::keyClick(&edit, Qt::Key_B);
    EXPECT_EQ(edit.text(), "b");

    // An accelerator pressed while the splash shows only closes it; the next one runs.
    int runs = 0;
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &edit);
    QObject::connect(&shortcut, &QShortcut::activated, [&runs] { ++runs; });
    // A shortcut fires only while its window is the active one.
    QApplication::setActiveWindow(&edit);
    CSplashScreen::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashScreen::Instance(), nullptr);
    // QTest presses Control first and F after it. The splash is already closed by Control when F
    // arrives, and F has to be held back all the same for the count to stay 0.
    QTest::keyClick(&edit, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(CSplashScreen::Instance(), nullptr);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(edit.text(), "b");
    QTest::keyClick(&edit, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);

    // The modifier that closed it may still be held long after the window has gone.
    CSplashScreen::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashScreen::Instance(), nullptr);
    // The pointer turns null when the window is destroyed, which happens later than Instance
    // turning null.
    QPointer<QWidget> splash = CSplashScreen::Instance();
    QTest::keyPress(&edit, Qt::Key_Control);
    EXPECT_EQ(CSplashScreen::Instance(), nullptr);
    // Carries out the postponed deletion now. What holds back the keys must therefore not live in
    // the splash window, which no longer exists when Control+F follows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    QTest::keyClick(&edit, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    // With Control released the holding back ends, and the same combination runs the shortcut: the
    // count goes from 1 to 2.
    QTest::keyRelease(&edit, Qt::Key_Control);
    QTest::keyClick(&edit, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(edit.text(), "b");

    // A release that never reached the program (it went to another window) holds nothing back:
    // the next key pressed without the modifier shows that it is up.
    CSplashScreen::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashScreen::Instance(), nullptr);
    QTest::keyPress(&edit, Qt::Key_Control);
    EXPECT_EQ(CSplashScreen::Instance(), nullptr);
    // C arrives without Control among its modifiers, which proves that Control is up. The key
    // itself is not lost: the text grows from "b" to "bc".
    QTest::keyClick(&edit, Qt::Key_C);
    EXPECT_EQ(edit.text(), "bc");
    QTest::keyClick(&edit, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(runs, 3);
}

TEST_F(ControlsTest, TheSplashGoesByItselfAfterThreeSeconds)
{
    // Measured rather than slept: a loaded machine may wake the test late, never the timer early.
    QElapsedTimer clock;
    // The clock starts before the splash is shown, so the measured time cannot be shorter than the
    // time the splash was up.
    clock.start();
    // The switch is static and outlives a test, so it is set here instead of being left to what an
    // earlier test did.
    CSplashScreen::EnableSplashScreen(true);
    CSplashScreen::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashScreen::Instance(), nullptr);
    EXPECT_TRUE(WaitFor([] { return CSplashScreen::Instance() == nullptr; }, 10000));
    // The lower limit allows 10 ms less than the nominal 3000. The 10000 ms above only bound the
    // wait.
    EXPECT_GE(clock.elapsed(), 2990);
}
