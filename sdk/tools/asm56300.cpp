// Test double of the DSP56300 assembler for the stand-in kit: reports the assembler's numbered
// error and warning lines for source lines marked "; @error text" or "; @warning text", and
// otherwise writes a small absolute object file (".cld") that the header converter accepts.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Runs each source through Assemble, which gathers words, symbols, origin and entry label in one
// shared Program, and then has MakeObject lay them out as an object file. Addresses run on from
// one source to the next, because each is the origin plus the number of words so far. The listing
// is written even after errors, the object only without them. The exit code is 2 without a source,
// 1 after errors or a failed object write, and 0 otherwise.
struct Symbol {
    std::string name;
    uint32_t value;
};

struct Program {
    // Address of the first word. Only one org can set it, and only before any word exists, so
    // symbol addresses taken after a word stay valid.
    uint32_t origin = 0;
    bool originSet = false;
    std::vector<uint32_t> words;
    std::vector<Symbol> symbols;
    // Operand of the last "end" statement; while it is empty or names no symbol, the entry is the
    // origin.
    std::string entryLabel;
};

// Carriage returns count as blanks, so sources with CRLF line ends read the same. Text of blanks
// alone gives an empty string.
std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string Lower(std::string text)
{
    // tolower is undefined for negative values, hence the unsigned step.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Reads one source; prints its marked messages and counts them. False when it cannot be read.
bool Assemble(const std::string& path, Program& program, int& errors, int& warnings)
{
    std::ifstream in(path);
    if (!in) {
        std::printf("**** 0 [%s 0]: ERROR --- Cannot open source file\n", path.c_str());
        // Counting this as an error is what makes main fail, since it ignores the return value.
        ++errors;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string code = line;
        std::string comment;
        size_t semicolon = line.find(';');
        if (semicolon != std::string::npos) {
            code = line.substr(0, semicolon);
            comment = line.substr(semicolon + 1);
        }
        std::string marker = Trim(comment);
        // rfind with position 0 matches only at the beginning of the comment. The marker is
        // handled before the check for empty code, so a line holding nothing but a comment can
        // report too.
        if (marker.rfind("@error", 0) == 0) {
            std::printf("**** %d [%s %d]: ERROR --- %s\n", number, path.c_str(), number,
                        Trim(marker.substr(6)).c_str());
            ++errors;
        } else if (marker.rfind("@warning", 0) == 0) {
            std::printf("**** %d [%s %d]: WARNING --- %s\n", number, path.c_str(), number,
                        Trim(marker.substr(8)).c_str());
            ++warnings;
        }
        if (Trim(code).empty())
            continue;
        // The address of the next word: with origin 0x100 and three words so far it is 0x103.
        uint32_t address = program.origin + static_cast<uint32_t>(program.words.size());
        // Text in the first column is a label. The rest of its line is ignored and adds no word,
        // so an instruction has to stand indented on its own line.
        if (!std::isspace(static_cast<unsigned char>(code[0]))) {
            std::string label = Trim(code);
            // A label may end in a colon or a blank; with neither, the whole text is the name.
            size_t end = label.find_first_of(" \t:");
            program.symbols.push_back({label.substr(0, end), address});
            continue;
        }
        std::string statement = Trim(code);
        size_t blank = statement.find_first_of(" \t");
        std::string op = Lower(statement.substr(0, blank));
        std::string operand = blank == std::string::npos ? "" : Trim(statement.substr(blank));
        if (op == "org") {
            // "org P:$000100": only program memory is placed.
            size_t dollar = operand.find('$');
            if (dollar != std::string::npos && !program.originSet && program.words.empty()) {
                // Reads the hexadecimal digits after the dollar sign and keeps 24 bits:
                // "P:$000100" gives 0x100.
                program.origin = static_cast<uint32_t>(
                    std::stoul(operand.substr(dollar + 1), nullptr, 16) & 0xFFFFFF);
                program.originSet = true;
            }
        } else if (op == "end") {
            program.entryLabel = operand;
        } else if (op != "nolist" && op != "list" && op != "page" && op != "opt" &&
                   op != "include" && op != "equ") {
            // Only statements that no branch above takes and that are not listed directives arrive
            // here, so directives do not move later addresses.
            program.words.push_back(0x000000); // every instruction becomes a NOP
        }
    }
    return true;
}

// Highest byte first, whatever the host's order: 0x2C8 is written as 00 00 02 C8.
void PutWord(std::vector<uint8_t>& out, uint32_t word)
{
    out.push_back(static_cast<uint8_t>(word >> 24));
    out.push_back(static_cast<uint8_t>(word >> 16));
    out.push_back(static_cast<uint8_t>(word >> 8));
    out.push_back(static_cast<uint8_t>(word));
}

// Writes exactly 8 bytes. A shorter name is filled up with zeros; one of 8 characters has no
// terminator.
void PutName(std::vector<uint8_t>& out, const std::string& name)
{
    for (size_t i = 0; i < 8; ++i)
        out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

// The absolute object: file header, optional header, one P section, its words, the symbols
// and their string table.
std::vector<uint8_t> MakeObject(const Program& program)
{
    // The offsets must match what is written below: 28 bytes are seven header words, 36 are nine
    // optional words, and 52 are an 8-byte name and eleven words. With two program words the
    // section header is at 64, the data at 116 and the symbols at 124.
    const uint32_t optionalSize = 36;
    const uint32_t sectionCount = program.words.empty() ? 0 : 1;
    const uint32_t sectionOffset = 28 + optionalSize;
    const uint32_t dataOffset = sectionOffset + 52 * sectionCount;
    const uint32_t symbolOffset = dataOffset + 4 * static_cast<uint32_t>(program.words.size());

    std::vector<uint8_t> strings;
    std::vector<uint32_t> stringOffsets;
    for (const Symbol& symbol : program.symbols) {
        if (symbol.name.size() > 8) {
            // Offsets count from the length word before the strings, so the first long name is at
            // 4. That leaves 0 free to mark a name stored in the symbol itself. After a
            // 10-character name the next offset is 15.
            stringOffsets.push_back(4 + static_cast<uint32_t>(strings.size()));
            strings.insert(strings.end(), symbol.name.begin(), symbol.name.end());
            strings.push_back(0);
        } else {
            stringOffsets.push_back(0);
        }
    }

    // Labels compare without regard to case, and when several match, the last one wins.
    uint32_t entry = program.origin;
    for (const Symbol& symbol : program.symbols)
        if (Lower(symbol.name) == Lower(program.entryLabel))
            entry = symbol.value;

    std::vector<uint8_t> out;
    PutWord(out, 0x2C8);
    PutWord(out, sectionCount);
    PutWord(out, 0);
    PutWord(out, symbolOffset);
    PutWord(out, static_cast<uint32_t>(program.symbols.size()));
    PutWord(out, optionalSize);
    PutWord(out, 3); // relocation information stripped, executable
    // The entry address is the sixth of the nine optional words; the others are zero.
    for (uint32_t i = 0; i < optionalSize / 4; ++i)
        PutWord(out, i == 5 ? entry : 0);
    if (sectionCount) {
        PutName(out, ".text");
        PutWord(out, program.origin);
        PutWord(out, 0); // P memory
        PutWord(out, static_cast<uint32_t>(program.words.size()));
        PutWord(out, 0);
        PutWord(out, static_cast<uint32_t>(program.words.size()));
        PutWord(out, dataOffset);
        for (int i = 0; i < 4; ++i)
            PutWord(out, 0);
        PutWord(out, 0x20); // text
    }
    for (uint32_t word : program.words)
        PutWord(out, word);
    for (size_t i = 0; i < program.symbols.size(); ++i) {
        const Symbol& symbol = program.symbols[i];
        // Both forms fill the same 8 bytes: a zero word and an offset for a long name, or the name
        // itself.
        if (stringOffsets[i]) {
            PutWord(out, 0);
            PutWord(out, stringOffsets[i]);
        } else {
            PutName(out, symbol.name);
        }
        PutWord(out, symbol.value);
        PutWord(out, 0); // P memory
        PutWord(out, 0);
        PutWord(out, 1); // global: the header lists it
        PutWord(out, 0);
        PutWord(out, 0);
    }
    // The length counts its own four bytes, so an empty table is written as 4.
    PutWord(out, 4 + static_cast<uint32_t>(strings.size()));
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::string object;
    std::string listing;
    std::vector<std::string> sources;
    // A value is attached to its option letter, as in "-bout.cld", and the letter may be in either
    // case. A lone "-" is taken as a source.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-') {
            char option = static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1])));
            if (option == 'b')
                object = arg.substr(2);
            else if (option == 'l')
                listing = arg.substr(2);
            continue; // -a (absolute), -i (include folder) and the rest change nothing here
        }
        sources.push_back(arg);
    }
    if (sources.empty()) {
        std::fprintf(stderr, "asm56300: no source file\n");
        return 2;
    }

    Program program;
    int errors = 0;
    int warnings = 0;
    for (const std::string& source : sources)
        Assemble(source, program, errors, warnings);
    // Puts the messages out before anything that is written to stderr below.
    std::fflush(stdout);

    if (!listing.empty()) {
        std::ofstream out(listing);
        for (const std::string& source : sources)
            out << "Listing of " << source << "\n";
        out << "Errors: " << errors << "\nWarnings: " << warnings << "\n";
    }
    // Returning before the object is opened leaves a file from an earlier run as it was.
    if (errors)
        return 1;
    if (object.empty())
        return 0;
    std::vector<uint8_t> bytes = MakeObject(program);
    std::ofstream out(object, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the buffered bytes, so the test below also sees a write that fails
    // only then.
    out.close();
    if (!out) {
        std::fprintf(stderr, "asm56300: cannot write %s\n", object.c_str());
        return 1;
    }
    return 0;
}
