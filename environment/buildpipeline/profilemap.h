// The build configurations by name, with the name of the active one, and its store in the
// user's registry.
#pragma once

#include "profile.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CProfileMap
{
  public:
    CProfileMap() = default;
    CProfileMap(const CProfileMap&) = delete;
    CProfileMap& operator=(const CProfileMap&) = delete;
    virtual ~CProfileMap();

    // Stores a copy under the name; false, changing nothing, when the name is taken. The first
    // configuration added while none is active becomes the active one.
    bool AddProfile(const std::string& name, const CProfile& profile);
    // Names are compared exactly, with regard to case.
    bool ProfileExists(const std::string& name) const;
    bool SetActiveProfile(const std::string& name);
    // The active configuration, or nullptr when the active name names none. Configurations are
    // never removed while the program runs, so the pointer stays valid.
    const CProfile* GetActiveProfile() const;
    // Forgets an active name that names no configuration, then returns it.
    std::string GetActiveProfileName();
    void GetProfileNames(std::vector<std::string>& names) const;

    // Writes "ActiveProfile" below the application key's "Profiles", which is made afresh.
    bool SaveActiveProfile();
    // Reads "ActiveProfile" back and takes it when a configuration of that name exists; false
    // when the key cannot be opened.
    bool LoadActiveProfile();

    // Deletes every configuration and empties the active name.
    void RemoveAll();

    // The registry key that holds "ActiveProfile".
    static std::string GetRegistryKey();

  private:
    std::map<std::string, std::unique_ptr<CProfile>> m_profiles;
    std::string m_activeName;
};

// The build configurations of the environment.
extern CProfileMap g_profiles;
