// The toolkit's per-user settings: a small registry class that opens (and creates) its key chain
// at every access, and one function per value below "Settings".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CRegistrySettings
{
  public:
    CRegistrySettings() = default;
    virtual ~CRegistrySettings() = default;

    // Names the keys: "Software\<company>\<application>" of the current user's hive.
    void SetNames(void* instance, const char* company, const char* application);

    // The application key, opened and made where missing; nothing when the store fails.
    std::optional<std::string> OpenAppKey() const;
    // The section key below the application key, opened and made where missing.
    std::optional<std::string> OpenSectionKey(const char* section) const;

    // The value's bytes read as a 32-bit number (at most four bytes, whatever the type), else def.
    int GetInt(const char* section, const char* value, int def) const;
    // The stored text when it fits the buffer with its terminator, else def (also truncated to the
    // buffer). The buffer always ends with a zero.
    void GetString(const char* section, const char* value, const char* def, char* buffer,
                   size_t bufferSize) const;
    bool WriteInt(const char* section, const char* value, int number) const;
    // text null: deletes the value; value null: deletes the section key itself.
    bool WriteString(const char* section, const char* value, const char* text) const;

  private:
    void* m_instance = nullptr;
    char m_company[256] = "Pellwick";
    char m_application[256] = "Ostrakine Toolkit";
};

// The program's settings object (embedded in the application object, named at start-up).
CRegistrySettings& TheRegistrySettings();

// Room of the settings' text buffers, terminator included.
constexpr size_t SETTINGS_BUFFER_SIZE = 256;

int LoadPortIndex();
void SavePortIndex(int index);
void LoadLogPath(std::string& path);
void SaveLogPath(const std::string& path);
void LoadLastFolder(const char* valueName, std::string& folder);
void SaveLastFolder(const char* valueName, const std::string& folder);
