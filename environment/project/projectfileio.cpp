// Safe reading of project and session files.
#include "projectfileio.h"

#include "inifile.h"
#include "pathhelpers.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool LoadRegularIniFile(CIniFile& ini)
{
    const std::string native = NativePath(ini.GetPath());
    if (native.empty())
        return false;
    // Opened without waiting (a FIFO would block an ordinary open until a writer comes), then
    // checked on the open descriptor, so a file swapped after a test is not read either.
    const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    std::string text;
    if (info.st_size > 0)
        text.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    ini.ParseText(text);
    return true;
}

std::vector<int> FindNumberedSections(const CIniFile& ini, const std::string& prefix, int count)
{
    // The content as it would be saved lists each section that holds a key once, as a line
    // "[name]" at the start and after every empty line; no key line is empty.
    const std::string text = ini.Format();
    std::vector<int> numbers;
    bool header = true;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 2;
        if (line.empty()) {
            header = true;
            continue;
        }
        if (!header)
            continue;
        header = false;
        if (line.size() < 2 + prefix.size() + 1)
            continue;
        const std::string_view name = line.substr(1, line.size() - 2);
        if (name.substr(0, prefix.size()) != prefix)
            continue;
        const std::string_view digits = name.substr(prefix.size());
        // "%d" writes no sign, no blanks and no leading zeros for the numbers visited.
        if (digits.size() > 10 || (digits.size() > 1 && digits.front() == '0') ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        long long number = 0;
        for (char c : digits)
            number = number * 10 + (c - '0');
        if (number < count)
            numbers.push_back(static_cast<int>(number));
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}
