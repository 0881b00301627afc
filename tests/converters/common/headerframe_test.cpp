// Tests of the header frame: include guard and the comment box.
#include "headerframe.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "headerfile.h"

namespace
{

// Checks the text built around a converted header: first the guard name derived from a path, then
// the complete frame. The frame's opening, middle and end are written in that order into one
// CHeaderFile that captures to a string, and the string is examined only after Close succeeds.
TEST(HeaderFrame, IncludeGuard)
{
    const struct {
        std::string path;
        std::string guard;
    } cases[] = {
        {"dsp_code.h", "DSP_CODE_H"},
        {"..\\inc\\dsp-code.h", "___INC_DSP_CODE_H"},
        {"/abs/Path/x9.HPP", "_ABS_PATH_X9_HPP"},
        {"caf\xC3\xA9.h", "CAF___H"}, // bytes above 127 are no letters
        {"a b+c", "A_B_C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeIncludeGuard(c.path), c.guard) << c.path;

    // However long the path, the guard keeps all of it.
    std::string longPath(300, 'q');
    // The 300 letters and the extension must all come back, so a fixed-size buffer that cut the
    // name would fail here.
    longPath += ".h";
    EXPECT_EQ(MakeIncludeGuard(longPath), std::string(300, 'Q') + "_H");
}

TEST(HeaderFrame, OpeningLines)
{
    std::string text;
    CHeaderFile file;
    file.CaptureTo(&text);
    WriteFrameOpening(file, DspHeaderTitle, "..\\inc\\dsp-code.h");
    WriteFrameMiddle(file);
    WriteFrameEnd(file);
    ASSERT_TRUE(file.Close());

    std::istringstream in(text);
    std::string line;
    std::vector<std::string> lines;
    // getline splits at LF and leaves the CR as the last character. The check for an empty line
    // comes first because back() needs at least one character.
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r') << "every line ends in CR LF";
        line.pop_back();
        lines.push_back(line);
    }
    // Eight lines of box and thirteen of guard and linkage make 21. ASSERT stops the test here,
    // before the fixed indexes below could run past the end.
    ASSERT_EQ(lines.size(), 21u);
    // The box: every line but the path's is 80 characters wide and closed in column 80.
    for (size_t i : {0, 1, 2, 4, 5, 6, 7}) {
        EXPECT_EQ(lines[i].size(), 80u) << lines[i];
    }
    EXPECT_EQ(lines[3], " * ..\\inc\\dsp-code.h");
    EXPECT_EQ(lines[5].substr(0, 3), " * ");
    EXPECT_EQ(lines[5].back(), '*');
    EXPECT_NE(lines[5].find("pellwick.example"), std::string::npos);
    EXPECT_NE(lines[6].find("@pellwick.example"), std::string::npos);
    EXPECT_EQ(lines[6].back(), '*');
    // The frame puts two more underscores on both sides of the guard: "..\" already gives three,
    // so the name starts with five.
    const std::vector<std::string> rest = {
        "",
        "#ifndef _____INC_DSP_CODE_H__",
        "#define _____INC_DSP_CODE_H__",
        "",
        "#ifdef __cplusplus",
        "extern \"C\" {",
        "#endif",
        "",
        "#ifdef __cplusplus",
        "}",
        "#endif",
        "",
        "#endif",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.end()), rest);
}

} // namespace
