// A growable array kept in order: binary-search insertion for one item, one sort for many.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// ARG is the argument type of the operations that take an item; the array holds TYPE by value.
// Items compare with operator<, which for std::string is the byte-wise comparison.
template <class TYPE, class ARG = const TYPE&> class CSortArray
{
  public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    const TYPE& operator[](int index) const { return m_items[static_cast<size_t>(index)]; }
    TYPE& operator[](int index) { return m_items[static_cast<size_t>(index)]; }
    const TYPE& GetAt(int index) const { return m_items[static_cast<size_t>(index)]; }
    void RemoveAll() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // Appends without keeping the order; Sort puts many appended items in order at once, which
    // is far cheaper than inserting each of them sorted.
    int Add(ARG item)
    {
        m_items.push_back(item);
        return GetSize() - 1;
    }

    // Sorts the whole array; without duplicates allowed, equal items are kept once.
    void Sort(bool ascending = true, bool duplicates = true)
    {
        if (ascending)
            std::sort(m_items.begin(), m_items.end());
        else
            std::sort(m_items.begin(), m_items.end(),
                      [](const TYPE& a, const TYPE& b) { return b < a; });
        if (!duplicates)
            m_items.erase(
                std::unique(m_items.begin(), m_items.end(),
                            [](const TYPE& a, const TYPE& b) { return !(a < b) && !(b < a); }),
                m_items.end());
    }

    // Binary search of the item between low and high (both inclusive) of an array that is in
    // order; the item goes where the order keeps. An item equal to one found is not inserted
    // when duplicates are not allowed (-1); otherwise the index at which the item now stands.
    // Indices outside the array are clamped to it.
    int InsertSorted(int low, int high, ARG item, bool ascending = true, bool duplicates = false)
    {
        low = std::max(low, 0);
        high = std::min(high, GetSize() - 1);
        auto before = [ascending](const TYPE& a, const TYPE& b) {
            return ascending ? a < b : b < a;
        };
        // The first index in [low, high + 1) whose item does not come before the new one.
        int first = low;
        int count = std::max(high - low + 1, 0);
        while (count > 0) {
            const int step = count / 2;
            if (before(m_items[static_cast<size_t>(first + step)], item)) {
                first += step + 1;
                count -= step + 1;
            } else {
                count = step;
            }
        }
        if (!duplicates && first <= high && !before(item, m_items[static_cast<size_t>(first)]))
            return -1;
        m_items.insert(m_items.begin() + first, item);
        return first;
    }

  private:
    std::vector<TYPE> m_items;
};
