// Support of the toolkit's window tests.
#include "uitestsupport.h"

#include "linkprotocol.h"
#include "linktestsupport.h"
#include "windowmessage.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <any>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Gives window tests a private environment and ways to act on user interface that blocks its
// caller. TempRegistry redirects the registry hives and the port names through environment
// variables. SimUnitProcess then replaces one of those port variables with the device of its
// running unit, so the registry object has to be constructed first. The dialog and menu helpers
// arm a poll and return, and must be called before the code that opens the window. A unit's
// transcript is read back from its file on each request.
extern char** environ;

TempRegistry::TempRegistry()
{
    char pattern[] = "/tmp/toolkit_test_XXXXXX";
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? std::string(tmp) + "/toolkit_test_XXXXXX" : pattern;
    // mkdtemp overwrites the X characters in place and so needs a writable, null-terminated
    // buffer. If it fails, m_folder stays empty and the destructor removes nothing.
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()))
        m_folder = buffer.data();
    // The old value is copied before setenv runs, because setenv may invalidate the pointer from
    // getenv. The flag tells an unset variable from one set to an empty string, so that the
    // destructor can restore either state.
    if (const char* old = std::getenv("OSTRAKINE_HKCU")) {
        m_hadHive = true;
        m_oldHive = old;
    }
    setenv("OSTRAKINE_HKCU", (m_folder + "/user.reg").c_str(), 1);
    setenv("OSTRAKINE_HKLM", (m_folder + "/machine.reg").c_str(), 1);
    for (int n = 1; n <= 8; ++n)
        setenv(("OSTRAKINE_COM" + std::to_string(n)).c_str(),
               (m_folder + "/no-such-port-" + std::to_string(n)).c_str(), 1);
}

TempRegistry::~TempRegistry()
{
    if (m_hadHive)
        setenv("OSTRAKINE_HKCU", m_oldHive.c_str(), 1);
    else
        unsetenv("OSTRAKINE_HKCU");
    if (!m_folder.empty()) {
        const std::string command = "rm -rf '" + m_folder + "'";
        // The folder is ours and its name has no quote.
        (void)!std::system(command.c_str());
    }
}

void WhenModal(int dialogId, std::function<bool(QDialog*)> action, int timeoutMs)
{
    testsupport::WhenModal(
        [dialogId](QDialog* dialog) {
            // The control id is matched as the decimal object name: id 102 finds a dialog named
            // "102". A dialog that exists but is not yet shown does not match.
            return dialog->objectName() == QString::number(dialogId) && dialog->isVisible();
        },
        std::move(action), timeoutMs, false);
}

void ChooseFromNextMenu(std::string* text)
{
    // The timer has no parent and outlives this call, so the handler has to dispose of it. The
    // string behind text must stay valid until the menu has been handled.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, text] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // Stopped before the action is triggered: an action that runs its own event loop would
            // otherwise let the timer fire again. deleteLater postpones the deletion until the
            // handler has returned.
            poll->stop();
            poll->deleteLater();
            *text = menu->actions().front()->text().toStdString();
            menu->actions().front()->trigger();
            menu->close();
        }
    });
    poll->start(10);
}

int MessageRecorder::Count(const std::string& name) const
{
    int count = 0;
    for (const Message& message : messages)
        count += message.name == name;
    return count;
}

bool MessageRecorder::event(QEvent* event)
{
    for (const char* name : {APPDLG_CONNECT_MSG, APPDLG_DISCONNECT_MSG, APPDLG_TERMINAL_EXIT_MSG}) {
        // The event types are obtained at run time from the message names, so they cannot be the
        // labels of a switch.
        if (event->type() == RegisterWindowMessage(name)) {
            const auto* message = static_cast<CWindowMessage*>(event);
            // any_cast on a pointer gives null when the payload has another type, where the form
            // on a reference would throw.
            messages.push_back({name, message->WParam(),
                                std::any_cast<LinkIdentity>(&message->Payload()) != nullptr});
            return true;
        }
    }
    return QWidget::event(event);
}

SimUnitProcess::SimUnitProcess(int comNumber, const std::string& folder,
                               std::vector<std::string> options)
    : m_com(comNumber), m_transcript(folder + "/transcript-" + std::to_string(comNumber) + ".txt"),
      m_savedImage(folder + "/received-" + std::to_string(comNumber) + ".bin")
{
    std::vector<std::string> args = {"--transcript", m_transcript,      "--save-image",
                                     m_savedImage,   "--exit-after-ms", "120000"};
    // The caller's options follow the defaults.
    args.insert(args.end(), options.begin(), options.end());
    m_unit = std::make_unique<linktest::SimUnit>(args);
    // The port variable changes only when the unit started; otherwise the name keeps leading where
    // it did.
    if (m_unit->Ok())
        setenv(("OSTRAKINE_COM" + std::to_string(comNumber)).c_str(), Device().c_str(), 1);
}

// Defined here because the header only declares SimUnit, and unique_ptr needs the complete type to
// delete it.
SimUnitProcess::~SimUnitProcess() = default;

void SimUnitProcess::Stop()
{
    m_unit->Stop();
}

bool SimUnitProcess::Started() const
{
    return m_unit->Ok();
}

const std::string& SimUnitProcess::Device() const
{
    return m_unit->Device();
}

std::vector<std::string> SimUnitProcess::Transcript() const
{
    std::vector<std::string> lines;
    // A transcript that cannot be opened gives an empty list.
    std::ifstream in(m_transcript);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> SimUnitProcess::TranscriptLines(const std::string& prefix) const
{
    std::vector<std::string> lines;
    for (const std::string& line : Transcript())
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

std::vector<int> SimUnitProcess::HostCodes() const
{
    std::vector<int> codes;
    for (const std::string& line : TranscriptLines("host message ")) {
        // The prefix is 13 characters long: "host message 4 17" leaves "4 17", of which 4 is
        // dropped and 17 kept. A line without a second number adds 0.
        std::istringstream in(line.substr(13));
        long k = 0;
        int code = 0;
        in >> k >> code;
        codes.push_back(code);
    }
    return codes;
}
