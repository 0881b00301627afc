// Keeping the recent-file list of a set-up dialog.
#include "recentappfiles.h"

#include "flatcomboboxfiles.h"
#include "registrysettings.h"

#include <string>

namespace
{

// Keeps a recent-file list in a combo box and carries it to and from the settings. The rank in
// each item's data gives the age, whatever the item's position, and becomes the number at the end
// of the value name. Adding and removing renumber the other items so that ranks run from 0 without
// gaps or repeats.
constexpr const char* SETTINGS_SECTION = "Settings";

std::string RankName(const char* prefix, int rank)
{
    return std::string(prefix) + std::to_string(rank);
}

} // namespace

void LoadMruList(CFlatComboBoxFiles& combo, const char* prefix)
{
    combo.ResetContent();
    // Each addition becomes the newest, so the oldest goes in first.
    for (int rank = MRU_MAX_ITEMS - 1; rank >= 0; --rank) {
        char buffer[SETTINGS_BUFFER_SIZE];
        TheRegistrySettings().GetString(SETTINGS_SECTION, RankName(prefix, rank).c_str(), "",
                                        buffer, sizeof buffer);
        // Missing ranks close up: with only 1 and 3 stored, 3 is added first and 1 after it,
        // giving ranks 1 and 0.
        if (buffer[0])
            AddMruItem(combo, buffer);
    }
}

void SaveMruList(CFlatComboBoxFiles& combo, const char* prefix)
{
    // Old values are deleted first, since a list that has become shorter would otherwise leave its
    // former last entries behind.
    for (int rank = 0; rank < MRU_MAX_ITEMS; ++rank) {
        const std::string name = RankName(prefix, rank);
        char buffer[SETTINGS_BUFFER_SIZE];
        TheRegistrySettings().GetString(SETTINGS_SECTION, name.c_str(), "", buffer, sizeof buffer);
        if (buffer[0])
            TheRegistrySettings().WriteString(SETTINGS_SECTION, name.c_str(), nullptr);
    }
    for (int i = 0; i < combo.count(); ++i)
        TheRegistrySettings().WriteString(SETTINGS_SECTION,
                                          RankName(prefix, combo.GetItemData(i)).c_str(),
                                          combo.GetItemText(i).c_str());
}

void AddMruItem(CFlatComboBoxFiles& combo, const std::string& path)
{
    const int found = combo.FindStringExact(path);
    if (found >= 0) {
        const int rank = combo.GetItemData(found);
        // Only newer items age by one: when rank 2 of 0, 1, 2, 3 is used again, 0 and 1 become 1
        // and 2, and 3 stays.
        for (int i = 0; i < combo.count(); ++i) {
            const int other = combo.GetItemData(i);
            if (other < rank)
                combo.SetItemData(i, other + 1);
        }
        combo.SetItemData(found, 0);
        combo.setCurrentIndex(found);
        return;
    }
    // Runs backwards because removing an item shifts the ones after it. In a full list rank 9
    // would become 10, so that item goes.
    for (int i = combo.count() - 1; i >= 0; --i) {
        const int rank = combo.GetItemData(i) + 1;
        if (rank >= MRU_MAX_ITEMS)
            combo.removeItem(i);
        else
            combo.SetItemData(i, rank);
    }
    // The list is sorted, so the new item may land anywhere; the returned index is the one to use.
    const int index = combo.AddString(path);
    combo.SetItemData(index, 0);
    combo.setCurrentIndex(index);
}

void RemoveMruItem(CFlatComboBoxFiles& combo, const std::string& path)
{
    const int found = combo.FindStringExact(path);
    if (found < 0)
        return;
    const int rank = combo.GetItemData(found);
    combo.removeItem(found);
    // Closes the gap: removing rank 2 of 0 to 4 turns 3 and 4 into 2 and 3.
    for (int i = 0; i < combo.count(); ++i) {
        const int other = combo.GetItemData(i);
        if (other > rank)
            combo.SetItemData(i, other - 1);
    }
}
