// Shared pieces of the build tests: an output view and an output document that keep what they
// are given, whole files, and a registry seeded with the kit's mounts.
#include "buildtestsupport.h"

#include "cygwinmounts.h"
#include "registrystore.h"

#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace buildtest
{

// Both vectors grow by one entry under the same lock, so the returned index fits either: the first
// line after a Clear gets 0, the next 1.
int CMemoryLineSink::AddLine(const std::string& line, int image)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.push_back(line);
    m_images.push_back(image);
    m_changed.notify_all();
    return static_cast<int>(m_lines.size()) - 1;
}

void CMemoryLineSink::SetItemImage(int item, int image)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // An item outside the list is ignored, such as -1 or an index from before a Clear.
    if (item >= 0 && item < static_cast<int>(m_images.size()))
        m_images[item] = image;
}

void CMemoryLineSink::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.clear();
    m_images.clear();
}

std::vector<std::string> CMemoryLineSink::Lines() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lines;
}

std::vector<int> CMemoryLineSink::Images() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_images;
}

bool CMemoryLineSink::WaitForLine(const std::string& text, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The condition is tested before any waiting, so a line already there counts and a time-out of
    // 0 is a plain search. Waiting releases the lock, which lets AddLine in.
    return m_changed.wait_for(lock, timeout, [&] {
        for (const std::string& line : m_lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    });
}

void CRecordingReceiver::AddOutputInfo(const COutputInfo& info)
{
    int image = 0;
    if (info.kind == OUTPUT_KIND_ERROR || info.kind == OUTPUT_KIND_WARNING ||
        info.kind == OUTPUT_KIND_INCLUDED)
        image = info.kind;
    // Called before m_lock is taken, so this lock is not held while the view takes its own.
    if (m_view)
        m_view->SetItemImage(info.item, image);
    std::lock_guard<std::mutex> lock(m_lock);
    m_records.push_back(info);
}

void CRecordingReceiver::ClearOutputInfos()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_records.clear();
    ++m_clears;
}

std::vector<COutputInfo> CRecordingReceiver::Records() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_records;
}

int CRecordingReceiver::ClearCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_clears;
}

void WriteFile(const std::string& path, const std::string& text, bool executable)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::WriteWholeFile(path, text);
    if (executable)
        ::chmod(path.c_str(), 0755);
}

std::string ReadFile(const std::string& path)
{
    // LiveProcesses relies on the empty result: a process that ends between the listing and the
    // read is skipped.
    return testsupport::ReadWholeFile(path).value_or("");
}

void SeedMounts(const std::string& sdkDir)
{
    static std::once_flag once;
    // The first call's sdkDir counts; later calls ignore theirs. The hives must exist before the
    // values are set, and ReadCygwinMounts comes last because it reads those values.
    std::call_once(once, [&] {
        // The hives live as long as the test program and are removed at its end.
        static testsupport::RegistrySandbox hives;
        const std::string mounts = CYGWIN_MOUNTS_KEY;
        registry::SetString(RegHive::CurrentUser, mounts, "cygdrive prefix", "/cygdrive");
        registry::SetString(RegHive::CurrentUser, mounts + "\\/", "native", "/");
        if (!sdkDir.empty())
            registry::SetString(RegHive::CurrentUser, mounts + "\\/Ostrakine.sdk", "native",
                                sdkDir);
        ReadCygwinMounts();
    });
}

namespace
{
constexpr const char* kKitPath = "/Ostrakine.sdk";
} // namespace

std::string CKitLink::Lock()
{
    // Close-on-exec matters: a flock lasts while any copy of its descriptor is open, so a program
    // left running by a test could otherwise keep it. A repeated call reuses the descriptor and
    // gets the lock at once.
    if (m_lock < 0)
        m_lock = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool locked = false;
    // 3000 tries, 0.1 seconds apart, wait about five minutes. The loop is skipped when the folder
    // could not be opened.
    for (int i = 0; m_lock >= 0 && i < 3000 && !locked; ++i) {
        locked = ::flock(m_lock, LOCK_EX | LOCK_NB) == 0;
        if (!locked)
            ::usleep(100000);
    }
    if (!locked)
        return "another test program keeps \"/Ostrakine.sdk\" busy";
    return {};
}

std::string CKitLink::Clear()
{
    namespace fs = std::filesystem;
    if (std::string busy = Lock(); !busy.empty())
        return busy;
    std::error_code error;
    // Looks at the link itself, not its target, so a dangling link still counts as existing.
    const fs::file_status status = fs::symlink_status(kKitPath, error);
    if (!fs::exists(status)) {
        // What the suite makes there goes again.
        m_existed = false;
        m_changed = true;
        return {};
    }
    if (!fs::is_symlink(status))
        return "\"/Ostrakine.sdk\" exists and is no link; it is left alone";
    if (::geteuid() != 0)
        return "only root may take the link \"/Ostrakine.sdk\" away for a while";
    m_previous = fs::read_symlink(kKitPath, error).string();
    if (error || !fs::remove(kKitPath, error))
        return "cannot take the link \"/Ostrakine.sdk\" away";
    // Set only once the link is gone: after a failure above, Restore leaves the path alone and
    // just releases the lock.
    m_existed = true;
    m_changed = true;
    return {};
}

std::string CKitLink::Make(const std::string& kitDir)
{
    namespace fs = std::filesystem;
    if (std::string busy = Lock(); !busy.empty())
        return busy;
    // Throws when kitDir does not exist. The result is absolute, as a relative link target would
    // be resolved from "/".
    const fs::path kit = fs::canonical(kitDir);
    std::error_code error;
    // Compares what the paths lead to. On a match m_changed stays false, so Restore leaves the
    // link alone, but the lock is held until then.
    if (fs::equivalent(kKitPath, kit, error))
        return {};
    if (::geteuid() != 0)
        return "\"/Ostrakine.sdk\" does not lead to the stand-in kit, and only root may "
               "make the link";
    m_existed = fs::is_symlink(fs::symlink_status(kKitPath, error));
    if (m_existed)
        m_previous = fs::read_symlink(kKitPath, error).string();
    else if (fs::exists(fs::symlink_status(kKitPath, error)))
        return "\"/Ostrakine.sdk\" exists and is no link; it is left alone";
    if (!Point(kit.string()))
        return "cannot make the link \"/Ostrakine.sdk\"";
    m_changed = true;
    return {};
}

void CKitLink::Restore()
{
    // The path is put back before the lock goes; in the other order, another test program's new
    // link could be overwritten. A second call does nothing.
    if (m_changed) {
        std::error_code error;
        if (m_existed)
            Point(m_previous);
        else
            std::filesystem::remove(kKitPath, error);
        m_changed = false;
    }
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

bool CKitLink::Point(const std::string& target)
{
    namespace fs = std::filesystem;
    const std::string temporary = std::string(kKitPath) + ".link-" + std::to_string(::getpid());
    std::error_code error;
    // A leftover of the same name, possible when a process number is reused, would make
    // create_symlink fail.
    fs::remove(temporary, error);
    fs::create_symlink(target, temporary, error);
    if (!error)
        fs::rename(temporary, kKitPath, error);
    if (error)
        fs::remove(temporary, error);
    return !error;
}

} // namespace buildtest
