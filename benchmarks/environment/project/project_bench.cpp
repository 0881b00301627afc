// Opens, saves and closes generated project files of 500 and 20,000 items (with a session file
// of 10 frames beside them) through the project template, and opens a file that states an item
// count of 2147483647; prints the best time of each of five runs.
// Usage: project_bench [folder for the temporary files]
#include "inifile.h"
#include "ostrakineproject.h"
#include "projectmanager.h"
#include "singleprojecttemplate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{

// Elapsed time since the given point, with the fraction kept because the duration counts in
// double. The steady clock does not jump when the system time is set.
double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// A project of items files in folders of 20, and a session of 10 frames.
void WriteProject(const std::string& path, int items)
{
    CIniFile ini(path);
    ini.SetString("FormatInfo", "Type", "OstrakineProjectInformation", true);
    ini.SetInt("FormatInfo", "Version", 1, true);
    ini.SetInt("ProjectInfo", "ItemCount", items + 1, true);
    // Sections count from 1 while i counts from 0, and every 21st item is a folder followed by its
    // files: i = 21 gives Item22, the folder /dir1, and i = 22 gives Item23, the file
    // /dir1/file22.c. 500 items therefore hold 24 folders.
    for (int i = 0; i < items; ++i) {
        const std::string section = "Item" + std::to_string(i + 1);
        const bool folder = i % 21 == 0;
        const std::string dir = "/dir" + std::to_string(i / 21);
        ini.SetInt(section, "Type", folder ? 1 : 2, true);
        ini.SetString(section, "Path", folder ? dir : dir + "/file" + std::to_string(i) + ".c",
                      true);
        ini.SetString(section, "File",
                      folder ? ".." + dir : ".." + dir + "\\file" + std::to_string(i) + ".c", true);
    }
    ini.Save();
    // Replaces the last four characters, so the path must end in an extension of that length:
    // small.osp gets small.oss beside it.
    CIniFile session(path.substr(0, path.size() - 4) + ".oss");
    session.SetString("FormatInfo", "Type", "OstrakineSessionInformation", true);
    session.SetInt("FormatInfo", "Version", 1, true);
    session.SetInt("SessionInfo", "ActiveTab", 1, true);
    session.SetInt("SessionInfo", "FrameCount", 10, true);
    for (int f = 0; f < 10; ++f) {
        const std::string section = "Frame" + std::to_string(f);
        session.SetInt(section, "Rows", 1, true);
        session.SetString(section, "Document", "/nowhere/file" + std::to_string(f) + ".c", true);
        session.SetInt(section + "_View0,0", "Cursor.row", f, true);
    }
    session.Save();
}

// Opens, saves and closes one file five times and keeps the smallest time of each step separately,
// so the three printed figures may come from different runs. From the second run on, the open
// reads what the previous run left on disk. A failed open ends the measurement without a result
// line, while a failed save is reported and the runs go on.
void Measure(CProjectManager& manager, CSingleProjectTemplate& projectTemplate,
             const std::string& path, const char* label)
{
    double open = 1e30;
    double save = 1e30;
    double close = 1e30;
    size_t items = 0;
    for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        // The unchecked cast relies on main registering one template, made with
        // COstrakineProject::CreateObject. A null result stays null through it, so the test below
        // still works.
        auto* project = static_cast<COstrakineProject*>(manager.OpenProjectFile(path));
        open = std::min(open, Milliseconds(start));
        if (!project) {
            std::printf("%s: the project did not open\n", label);
            return;
        }
        // Read outside the timed spans and before the close, after which the project pointer is
        // not used again.
        items = project->GetItemMap().GetCount();
        start = std::chrono::steady_clock::now();
        if (!project->SaveProject())
            std::printf("%s: the save failed\n", label);
        save = std::min(save, Milliseconds(start));
        start = std::chrono::steady_clock::now();
        projectTemplate.CloseAllProjects(false);
        close = std::min(close, Milliseconds(start));
    }
    std::printf("%-34s %6zu items  open %8.2f ms  save %8.2f ms  close %6.2f ms\n", label, items,
                open, save, close);
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path base =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    // The process id keeps two benchmarks running at once out of each other's folder.
    const std::filesystem::path folder = base / ("project_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);

    auto* projectTemplate = new CSingleProjectTemplate(130, &COstrakineProject::CreateObject, 2);
    CProjectManager manager;
    manager.AddTemplate(projectTemplate);

    const std::string small = (folder / "small.osp").string();
    const std::string large = (folder / "large.osp").string();
    const std::string huge = (folder / "hugecount.osp").string();
    WriteProject(small, 500);
    WriteProject(large, 20000);
    // The count is the largest 32-bit signed value, yet there is one item section, numbered 5. The
    // temporary stream closes at the end of this statement, so the text is flushed before Measure
    // opens the file.
    std::ofstream(huge, std::ios::binary)
        << "[FormatInfo]\r\nType=OstrakineProjectInformation\r\nVersion=1\r\n\r\n"
           "[ProjectInfo]\r\nItemCount=2147483647\r\n\r\n"
           "[Item5]\r\nType=2\r\nPath=/a.c\r\nFile=..\\a.c\r\n\r\n";

    Measure(manager, *projectTemplate, small, "500 items, session of 10 frames");
    Measure(manager, *projectTemplate, large, "20000 items, session of 10 frames");
    Measure(manager, *projectTemplate, huge, "ItemCount 2147483647, one item");

    std::filesystem::remove_all(folder);
    return 0;
}
