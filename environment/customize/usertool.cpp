// One user tool: placeholders expanded inside each argument, started without a shell.
#include "usertool.h"

#include "childprocess.h"
#include "codepage1252.h"
#include "commandids.h"
#include "document.h"
#include "expandcommandmacros.h"
#include "loadresstring.h"
#include "pathhelpers.h"
#include "project.h"
#include "promptservice.h"
#include "shellopen.h"
#include "textview.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr unsigned IDS_TOOL_NO_COMMAND = 464;
constexpr unsigned IDS_TOOL_CANNOT_INVOKE = 465;

// An empty value is an absent one: its placeholders stay as the user typed them.
const char* ValueOrAbsent(const std::string& value)
{
    return value.empty() ? nullptr : value.c_str();
}

std::string Expand(const std::string& text, const CUserTool::Context& context)
{
    return ExpandCommandMacros(text.c_str(), ValueOrAbsent(context.projectDirectory),
                               ValueOrAbsent(context.documentPath), context.line,
                               ValueOrAbsent(context.selection));
}

bool IsAddress(const std::string& command)
{
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]*://");
    return scheme.match(QString::fromStdString(command)).hasMatch();
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// A bare name is a program on PATH, as the desktop's launchers find it; a name not found there
// is taken as it stands (relative to our folder).
std::string ResolveCommand(const std::string& command)
{
    if (command.find('/') != std::string::npos)
        return command;
    const char* path = std::getenv("PATH");
    for (const std::string& folder : childprocess::SplitSearchPath(path ? path : "")) {
        // An empty entry would mean the current folder; a tool is never taken from there.
        if (!folder.empty() && folder.front() == '/') {
            const std::string candidate = folder + "/" + command;
            if (IsExecutableFile(candidate))
                return candidate;
        }
    }
    return command;
}

void ReportCannotInvoke(QWidget* owner, const std::string& command)
{
    std::string text = LoadResString(IDS_TOOL_CANNOT_INVOKE);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, command);
    AfxMessageBox(owner, text, LoadResString(IDR_MAINFRAME), MB_OK | MB_ICONERROR);
}

// Where CurrentContext looks, as the program set it.
CUserTool::ContextSource& Source()
{
    static CUserTool::ContextSource source;
    return source;
}

} // namespace

void CUserTool::SetContextSource(ContextSource source)
{
    Source() = std::move(source);
}

CUserTool::Context CUserTool::CurrentContext()
{
    Context context;
    const ContextSource& source = Source();
    if (source.openProject)
        if (CProject* project = source.openProject())
            context.projectDirectory = GetPathDirectory(project->GetPathName());
    if (auto* view = dynamic_cast<CTextView*>(source.activeView ? source.activeView() : nullptr)) {
        if (CDocument* document = view->GetDocument())
            context.documentPath = document->GetPathName();
        context.line = view->GetCursorPos().y + 1;
        std::string word;
        view->GetWordOrSelection(word);
        // Document text is single-byte; arguments are handed to programs as UTF-8.
        context.selection = cp1252::ToQString(word).toStdString();
    }
    return context;
}

CUserTool::Launch CUserTool::Prepare(const Context& context) const
{
    Launch launch;
    launch.command = Expand(m_strCommand, context);
    launch.directory = Expand(m_strInitialDirectory, context);
    // Split first, expand inside each word: what a value brings in can never add an argument.
    for (const std::string& word : childprocess::SplitArguments(m_strArguments))
        launch.arguments.push_back(Expand(word, context));

    if (launch.command.empty())
        return launch;
    if (IsAddress(launch.command)) {
        launch.kind = Launch::Kind::Document;
        return launch;
    }
    const std::string file = NativePath(ResolveCommand(launch.command));
    struct stat info = {};
    if (stat(file.c_str(), &info) != 0)
        return launch;
    if (S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0) {
        launch.kind = Launch::Kind::Program;
        launch.program = file;
        return launch;
    }
    // A document or a folder: the opener gets it as an absolute path, which can never be taken
    // for one of its options.
    launch.kind = Launch::Kind::Document;
    launch.program = QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(file)))
                         .toStdString();
    return launch;
}

bool CUserTool::Invoke(QWidget* owner) const
{
    if (m_strCommand.empty())
        return Invoke(Context(), owner);
    return Invoke(CurrentContext(), owner);
}

bool CUserTool::Invoke(const Context& context, QWidget* owner) const
{
    if (m_strCommand.empty()) {
        AfxMessageBox(owner, LoadResString(IDS_TOOL_NO_COMMAND), LoadResString(IDR_MAINFRAME),
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const Launch launch = Prepare(context);
    switch (launch.kind) {
    case Launch::Kind::Missing:
        ReportCannotInvoke(owner, launch.command);
        return false;
    case Launch::Kind::Program: {
        childprocess::StdHandles handles;
        // What the tool prints goes where ours goes.
        handles.output = STDOUT_FILENO;
        handles.error = STDERR_FILENO;
        pid_t pid = -1;
        const std::string directory =
            launch.directory.empty() ? std::string() : NativePath(launch.directory);
        if (childprocess::Spawn(launch.program, launch.arguments, handles, directory, pid) != 0) {
            ReportCannotInvoke(owner, launch.command);
            return false;
        }
        // Nobody waits for a tool; it is reaped when it ends.
        childprocess::ReapChild(pid);
        return true;
    }
    case Launch::Kind::Document: {
        const std::string target = launch.program.empty() ? launch.command : launch.program;
        QPointer<QWidget> guard(owner);
        const std::string command = launch.command;
        QObject* context = owner ? static_cast<QObject*>(owner) : QCoreApplication::instance();
        // The opener may take a while to answer; the window goes on meanwhile.
        ShellOpenAsync(target, context, [guard, command](const CShellResult& result) {
            if (!result.Succeeded())
                ReportCannotInvoke(guard, command);
        });
        return true;
    }
    }
    return false;
}
