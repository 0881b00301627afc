// Tests of the small registry object: opening from the root, read-only refusals, values and
// sub-keys, and deleting a key.
#include "bcgregistryex.h"

#include "registrystore.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class RegistryExTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_FALSE(m_registry.Path().empty()); }
    testsupport::RegistrySandbox m_registry;
};

} // namespace

TEST_F(RegistryExTest, WritableCreatesReadOnlyRefuses)
{
    const std::string key = "Software\\Pellwick\\Ostrakine Development Environment\\Profiles";
    CBCGRegistryEx reader(false, true);
    EXPECT_FALSE(reader.OpenFromRoot(key));
    EXPECT_FALSE(reader.IsOpen());
    std::string text;
    EXPECT_FALSE(reader.Read("ActiveProfile", text));

    CBCGRegistryEx writer(false, false);
    ASSERT_TRUE(writer.OpenFromRoot(key));
    EXPECT_TRUE(writer.Write("ActiveProfile", std::string("Ostrakine Release")));
    EXPECT_TRUE(writer.Write("Count", 3u));
    ASSERT_TRUE(writer.OpenFromRoot(key + "\\Sub\\Deeper"));

    ASSERT_TRUE(reader.OpenFromRoot(key));
    EXPECT_TRUE(reader.Read("ActiveProfile", text));
    EXPECT_EQ(text, "Ostrakine Release");
    uint32_t count = 0;
    EXPECT_TRUE(reader.Read("Count", count));
    EXPECT_EQ(count, 3u);
    EXPECT_FALSE(reader.Read("Count", text)); // a DWORD is no string
    EXPECT_FALSE(reader.Write("X", std::string("y")));
    std::vector<std::string> names;
    EXPECT_TRUE(reader.ReadSubKeys(names));
    EXPECT_EQ(names, std::vector<std::string>{"Sub"});

    // Each open starts at the root, not at the key opened last.
    ASSERT_TRUE(reader.OpenFromRoot(key + "\\Sub"));
    ASSERT_TRUE(reader.OpenFromRoot(key));
    EXPECT_TRUE(reader.Read("ActiveProfile", text));

    // The other hive is untouched.
    CBCGRegistryEx machine(true, true);
    EXPECT_FALSE(machine.OpenFromRoot(key));

    EXPECT_FALSE(reader.DeleteKeyFromRoot(key));
    EXPECT_TRUE(writer.DeleteKeyFromRoot(key));
    EXPECT_FALSE(reader.OpenFromRoot(key));
}
