// The flat drop-down list of ports and file paths: sorted items, long paths shortened in the
// middle, and a number (the recent-file rank) kept with each item.
#pragma once

#include "flatcombobox.h"

#include <string>

class CFlatComboBoxFiles : public CFlatComboBox
{
    Q_OBJECT
  public:
    explicit CFlatComboBoxFiles(QWidget* parent = nullptr);

    // Byte-wise, case-sensitive order; an absent string sorts first.
    static int CompareItem(const char* a, const char* b);

    // Inserts the text at its sorted place; gives its index.
    int AddString(const std::string& text);
    // The index of the item whose whole text is text (compared with regard to case), or -1.
    int FindStringExact(const std::string& text) const;
    std::string GetItemText(int index) const;
    void SetItemData(int index, int data);
    int GetItemData(int index) const;
    void ResetContent() { clear(); }

    QString DisplayText() const override;
};
