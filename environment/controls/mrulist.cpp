// The history list and its registry section.
#include "mrulist.h"

#include "registrystore.h"
#include "winapp.h"

#include <algorithm>

// Keeps the texts in the base class's slots, of which the first m_count are valid. ReadList and
// WriteList move them from and to the profile, where EntryName numbers them from 1 while the slots
// count from 0. Additions change memory only until WriteList runs.
CMRUList::CMRUList(std::string section, std::string format, int maximum)
    : CBoundedStringList(maximum), m_section(std::move(section)), m_format(std::move(format))
{
}

std::string CMRUList::EntryName(int number) const
{
    std::string name = m_format;
    const size_t at = name.find("%d");
    // Only the first "%d" is replaced: "Find%d" with 3 gives "Find3".
    if (at != std::string::npos)
        name.replace(at, 2, std::to_string(number));
    return name;
}

void CMRUList::AddToFront(const std::string& text)
{
    if (text.empty())
        return;
    for (int i = 0; i < m_count; ++i) {
        if (m_slots[static_cast<size_t>(i)] == text) {
            if (i == 0)
                return;
            // Taking the old copy out first means that a repeated text doesn't push out the oldest
            // entry.
            RemoveAt(i);
            break;
        }
    }
    // Makes room before the insertion: with a maximum of 4 and 4 entries, slot 3 goes.
    while (m_count > 0 && m_count >= m_maximum)
        RemoveAt(m_maximum - 1);
    m_slots.insert(m_slots.begin(), text);
    ++m_count;
    // The slots beyond the maximum are not kept.
    if (GetSlotCount() > std::max(m_maximum, m_count))
        m_slots.resize(static_cast<size_t>(std::max(m_maximum, m_count)));
}

bool CMRUList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return false;
    const auto hive = registry::Load(RegHive::CurrentUser);
    if (!hive)
        return false;
    const RegKeyNode* key = hive->Root().FindKey(app->AppKey() + "\\" + m_section);
    // Comes after the checks, so a failed read keeps the old entries, while a missing section
    // empties the list and still succeeds.
    m_slots.assign(static_cast<size_t>(std::max(m_maximum, 0)), std::string());
    for (int i = 1; i <= GetSlotCount(); ++i) {
        const RegValue* value = key != nullptr ? key->FindValue(EntryName(i)) : nullptr;
        if (value != nullptr)
            m_slots[static_cast<size_t>(i - 1)] = value->AsString().value_or("");
    }
    // Slots "a", "b", "", "d" give a count of 2.
    m_count = GetSlotCount();
    for (int i = 0; i < GetSlotCount(); ++i) {
        if (m_slots[static_cast<size_t>(i)].empty()) {
            m_count = i;
            break;
        }
    }
    return true;
}

bool CMRUList::WriteList() const
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return false;
    const std::string path = app->AppKey() + "\\" + m_section;
    return registry::Update(RegHive::CurrentUser, [&](RegHiveTree& tree) {
        // Without the deletion, a list that shrank from 5 entries to 3 would leave values 4 and 5
        // behind.
        tree.Root().DeleteKey(path);
        RegKeyNode& key = tree.Root().CreateKey(path);
        for (int i = 0; i < m_count; ++i)
            key.SetValue(EntryName(i + 1), RegValue::String(m_slots[static_cast<size_t>(i)]));
        return true;
    });
}
