// The application object: Qt set-up and the profile functions.
#include "winapp.h"

#include "deferredicons.h"
#include "doctemplate.h"
#include "document.h"
#include "fileidentity.h"
#include "recentfilelist.h"
#include "registrystore.h"
#include "sessionbus.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace
{
// Carries a program from the display check through Qt set-up, InitInstance and the event loop to
// its exit code. The profile functions turn a section and entry into a registry path below AppKey,
// so SetRegistryKey has to come before the first of them. Document requests go to the registered
// templates, which do the opening, saving and closing. The recent-file list is optional, and the
// calls that use it do nothing until LoadStdProfileSettings has made one.
CWinApp* g_app = nullptr;

// A variable that is set but empty counts as not set.
bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}
} // namespace

CWinApp* AfxGetApp()
{
    return g_app;
}

CWinApp::CWinApp(std::string appName) : m_appName(std::move(appName))
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    // Templates go in reverse order of registration, while AfxGetApp still gives this object to
    // code their destructors run.
    for (auto it = m_templates.rbegin(); it != m_templates.rend(); ++it)
        delete *it;
    m_templates.clear();
    // A later application object may have taken the pointer over; it must then stay.
    if (g_app == this)
        g_app = nullptr;
}

bool CWinApp::HasDisplay()
{
    if (EnvSet("QT_QPA_PLATFORM") || EnvSet("WAYLAND_DISPLAY"))
        return true;
    if (!EnvSet("DISPLAY"))
        return false;
    // A local X display (":0", "unix:0.0") listens on its socket; without it Qt would abort.
    // Remote displays are left to Qt.
    const std::string display = std::getenv("DISPLAY");
    // Takes the display number out of a local name: "unix:0.0" gives "0.0", then "0", and the
    // socket looked for is /tmp/.X11-unix/X0. A name with a host, such as "host:10.0", takes the
    // else branch and counts as usable without a check.
    std::string number;
    if (display.rfind(':', 0) == 0)
        number = display.substr(1);
    else if (display.rfind("unix:", 0) == 0)
        number = display.substr(5);
    else
        return true;
    number = number.substr(0, number.find('.'));
    // What is not a plain number cannot be turned into a socket name, so Qt decides.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return true;
    struct stat info = {};
    return stat(("/tmp/.X11-unix/X" + number).c_str(), &info) == 0;
}

int CWinApp::Run(int& argc, char** argv)
{
    if (!HasDisplay()) {
        std::string program = argc > 0 && argv[0] ? argv[0] : m_appName;
        // Keeps the part after the last slash: "/usr/bin/osw" gives "osw". Without a slash npos +
        // 1 wraps to 0 and the whole name stays.
        program = program.substr(program.find_last_of('/') + 1);
        std::fprintf(stderr,
                     "%s: no display to show windows on (DISPLAY or WAYLAND_DISPLAY "
                     "names none that is running)\n",
                     program.c_str());
        return 1;
    }
    // QApplication keeps a reference to argc, which is why Run takes it by reference; argc and
    // argv must outlive this object.
    QApplication app(argc, argv);
    SkipUnreachableSessionBus();
    // The window need not wait for the style's icons of bars that overflow.
    QApplication::setStyle(new CDeferredIconStyle);
    QApplication::setApplicationName(QString::fromStdString(m_appName));
    int code = 0;
    // A start that handed its work to a running instance returns true without a main window:
    // it ends at once instead of waiting in an event loop that no window would ever end.
    if (InitInstance() && m_pMainWnd != nullptr)
        code = QApplication::exec();
    // Runs even when InitInstance gave false, and while the QApplication still exists.
    const int exitCode = ExitInstance();
    // A non-zero code from the event loop wins over that of ExitInstance.
    return code != 0 ? code : exitCode;
}

void CWinApp::SetRegistryKey(const std::string& company)
{
    m_company = company;
}

std::string CWinApp::AppKey() const
{
    return "Software\\" + m_company + "\\" + m_appName;
}

int CWinApp::GetProfileInt(const std::string& section, const std::string& entry,
                           int defaultValue) const
{
    const auto value = registry::GetDword(RegHive::CurrentUser, AppKey() + "\\" + section, entry);
    // Stored as an unsigned 32-bit value, so a negative number survives the round trip: -1 is
    // written as 0xFFFFFFFF and read back as -1.
    return value ? static_cast<int>(*value) : defaultValue;
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& defaultValue) const
{
    const auto value = registry::GetString(RegHive::CurrentUser, AppKey() + "\\" + section, entry);
    return value ? *value : defaultValue;
}

std::optional<std::vector<uint8_t>> CWinApp::GetProfileBinary(const std::string& section,
                                                              const std::string& entry) const
{
    const auto value = registry::GetValue(RegHive::CurrentUser, AppKey() + "\\" + section, entry);
    // A value of another type counts as missing, not as raw bytes.
    if (!value || value->type != REG_BINARY)
        return std::nullopt;
    return value->data;
}

bool CWinApp::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return registry::SetDword(RegHive::CurrentUser, AppKey() + "\\" + section, entry,
                              static_cast<uint32_t>(value));
}

bool CWinApp::WriteProfileString(const std::string& section, const std::string& entry,
                                 const std::string& value)
{
    return registry::SetString(RegHive::CurrentUser, AppKey() + "\\" + section, entry, value);
}

bool CWinApp::WriteProfileBinary(const std::string& section, const std::string& entry,
                                 const void* bytes, size_t size)
{
    return registry::SetValue(RegHive::CurrentUser, AppKey() + "\\" + section, entry,
                              RegValue::Binary(bytes, size));
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    // From here on the application owns the template and deletes it in its destructor, so the
    // caller must neither delete it nor add it twice.
    if (docTemplate != nullptr)
        m_templates.push_back(docTemplate);
}

CDocument* CWinApp::OpenDocumentFile(const std::string& path)
{
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    for (CDocTemplate* docTemplate : m_templates) {
        CDocument* open = nullptr;
        const CDocTemplate::Confidence match = docTemplate->MatchDocType(path, open);
        // Strictly greater, so among equal matches the template registered first wins. One that
        // answers noAttempt is never chosen, as the search starts from that value.
        if (match > bestMatch) {
            bestMatch = match;
            best = docTemplate;
        }
        // No other template can do better than the one that already has the file open.
        if (match == CDocTemplate::yesAlreadyOpen)
            break;
    }
    if (best == nullptr)
        return nullptr;
    return best->OpenDocumentFile(path, true, DocReuse::ActivateOpen);
}

bool CWinApp::SaveAllModified()
{
    // Stops at the first refusal; templates before it have already been asked, and their documents
    // may have been saved.
    for (CDocTemplate* docTemplate : m_templates)
        if (!docTemplate->SaveAllModified())
            return false;
    return true;
}

void CWinApp::CloseAllDocuments(bool endSession)
{
    for (CDocTemplate* docTemplate : m_templates)
        docTemplate->CloseAllDocuments(endSession);
}

void CWinApp::LoadStdProfileSettings(int count, UINT firstId)
{
    // No entries means no list at all, which the other recent-file functions test for.
    if (count <= 0) {
        m_pRecentFileList.reset();
        return;
    }
    m_pRecentFileList =
        std::make_unique<CRecentFileList>(firstId, "Recent File List", "File%d", count);
    m_pRecentFileList->ReadList(*this);
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList(*this);
}

void CWinApp::AddToRecentFileList(const std::string& path)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

bool CWinApp::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    static const CCmdMap<CWinApp> map = {
        CCmdEntry<CWinApp>::Command(ID_APP_EXIT, &CWinApp::OnAppExit),
    };
    return DispatchCmdMsg(this, map, id, code, ui);
}

void CWinApp::OnAppExit()
{
    // close() sends a close event, which the window may refuse; the program then goes on running.
    if (m_pMainWnd != nullptr)
        m_pMainWnd->close();
}
