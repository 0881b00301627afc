// The toolkit's registry settings over the kit's registry store.
#include "registrysettings.h"

#include "registrystore.h"

#include <cstring>

namespace
{

// Reads and writes settings as values in the user's hive, under a key built from the company,
// application and section names. SetNames has to come first, because OpenAppKey builds the path
// from the stored names at each call. The getters and setters go through OpenSectionKey, which
// creates missing keys, so even a read can add a key. The functions at the end use the one shared
// object for the port, log path and last folders.
constexpr const char* SETTINGS_SECTION = "Settings";

void CopyName(char (&dest)[256], const char* source)
{
    // strncpy writes no terminator when the source fills the space, hence the explicit one; names
    // are cut at 255 characters.
    std::strncpy(dest, source ? source : "", sizeof dest - 1);
    dest[sizeof dest - 1] = '\0';
}

void CopyText(const char* source, char* buffer, size_t bufferSize)
{
    if (!buffer || bufferSize == 0)
        return;
    std::strncpy(buffer, source ? source : "", bufferSize - 1);
    buffer[bufferSize - 1] = '\0';
}

} // namespace

CRegistrySettings& TheRegistrySettings()
{
    // Made at the first call and shared by all callers, so names set once hold for later reads and
    // writes.
    static CRegistrySettings settings;
    return settings;
}

void CRegistrySettings::SetNames(void* instance, const char* company, const char* application)
{
    m_instance = instance;
    CopyName(m_company, company);
    CopyName(m_application, application);
}

std::optional<std::string> CRegistrySettings::OpenAppKey() const
{
    // A fresh hive file has no "Software" key yet, unlike a Windows account; it is made with the
    // rest.
    const std::string key = std::string("Software\\") + m_company + "\\" + m_application;
    // Creation is tried only when the key is missing; nothing is returned only if that fails too.
    if (!registry::KeyExists(RegHive::CurrentUser, key) &&
        !registry::CreateKey(RegHive::CurrentUser, key))
        return std::nullopt;
    return key;
}

std::optional<std::string> CRegistrySettings::OpenSectionKey(const char* section) const
{
    const auto app = OpenAppKey();
    if (!app || !section)
        return std::nullopt;
    const std::string key = *app + "\\" + section;
    if (!registry::KeyExists(RegHive::CurrentUser, key) &&
        !registry::CreateKey(RegHive::CurrentUser, key))
        return std::nullopt;
    return key;
}

int CRegistrySettings::GetInt(const char* section, const char* value, int def) const
{
    const auto key = OpenSectionKey(section);
    if (!key || !value)
        return def;
    const auto stored = registry::GetValue(RegHive::CurrentUser, *key, value);
    // Data longer than four bytes is no int and gives the default; shorter data is accepted, and
    // empty data reads as 0, not as the default.
    if (!stored || stored->data.size() > 4)
        return def;
    // The lowest byte comes first: 2C 01 00 00 gives 0x12C, which is 300.
    uint32_t number = 0;
    for (size_t i = 0; i < stored->data.size(); ++i)
        number |= uint32_t(stored->data[i]) << (8 * i);
    return static_cast<int>(number);
}

void CRegistrySettings::GetString(const char* section, const char* value, const char* def,
                                  char* buffer, size_t bufferSize) const
{
    const auto key = OpenSectionKey(section);
    if (key && value) {
        const auto stored = registry::GetValue(RegHive::CurrentUser, *key, value);
        // A text stored without its terminator needs room for one as well: cut short, a path
        // would name another file.
        const size_t needed = stored && !stored->data.empty()
                                  ? stored->data.size() + (stored->data.back() != 0 ? 1 : 0)
                                  : 0;
        // A text that does not fit is replaced by the default, not cut. Four characters stored
        // without a terminator need a buffer of five bytes.
        if (needed && needed <= bufferSize) {
            const size_t size = stored->data.size();
            std::memcpy(buffer, stored->data.data(), size);
            // When the data fills the buffer exactly, its last byte is already the terminator, and
            // writing it again there stays within bounds.
            buffer[size < bufferSize ? size : bufferSize - 1] = '\0';
            return;
        }
    }
    CopyText(def, buffer, bufferSize);
}

bool CRegistrySettings::WriteInt(const char* section, const char* value, int number) const
{
    const auto key = OpenSectionKey(section);
    if (!key || !value)
        return false;
    // Negative numbers survive the round trip: -1 is stored as 0xFFFFFFFF and GetInt casts it back
    // to -1.
    return registry::SetDword(RegHive::CurrentUser, *key, value, static_cast<uint32_t>(number));
}

bool CRegistrySettings::WriteString(const char* section, const char* value, const char* text) const
{
    // A null value name deletes the whole section. Only the application key is opened, as
    // OpenSectionKey would create the section just to have it deleted.
    if (!value) {
        const auto app = OpenAppKey();
        return app && section && registry::DeleteKey(RegHive::CurrentUser, *app + "\\" + section);
    }
    const auto key = OpenSectionKey(section);
    if (!key)
        return false;
    // A null text deletes the single value; SaveMruList relies on this to clear old entries.
    if (!text)
        return registry::DeleteValue(RegHive::CurrentUser, *key, value);
    return registry::SetString(RegHive::CurrentUser, *key, value, text);
}

int LoadPortIndex()
{
    // Index 0 is the answer when no port has been saved.
    return TheRegistrySettings().GetInt(SETTINGS_SECTION, "port", 0);
}

void SavePortIndex(int index)
{
    TheRegistrySettings().WriteInt(SETTINGS_SECTION, "port", index);
}

void LoadLogPath(std::string& path)
{
    char buffer[SETTINGS_BUFFER_SIZE];
    TheRegistrySettings().GetString(SETTINGS_SECTION, "log", "", buffer, sizeof buffer);
    // The caller's string is always replaced: it becomes empty when nothing is stored or the path
    // does not fit the buffer.
    path = buffer;
}

void SaveLogPath(const std::string& path)
{
    TheRegistrySettings().WriteString(SETTINGS_SECTION, "log", path.c_str());
}

void LoadLastFolder(const char* valueName, std::string& folder)
{
    char buffer[SETTINGS_BUFFER_SIZE];
    // The value name comes from the caller, so each kind of file dialog can remember a folder of
    // its own.
    TheRegistrySettings().GetString(SETTINGS_SECTION, valueName, "", buffer, sizeof buffer);
    folder = buffer;
}

void SaveLastFolder(const char* valueName, const std::string& folder)
{
    TheRegistrySettings().WriteString(SETTINGS_SECTION, valueName, folder.c_str());
}
