// Shared pieces of the build tests: an output view and an output document that keep what they
// are given, whole files, and a registry seeded with the kit's mounts.
#include "buildtestsupport.h"

#include "cygwinmounts.h"
#include "registrystore.h"

#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace buildtest {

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
    return testsupport::ReadWholeFile(path).value_or("");
}

void SeedMounts(const std::string& sdkDir)
{
    static std::once_flag once;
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

} // namespace buildtest
