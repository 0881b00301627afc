// The file-backed registry store: .reg text hives, locked read-modify-write, atomic replace.
#include "registrystore.h"

#include "nocase.h"
#include "savefile.h"
#include "userfolders.h"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Splits "a\b\c" into its non-empty segments.
std::vector<std::string_view> SplitKey(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

long long g_writeFault = -1;

} // namespace

// --- RegValue ---------------------------------------------------------------------------------

RegValue RegValue::String(std::string_view text)
{
    RegValue v;
    v.type = REG_SZ;
    v.data.assign(text.begin(), text.end());
    v.data.push_back(0);
    return v;
}

RegValue RegValue::Dword(uint32_t value)
{
    RegValue v;
    v.type = REG_DWORD;
    for (int i = 0; i < 4; ++i)
        v.data.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return v;
}

RegValue RegValue::Binary(const void* bytes, size_t size)
{
    RegValue v;
    v.type = REG_BINARY;
    const auto* p = static_cast<const uint8_t*>(bytes);
    v.data.assign(p, p + size);
    return v;
}

std::optional<std::string> RegValue::AsString() const
{
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return std::nullopt;
    std::string text(data.begin(), data.end());
    size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

std::optional<uint32_t> RegValue::AsDword() const
{
    if (type != REG_DWORD || data.size() != 4)
        return std::nullopt;
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
           uint32_t(data[3]) << 24;
}

// --- RegKeyNode -------------------------------------------------------------------------------

RegKeyNode::~RegKeyNode()
{
    std::vector<std::unique_ptr<RegKeyNode>> pending;
    auto detach = [&pending](RegKeyNode& node) {
        for (auto& [lower, child] : node.m_keys)
            pending.push_back(std::move(child));
        node.m_keys.clear();
    };
    detach(*this);
    while (!pending.empty()) {
        std::unique_ptr<RegKeyNode> node = std::move(pending.back());
        pending.pop_back();
        detach(*node);
    }
}

RegKeyNode& RegKeyNode::operator=(RegKeyNode&& other)
{
    if (this != &other) {
        // The old sub-keys go through the destructor, one key at a time.
        RegKeyNode old(std::move(*this));
        m_name = std::move(other.m_name);
        m_keys = std::move(other.m_keys);
        m_values = std::move(other.m_values);
        m_verbatim = std::move(other.m_verbatim);
        m_named = other.m_named;
    }
    return *this;
}

const RegKeyNode* RegKeyNode::FindKey(std::string_view path) const
{
    const RegKeyNode* node = this;
    for (std::string_view part : SplitKey(path)) {
        auto it = node->m_keys.find(ToLowerAscii(part));
        if (it == node->m_keys.end())
            return nullptr;
        node = it->second.get();
    }
    return node;
}

RegKeyNode* RegKeyNode::FindKey(std::string_view path)
{
    return const_cast<RegKeyNode*>(static_cast<const RegKeyNode*>(this)->FindKey(path));
}

RegKeyNode& RegKeyNode::CreateKey(std::string_view path)
{
    RegKeyNode* node = this;
    for (std::string_view part : SplitKey(path)) {
        auto& slot = node->m_keys[ToLowerAscii(part)];
        if (!slot)
            slot = std::make_unique<RegKeyNode>(std::string(part));
        node = slot.get();
    }
    node->m_named = true;
    return *node;
}

bool RegKeyNode::DeleteKey(std::string_view path)
{
    auto parts = SplitKey(path);
    if (parts.empty())
        return false;
    RegKeyNode* parent = this;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        auto it = parent->m_keys.find(ToLowerAscii(parts[i]));
        if (it == parent->m_keys.end())
            return false;
        parent = it->second.get();
    }
    return parent->m_keys.erase(ToLowerAscii(parts.back())) > 0;
}

const RegValue* RegKeyNode::FindValue(std::string_view name) const
{
    auto it = m_values.find(ToLowerAscii(name));
    return it == m_values.end() ? nullptr : &it->second.second;
}

void RegKeyNode::SetValue(std::string_view name, RegValue value)
{
    auto& slot = m_values[ToLowerAscii(name)];
    if (slot.first.empty())
        slot.first = std::string(name);
    slot.second = std::move(value);
}

bool RegKeyNode::DeleteValue(std::string_view name)
{
    return m_values.erase(ToLowerAscii(name)) > 0;
}

std::vector<std::string> RegKeyNode::SubKeyNames() const
{
    std::vector<std::string> names;
    for (const auto& [lower, node] : m_keys)
        names.push_back(node->Name());
    return names;
}

std::vector<std::string> RegKeyNode::ValueNames() const
{
    std::vector<std::string> names;
    for (const auto& [lower, entry] : m_values)
        names.push_back(entry.first);
    return names;
}

// --- Text form --------------------------------------------------------------------------------

namespace
{

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// A REG_SZ is written as a quoted string when its bytes allow: one terminating zero, no other
// zero, no line break.
bool IsPlainString(const RegValue& v)
{
    if (v.type != REG_SZ || v.data.empty() || v.data.back() != 0)
        return false;
    for (size_t i = 0; i + 1 < v.data.size(); ++i) {
        uint8_t c = v.data[i];
        if (c == 0 || c == '\r' || c == '\n')
            return false;
    }
    return true;
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

void AppendHex(std::string& out, const std::vector<uint8_t>& data)
{
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        if (i)
            out += ',';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Writes a kept line as it was read. One whose last line ends in a backslash (a continuation
// that did not continue) gets a blank line after it, which ends it on the next reading too, so
// that no line written after it is taken for its continuation.
void WriteVerbatim(std::string& out, const std::string& line)
{
    out += line;
    out += '\n';
    const size_t last = line.rfind('\n');
    const std::string_view tail =
        TrimBlanks(std::string_view(line).substr(last == std::string::npos ? 0 : last + 1));
    if (!tail.empty() && tail.back() == '\\')
        out += '\n';
}

void FormatValues(std::string& out, const RegKeyNode& node)
{
    for (const auto& [lower, entry] : node.Values()) {
        const auto& [name, value] = entry;
        if (name.empty())
            out += '@';
        else
            AppendQuoted(out, name);
        out += '=';
        if (IsPlainString(value)) {
            AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                               value.data.size() - 1));
        } else if (value.type == REG_DWORD && value.data.size() == 4) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "dword:%08x", *value.AsDword());
            out += buf;
        } else {
            if (value.type == REG_BINARY) {
                out += "hex:";
            } else {
                char buf[24];
                std::snprintf(buf, sizeof buf, "hex(%x):", value.type);
                out += buf;
            }
            AppendHex(out, value.data);
        }
        out += '\n';
    }
    for (const std::string& line : node.VerbatimLines())
        WriteVerbatim(out, line);
    out += '\n';
}

// Writes the key line and values of node and of every key below it, in sorted order, each key
// whose path is path (which grows and shrinks as the walk goes, so no path is copied per key).
void FormatKey(std::string& out, const RegKeyNode& top, std::string path)
{
    using Children = std::map<std::string, std::unique_ptr<RegKeyNode>>;
    struct Frame {
        const RegKeyNode* node;
        Children::const_iterator next;
        size_t pathSize;
    };
    std::vector<Frame> stack;
    auto enter = [&](const RegKeyNode& node) {
        if (node.IsNamed() || !node.Values().empty() || !node.VerbatimLines().empty() ||
            node.SubKeys().empty()) {
            out += '[';
            out += path;
            out += "]\n";
            FormatValues(out, node);
        }
        stack.push_back({&node, node.SubKeys().begin(), path.size()});
    };
    enter(top);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        path.resize(frame.pathSize);
        if (frame.next == frame.node->SubKeys().end()) {
            stack.pop_back();
            continue;
        }
        const RegKeyNode& child = *(frame.next++)->second;
        path += '\\';
        path += child.Name();
        enter(child);
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote. A
// backslash takes the next character as it is. Out is a string or a byte vector; runs without a
// backslash are copied whole.
template <typename Out> bool ParseQuoted(std::string_view text, size_t& pos, Out& out)
{
    if (pos >= text.size() || text[pos] != '"')
        return false;
    ++pos;
    out.clear();
    while (pos < text.size()) {
        size_t stop = pos;
        while (stop < text.size() && text[stop] != '"' && text[stop] != '\\')
            ++stop;
        out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(pos),
                   text.begin() + static_cast<std::ptrdiff_t>(stop));
        pos = stop;
        if (pos >= text.size())
            return false;
        char c = text[pos++];
        if (c == '"')
            return true;
        if (pos >= text.size())
            return false;
        out.push_back(text[pos++]);
    }
    return false;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Comma-separated pairs of hex digits, blanks allowed around them and one comma at the end (a
// continued line that was not continued after all).
bool ParseHexList(std::string_view text, std::vector<uint8_t>& out)
{
    out.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        if (pos + 1 >= text.size())
            return false;
        int hi = HexDigit(text[pos]), lo = HexDigit(text[pos + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
        pos += 2;
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos < text.size()) {
            if (text[pos] != ',')
                return false;
            ++pos;
        }
    }
    return true;
}

// The data after "=", blanks already trimmed from both ends.
bool ParseValueData(std::string_view text, RegValue& value)
{
    if (!text.empty() && text[0] == '"') {
        size_t pos = 0;
        value.type = REG_SZ;
        if (!ParseQuoted(text, pos, value.data) || pos != text.size())
            return false;
        value.data.push_back(0);
        return true;
    }
    if (StartsWithNoCase(text, "dword:")) {
        std::string_view digits = Trim(text.substr(6));
        if (digits.empty() || digits.size() > 8)
            return false;
        uint32_t v = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0)
                return false;
            v = v << 4 | uint32_t(d);
        }
        value = RegValue::Dword(v);
        return true;
    }
    if (StartsWithNoCase(text, "hex:")) {
        value.type = REG_BINARY;
        return ParseHexList(text.substr(4), value.data);
    }
    if (StartsWithNoCase(text, "hex(")) {
        size_t close = text.find("):");
        if (close == std::string_view::npos || close == 4 || close > 12)
            return false;
        uint32_t type = 0;
        for (char c : text.substr(4, close - 4)) {
            int d = HexDigit(c);
            if (d < 0)
                return false;
            type = type << 4 | uint32_t(d);
        }
        value.type = type;
        return ParseHexList(text.substr(close + 2), value.data);
    }
    return false;
}

// A value line: a quoted name or "@", "=", the data; blanks allowed around each.
bool ParseValueLine(std::string_view line, std::string& name, RegValue& value)
{
    size_t p = 0;
    name.clear();
    if (line[0] == '@')
        p = 1;
    else if (!ParseQuoted(line, p, name))
        return false;
    while (p < line.size() && IsBlank(line[p]))
        ++p;
    if (p >= line.size() || line[p] != '=')
        return false;
    return ParseValueData(Trim(line.substr(p + 1)), value);
}

// A line that only goes on with hex data: pairs of digits, commas, blanks, perhaps a backslash.
bool IsHexContinuation(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || HexDigit(line[0]) < 0)
        return false;
    for (char c : line)
        if (HexDigit(c) < 0 && c != ',' && !IsBlank(c) && c != '\\')
            return false;
    return true;
}

void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// The export tools write UTF-16 (little-endian, with its mark); the kit's files are bytes.
std::string Utf16ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 2);
    auto unit = [&](size_t i) {
        return uint32_t(static_cast<uint8_t>(text[i])) | uint32_t(static_cast<uint8_t>(text[i + 1]))
                                                             << 8;
    };
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        uint32_t code = unit(i);
        if (code >= 0xd800 && code < 0xdc00 && i + 3 < text.size()) {
            uint32_t low = unit(i + 2);
            if (low >= 0xdc00 && low < 0xe000) {
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                i += 2;
            }
        }
        AppendUtf8(out, code);
    }
    return out;
}

} // namespace

bool RegKeyNode::IsValidName(std::string_view name)
{
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

std::string RegHiveTree::Format(std::string_view rootName) const
{
    std::string out(kHeader);
    out += "\n\n";
    for (const std::string& line : m_preamble)
        WriteVerbatim(out, line);
    if (!m_preamble.empty())
        out += '\n';
    // Values of the root itself are rare; they are written under the root's own name.
    if (!m_root.Values().empty() || !m_root.VerbatimLines().empty()) {
        out += '[';
        out += rootName;
        out += "]\n";
        FormatValues(out, m_root);
    }
    for (const auto& [lower, child] : m_root.SubKeys())
        FormatKey(out, *child, std::string(rootName) + "\\" + child->Name());
    return out;
}

bool RegHiveTree::Parse(std::string_view input, std::string_view rootName)
{
    m_root = RegKeyNode();
    m_preamble.clear();
    std::string decoded;
    std::string_view text = input;
    if (text.starts_with("\xef\xbb\xbf")) {
        text.remove_prefix(3);
    } else if (text.starts_with("\xff\xfe")) {
        decoded = Utf16ToUtf8(text.substr(2));
        text = decoded;
    }

    bool understood = true;
    RegKeyNode* current = nullptr;
    // Below a key line that names no key of this hive, every line is kept as it stands.
    bool foreign = false;
    size_t pos = 0;
    auto nextLine = [&]() {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Carriage returns at the end are line-end bytes, however many there are.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    };
    auto keep = [&](std::string raw, bool known) {
        if (!known)
            understood = false;
        if (current)
            current->AddVerbatimLine(std::move(raw));
        else
            m_preamble.push_back(std::move(raw));
    };
    // The lines of one entry as they stand (its first and the lines continuing it), copied
    // only when the entry is kept as it was read.
    std::vector<std::string_view> rawLines;
    auto rawText = [&rawLines] {
        std::string raw;
        for (size_t i = 0; i < rawLines.size(); ++i) {
            if (i)
                raw += '\n';
            raw += rawLines[i];
        }
        return raw;
    };
    while (pos < text.size()) {
        std::string_view first = nextLine();
        rawLines.assign(1, first);
        std::string_view line = Trim(first);
        if (line.empty())
            continue;
        if (line == kHeader || line == "REGEDIT4")
            continue;
        if (line[0] == ';') {
            keep(rawText(), true);
            continue;
        }
        // A line break inside a line (a lone carriage return) is no text that we write.
        if (first.find('\r') != std::string_view::npos) {
            keep(rawText(), false);
            continue;
        }
        if (line[0] == '[') {
            std::string_view path =
                line.back() == ']' ? line.substr(1, line.size() - 2) : std::string_view();
            const bool ours = line.back() == ']' &&
                              StartsWithNoCase(path, ToLowerAscii(rootName)) &&
                              (path.size() == rootName.size() || path[rootName.size()] == '\\');
            if (!ours) {
                // Its lines stay together with it, in the key above it.
                keep(rawText(), false);
                foreign = true;
                continue;
            }
            const std::string_view below = path.substr(rootName.size());
            if (SplitKey(below).size() > RegKeyNode::kMaxDepth) {
                // A key this deep is no key of ours: its lines stay as they are, in the key above.
                keep(rawText(), false);
                foreign = true;
                continue;
            }
            foreign = false;
            current = &m_root.CreateKey(below);
            continue;
        }
        // Long hex data goes on over several lines, each but the last ending in a backslash.
        std::string joined;
        std::string_view entry = line;
        while (!entry.empty() && entry.back() == '\\' && pos < text.size()) {
            const size_t save = pos;
            std::string_view more = nextLine();
            if (!IsHexContinuation(more)) {
                // A blank line ends it (and is written after it again, see WriteVerbatim).
                if (!Trim(more).empty())
                    pos = save;
                break;
            }
            if (joined.empty())
                joined = entry;
            joined.pop_back();
            joined += Trim(more);
            entry = joined;
            rawLines.push_back(more);
        }
        std::string name;
        RegValue value;
        if (foreign || !current || !ParseValueLine(entry, name, value)) {
            keep(rawText(), false);
            continue;
        }
        current->SetValue(name, std::move(value));
    }
    return understood;
}

// --- Files ------------------------------------------------------------------------------------

namespace registry
{

namespace
{

// An absolute folder from the environment; relative ones are not trusted.
const char* AbsoluteFolder(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

} // namespace

std::string HivePath(RegHive hive)
{
    if (hive == RegHive::CurrentUser) {
        if (const char* env = std::getenv("OSTRAKINE_HKCU"); env && *env)
            return env;
        if (const char* xdg = AbsoluteFolder("XDG_CONFIG_HOME"))
            return std::string(xdg) + "/pellwick/user.reg";
        const std::string home = userfolders::HomeFolder();
        if (home.empty())
            return {};
        return home + "/.config/pellwick/user.reg";
    }
    if (const char* env = std::getenv("OSTRAKINE_HKLM"); env && *env)
        return env;
    return "/etc/pellwick/machine.reg";
}

const char* HiveRootName(RegHive hive)
{
    return hive == RegHive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

namespace
{

// Reads a whole file; a missing file reads as empty.
std::optional<std::string> ReadFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    std::string text;
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// Says once why the user's settings are neither read nor written.
void ReportNoHome()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::fprintf(stderr,
                     "The user %u has no home folder (neither HOME nor the password database "
                     "names one): the user's settings are neither read nor saved.\n",
                     static_cast<unsigned>(::getuid()));
    });
}

// Reads and parses the hive; text, when given, receives the file's bytes as they were read.
std::optional<RegHiveTree> LoadFrom(RegHive hive, const std::string& path,
                                    std::string* text = nullptr)
{
    if (path.empty()) {
        ReportNoHome();
        return std::nullopt;
    }
    auto read = ReadFile(path);
    if (!read)
        return std::nullopt;
    RegHiveTree tree;
    tree.Parse(*read, HiveRootName(hive));
    if (text)
        *text = std::move(*read);
    return tree;
}

// A name with a line break would break the file into other lines.
bool HoldsLineBreak(std::string_view name)
{
    return name.find_first_of("\r\n") != std::string_view::npos;
}

bool TreeWritable(const RegKeyNode& root)
{
    std::vector<const RegKeyNode*> pending{&root};
    while (!pending.empty()) {
        const RegKeyNode* node = pending.back();
        pending.pop_back();
        for (const auto& [lower, entry] : node->Values())
            if (HoldsLineBreak(entry.first))
                return false;
        for (const auto& [lower, child] : node->SubKeys()) {
            if (HoldsLineBreak(child->Name()))
                return false;
            pending.push_back(child.get());
        }
    }
    return true;
}

bool ValidKeyPath(std::string_view key)
{
    return RegKeyNode::IsValidName(key) && SplitKey(key).size() <= RegKeyNode::kMaxDepth;
}

// Makes the folders above the hive file; the user's own folders are private to the user.
void MakeParentFolders(const std::string& path, mode_t mode)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string dir = path.substr(0, slash);
        ::mkdir(dir.c_str(), mode);
    }
}

// Writes the hive's text; the test hook stops it part way, as a crash would.
bool WriteAll(CSaveFile& file, const std::string& text)
{
    if (g_writeFault < 0)
        return file.Write(text);
    const size_t limit = std::min(text.size(), static_cast<size_t>(g_writeFault));
    g_writeFault = -1;
    file.Write(text.data(), limit);
    file.Fail(EIO);
    return false;
}

} // namespace

std::optional<RegHiveTree> Load(RegHive hive)
{
    return LoadFrom(hive, HivePath(hive));
}

namespace
{

// The hive as last parsed, with the bytes it was parsed from. Every read reads the file again;
// only when its bytes are the same is the tree not parsed again (parsing is what costs with a
// large value, and many values are read one by one).
std::shared_ptr<const RegHiveTree> LoadShared(RegHive hive)
{
    struct Parsed {
        std::string path;
        std::string text;
        std::shared_ptr<const RegHiveTree> tree;
    };
    static std::mutex mutex;
    static Parsed cache[2];
    const std::string path = HivePath(hive);
    if (path.empty()) {
        ReportNoHome();
        return nullptr;
    }
    auto text = ReadFile(path);
    if (!text)
        return nullptr;
    Parsed& slot = cache[hive == RegHive::CurrentUser ? 0 : 1];
    {
        std::lock_guard lock(mutex);
        if (slot.tree && slot.path == path && slot.text == *text)
            return slot.tree;
    }
    auto tree = std::make_shared<RegHiveTree>();
    tree->Parse(*text, HiveRootName(hive));
    std::lock_guard lock(mutex);
    slot = {path, std::move(*text), tree};
    return tree;
}

} // namespace

bool Update(RegHive hive, const std::function<bool(RegHiveTree&)>& edit)
{
    const std::string path = HivePath(hive);
    if (path.empty()) {
        ReportNoHome();
        return false;
    }
    const bool user = hive == RegHive::CurrentUser;
    MakeParentFolders(path, user ? 0700 : 0755);

    // The lock lives in a file of its own: the hive file is replaced on every write.
    const std::string lockPath = path + ".lock";
    int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, user ? 0600 : 0644);
    if (lockFd < 0)
        return false;
    while (::flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(lockFd);
            return false;
        }
    }

    bool ok = false;
    std::string stored;
    auto tree = LoadFrom(hive, path, &stored);
    // Lines that the reader did not understand are in the tree and are written back as they were.
    if (tree && edit(*tree) && TreeWritable(tree->Root())) {
        std::string text = tree->Format(HiveRootName(hive));
        // A file that already holds this very text (and, for the user's, the user's private
        // mode) is left alone: writing a value that is already stored costs no rewrite.
        struct stat st = {};
        const bool unchanged = text == stored && ::stat(path.c_str(), &st) == 0 &&
                               S_ISREG(st.st_mode) && (!user || (st.st_mode & 07777) == 0600);
        // The user's hive is private to the user, whatever mode it was given; the machine's
        // keeps its mode.
        CSaveFile::Options options;
        options.newFileMode = user ? 0600 : 0644;
        options.forceMode = user;
        CSaveFile file;
        ok = unchanged || (file.Open(path, options) && WriteAll(file, text) && file.Commit());
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return ok;
}

bool KeyExists(RegHive hive, std::string_view key)
{
    auto tree = LoadShared(hive);
    return tree && tree->Root().FindKey(key) != nullptr;
}

bool CreateKey(RegHive hive, std::string_view key)
{
    if (!ValidKeyPath(key))
        return false;
    return Update(hive, [&](RegHiveTree& t) {
        t.Root().CreateKey(key);
        return true;
    });
}

bool DeleteKey(RegHive hive, std::string_view key)
{
    return Update(hive, [&](RegHiveTree& t) { return t.Root().DeleteKey(key); });
}

bool DeleteValue(RegHive hive, std::string_view key, std::string_view name)
{
    return Update(hive, [&](RegHiveTree& t) {
        RegKeyNode* node = t.Root().FindKey(key);
        return node && node->DeleteValue(name);
    });
}

namespace
{

// Reads the hive once and hands the key, when it exists, to a reader of it.
template <typename Result, typename Read>
std::optional<Result> ReadKey(RegHive hive, std::string_view key, Read read)
{
    auto tree = LoadShared(hive);
    if (!tree)
        return std::nullopt;
    const RegKeyNode* node = tree->Root().FindKey(key);
    if (!node)
        return std::nullopt;
    return read(*node);
}

} // namespace

std::optional<RegValue> GetValue(RegHive hive, std::string_view key, std::string_view name)
{
    return ReadKey<RegValue>(hive, key, [&](const RegKeyNode& node) -> std::optional<RegValue> {
        const RegValue* value = node.FindValue(name);
        return value ? std::optional<RegValue>(*value) : std::nullopt;
    });
}

bool SetValue(RegHive hive, std::string_view key, std::string_view name, const RegValue& value)
{
    if (!ValidKeyPath(key) || !RegKeyNode::IsValidName(name))
        return false;
    // A value (type and bytes) that is already stored needs neither the lock nor a write.
    if (auto tree = LoadShared(hive)) {
        const RegKeyNode* node = tree->Root().FindKey(key);
        const RegValue* stored = node ? node->FindValue(name) : nullptr;
        struct stat st = {};
        if (stored && *stored == value && node->IsNamed() &&
            (hive != RegHive::CurrentUser ||
             (::stat(HivePath(hive).c_str(), &st) == 0 && (st.st_mode & 07777) == 0600)))
            return true;
    }
    return Update(hive, [&](RegHiveTree& t) {
        t.Root().CreateKey(key).SetValue(name, value);
        return true;
    });
}

std::optional<std::vector<std::string>> EnumKeys(RegHive hive, std::string_view key)
{
    return ReadKey<std::vector<std::string>>(
        hive, key, [](const RegKeyNode& node) { return node.SubKeyNames(); });
}

std::optional<std::vector<std::string>> EnumValues(RegHive hive, std::string_view key)
{
    return ReadKey<std::vector<std::string>>(
        hive, key, [](const RegKeyNode& node) { return node.ValueNames(); });
}

std::optional<std::string> GetString(RegHive hive, std::string_view key, std::string_view name)
{
    auto value = GetValue(hive, key, name);
    return value ? value->AsString() : std::nullopt;
}

std::optional<uint32_t> GetDword(RegHive hive, std::string_view key, std::string_view name)
{
    auto value = GetValue(hive, key, name);
    return value ? value->AsDword() : std::nullopt;
}

bool SetString(RegHive hive, std::string_view key, std::string_view name, std::string_view text)
{
    return SetValue(hive, key, name, RegValue::String(text));
}

bool SetDword(RegHive hive, std::string_view key, std::string_view name, uint32_t value)
{
    return SetValue(hive, key, name, RegValue::Dword(value));
}

void SetWriteFaultForTesting(long long bytes)
{
    g_writeFault = bytes;
}

} // namespace registry
