// Helpers that the tests share: temporary folders, whole files, environment variables and a
// registry sandbox.
#include "testsupport.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

TempFolder::TempFolder(const std::string& prefix)
{
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / (prefix + "-XXXXXX")).string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr)
        return;
    // The real path, so that it compares equal with what the programs under test resolve.
    const std::filesystem::path real = std::filesystem::canonical(pattern, ec);
    m_path = ec ? pattern : real.string();
}

TempFolder::~TempFolder()
{
    if (m_path.empty())
        return;
    // Folders that a test made read-only must be writable again to be emptied.
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(m_path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_path, ec);
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // A read that fails half-way throws from the stream buffer: a /proc entry of a process that
    // ends while it is read fails so (ESRCH).
    try {
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value)
    : m_name(name)
{
    if (const char* previous = std::getenv(name.c_str()))
        m_previous = previous;
    Set(value);
}

ScopedEnv::~ScopedEnv()
{
    Set(m_previous);
}

void ScopedEnv::Set(const std::optional<std::string>& value)
{
    if (value)
        ::setenv(m_name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

namespace
{

// Where a hive of the sandbox lies. Without a folder it lies below a file, where it can never be
// made, so that a test never reaches the real hives.
std::string HivePath(const TempFolder& folder, const std::string& name)
{
    return (folder.Path().empty() ? std::string("/dev/null") : folder.Path()) + "/" + name;
}

} // namespace

RegistrySandbox::RegistrySandbox(const std::string& userHive, const std::string& machineHive)
    : m_folder("ostrakine-registry"), m_user(HivePath(m_folder, userHive)),
      m_machine(HivePath(m_folder, machineHive)), m_userVariable("OSTRAKINE_HKCU", m_user),
      m_machineVariable("OSTRAKINE_HKLM", m_machine)
{
}

bool RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
               const std::function<bool()>& what)
{
    return RunWithDeadline([&] {
               if (::setgroups(groups.size(), groups.data()) != 0 ||
                   ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
                   return 2;
               return what() ? 0 : 1;
           }) == 0;
}

int RunWithDeadline(const std::function<int()>& what, std::chrono::seconds deadline)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(what());
    if (pid < 0)
        return -2;
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

FifoDeadline::FifoDeadline(std::string path, std::chrono::milliseconds deadline)
    : m_path(std::move(path))
{
    m_thread = std::thread([this, deadline] {
        std::unique_lock lock(m_lock);
        if (m_wake.wait_for(lock, deadline, [this] { return m_done; }))
            return;
        m_fired = true;
        // Each open of this end lets a waiting reader through; a reader that comes later finds
        // the FIFO without a writer and reads its end at once.
        while (!m_done) {
            const int fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
        }
    });
}

FifoDeadline::~FifoDeadline()
{
    {
        std::lock_guard lock(m_lock);
        m_done = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

} // namespace testsupport
