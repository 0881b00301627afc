// A growable array of strings with a number of valid entries at its front and a maximum.
#pragma once

#include <string>
#include <vector>

class CBoundedStringList
{
  public:
    explicit CBoundedStringList(int maximum = 0);
    virtual ~CBoundedStringList() = default;

    // Puts the text in front of the valid entries; the oldest ones beyond the maximum go.
    virtual void AddToFront(const std::string& text);
    // Takes an entry out; the ones after it move up.
    virtual void RemoveAt(int index);

    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    int GetCount() const { return m_count; }
    int GetMaximum() const { return m_maximum; }
    const std::string& operator[](int index) const { return m_slots[static_cast<size_t>(index)]; }

  protected:
    std::vector<std::string> m_slots; // the valid entries first, then empty or stale ones
    int m_count = 0;
    int m_maximum = 0;
};
