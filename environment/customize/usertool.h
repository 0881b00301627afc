// CUserTool: one external program of the Tools menu (label, command, arguments, initial folder)
// and how osw starts it: a program directly, a document or folder through the desktop's opener.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CProject;
class CView;
class QWidget;

class CUserTool
{
  public:
    // What the placeholders stand for when the tool runs. Empty strings count as absent: their
    // placeholders stay as typed.
    struct Context {
        std::string projectDirectory;
        std::string documentPath;
        int line = -1; // 1-based; negative: no source view
        std::string selection;
    };

    // What running the tool comes to.
    struct Launch {
        enum class Kind { Program, Document, Missing };
        Kind kind = Kind::Missing;
        std::string command;                // the command with its placeholders expanded
        std::string program;                // Program: the file that is executed
        std::vector<std::string> arguments; // Program: argv after the program
        std::string directory;              // the initial folder, expanded (empty: ours)
    };

    std::string m_strLabel;
    std::string m_strCommand;
    std::string m_strArguments;
    std::string m_strInitialDirectory;

    bool operator==(const CUserTool&) const = default;

    // The placeholder values of the running IDE: the open project's folder, and the active
    // source view's document, caret line and selection (or word at the caret).
    static Context CurrentContext();
    // Where CurrentContext looks: the open project and the active view. The program sets them;
    // without them the context is empty.
    struct ContextSource {
        std::function<CProject*()> openProject;
        std::function<CView*()> activeView;
    };
    static void SetContextSource(ContextSource source);

    // Expands and resolves the tool for the context. The arguments are split into words first
    // (blanks separate, double quotes group) and the placeholders are expanded inside each word,
    // so a path or a selection holding blanks or quotes stays one argument. A command without a
    // "/" is looked up on PATH. An executable file is a program; any other existing file or
    // folder, or an address with "://", is a document for the desktop's opener.
    Launch Prepare(const Context& context) const;

    // Starts the tool with the running IDE's placeholder values; true when it was started. A
    // missing command or a start that failed is told in a message box over owner.
    bool Invoke(QWidget* owner = nullptr) const;
    bool Invoke(const Context& context, QWidget* owner) const;
};
