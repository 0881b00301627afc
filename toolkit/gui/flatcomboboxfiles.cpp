// The sorted list of ports and paths of the set-up dialogs.
#include "flatcomboboxfiles.h"

#include <QAbstractItemView>
#include <cstring>

// Keeps ports and paths in byte order by inserting each string at its place, and shortens long
// ones in the middle, in the open list through the view and in the closed box through DisplayText,
// which the base class asks for when painting. The search for the place relies on a sorted list,
// so items should enter through AddString.
CFlatComboBoxFiles::CFlatComboBoxFiles(QWidget* parent) : CFlatComboBox(parent)
{
    view()->setTextElideMode(Qt::ElideMiddle);
}

int CFlatComboBoxFiles::CompareItem(const char* a, const char* b)
{
    if (!a && !b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    const int result = std::strcmp(a, b);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int CFlatComboBoxFiles::AddString(const std::string& text)
{
    int index = 0;
    // Equal text is passed over, so a duplicate is kept and lands after its twin: "B" added to A,
    // B, C gets index 2.
    while (index < count() && CompareItem(GetItemText(index).c_str(), text.c_str()) <= 0)
        ++index;
    insertItem(index, QString::fromStdString(text));
    return index;
}

int CFlatComboBoxFiles::FindStringExact(const std::string& text) const
{
    for (int i = 0; i < count(); ++i)
        if (GetItemText(i) == text)
            return i;
    return -1;
}

std::string CFlatComboBoxFiles::GetItemText(int index) const
{
    return itemText(index).toStdString();
}

void CFlatComboBoxFiles::SetItemData(int index, int data)
{
    setItemData(index, data, Qt::UserRole);
}

int CFlatComboBoxFiles::GetItemData(int index) const
{
    // An item without a number reads as 0, just like a stored 0.
    return itemData(index, Qt::UserRole).toInt();
}

QString CFlatComboBoxFiles::DisplayText() const
{
    // The frame, the drop button and a pixel at each side take their share of the width.
    const int room = width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) - 8;
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, room > 0 ? room : 0);
}
