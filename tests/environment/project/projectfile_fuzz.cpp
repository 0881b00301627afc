// Fuzzes the project and session file readers: any bytes read without harm, the items read are
// folders and files with paths, and a project saved from them reads back to the same items.
#include "inifile.h"
#include "ostrakineproject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CIniFile ini("unused");
    ini.ParseText(std::string(reinterpret_cast<const char*>(data), size));

    COstrakineProject project;
    project.SerializeSession(ini, false);
    if (!project.SerializeProject(ini, false))
        return 0;
    const std::vector<CProjectItem> items = project.GetItemList();
    for (const CProjectItem& item : items)
        if ((item.m_type != CProjectItem::Folder && item.m_type != CProjectItem::File) ||
            item.m_path.empty())
            std::abort();

    CIniFile written("unused");
    project.SerializeProject(written, true);
    COstrakineProject again;
    if (!again.SerializeProject(written, false) || again.GetItemList().size() != items.size())
        std::abort();
    for (size_t i = 0; i < items.size(); ++i)
        if (again.GetItemList()[i].m_path != items[i].m_path ||
            again.GetItemList()[i].m_type != items[i].m_type)
            std::abort();
    return 0;
}
