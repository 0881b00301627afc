// An array with a gap at the place of the last insertion or removal: one entry per line of a
// long text, where Enter pressed again and again near the same line moves few entries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T> class CGapVector
{
  public:
    size_t size() const { return m_data.size() - Gap(); }
    bool empty() const { return size() == 0; }
    void clear()
    {
        m_data.clear();
        m_gapStart = m_gapEnd = 0;
    }
    void assign(size_t count, const T& value)
    {
        m_data.assign(count, value);
        m_gapStart = m_gapEnd = count;
    }
    T& operator[](size_t index) { return m_data[Physical(index)]; }
    const T& operator[](size_t index) const { return m_data[Physical(index)]; }

    void insert(size_t index, size_t count, const T& value)
    {
        if (Gap() < count) {
            // Grow with a gap in proportion to the size, so that a run of insertions is cheap.
            MoveGap(size());
            m_data.resize(m_data.size() + count + std::max<size_t>(64, size() / 16));
            m_gapEnd = m_data.size();
        }
        MoveGap(index);
        std::fill(m_data.begin() + static_cast<std::ptrdiff_t>(m_gapStart),
                  m_data.begin() + static_cast<std::ptrdiff_t>(m_gapStart + count), value);
        m_gapStart += count;
    }
    void erase(size_t index, size_t count)
    {
        MoveGap(index);
        m_gapEnd += count;
    }

  private:
    size_t Gap() const { return m_gapEnd - m_gapStart; }
    size_t Physical(size_t index) const { return index < m_gapStart ? index : index + Gap(); }
    void MoveGap(size_t index)
    {
        if (index < m_gapStart) {
            const size_t n = m_gapStart - index;
            std::move_backward(m_data.begin() + static_cast<std::ptrdiff_t>(index),
                               m_data.begin() + static_cast<std::ptrdiff_t>(m_gapStart),
                               m_data.begin() + static_cast<std::ptrdiff_t>(m_gapEnd));
            m_gapStart -= n;
            m_gapEnd -= n;
        } else if (index > m_gapStart) {
            const size_t n = index - m_gapStart;
            std::move(m_data.begin() + static_cast<std::ptrdiff_t>(m_gapEnd),
                      m_data.begin() + static_cast<std::ptrdiff_t>(m_gapEnd + n),
                      m_data.begin() + static_cast<std::ptrdiff_t>(m_gapStart));
            m_gapStart += n;
            m_gapEnd += n;
        }
    }

    std::vector<T> m_data;
    size_t m_gapStart = 0;
    size_t m_gapEnd = 0;
};
