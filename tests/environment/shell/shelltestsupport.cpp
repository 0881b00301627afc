// Support of the shell's window tests.
#include "shelltestsupport.h"

#include "childframe.h"
#include "cmdtarget.h"
#include "customizesheet.h"
#include "document.h"
#include "mainframe.h"
#include "options.h"
#include "splashwnd.h"
#include "textdoc.h"
#include "textedit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

// Matches by QObject::inherits, so a dialog of a class derived from className is found as well.
void WhenModal(const char* className, std::function<bool(QDialog*)> action, int timeoutMs)
{
    // A copy for the predicate to own: the caller's buffer need not last until a dialog shows.
    const std::string name = className;
    testsupport::WhenModal([name](QDialog* dialog) { return dialog->inherits(name.c_str()); },
                           std::move(action), timeoutMs, true);
}

// Puts a script named xdg-open first in PATH, so a lookup by name runs it. The script writes its
// arguments, each followed by '|' ("a" "b" gives "a|b|"), and renames the file into place so that
// a reader never sees half of it. It touches "done" only after the sleep.
FakeOpener::FakeOpener(int seconds, int status)
{
    char pattern[] = "/tmp/shell_opener_XXXXXX";
    if (mkdtemp(pattern))
        m_folder = pattern;
    const std::string script = m_folder + "/xdg-open";
    // The opener lets go of the test's output at once, so that nobody waits for its sleep.
    std::ofstream(script) << "#!/bin/sh\nexec >/dev/null 2>&1\nprintf '%s|' \"$@\" > \"" << m_folder
                          << "/args.tmp\"\n"
                          << "mv \"" << m_folder << "/args.tmp\" \"" << m_folder << "/args\"\n"
                          << "sleep " << seconds << "\ntouch \"" << m_folder << "/done\"\nexit "
                          << status << "\n";
    chmod(script.c_str(), 0755);
    const char* old = std::getenv("PATH");
    m_oldPath = old ? old : "";
    // The old PATH stays behind the folder: the script itself needs mv, sleep and touch.
    setenv("PATH", (m_folder + ":" + m_oldPath).c_str(), 1);
}

FakeOpener::~FakeOpener()
{
    setenv("PATH", m_oldPath.c_str(), 1);
    for (const char* file : {"/xdg-open", "/args", "/args.tmp", "/done"})
        unlink((m_folder + file).c_str());
    // rmdir takes only an empty folder, hence the files go first.
    rmdir(m_folder.c_str());
}

// Empty as long as the script has not put its file in place.
std::string FakeOpener::Args() const
{
    std::ifstream in(ArgsFile());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

CApp::TextDocumentType SourceDocuments()
{
    return {[] { return new CTextDoc; }, [] { return new CChildFrame; },
            [](QWidget* parent) { return new CTextEdit(parent); }};
}

// Hidden actions are left out, a separator reads "-", and texts keep their '&' mnemonics.
std::vector<std::string> MenuTexts(QMenu* menu)
{
    std::vector<std::string> texts;
    for (QAction* action : menu->actions())
        if (action->isVisible())
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return texts;
}

RunningOsw::RunningOsw(CApp::TextDocumentType documents)
{
    CApp::SetTextDocumentType(std::move(documents));
    // theOptions outlives a single run, so values left by an earlier one are dropped first.
    theOptions = COptions();
    theOptions.LoadSaveOptions(false);
    theOptions.m_ShowSplash = 0;
    theOptions.m_StartUp = 0;
    theOptions.LoadSaveOptions(true);
}

RunningOsw::~RunningOsw()
{
    Stop();
}

bool RunningOsw::Start()
{
    app = std::make_unique<CApp>();
    const bool started = app->InitInstance();
    // Taken even when InitInstance fails, so that Stop can still bring the frame down.
    frame = app->GetMainFrame();
    return started && frame;
}

// Can run again after an explicit call, as the destructor does: frame and app are null by then.
void RunningOsw::Stop()
{
    // The modeless Customize sheet goes before the main frame whose bars and menus it edits.
    if (CCustomizeSheet* sheet = CCustomizeSheet::GetOpenSheet())
        delete sheet;
    if (frame) {
        // Loops over a copy of the list, with the modified flags cleared so that closing has no
        // changes to ask about.
        if (app->m_pTextTemplate)
            for (CDocument* doc : std::vector<CDocument*>(app->m_pTextTemplate->GetDocuments()))
                doc->SetModifiedFlag(false);
        frame->close();
        // The closed document windows go first: they still know the main frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frame;
        frame = nullptr;
    }
    if (app)
        app->ExitInstance();
    if (CSplashWnd::Instance())
        CSplashWnd::HideSplash();
    // processEvents alone does not deliver deferred deletes here, so they are sent explicitly
    // while app still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    app.reset();
}

// Asks as a menu item would, through the frame's command routing; needs a successful Start before
// it.
bool RunningOsw::Enabled(UINT id)
{
    CCmdUI ui(id, CCmdUI::Kind::MenuItem);
    UpdateCommandState(*frame, ui);
    return ui.m_bEnabled;
}

int RunningOsw::Checked(UINT id)
{
    CCmdUI ui(id, CCmdUI::Kind::MenuItem);
    UpdateCommandState(*frame, ui);
    return ui.m_nCheck;
}
