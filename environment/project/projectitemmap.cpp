// The project's item map.
#include "projectitemmap.h"

#include <algorithm>

// Stores items in a fixed array of vectors: the hash of the path picks the vector, an exact
// comparison picks the item. For example "/" hashes to 47 and lands in bucket 47 % 17 = 13. Add,
// Remove and Rekey together keep each path unique and m_count equal to the entries held. Add
// appends and GetItems reads each vector backwards, so the order of insertion shows in the walk.
unsigned CProjectItemMap::HashKey(const std::string& key)
{
    unsigned hash = 0;
    for (char c : key)
        hash = hash * 33u + static_cast<unsigned>(static_cast<int>(static_cast<signed char>(c)));
    return hash;
}

CProjectItem* CProjectItemMap::Lookup(const std::string& path) const
{
    for (const auto& item : m_buckets[Bucket(path)])
        if (item->m_path == path)
            return item.get();
    return nullptr;
}

CProjectItem* CProjectItemMap::Add(std::unique_ptr<CProjectItem> item)
{
    if (!item)
        return nullptr;
    // Dropping the returned pointer deletes the old item and lowers the count, so a replacement
    // leaves the count unchanged. Pointers to the old item are invalid from here on.
    Remove(item->m_path);
    auto& bucket = m_buckets[Bucket(item->m_path)];
    bucket.push_back(std::move(item));
    ++m_count;
    return bucket.back().get();
}

std::unique_ptr<CProjectItem> CProjectItemMap::Remove(const std::string& path)
{
    auto& bucket = m_buckets[Bucket(path)];
    auto it = std::find_if(bucket.begin(), bucket.end(),
                           [&](const auto& item) { return item->m_path == path; });
    if (it == bucket.end())
        return nullptr;
    // Ownership is taken before the erase, which would otherwise destroy the item.
    std::unique_ptr<CProjectItem> item = std::move(*it);
    bucket.erase(it);
    --m_count;
    return item;
}

bool CProjectItemMap::Rekey(const std::string& oldPath, const std::string& newPath)
{
    if (oldPath == newPath)
        return Lookup(oldPath) != nullptr;
    // Tested before anything is taken out, so a refusal leaves the map as it was.
    if (Lookup(newPath) != nullptr)
        return false;
    // The item leaves its old bucket before m_path changes, because Remove finds it by the old
    // path. The object itself stays at its address, so pointers to it remain valid.
    std::unique_ptr<CProjectItem> item = Remove(oldPath);
    if (!item)
        return false;
    item->m_path = newPath;
    Add(std::move(item));
    return true;
}

void CProjectItemMap::RemoveAll()
{
    for (auto& bucket : m_buckets)
        bucket.clear();
    m_count = 0;
}

std::vector<CProjectItem*> CProjectItemMap::GetItems() const
{
    std::vector<CProjectItem*> items;
    items.reserve(m_count);
    for (const auto& bucket : m_buckets)
        for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
            items.push_back(it->get());
    return items;
}
