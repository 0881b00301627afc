// The kit's registry: two hives (current user, local machine), each a .reg text file shared by
// every program of the kit, read fresh on each access and written under a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class RegHive { CurrentUser, LocalMachine };

// Value types, numbered as the registry numbers them.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_MULTI_SZ = 7;

// A typed value with its raw bytes. A REG_SZ holds its text and the terminating zero.
struct RegValue {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;

    static RegValue String(std::string_view text);
    static RegValue Dword(uint32_t value);
    static RegValue Binary(const void* bytes, size_t size);

    // The text of a REG_SZ or REG_EXPAND_SZ, up to its first zero; nothing for other types.
    std::optional<std::string> AsString() const;
    // A REG_DWORD of four bytes (little-endian); nothing for other types or sizes.
    std::optional<uint32_t> AsDword() const;

    bool operator==(const RegValue&) const = default;
};

// One key with its values and sub-keys. Names ignore case and keep the case they were made with;
// enumeration is sorted by the lower-cased name.
class RegKeyNode
{
  public:
    // The deepest key path (in keys below the hive's root) that the store reads or makes: a key
    // line of the file that goes deeper is kept as a line it does not understand.
    static constexpr size_t kMaxDepth = 512;

    explicit RegKeyNode(std::string name = {}) : m_name(std::move(name)) {}
    // Takes the tree apart one key at a time: a damaged file's deep chain of keys must not
    // exhaust the stack.
    ~RegKeyNode();
    RegKeyNode(RegKeyNode&&) = default;
    RegKeyNode& operator=(RegKeyNode&& other);

    const std::string& Name() const { return m_name; }
    // Whether the key was made for itself (named by CreateKey or by a key line of the file)
    // rather than only as the parent of one. Only such keys, keys with values or kept lines and
    // keys without sub-keys get a key line of their own in the file; the others come back as
    // parents when it is read.
    bool IsNamed() const { return m_named; }

    const RegKeyNode* FindKey(std::string_view path) const;
    RegKeyNode* FindKey(std::string_view path);
    // Finds or makes every key along the path ("a\b\c"); empty segments are ignored. The key
    // at the end of the path is named (IsNamed).
    RegKeyNode& CreateKey(std::string_view path);
    // Removes the sub-key at the path with everything below it; false when there is none.
    bool DeleteKey(std::string_view path);

    const RegValue* FindValue(std::string_view name) const;
    void SetValue(std::string_view name, RegValue value);
    bool DeleteValue(std::string_view name);

    std::vector<std::string> SubKeyNames() const;
    std::vector<std::string> ValueNames() const;

    // Lines of the file that belong to this key but that the reader could not take as values
    // (and its comments): they are written back as they were read, after the key's values.
    const std::vector<std::string>& VerbatimLines() const { return m_verbatim; }
    void AddVerbatimLine(std::string line) { m_verbatim.push_back(std::move(line)); }

    // A key or value name may hold any character but the control characters (a line break
    // would split its line in the file).
    static bool IsValidName(std::string_view name);
    const std::map<std::string, std::unique_ptr<RegKeyNode>>& SubKeys() const { return m_keys; }
    const std::map<std::string, std::pair<std::string, RegValue>>& Values() const
    {
        return m_values;
    }

  private:
    std::string m_name;
    std::map<std::string, std::unique_ptr<RegKeyNode>> m_keys;        // by lower-cased name
    std::map<std::string, std::pair<std::string, RegValue>> m_values; // by lower-cased name
    std::vector<std::string> m_verbatim;
    bool m_named = false;
};

// A whole hive in memory, with its text form.
class RegHiveTree
{
  public:
    RegKeyNode& Root() { return m_root; }
    const RegKeyNode& Root() const { return m_root; }

    // Parses the .reg text of a hive whose root is named rootName ("HKEY_CURRENT_USER"),
    // tolerant as the format's own import is: a byte-order mark (UTF-8, or UTF-16 text, which
    // is read as UTF-8), a missing header, blank lines, blanks around names, "=" and data, and
    // hex data continued over several lines. Lines that cannot be understood (and the lines
    // below a key of another hive) are kept verbatim in the key where they stand, or before the
    // first key, so that Format writes them back; they make the result false.
    bool Parse(std::string_view text, std::string_view rootName);
    std::string Format(std::string_view rootName) const;

    // Lines before the first key that the reader kept verbatim.
    const std::vector<std::string>& Preamble() const { return m_preamble; }

  private:
    RegKeyNode m_root;
    std::vector<std::string> m_preamble;
};

namespace registry
{

// The file that holds a hive: OSTRAKINE_HKCU / OSTRAKINE_HKLM when set, else
// $XDG_CONFIG_HOME/pellwick/user.reg (~/.config when unset) and /etc/pellwick/machine.reg. The
// home folder is $HOME, else the user's entry in the password database; relative folders in
// these variables are ignored. Empty when the user has no home folder: the user's hive is then
// neither read nor written (a shared folder such as /tmp would let another user plant it).
std::string HivePath(RegHive hive);
const char* HiveRootName(RegHive hive);

// Reads the whole hive. A missing file is an empty hive; nothing when the file cannot be read.
std::optional<RegHiveTree> Load(RegHive hive);

// Changes the hive under an exclusive lock: takes the lock, reads the file again, lets edit change
// the tree and replaces the hive through CSaveFile (savefile.h), unless the file already holds
// the text of the edited tree (and, for the user's hive, its private mode): a write of what is
// stored leaves the file untouched. When edit returns false nothing is written and the result is
// false. False as well when the hive cannot be read or written, or when edit gave a key or value
// a name with a line break: the file is then as it was. Lines of the file that the reader did not
// understand are written back unchanged.
bool Update(RegHive hive, const std::function<bool(RegHiveTree&)>& edit);

// CreateKey and the setters refuse (false, writing nothing) key paths and value names that hold a
// control character, and key paths deeper than RegKeyNode::kMaxDepth.
bool KeyExists(RegHive hive, std::string_view key);
bool CreateKey(RegHive hive, std::string_view key);
bool DeleteKey(RegHive hive, std::string_view key); // recursive; false when there is none
bool DeleteValue(RegHive hive, std::string_view key, std::string_view name);
std::optional<RegValue> GetValue(RegHive hive, std::string_view key, std::string_view name);
bool SetValue(RegHive hive, std::string_view key, std::string_view name, const RegValue& value);
std::optional<std::vector<std::string>> EnumKeys(RegHive hive, std::string_view key);
std::optional<std::vector<std::string>> EnumValues(RegHive hive, std::string_view key);

std::optional<std::string> GetString(RegHive hive, std::string_view key, std::string_view name);
std::optional<uint32_t> GetDword(RegHive hive, std::string_view key, std::string_view name);
bool SetString(RegHive hive, std::string_view key, std::string_view name, std::string_view text);
bool SetDword(RegHive hive, std::string_view key, std::string_view name, uint32_t value);

// Test hook: the next write stops after this many bytes of the temporary file, as a crash would
// (nothing is left behind but the old hive). A negative value turns it off.
void SetWriteFaultForTesting(long long bytes);

} // namespace registry
