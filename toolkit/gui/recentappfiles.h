// The recent application files of the set-up dialogs: a sorted list whose item data is the rank
// (0 the newest, at most ten), kept in the settings as "<prefix>0" to "<prefix>9".
#pragma once

#include <string>

class CFlatComboBoxFiles;

constexpr int MRU_MAX_ITEMS = 10;

void LoadMruList(CFlatComboBoxFiles& combo, const char* prefix);
void SaveMruList(CFlatComboBoxFiles& combo, const char* prefix);
void AddMruItem(CFlatComboBoxFiles& combo, const std::string& path);
void RemoveMruItem(CFlatComboBoxFiles& combo, const std::string& path);
