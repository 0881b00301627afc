// The build configurations by name, with the name of the active one, and its store in the
// user's registry.
#include "profilemap.h"

#include "options.h"
#include "registrystore.h"

CProfileMap g_profiles;

namespace
{

// Below the environment's own key in the user's hive: the key and the value that keep the
// active name.
constexpr const char* kProfilesSection = "Profiles";
constexpr const char* kActiveProfileValue = "ActiveProfile";

} // namespace

CProfileMap::~CProfileMap()
{
    RemoveAll();
}

bool CProfileMap::AddProfile(const std::string& name, const CProfile& profile)
{
    if (ProfileExists(name))
        return false;
    m_profiles.emplace(name, std::make_unique<CProfile>(profile));
    if (m_activeName.empty())
        m_activeName = name;
    return true;
}

bool CProfileMap::ProfileExists(const std::string& name) const
{
    return m_profiles.find(name) != m_profiles.end();
}

bool CProfileMap::SetActiveProfile(const std::string& name)
{
    if (!ProfileExists(name))
        return false;
    m_activeName = name;
    return true;
}

const CProfile* CProfileMap::GetActiveProfile() const
{
    auto found = m_profiles.find(m_activeName);
    return found == m_profiles.end() ? nullptr : found->second.get();
}

std::string CProfileMap::GetActiveProfileName()
{
    if (!ProfileExists(m_activeName))
        m_activeName.clear();
    return m_activeName;
}

void CProfileMap::GetProfileNames(std::vector<std::string>& names) const
{
    names.clear();
    for (const auto& entry : m_profiles)
        names.push_back(entry.first);
}

std::string CProfileMap::GetRegistryKey()
{
    return std::string(OSW_APPLICATION_KEY) + "\\" + kProfilesSection;
}

bool CProfileMap::SaveActiveProfile()
{
    // The key is made afresh, so that nothing but the active name is kept in it. The callers
    // ignore the result; it still tells the truth about the write.
    const std::string key = GetRegistryKey();
    const std::string active = m_activeName;
    return registry::Update(RegHive::CurrentUser, [&](RegHiveTree& tree) {
        tree.Root().DeleteKey(key);
        tree.Root().CreateKey(key).SetValue(kActiveProfileValue, RegValue::String(active));
        return true;
    });
}

bool CProfileMap::LoadActiveProfile()
{
    const std::string key = GetRegistryKey();
    std::optional<RegHiveTree> tree = registry::Load(RegHive::CurrentUser);
    if (!tree)
        return false;
    const RegKeyNode* node = tree->Root().FindKey(key);
    if (!node)
        return false;
    std::string name;
    if (const RegValue* value = node->FindValue(kActiveProfileValue))
        name = value->AsString().value_or(std::string());
    if (ProfileExists(name))
        m_activeName = name;
    return true;
}

void CProfileMap::RemoveAll()
{
    m_profiles.clear();
    m_activeName.clear();
}
