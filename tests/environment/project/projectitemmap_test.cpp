// Tests of the project's item map: its hash, the walk order that numbers saved items, and how
// adding, removing and renaming keep paths unique.
#include "projectitemmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Keeps the order of GetItems(), which is the walk order under test.
std::vector<std::string> WalkPaths(const CProjectItemMap& map)
{
    std::vector<std::string> paths;
    for (const CProjectItem* item : map.GetItems())
        paths.push_back(item->m_path);
    return paths;
}

// The map takes ownership of the item. The returned pointer only refers to it and is good as long
// as the item exists.
CProjectItem* AddItem(CProjectItemMap& map, const std::string& path, int type = 2,
                      const std::string& file = {})
{
    return map.Add(std::make_unique<CProjectItem>(type, path, file));
}

} // namespace

TEST(ProjectItemMapTest, HashesBytesAboveSevenBitsAsNegative)
{
    struct Case {
        std::string key;
        unsigned hash;
    };
    // The values follow hash = hash * 33 + byte, starting at 0 and wrapping at 32 bits. For "/dsp"
    // that gives 47, 1651, 54598, 1801846. The byte 0xE9 counts as 233 - 256 = -23, hence
    // 4294967273.
    const std::vector<Case> cases = {
        {"", 0u},
        {"/", 47u},
        {"/dsp", 1801846u},
        {"\xe9", 4294967273u},
        {"/\xe9t\xe9", 1667797u},
        {"/a/very/long/path/that/wraps/around/32/bits", 440765129u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CProjectItemMap::HashKey(c.key), c.hash) << c.key;
}

TEST(ProjectItemMapTest, WalksBucketByBucketNewestFirst)
{
    // The starter project's items in the order a project file lists them, the root last.
    CProjectItemMap map;
    // The order of adding matters only within a bucket. The bucket numbers fit the hash modulo 17:
    // "/" has 47 and lands in 13, "/dsp" has 1801846 and lands in 16.
    for (const char* path : {"/dsp", "/dsp/makefile", "/dsp/main.asm", "/makefile", "/main.c", "/"})
        AddItem(map, path);
    EXPECT_EQ(map.GetCount(), 6u);
    // Buckets 5, 10, 13 ("/" added after "/makefile"), 14, 16.
    EXPECT_EQ(WalkPaths(map), (std::vector<std::string>{"/dsp/makefile", "/main.c", "/",
                                                        "/makefile", "/dsp/main.asm", "/dsp"}));
}

TEST(ProjectItemMapTest, LaterItemOfOnePathWinsAndMovesToTheFront)
{
    CProjectItemMap map;
    AddItem(map, "/makefile", 2, "first");
    AddItem(map, "/");
    AddItem(map, "/makefile", 2, "second");
    EXPECT_EQ(map.GetCount(), 2u);
    // Both paths share bucket 13. Replacing the old item in place would have left "/" first, so
    // this order shows that the new one was put at the front.
    EXPECT_EQ(WalkPaths(map), (std::vector<std::string>{"/makefile", "/"}));
    ASSERT_NE(map.Lookup("/makefile"), nullptr);
    EXPECT_EQ(map.Lookup("/makefile")->m_file, "second");
    // Keys compare with regard to case.
    EXPECT_EQ(map.Lookup("/Makefile"), nullptr);
}

TEST(ProjectItemMapTest, RekeyKeepsPathsUnique)
{
    CProjectItemMap map;
    CProjectItem* dsp = AddItem(map, "/dsp", 1);
    AddItem(map, "/src", 1);

    // Rekey refuses a target path that is taken and a source path that is missing, and leaves the
    // map as it was.
    EXPECT_FALSE(map.Rekey("/dsp", "/src")) << "two items under one path";
    EXPECT_FALSE(map.Rekey("/none", "/other"));
    EXPECT_EQ(map.Lookup("/dsp"), dsp);

    EXPECT_TRUE(map.Rekey("/dsp", "/signal"));
    EXPECT_EQ(map.Lookup("/dsp"), nullptr);
    EXPECT_EQ(map.Lookup("/signal"), dsp) << "the same item, not a copy";
    // The path inside the item has to change together with the key, or the walk would report the
    // old name.
    EXPECT_EQ(dsp->m_path, "/signal");
    EXPECT_EQ(map.GetCount(), 2u);

    // Remove hands ownership to the caller, so dsp stays valid for the comparison below. Removing
    // the same path again gives null.
    std::unique_ptr<CProjectItem> taken = map.Remove("/signal");
    EXPECT_EQ(taken.get(), dsp);
    EXPECT_EQ(map.Remove("/signal"), nullptr);
    EXPECT_EQ(map.GetCount(), 1u);
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_TRUE(map.GetItems().empty());
}
