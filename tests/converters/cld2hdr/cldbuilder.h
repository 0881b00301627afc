// Makes small CLD files for the tests: a file header, an optional header with the entry address,
// section headers with their data, and a symbol table with its string table, in that order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport
{

struct FixtureSection {
    uint32_t address = 0;
    uint32_t memoryCode = 0;
    std::vector<uint32_t> words; // stored in the file; the size field counts them
    uint32_t blockLength = 0;
    uint32_t flags = 0;                 // 0x400: repeated-word section
    std::optional<uint32_t> size;       // instead of the number of words
    std::optional<uint32_t> dataOffset; // instead of where the words are put
};

struct FixtureSymbol {
    std::string name;
    uint32_t value = 0;
    uint32_t memoryCode = 0;
    uint32_t selection = 1;
    bool inStringTable = false;          // names longer than 8 characters always are
    std::optional<uint32_t> tableOffset; // instead of where the name is put
};

class CldBuilder
{
  public:
    uint32_t magic = 0x2C8;
    uint32_t fileFlags = 0x3;
    uint32_t optionalSize = 36;
    uint32_t entry = 0;
    std::optional<uint32_t> sectionCount;  // instead of the number of sections
    std::optional<uint32_t> symbolCount;   // instead of the number of symbols
    std::optional<uint32_t> symbolOffset;  // instead of where the table is put
    std::optional<uint32_t> stringsLength; // instead of the string table's true length
    std::vector<FixtureSection> sections;
    std::vector<FixtureSymbol> symbols;

    CldBuilder& Section(FixtureSection s)
    {
        sections.push_back(std::move(s));
        return *this;
    }
    CldBuilder& Symbol(FixtureSymbol s)
    {
        symbols.push_back(std::move(s));
        return *this;
    }

    std::string Build() const
    {
        std::string file(28 + optionalSize + 52 * sections.size(), '\0');
        Put(file, 0, magic);
        Put(file, 4, sectionCount.value_or(static_cast<uint32_t>(sections.size())));
        Put(file, 20, optionalSize);
        Put(file, 24, fileFlags);
        if (optionalSize >= 24)
            Put(file, 28 + 20, entry);

        for (size_t i = 0; i < sections.size(); ++i) {
            const FixtureSection& s = sections[i];
            const size_t at = 28 + optionalSize + 52 * i;
            uint32_t offset = s.words.empty() ? 0 : static_cast<uint32_t>(file.size());
            for (uint32_t w : s.words)
                Append(file, w);
            Put(file, at + 8, s.address);
            Put(file, at + 12, s.memoryCode);
            Put(file, at + 16, s.blockLength);
            Put(file, at + 24, s.size.value_or(static_cast<uint32_t>(s.words.size())));
            Put(file, at + 28, s.dataOffset.value_or(offset));
            Put(file, at + 48, s.flags);
        }

        if (!symbols.empty() || symbolOffset) {
            const uint32_t table = static_cast<uint32_t>(file.size());
            Put(file, 12, symbolOffset.value_or(table));
            Put(file, 16, symbolCount.value_or(static_cast<uint32_t>(symbols.size())));
            std::string strings(4, '\0');
            for (const FixtureSymbol& sym : symbols) {
                const size_t at = file.size();
                file.append(32, '\0');
                if (sym.inStringTable || sym.name.size() > 8 || sym.tableOffset) {
                    Put(file, at + 4,
                        sym.tableOffset.value_or(static_cast<uint32_t>(strings.size())));
                    strings += sym.name;
                    strings += '\0';
                } else {
                    file.replace(at, sym.name.size(), sym.name);
                }
                Put(file, at + 8, sym.value);
                Put(file, at + 12, sym.memoryCode);
                Put(file, at + 20, sym.selection);
            }
            if (strings.size() > 4 || stringsLength) {
                Put(strings, 0, stringsLength.value_or(static_cast<uint32_t>(strings.size())));
                file += strings;
            }
        }
        return file;
    }

    static void Put(std::string& bytes, size_t at, uint32_t word)
    {
        bytes[at] = static_cast<char>(word >> 24);
        bytes[at + 1] = static_cast<char>(word >> 16);
        bytes[at + 2] = static_cast<char>(word >> 8);
        bytes[at + 3] = static_cast<char>(word);
    }
    static void Append(std::string& bytes, uint32_t word)
    {
        bytes.append(4, '\0');
        Put(bytes, bytes.size() - 4, word);
    }
};

} // namespace testsupport
