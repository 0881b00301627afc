// The finite-automaton line search of find in files and its translation of expressions.
#include "fastlinesearch.h"

#include <re2/re2.h>

#include <bitset>
#include <cstdio>
#include <cstring>

namespace
{

using ByteSet = std::bitset<256>;

bool IsWordByte(unsigned c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

unsigned Lower(unsigned c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

bool IsLetter(unsigned c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The classes of the C locale, by name; false for a name outside them.
bool NamedClass(const std::string& name, bool ignoreCase, ByteSet& set)
{
    for (unsigned c = 0; c < 128; ++c) {
        bool in = false;
        if (name == "alpha")
            in = IsLetter(c);
        else if (name == "digit")
            in = c >= '0' && c <= '9';
        else if (name == "alnum")
            in = IsLetter(c) || (c >= '0' && c <= '9');
        else if (name == "word")
            in = IsWordByte(c);
        else if (name == "space")
            in = c == ' ' || (c >= '\t' && c <= '\r');
        else if (name == "blank")
            in = c == ' ' || c == '\t';
        else if (name == "xdigit")
            in = (c >= '0' && c <= '9') || (Lower(c) >= 'a' && Lower(c) <= 'f');
        else if (name == "punct")
            in = c > ' ' && c < 127 && !IsLetter(c) && !(c >= '0' && c <= '9');
        else if (name == "cntrl")
            in = c < ' ' || c == 127;
        else if (name == "print")
            in = c >= ' ' && c < 127;
        else if (name == "graph")
            in = c > ' ' && c < 127;
        else if (!ignoreCase && name == "upper")
            in = c >= 'A' && c <= 'Z';
        else if (!ignoreCase && name == "lower")
            in = c >= 'a' && c <= 'z';
        else
            return false;
        if (in)
            set.set(c);
    }
    return true;
}

// Reads the expression of the library's Perl syntax and writes the automaton's. Every byte
// set is written out whole, without the line feed (a line never holds one), and case is
// folded here, so the automaton runs case-sensitive on Latin-1 bytes.
class Translator
{
  public:
    Translator(const std::string& e, bool ignoreCase) : m_e(e), m_icase(ignoreCase) {}

    bool Run()
    {
        if (!Alternation(0) || m_i != m_e.size())
            return false;
        return true;
    }

    std::string m_line;
    std::string m_piece;
    bool m_anchors = false;
    // A byte above 0x7F stands alone somewhere (a literal, or a class of that one byte). The
    // automaton library mishandles such literals in its byte (Latin-1) mode: alternatives that
    // share a prefix holding one ("\xe9|\xe9z") find nothing. Such expressions stay with the
    // expression library.
    bool m_loneHighByte = false;

  private:
    void Emit(const std::string& line, const std::string& piece)
    {
        m_line += line;
        m_piece += piece;
    }
    void Emit(const std::string& both) { Emit(both, both); }

    void EmitSet(ByteSet set)
    {
        set.reset('\n');
        m_loneHighByte = m_loneHighByte || (set.count() == 1 && (set >> 128).any());
        std::string out;
        if (set.none()) {
            // Matches nothing: a class that no byte is in.
            out = "[^\\x00-\\xff]";
        } else {
            out = "[";
            for (unsigned c = 0; c < 256; ++c) {
                if (!set.test(c))
                    continue;
                unsigned last = c;
                while (last + 1 < 256 && set.test(last + 1))
                    ++last;
                char hex[16];
                if (last == c)
                    std::snprintf(hex, sizeof hex, "\\x%02x", c);
                else
                    std::snprintf(hex, sizeof hex, "\\x%02x-\\x%02x", c, last);
                out += hex;
                c = last;
            }
            out += "]";
        }
        Emit(out);
    }

    void EmitByte(unsigned c)
    {
        ByteSet set;
        set.set(c);
        if (m_icase && IsLetter(c)) {
            set.set(Lower(c));
            set.set(Lower(c) - 'a' + 'A');
        }
        if (set.count() == 1) {
            m_loneHighByte = m_loneHighByte || c >= 128;
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            Emit(hex);
        } else {
            EmitSet(set);
        }
    }

    static bool Hex(char c, unsigned& value)
    {
        if (c >= '0' && c <= '9')
            value = value * 16 + static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        return true;
    }

    // "\xHH" at m_i (after the backslash and the x): exactly two digits, not followed by a
    // third that could be read as one.
    bool ReadHex(unsigned& value)
    {
        value = 0;
        if (m_i + 2 > m_e.size() || !Hex(m_e[m_i], value) || !Hex(m_e[m_i + 1], value))
            return false;
        m_i += 2;
        return true;
    }

    // Punctuation that an escape turns into itself (the library reads "\`" and "\'" as the
    // ends of the text).
    static bool IsEscapedPunct(char d)
    {
        return d != '\0' && static_cast<unsigned char>(d) < 128 &&
               std::strchr("!\"#$%&()*+,-./:;=@[\\]^_{|}~ ", d) != nullptr;
    }

    // \d \w \s and negations; false for another escape.
    static bool ClassEscape(char d, ByteSet& set)
    {
        ByteSet base;
        const char lower = static_cast<char>(Lower(static_cast<unsigned char>(d)));
        if (lower == 'd')
            NamedClass("digit", false, base);
        else if (lower == 'w')
            NamedClass("word", false, base);
        else if (lower == 's')
            NamedClass("space", false, base);
        else
            return false;
        set = d == lower ? base : ~base;
        return true;
    }

    bool Alternation(int depth)
    {
        if (depth > 50)
            return false;
        if (!Sequence(depth))
            return false;
        while (m_i < m_e.size() && m_e[m_i] == '|') {
            ++m_i;
            Emit("|");
            if (!Sequence(depth))
                return false;
        }
        return true;
    }

    bool Sequence(int depth)
    {
        // Whether the last item may take a repeat.
        bool repeatable = false;
        const size_t branchStart = m_piece.size();
        while (m_i < m_e.size()) {
            const char c = m_e[m_i];
            if (c == '|' || c == ')')
                return true;
            if (c == '*' || c == '+' || c == '?' || c == '{') {
                if (!repeatable || !Repeat())
                    return false;
                repeatable = false;
                continue;
            }
            repeatable = true;
            if (c == '(') {
                ++m_i;
                if (m_i < m_e.size() && m_e[m_i] == '?') {
                    if (m_i + 1 >= m_e.size() || m_e[m_i + 1] != ':')
                        return false;
                    m_i += 2;
                }
                Emit("(?:");
                if (!Alternation(depth + 1) || m_i >= m_e.size() || m_e[m_i] != ')')
                    return false;
                ++m_i;
                Emit(")");
            } else if (c == '[') {
                if (!Class())
                    return false;
            } else if (c == '.') {
                ++m_i;
                EmitSet(~ByteSet());
            } else if (c == '^' || c == '$') {
                // In a piece the library's bounds of lines are wider (a CR or form feed inside
                // a line makes one): the scan takes the byte before or after a bound that opens
                // or closes a whole branch, and passes over any other, so that it never misses
                // a line; the line is then matched alone.
                ++m_i;
                m_anchors = true;
                repeatable = false;
                const bool outer = depth == 0 && (c == '^' ? m_piece.size() == branchStart
                                                           : m_i == m_e.size() || m_e[m_i] == '|');
                if (c == '^')
                    Emit("^", outer ? "(?:^|[\\r\\f])" : "");
                else
                    Emit("$", outer ? "(?:$|[\\r\\f])" : "");
            } else if (c == '\\') {
                if (!Escape(repeatable))
                    return false;
            } else if (c == ']' || c == '}' || c == '\n' || c == '\r') {
                return false;
            } else {
                ++m_i;
                EmitByte(static_cast<unsigned char>(c));
            }
        }
        return true;
    }

    bool Escape(bool& repeatable)
    {
        if (m_i + 1 >= m_e.size())
            return false;
        const char d = m_e[m_i + 1];
        m_i += 2;
        ByteSet set;
        if (ClassEscape(d, set)) {
            EmitSet(set);
        } else if (d == 'b') {
            // Word bounds: both engines take letters, digits and "_" as the bytes of words.
            // (The library's \B never holds at either end of a line, unlike the automaton's.)
            repeatable = false;
            Emit("\\b");
        } else if (d == 't') {
            EmitByte('\t');
        } else if (d == 'x') {
            unsigned value = 0;
            if (!ReadHex(value) || value == '\n' || value == '\r')
                return false;
            EmitByte(value);
        } else if (IsEscapedPunct(d)) {
            EmitByte(static_cast<unsigned char>(d));
        } else {
            return false;
        }
        return true;
    }

    // A repeat at m_i after a repeatable item.
    bool Repeat()
    {
        const char c = m_e[m_i];
        if (c == '{') {
            size_t j = m_i + 1;
            unsigned long low = 0;
            unsigned long high = 0;
            bool open = false;
            const size_t digits = j;
            while (j < m_e.size() && m_e[j] >= '0' && m_e[j] <= '9' && j - digits < 5)
                low = low * 10 + static_cast<unsigned long>(m_e[j++] - '0');
            if (j == digits || j >= m_e.size())
                return false;
            high = low;
            if (m_e[j] == ',') {
                ++j;
                const size_t second = j;
                high = 0;
                while (j < m_e.size() && m_e[j] >= '0' && m_e[j] <= '9' && j - second < 5)
                    high = high * 10 + static_cast<unsigned long>(m_e[j++] - '0');
                open = j == second;
            }
            if (j >= m_e.size() || m_e[j] != '}' || low > 1000 || high > 1000 ||
                (!open && high < low))
                return false;
            m_i = j + 1;
            std::string count = "{" + std::to_string(low);
            if (open)
                count += ",";
            else if (high != low)
                count += "," + std::to_string(high);
            Emit(count + "}");
        } else {
            ++m_i;
            Emit(std::string(1, c));
        }
        // A lazy repeat finds a match wherever a greedy one does; a possessive one may not.
        if (m_i < m_e.size() && m_e[m_i] == '?')
            ++m_i;
        if (m_i < m_e.size() &&
            (m_e[m_i] == '+' || m_e[m_i] == '*' || m_e[m_i] == '?' || m_e[m_i] == '{'))
            return false;
        return true;
    }

    // One member of a class that stands for one byte; false when it is none.
    bool ClassByte(unsigned& value)
    {
        const char c = m_e[m_i];
        if (c == '\\') {
            if (m_i + 1 >= m_e.size())
                return false;
            const char d = m_e[m_i + 1];
            if (d == 't') {
                m_i += 2;
                value = '\t';
                return true;
            }
            if (d == 'x') {
                m_i += 2;
                return ReadHex(value);
            }
            if (IsEscapedPunct(d)) {
                m_i += 2;
                value = static_cast<unsigned char>(d);
                return true;
            }
            return false;
        }
        if (c == '\n' || c == '\r')
            return false;
        ++m_i;
        value = static_cast<unsigned char>(c);
        return true;
    }

    bool Class()
    {
        ++m_i; // "["
        bool negate = false;
        if (m_i < m_e.size() && m_e[m_i] == '^') {
            negate = true;
            ++m_i;
        }
        ByteSet set;
        bool first = true;
        while (true) {
            if (m_i >= m_e.size())
                return false;
            const char c = m_e[m_i];
            if (c == ']' && !first) {
                ++m_i;
                break;
            }
            first = false;
            if (c == '[' && m_i + 1 < m_e.size() &&
                (m_e[m_i + 1] == ':' || m_e[m_i + 1] == '=' || m_e[m_i + 1] == '.')) {
                if (m_e[m_i + 1] != ':')
                    return false;
                const size_t close = m_e.find(":]", m_i + 2);
                if (close == std::string::npos)
                    return false;
                if (!NamedClass(m_e.substr(m_i + 2, close - m_i - 2), m_icase, set))
                    return false;
                m_i = close + 2;
                if (m_i < m_e.size() && m_e[m_i] == '-' && m_i + 1 < m_e.size() &&
                    m_e[m_i + 1] != ']')
                    return false;
                continue;
            }
            if (c == '\\' && m_i + 1 < m_e.size()) {
                ByteSet escaped;
                const char d = m_e[m_i + 1];
                if (d >= 'a' && d <= 'z' && ClassEscape(d, escaped)) {
                    m_i += 2;
                    set |= escaped;
                    if (m_i < m_e.size() && m_e[m_i] == '-' && m_i + 1 < m_e.size() &&
                        m_e[m_i + 1] != ']')
                        return false;
                    continue;
                }
            }
            unsigned low = 0;
            if (!ClassByte(low))
                return false;
            unsigned high = low;
            if (m_i + 1 < m_e.size() && m_e[m_i] == '-' && m_e[m_i + 1] != ']') {
                ++m_i;
                if (m_e[m_i] == '[' || !ClassByte(high))
                    return false;
                // Bytes above 0x7F compare as signed characters in the library; case folded
                // ranges are kept to the plain ones.
                if (low >= 128 || high >= 128 || high < low)
                    return false;
                if (m_icase && !((low >= 'a' && high <= 'z') || (low >= 'A' && high <= 'Z')))
                    for (unsigned b = low; b <= high; ++b)
                        if (IsLetter(b))
                            return false;
                if (m_i < m_e.size() && m_e[m_i] == '-' && m_i + 1 < m_e.size() &&
                    m_e[m_i + 1] != ']')
                    return false;
            }
            for (unsigned b = low; b <= high; ++b) {
                set.set(b);
                if (m_icase && IsLetter(b)) {
                    set.set(Lower(b));
                    set.set(Lower(b) - 'a' + 'A');
                }
            }
        }
        EmitSet(negate ? ~set : set);
        return true;
    }

    const std::string& m_e;
    bool m_icase;
    size_t m_i = 0;
};

} // namespace

CFastLineSearch::CFastLineSearch() = default;
CFastLineSearch::~CFastLineSearch() = default;

bool CFastLineSearch::Translate(const std::string& expression, bool ignoreCase, std::string& line,
                                std::string& piece, bool& anchors)
{
    Translator translator(expression, ignoreCase);
    if (!translator.Run() || translator.m_loneHighByte)
        return false;
    line = translator.m_line;
    piece = "(?m)" + translator.m_piece;
    anchors = translator.m_anchors;
    return true;
}

bool CFastLineSearch::Compile(const std::string& expression, bool ignoreCase)
{
    m_line.reset();
    m_piece.reset();
    std::string line;
    std::string piece;
    if (!Translate(expression, ignoreCase, line, piece, m_anchors))
        return false;
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_log_errors(false);
    options.set_max_mem(16 << 20); // bounds the compiled program and its state cache
    m_line = std::make_unique<RE2>(line, options);
    m_piece = std::make_unique<RE2>(piece, options);
    if (!m_line->ok() || !m_piece->ok()) {
        m_line.reset();
        m_piece.reset();
        return false;
    }
    return true;
}

const char* CFastLineSearch::NextCandidate(const char* data, const char* from, const char* end,
                                           const char*& matchEnd) const
{
    const re2::StringPiece text(data, static_cast<size_t>(end - data));
    re2::StringPiece match;
    if (!m_piece->Match(text, static_cast<size_t>(from - data), text.size(), RE2::UNANCHORED,
                        &match, 1))
        return end;
    matchEnd = match.data() + match.size();
    const char* at = match.data();
    const void* lf = ::memrchr(from, '\n', static_cast<size_t>(at - from));
    return lf == nullptr ? from : static_cast<const char*>(lf) + 1;
}

int CFastLineSearch::MatchLine(const char* begin, const char* end) const
{
    const size_t size = static_cast<size_t>(end - begin);
    if (m_anchors &&
        (std::memchr(begin, '\r', size) != nullptr || std::memchr(begin, '\f', size) != nullptr))
        return -1;
    return m_line->Match(re2::StringPiece(begin, size), 0, size, RE2::UNANCHORED, nullptr, 0) ? 1
                                                                                              : 0;
}
