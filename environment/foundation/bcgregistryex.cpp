// A small registry object over the kit's registry store.
#include "bcgregistryex.h"

#include "registrystore.h"

namespace
{

// Holds a hive choice, a key path and an open flag, and hands each registry operation on to the
// store with that path. Opening comes first: reads and writes of values and the listing of
// sub-keys return false until OpenFromRoot has succeeded.
RegHive HiveOf(bool localMachine)
{
    return localMachine ? RegHive::LocalMachine : RegHive::CurrentUser;
}

} // namespace

CBCGRegistryEx::CBCGRegistryEx(bool localMachine, bool readOnly)
    : m_localMachine(localMachine), m_readOnly(readOnly)
{
}

CBCGRegistryEx::~CBCGRegistryEx() = default;

bool CBCGRegistryEx::OpenFromRoot(const std::string& keyPath)
{
    // The old key is dropped before the new one is tried, so a failed open leaves the object
    // without a current key.
    Close();
    const RegHive hive = HiveOf(m_localMachine);
    const bool ok =
        m_readOnly ? registry::KeyExists(hive, keyPath) : registry::CreateKey(hive, keyPath);
    if (!ok)
        return false;
    m_key = keyPath;
    m_open = true;
    return true;
}

void CBCGRegistryEx::Close()
{
    m_open = false;
    m_key.clear();
}

bool CBCGRegistryEx::ReadSubKeys(std::vector<std::string>& names) const
{
    // Cleared first, so a failure leaves an empty list, not the caller's old names.
    names.clear();
    if (!m_open)
        return false;
    auto keys = registry::EnumKeys(HiveOf(m_localMachine), m_key);
    if (!keys)
        return false;
    names = std::move(*keys);
    return true;
}

bool CBCGRegistryEx::Read(const std::string& name, std::string& value) const
{
    if (!m_open)
        return false;
    // On a false return the caller's value is left untouched; the DWORD overload does the same.
    auto text = registry::GetString(HiveOf(m_localMachine), m_key, name);
    if (!text)
        return false;
    value = std::move(*text);
    return true;
}

bool CBCGRegistryEx::Read(const std::string& name, uint32_t& value) const
{
    if (!m_open)
        return false;
    auto dword = registry::GetDword(HiveOf(m_localMachine), m_key, name);
    if (!dword)
        return false;
    value = *dword;
    return true;
}

bool CBCGRegistryEx::Write(const std::string& name, const std::string& value)
{
    if (!m_open || m_readOnly)
        return false;
    return registry::SetString(HiveOf(m_localMachine), m_key, name, value);
}

bool CBCGRegistryEx::Write(const std::string& name, uint32_t value)
{
    if (!m_open || m_readOnly)
        return false;
    return registry::SetDword(HiveOf(m_localMachine), m_key, name, value);
}

bool CBCGRegistryEx::DeleteKeyFromRoot(const std::string& keyPath)
{
    // Needs no open key, since the path counts from the hive's root; the current key and the open
    // flag stay as they are.
    if (m_readOnly)
        return false;
    return registry::DeleteKey(HiveOf(m_localMachine), keyPath);
}
