// The toolkit's main dialog.
#include "appdlg.h"

#include "animatedstatic.h"
#include "appaboutdlg.h"
#include "appimage.h"
#include "bitmapstatic.h"
#include "colorlabel.h"
#include "controlid.h"
#include "debugdownloaddlg.h"
#include "debugsetupdlg.h"
#include "flashdownloaddlg.h"
#include "flashprogramdlg.h"
#include "flashsetupdlg.h"
#include "hoverbutton.h"
#include "midiconvertdlg.h"
#include "midisavedlg.h"
#include "promptservice.h"
#include "terminalwnd.h"
#include "toolkitres.h"
#include "windowmessage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace
{

// Runs the main window: it builds the controls, starts the debug, flash and MIDI flows as chains
// of modal dialogs, and keeps the one debug session. SetDebugSession is the single place where a
// session starts or ends, and m_session, the buttons and the console change together there. The
// link's state comes back as registered window messages, which event() unpacks and hands to
// OnConnect, OnDisconnect and OnTerminalExit. Those fill or clear the status labels and run the
// indicator timer. Each flow disables the buttons while its dialogs are open, and its handler
// checks them again because shortcuts call the same handlers.
constexpr int ICON_WIDTH = 32;
constexpr int ICON_HEIGHT = 40;
// Images of the button strip: normal 0 to 5, disabled 6 to 11.
constexpr int IMG_DEBUG = 0, IMG_FLASH = 1, IMG_MIDI = 2, IMG_EXIT = 3, IMG_SESSION = 4,
              IMG_ABOUT = 5, IMG_DISABLED = 6;

const char* const ABOUT_MENU_TEXT = "&About Ostrakine Toolkit...";

// The size is in pixels, so it does not follow the screen's font resolution. The style hint leads
// Qt to a typewriter-like font where Courier New is not installed.
QFont CourierNew12()
{
    QFont font("Courier New");
    font.setPixelSize(12);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

} // namespace

CAppDlg::CAppDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Ostrakine toolkit");
    SetControlId(this, IDD);
    OnInitDialog();
}

CAppDlg::~CAppDlg() = default;

// Cuts one picture out of the button strip and makes its magenta pixels transparent. Index 7, the
// disabled Flash picture (1 + 6), starts at x = 7 * 32 = 224. A strip that is not loaded gives a
// null pixmap.
QPixmap CAppDlg::ButtonImage(int index) const
{
    if (m_buttonImages.isNull())
        return {};
    // The image list treats magenta as transparent.
    QImage image = m_buttonImages.copy(index * ICON_WIDTH, 0, ICON_WIDTH, ICON_HEIGHT)
                       .convertToFormat(QImage::Format_ARGB32);
    // The conversion to ARGB32 above makes each pixel one QRgb, which the cast relies on. The
    // comparison masks out alpha, so magenta matches whatever its alpha is, and 0 makes the pixel
    // fully transparent.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (TRANSPARENT_COLOR & 0x00FFFFFF))
                line[x] = 0;
    }
    return QPixmap::fromImage(image);
}

// Creates the controls, wires them and lays them out. The constructor calls it once; a second call
// would create a second set of controls and connections.
void CAppDlg::OnInitDialog()
{
    setWindowIcon(QIcon(QPixmap::fromImage(LoadBitmapResource(IDR_MAINFRAME))));

    // Each button shows its name below its icon, and its tool tip names the key that does the
    // same.
    auto makeButton = [this](int id, const char* name, const char* tip) {
        auto* button = new CHoverButton(this);
        SetControlId(button, id);
        button->setText(name);
        // All buttons are measured with the word "About", not their own names, so they come out
        // equally large. If that word is 36 pixels wide and the font 14 high, each button is 36 +
        // 16 = 52 by 40 + 14 + 10 = 64.
        const QFontMetrics metrics(QApplication::font("QMessageBox"));
        button->setFixedSize(std::max(ICON_WIDTH, metrics.horizontalAdvance("About")) + 16,
                             ICON_HEIGHT + metrics.height() + 10);
        // Without this, a push button in a dialog can become the default button and be pressed by
        // Enter.
        button->setAutoDefault(false);
        // A click on a button must not take the keyboard focus away from the console.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(name);
        button->setToolTip(tip);
        return button;
    };
    m_debug = makeButton(IDC_DEBUG, "Debug", "Debug (Ctrl+D)");
    m_flash = makeButton(IDC_FLASH, "Flash", "Flash (Ctrl+F)");
    m_midi = makeButton(IDC_MIDI, "MIDI", "MIDI (Ctrl+M)");
    m_exit = makeButton(IDC_EXIT, "Exit", "Exit");
    m_about = makeButton(IDC_ABOUT, "About", "About");
    connect(m_debug, &QPushButton::clicked, this, &CAppDlg::OnDebug);
    connect(m_flash, &QPushButton::clicked, this, &CAppDlg::OnFlash);
    connect(m_midi, &QPushButton::clicked, this, &CAppDlg::OnMidi);
    connect(m_exit, &QPushButton::clicked, this, &CAppDlg::OnExit);
    connect(m_about, &QPushButton::clicked, this, &CAppDlg::OnAbout);

    // The accelerator table: Ctrl+D, Ctrl+F and Ctrl+M.
    auto accelerator = [this](const QKeySequence& key, void (CAppDlg::*handler)()) {
        // The shortcut belongs to the dialog, not to a button, so it also fires while the button
        // is disabled. That is why OnDebug, OnFlash and OnMidi test isEnabled() themselves.
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    accelerator(QKeySequence(Qt::CTRL | Qt::Key_D), &CAppDlg::OnDebug);
    accelerator(QKeySequence(Qt::CTRL | Qt::Key_F), &CAppDlg::OnFlash);
    accelerator(QKeySequence(Qt::CTRL | Qt::Key_M), &CAppDlg::OnMidi);

    m_indicator = new CAnimatedStatic(this);
    SetControlId(m_indicator, IDC_INDICATOR);
    // One column makes the strip vertical, with one frame per row. The strip has to be loaded
    // before sizeHint() is read below, since an empty indicator reports 16 x 16 instead of its
    // frame size.
    m_indicator->LoadStrip(IDB_INDICATOR, 1, INDICATOR_FRAMES);
    m_indicator->setFixedSize(m_indicator->sizeHint());

    m_connection = new QLabel(this);
    SetControlId(m_connection, IDC_CONNECTION);
    m_identity = new QLabel(this);
    SetControlId(m_identity, IDC_IDENTITY);
    m_identity->setFont(CourierNew12());
    QPalette red = m_identity->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_identity->setPalette(red);
    m_state = new QLabel(this);
    SetControlId(m_state, IDC_STATE);

    m_application = new CColorLabel(this);
    SetControlId(m_application, IDC_APPLICATION);
    m_application->SetDrawFrame(false);
    m_application->SetTextColor(0xFF0000);

    m_title = new CBitmapStatic(this);
    SetControlId(m_title, IDC_TITLE);
    m_title->SetBitmap(LoadBitmapResource(IDB_TITLE));
    m_title->setFixedSize(m_title->sizeHint());

    m_console = new CTerminalWnd(this);
    SetControlId(m_console, IDC_CONSOLE);
    m_console->setEnabled(false);

    // The filter lets eventFilter build these tips when they are asked for, so they follow the
    // current text of the controls and need no update when it changes.
    for (QWidget* tool : {static_cast<QWidget*>(m_application), static_cast<QWidget*>(m_connection),
                          static_cast<QWidget*>(m_identity), static_cast<QWidget*>(m_state),
                          static_cast<QWidget*>(m_indicator)})
        tool->installEventFilter(this);

    // The strip must be loaded before the first ButtonImage call, which returns an empty pixmap
    // without it.
    m_buttonImages = LoadBitmapResource(IDB_BUTTONS);
    m_debug->SetIcons(ButtonImage(IMG_DEBUG), QPixmap(), ButtonImage(IMG_DEBUG + IMG_DISABLED),
                      ICON_WIDTH, ICON_HEIGHT);
    m_flash->SetIcons(ButtonImage(IMG_FLASH), QPixmap(), ButtonImage(IMG_FLASH + IMG_DISABLED),
                      ICON_WIDTH, ICON_HEIGHT);
    m_midi->SetIcons(ButtonImage(IMG_MIDI), QPixmap(), ButtonImage(IMG_MIDI + IMG_DISABLED),
                     ICON_WIDTH, ICON_HEIGHT);
    m_exit->SetIcons(ButtonImage(IMG_EXIT), QPixmap(), ButtonImage(IMG_EXIT + IMG_DISABLED),
                     ICON_WIDTH, ICON_HEIGHT);
    m_about->SetIcons(ButtonImage(IMG_ABOUT), QPixmap(), ButtonImage(IMG_ABOUT + IMG_DISABLED),
                      ICON_WIDTH, ICON_HEIGHT);

    auto* header = new QHBoxLayout;
    header->addWidget(m_title);
    header->addWidget(m_application, 1);

    auto* buttons = new QVBoxLayout;
    for (QWidget* button : {m_debug, m_flash, m_midi, m_about, m_exit})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* middle = new QHBoxLayout;
    middle->addLayout(buttons);
    middle->addWidget(m_console, 1);

    auto* status = new QHBoxLayout;
    status->addWidget(m_indicator);
    status->addWidget(m_connection, 1);
    status->addWidget(m_identity);
    status->addWidget(m_state);

    auto* layout = new QVBoxLayout;
    layout->addLayout(header);
    layout->addLayout(middle, 1);
    layout->addLayout(status);
    setLayout(layout);

    // The timer is only prepared here; OnConnect starts it.
    m_indicatorTimer.setInterval(INDICATOR_TIMER_MS);
    connect(&m_indicatorTimer, &QTimer::timeout, this, &CAppDlg::OnIndicatorTimer);
}

// Switches all five buttons alike. A running session needs a different mix, so SetDebugSession
// turns Debug and Exit back on after calling this with false.
void CAppDlg::EnableButtons(bool enable)
{
    for (QWidget* button : {m_debug, m_flash, m_midi, m_exit, m_about})
        button->setEnabled(enable);
}

void CAppDlg::accept()
{
    // Enter does nothing in the main dialog.
}

void CAppDlg::reject()
{
    // Esc does nothing either; only Exit and closing the window end the program.
}

// Closes the window by way of done(), because the base class handler would go through reject(),
// which does nothing here.
void CAppDlg::closeEvent(QCloseEvent* event)
{
    // The event is refused first, so the window stays open if the user keeps the session; done()
    // below ends the dialog otherwise.
    event->ignore();
    if (!CanExit())
        return;
    m_indicatorTimer.stop();
    done(IDCANCEL);
}

void CAppDlg::OnExit()
{
    if (CanExit())
        done(IDCANCEL);
}

// Tells whether the program may end, asking first when a session runs. Yes ends the session, which
// clears m_session and makes the result true; any other answer leaves it set and gives false.
// Without a session there is no question.
bool CAppDlg::CanExit()
{
    if (m_session) {
        MessageBeep(MB_ICONQUESTION);
        if (AfxMessageBox(this, "Are you sure you want to finish the current application?",
                          "Finish the debugging", MB_ICONQUESTION | MB_YESNO) == IDYES)
            SetDebugSession(std::nullopt);
    }
    return !m_session;
}

// Refuses to run during a session, because EnableButtons(true) at the end would also turn on Flash
// and MIDI, which must stay off until the session ends.
void CAppDlg::OnAbout()
{
    if (m_session)
        return;
    EnableButtons(false);
    CAppAboutDlg about(this);
    about.exec();
    EnableButtons(true);
}

// Serves the context menu. It leaves the buttons alone, so unlike OnAbout it can open during a
// session without disturbing their state.
void CAppDlg::OnSysAbout()
{
    CAppAboutDlg about(this);
    about.exec();
}

void CAppDlg::ShowContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* about = menu.addAction(ABOUT_MENU_TEXT);
    about->setData(int(IDM_ABOUTBOX));
    // The About box opens once the menu has closed.
    connect(about, &QAction::triggered, this, &CAppDlg::OnSysAbout, Qt::QueuedConnection);
    menu.exec(globalPos);
}

void CAppDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The console keeps its own mouse; everywhere else the dialog's menu offers About.
    if (m_console->isAncestorOf(childAt(event->pos())) || childAt(event->pos()) == m_console)
        return;
    ShowContextMenu(event->globalPos());
}

// Works as a switch: with a session running it offers to end it, otherwise it goes through setup
// and download and then starts one. The paths chosen in setup stay in m_appPath and m_logPath for
// the session, and a cancelled download clears them again.
void CAppDlg::OnDebug()
{
    if (!m_debug->isEnabled())
        return;
    // Debug stays enabled during a session so that the same button and key can end it. Declining
    // returns the focus to the console.
    if (m_session) {
        MessageBeep(MB_ICONQUESTION);
        if (AfxMessageBox(this, "Are you sure you want to finish the current application?",
                          "Finish the debugging", MB_ICONQUESTION | MB_YESNO) == IDYES)
            SetDebugSession(std::nullopt);
        else
            m_console->setFocus();
        return;
    }

    CAppImage image;
    // Every way out from here on has to pass FreeAppImage, and the early returns must also turn
    // the buttons back on.
    InitAppImage(image);
    EnableButtons(false);
    std::string port;
    {
        // The braces destroy the setup dialog before the download dialog is built, so its results
        // are copied out first.
        CDebugSetupDlg setup(image, this);
        if (setup.exec() != QDialog::Accepted) {
            EnableButtons(true);
            m_console->setEnabled(false);
            FreeAppImage(image);
            return;
        }
        m_appPath = setup.AppPath();
        m_logPath = setup.LogPath();
        port = setup.PortName();
    }
    {
        CDebugDownloadDlg download(m_appPath, port, image, this);
        if (download.exec() != QDialog::Accepted) {
            m_appPath.clear();
            m_logPath.clear();
            EnableButtons(true);
            m_console->setEnabled(false);
            FreeAppImage(image);
            return;
        }
    }
    // The log is opened before the session starts. An empty path means that no log was chosen, and
    // then OpenLog is not called.
    if (!m_logPath.empty())
        m_console->OpenLog(m_logPath);
    // This sets the buttons for either outcome, so there is no EnableButtons(true) here; one would
    // undo the session's selection.
    SetDebugSession(port);
    FreeAppImage(image);
}

// Runs setup, download and programming in turn, each only if the one before it was accepted. All
// paths meet at the end, where the buttons come back and the image is freed. No session is
// started, so m_appPath is needed only until the download is over and is then cleared.
void CAppDlg::OnFlash()
{
    if (m_session || !m_flash->isEnabled())
        return;
    CAppImage image;
    InitAppImage(image);
    EnableButtons(false);
    std::string port;
    bool ready = false;
    {
        CFlashSetupDlg setup(image, this);
        if (setup.exec() == QDialog::Accepted) {
            m_appPath = setup.AppPath();
            port = setup.PortName();
            ready = true;
        }
    }
    if (ready) {
        bool downloaded = false;
        {
            CFlashDownloadDlg download(m_appPath, port, image, this);
            downloaded = download.exec() == QDialog::Accepted;
        }
        if (downloaded) {
            // Its messages say how it went; the flow ends here either way.
            CFlashProgramDlg program(port, this);
            program.exec();
        }
        m_appPath.clear();
    }
    EnableButtons(true);
    FreeAppImage(image);
}

// Converts to a MIDI file and then saves it; the path from the first dialog is the input of the
// second. Cancelling the conversion skips the save and shows no message.
void CAppDlg::OnMidi()
{
    if (m_session || !m_midi->isEnabled())
        return;
    CAppImage image;
    InitAppImage(image);
    EnableButtons(false);
    std::string midiPath;
    bool ready = false;
    {
        CMidiConvertDlg convert(image, this);
        if (convert.exec() == QDialog::Accepted) {
            midiPath = convert.MidiPath();
            ready = true;
        }
    }
    if (ready) {
        MessageBeep(MB_OK);
        bool saved = false;
        {
            // The image is passed to this dialog too, so it is freed only after both steps.
            CMidiSaveDlg save(midiPath, image, this);
            saved = save.exec() == QDialog::Accepted;
        }
        if (saved)
            AfxMessageBox(this, "OK. File saved successfully.", "MIDI file",
                          MB_ICONINFORMATION | MB_OK);
        else
            AfxMessageBox(this, "Cannot save MIDI file.", "ERROR", MB_ICONERROR | MB_OK);
    }
    EnableButtons(true);
    FreeAppImage(image);
}

// Starts a session on the given port, or ends the current one when there is no value. An empty
// string still counts as a port; only std::nullopt means the end. Ending is also the clean-up
// after a failed start, so it must work when no session was opened.
void CAppDlg::SetDebugSession(const std::optional<std::string>& port)
{
    if (port) {
        if (!m_console->OpenSession(*port)) {
            // The port went away between the download and the session: say so and go back to
            // idle, rather than sit in a session that talks to nobody.
            m_session = true;
            // This call drops the paths, closes the log that OnDebug may have opened and turns the
            // buttons on. It runs before the message box, so the dialog is already idle while the
            // box is up.
            SetDebugSession(std::nullopt);
            MessageBeep(MB_ICONERROR);
            AfxMessageBox(this, "Cannot connect with Ostrakine.", "ERROR: port unavailable",
                          MB_ICONERROR | MB_OK);
            return;
        }
        m_console->setFocus();
        m_console->RequestIdentity();
        m_session = true;
        m_debug->SetIcon(ButtonImage(IMG_SESSION), ICON_WIDTH, ICON_HEIGHT);
        // The order matters: everything goes off first, then the two buttons that make sense in a
        // session come back. Debug ends the session, and Exit asks about it through CanExit.
        EnableButtons(false);
        m_debug->setEnabled(true);
        m_exit->setEnabled(true);
        return;
    }
    m_appPath.clear();
    m_logPath.clear();
    m_console->CloseSession();
    m_console->OpenLog(std::nullopt);
    m_session = false;
    // Brings back the normal Debug picture, which the session had replaced.
    m_debug->SetIcons(ButtonImage(IMG_DEBUG), QPixmap(), ButtonImage(IMG_DEBUG + IMG_DISABLED),
                      ICON_WIDTH, ICON_HEIGHT);
    EnableButtons(true);
}

// Builds the status line from the identity. The model test yields 1 or 0, which is used both as
// model number and as first build part; the other parts are hexadecimal. An IMFS model with build
// bytes 2 and 31 gives "model#01 (build 1.02.1F)".
std::string CAppDlg::ConnectionText(const LinkIdentity& identity)
{
    const int imfs = IsImfsModel(identity.Model()) ? 1 : 0;
    char text[96];
    std::snprintf(text, sizeof text, " Connected to Ostrakine model#%02X (build %d.%02X.%02X)",
                  imfs, imfs, identity.BuildHigh(), identity.BuildLow());
    return text;
}

// Puts hyphens after the second and the eighth character: "ABCDEFGHIJ" becomes "AB-CDEFGH-IJ". A
// shorter name gets only the hyphens it reaches, so "AB" becomes "AB-".
std::string CAppDlg::IdentityText(const LinkIdentity& identity)
{
    const std::string name = identity.Name();
    std::string text;
    for (size_t i = 0; i < name.size(); ++i) {
        // A zero character ends the text, as it ends the formatted string.
        if (name[i] == '\0')
            break;
        text += name[i];
        if (i == 1 || i == 7)
            text += '-';
    }
    return text;
}

// Shows the link's state and sets the indicator moving. Without an identity the two labels made
// from it keep their text. The application path is the one OnDebug stored before the session.
void CAppDlg::OnConnect(const std::string& status, const std::optional<LinkIdentity>& identity)
{
    if (identity) {
        m_connection->setText(QString::fromStdString(ConnectionText(*identity)));
        m_identity->setText(QString::fromLatin1(IdentityText(*identity).c_str()));
    }
    m_application->setText(QString::fromStdString(m_appPath));
    m_state->setText(QString::fromStdString(status));
    m_indicatorTimer.start(INDICATOR_TIMER_MS);
}

// Undoes what OnConnect shows. Clearing the identity label also turns the indicator's tool tip
// back to "Not connected", since ToolTipFor goes by that text.
void CAppDlg::OnDisconnect()
{
    m_indicatorTimer.stop();
    m_application->clear();
    m_connection->clear();
    m_identity->clear();
    m_state->clear();
}

// Handles a session that ended from the terminal's side. The session is closed before the message
// appears, so the dialog is already idle behind it. Any reason other than TERMINAL_EXIT_LOST is
// reported as a restart.
void CAppDlg::OnTerminalExit(int reason)
{
    SetDebugSession(std::nullopt);
    // Ending the session has just enabled the buttons, so they are switched off again for as long
    // as the message is open.
    EnableButtons(false);
    // A minimized window is restored first, so that the user sees the message together with its
    // dialog.
    if (isMinimized())
        showNormal();
    MessageBeep(MB_ICONERROR);
    if (reason == TERMINAL_EXIT_LOST)
        AfxMessageBox(this, "TIMEOUT: Communication lost with Ostrakine.", "ERROR: timeout",
                      MB_ICONERROR | MB_OK);
    else
        AfxMessageBox(this, "System has been restarted.", "ERROR: reset", MB_ICONERROR | MB_OK);
    EnableButtons(true);
}

void CAppDlg::OnIndicatorTimer()
{
    // Counts through the frames and starts over after the last: with 4 frames it runs 0, 1, 2, 3,
    // 0. The number therefore stays within the range that SetFrame accepts.
    m_frame = m_frame >= INDICATOR_FRAMES - 1 ? 0 : m_frame + 1;
    m_indicator->SetFrame(m_frame);
}

// The indicator has no text, so its tip is derived from the identity label. QLabel controls show
// their own text, cut to 255 characters, and anything else gives an empty string, which
// eventFilter takes as no tip.
QString CAppDlg::ToolTipFor(QWidget* control) const
{
    if (control == m_indicator)
        return m_identity->text().isEmpty() ? "Not connected" : "Connected";
    QString text;
    if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    return text.left(255);
}

bool CAppDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = ToolTipFor(qobject_cast<QWidget*>(watched));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, qobject_cast<QWidget*>(watched));
        // Returning true stops the event here, so the control does not handle the tool tip a
        // second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Receives the registered messages and passes other events to QDialog. The event types are looked
// up by name at run time, once each, so they are compared with ifs; a switch would need constants.
bool CAppDlg::event(QEvent* event)
{
    static const QEvent::Type connectMsg = RegisterWindowMessage(APPDLG_CONNECT_MSG);
    static const QEvent::Type disconnectMsg = RegisterWindowMessage(APPDLG_DISCONNECT_MSG);
    static const QEvent::Type exitMsg = RegisterWindowMessage(APPDLG_TERMINAL_EXIT_MSG);
    if (event->type() == connectMsg) {
        auto* message = static_cast<CWindowMessage*>(event);
        // The status travels as a pointer inside the message, so its text must stay valid until
        // this handler has run. OnConnect receives it as a std::string, and a null pointer becomes
        // an empty one.
        const char* status = reinterpret_cast<const char*>(message->WParam());
        std::optional<LinkIdentity> identity;
        // The pointer form of any_cast gives null instead of throwing when the payload is empty or
        // of another type; identity then stays empty and OnConnect leaves its labels alone.
        if (const auto* record = std::any_cast<LinkIdentity>(&message->Payload()))
            identity = *record;
        OnConnect(status ? status : "", identity);
        return true;
    }
    if (event->type() == disconnectMsg) {
        OnDisconnect();
        return true;
    }
    if (event->type() == exitMsg) {
        OnTerminalExit(int(static_cast<CWindowMessage*>(event)->WParam()));
        return true;
    }
    return QDialog::event(event);
}
