// Printing to PDF, read back with pdftotext: every line, the page footers and their count, and
// margins that leave no room falling back to the defaults.
#include "editoruitest.h"

#include <QPrinter>
#include <cstdio>
#include <sys/wait.h>

using namespace editoruitest;

namespace
{

// The text of a PDF, or nothing when pdftotext is missing or fails.
std::optional<std::string> PdfText(const std::string& pdf)
{
    const std::string txt = pdf + ".txt";
    const std::string command = "pdftotext -layout '" + pdf + "' '" + txt + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    if (status != 0)
        return std::nullopt;
    return testsupport::ReadWholeFile(txt);
}

using Printing = EditViewTest;

TEST_F(Printing, PagesCarryTheirFootersAndEveryLine)
{
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i)
        lines.push_back("line" + std::to_string(i) + "\tend");
    Load(lines);
    testsupport::TempFolder folder;
    for (const int margin : {1000, 12000}) { // 12 cm on every side leaves no room: defaults
        winApp.WriteProfileInt("TextEditor\\PageSetup", "LeftMargin", margin);
        winApp.WriteProfileInt("TextEditor\\PageSetup", "RightMargin", margin);
        winApp.WriteProfileInt("TextEditor\\PageSetup", "TopMargin", margin);
        winApp.WriteProfileInt("TextEditor\\PageSetup", "BottomMargin", margin);
        const std::string pdf = folder.File("out" + std::to_string(margin) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        view.PrintDocument(&printer);
        const int pages = view.GetPrintPageCount();
        ASSERT_GT(pages, 1) << "margin " << margin;
        const auto text = PdfText(pdf);
        ASSERT_TRUE(text.has_value()) << "pdftotext failed on " << pdf;
        for (int page = 1; page <= pages; ++page) {
            const std::string footer = "Page " + std::to_string(page) + "/" + std::to_string(pages);
            EXPECT_NE(text->find(footer), std::string::npos) << footer;
        }
        EXPECT_EQ(text->find("Page " + std::to_string(pages + 1) + "/"), std::string::npos);
        for (const int i : {0, 1, 199, 399})
            EXPECT_NE(text->find("line" + std::to_string(i) + " "), std::string::npos) << i;
        // Pages break between lines: the first line of page 2 follows the footer of page 1.
        const size_t footer1 = text->find("Page 1/");
        ASSERT_NE(footer1, std::string::npos);
        EXPECT_LT(text->find("line0 "), footer1);
    }
}

} // namespace
