// Support of the toolkit's window tests.
#include "uitestsupport.h"

#include "linkprotocol.h"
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

extern char** environ;

TempRegistry::TempRegistry()
{
    char pattern[] = "/tmp/toolkit_test_XXXXXX";
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? std::string(tmp) + "/toolkit_test_XXXXXX" : pattern;
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()))
        m_folder = buffer.data();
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
            return dialog->objectName() == QString::number(dialogId) && dialog->isVisible();
        },
        std::move(action), timeoutMs, false);
}

void ChooseFromNextMenu(std::string* text)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, text] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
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
        if (event->type() == RegisterWindowMessage(name)) {
            const auto* message = static_cast<CWindowMessage*>(event);
            messages.push_back({name, message->WParam(),
                                std::any_cast<LinkIdentity>(&message->Payload()) != nullptr});
            return true;
        }
    }
    return QWidget::event(event);
}

SimUnitProcess::SimUnitProcess(int comNumber, const std::string& folder,
                               std::vector<std::string> options)
    : m_com(comNumber)
{
    m_transcript = folder + "/transcript-" + std::to_string(comNumber) + ".txt";
    m_savedImage = folder + "/received-" + std::to_string(comNumber) + ".bin";
    std::vector<std::string> args = {std::string(OSTRAKINE_BIN_DIR) + "/sim_unit",
                                     "--transcript",
                                     m_transcript,
                                     "--save-image",
                                     m_savedImage,
                                     "--exit-after-ms",
                                     "120000"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c;
    while (m_pid > 0 && read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    if (line.rfind("PTY ", 0) == 0) {
        m_device = line.substr(4);
        setenv(("OSTRAKINE_COM" + std::to_string(comNumber)).c_str(), m_device.c_str(), 1);
    }
}

SimUnitProcess::~SimUnitProcess()
{
    Stop();
}

void SimUnitProcess::Stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}

std::vector<std::string> SimUnitProcess::Transcript() const
{
    std::vector<std::string> lines;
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
        std::istringstream in(line.substr(13));
        long k = 0;
        int code = 0;
        in >> k >> code;
        codes.push_back(code);
    }
    return codes;
}
