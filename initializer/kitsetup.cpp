// Sets a machine up for the kit: the machine's settings (Cygwin mounts and the kit's version) and
// the kit's root "/Ostrakine.sdk", adding only what is missing and never replacing what is there.
#include "kitsetup.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "registrystore.h"
#include "settingsinitializer.h"

namespace
{

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The whole file's bytes, or nothing when it cannot be read (a missing file reads as empty).
std::optional<std::string> FileBytes(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    std::string bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

} // namespace

CKitSetup::CKitSetup(std::string kitFolder, uint32_t version, std::string kitRoot)
    : m_kitFolder(std::move(kitFolder)), m_version(version), m_kitRoot(std::move(kitRoot))
{
}

bool CKitSetup::IsKit(const std::string& folder)
{
    struct stat st = {};
    return ::stat((folder + "/make/common.mak").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void CKitSetup::MakeKitRoot()
{
    namespace fs = std::filesystem;
    struct stat st = {};
    if (::lstat(m_kitRoot.c_str(), &st) == 0) {
        // A kit, or a link that someone made: it stays. A link into nothing is worth a word.
        if (!IsKit(m_kitRoot)) {
            std::error_code error;
            const fs::path target = fs::read_symlink(m_kitRoot, error);
            m_problems.push_back(
                Quoted(m_kitRoot) +
                (error ? " is no kit"
                       : " leads to " + Quoted(target.string()) + ", which is no kit") +
                "; it is left alone, so projects cannot be built");
        }
        return;
    }
    // symlink never replaces: made by another program meanwhile, what that one made stays.
    if (::symlink(m_kitFolder.c_str(), m_kitRoot.c_str()) == 0) {
        m_done.push_back("Made " + Quoted(m_kitRoot) + " a link to the kit " + Quoted(m_kitFolder) +
                         ".");
        return;
    }
    if (errno == EACCES || errno == EPERM || errno == EROFS) {
        m_needsRights = true;
        m_problems.push_back("Cannot make the link " + Quoted(m_kitRoot) + " to " +
                             Quoted(m_kitFolder) + ": " + std::strerror(errno) + ".");
    } else if (errno != EEXIST) {
        m_problems.push_back("Cannot make the link " + Quoted(m_kitRoot) + ": " +
                             std::strerror(errno) + ".");
    }
}

std::vector<std::string> CKitSetup::AddMissing(RegHiveTree& machine) const
{
    // The mount of the kit's root names the path that leads to the kit, so that the kit's own
    // paths in the tools' messages translate to themselves.
    const std::string kitNative = IsKit(m_kitRoot) ? m_kitRoot : m_kitFolder;
    const std::string mounts = MountsKey;
    std::vector<std::string> added;
    RegKeyNode& root = machine.Root();
    auto addString = [&](const std::string& key, const char* name, const std::string& text,
                         const std::string& what) {
        RegKeyNode& node = root.CreateKey(key);
        if (node.FindValue(name))
            return;
        node.SetValue(name, RegValue::String(text));
        added.push_back(what);
    };
    addString(mounts, "cygdrive prefix", "/cygdrive", "the cygdrive prefix");
    addString(mounts + "\\/", "native", "/", "the mount \"/\"");
    addString(mounts + "\\" + KitRoot, "native", kitNative,
              "the mount \"/Ostrakine.sdk\" (" + Quoted(kitNative) + ")");
    RegKeyNode& company = root.CreateKey(CompanyKey);
    if (!company.FindValue("Version")) {
        company.SetValue("Version", RegValue::Dword(m_version));
        added.push_back("the kit's version");
    }
    return added;
}

bool CKitSetup::MachineComplete() const
{
    struct stat st = {};
    if (::lstat(m_kitRoot.c_str(), &st) != 0)
        return false;
    std::optional<RegHiveTree> machine = registry::Load(RegHive::LocalMachine);
    return machine && AddMissing(*machine).empty();
}

void CKitSetup::CompleteMachineSettings()
{
    std::vector<std::string> added;
    auto edit = [&](RegHiveTree& machine) {
        added = AddMissing(machine);
        return !added.empty();
    };
    // Read first: a machine that is set up is left alone without asking for any rights.
    const std::string path = registry::HivePath(RegHive::LocalMachine);
    std::optional<RegHiveTree> machine = registry::Load(RegHive::LocalMachine);
    if (machine && AddMissing(*machine).empty())
        return;
    if (!registry::Update(RegHive::LocalMachine, edit)) {
        m_needsRights = m_needsRights || ::access(path.c_str(), W_OK) != 0;
        m_problems.push_back("Cannot write the machine's settings " + Quoted(path) + ".");
        return;
    }
    std::string list;
    for (size_t i = 0; i < added.size(); ++i)
        list += (i == 0 ? "" : i + 1 == added.size() ? " and " : ", ") + added[i];
    m_done.push_back("Added to the machine's settings " + Quoted(path) + ": " + list + ".");
}

void CKitSetup::CompleteUserSettings()
{
    const std::string path = registry::HivePath(RegHive::CurrentUser);
    const std::optional<std::string> before = FileBytes(path);
    CSettingsInitializer initializer;
    switch (initializer.Run()) {
    case InitOk:
        if (FileBytes(path) != before)
            m_done.push_back("Brought the user's settings " + Quoted(path) +
                             " up to date with the kit.");
        return;
    case InitNoUserKey:
        m_problems.push_back("Cannot write the user's settings " + Quoted(path) + ".");
        return;
    default:
        m_problems.push_back("The machine's settings lack the kit's mount or version, so the "
                             "user's settings were not brought up to date.");
        return;
    }
}
