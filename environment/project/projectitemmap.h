// The project's items by internal path, in a hash table of 17 buckets whose walk order (bucket by
// bucket, the newest entry of a bucket first) numbers the items of a saved project file, so that
// a project saved twice gives the same bytes.
#pragma once

#include "projectitem.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CProjectItemMap
{
  public:
    static constexpr unsigned kHashTableSize = 17;

    CProjectItemMap() = default;
    CProjectItemMap(const CProjectItemMap&) = delete;
    CProjectItemMap& operator=(const CProjectItemMap&) = delete;

    // The bucket hash of a key: h = h * 33 + byte over its bytes, bytes above 0x7F counting as
    // negative, in 32-bit unsigned arithmetic.
    static unsigned HashKey(const std::string& key);

    // The item stored under path, or nullptr.
    CProjectItem* Lookup(const std::string& path) const;
    // Stores item under its own path. An item already stored under that path is removed and
    // deleted first, so the later of two items with one path wins; the newcomer goes to the front
    // of its bucket. Gives the stored item (owned by the map).
    CProjectItem* Add(std::unique_ptr<CProjectItem> item);
    // Takes the item under path out of the map; nullptr when there is none.
    std::unique_ptr<CProjectItem> Remove(const std::string& path);
    // Moves the item under oldPath to newPath (its m_path follows) and puts it at the front of
    // its new bucket. Refused (false) when oldPath holds nothing, or when newPath holds another
    // item: internal paths must stay unique.
    bool Rekey(const std::string& oldPath, const std::string& newPath);
    void RemoveAll();

    std::size_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    // Every item in walk order.
    std::vector<CProjectItem*> GetItems() const;

  private:
    static std::size_t Bucket(const std::string& key) { return HashKey(key) % kHashTableSize; }

    // Each bucket holds its oldest entry first; the walk reads it from the back.
    std::array<std::vector<std::unique_ptr<CProjectItem>>, kHashTableSize> m_buckets;
    std::size_t m_count = 0;
};
