// A small registry object over the kit's registry store: one hive, a current key that every
// open takes from the hive's root, and reads and writes of that key's values and sub-keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CBCGRegistryEx
{
  public:
    // localMachine: the local machine's hive, else the current user's. readOnly: opens never
    // create keys and writes are refused.
    CBCGRegistryEx(bool localMachine, bool readOnly);
    virtual ~CBCGRegistryEx();

    // Makes the key at keyPath below the hive's root the current key. Read-only: false when it
    // does not exist; writable: creates it when missing.
    bool OpenFromRoot(const std::string& keyPath);
    // Forgets the current key.
    void Close();

    // The names of the current key's sub-keys, sorted; false without a current key or when the
    // hive cannot be read.
    bool ReadSubKeys(std::vector<std::string>& names) const;
    // A string value of the current key; false when it is missing or not a string.
    bool Read(const std::string& name, std::string& value) const;
    // A DWORD value of the current key; false when it is missing or not a DWORD.
    bool Read(const std::string& name, uint32_t& value) const;
    bool Write(const std::string& name, const std::string& value);
    bool Write(const std::string& name, uint32_t value);
    // Deletes the key at keyPath below the hive's root with everything below it.
    bool DeleteKeyFromRoot(const std::string& keyPath);

    bool IsLocalMachine() const { return m_localMachine; }
    bool IsOpen() const { return m_open; }

  private:
    bool m_localMachine;
    bool m_readOnly;
    bool m_open = false;
    std::string m_key;
};
