/*
 * Checks a store that keeps kernel sources by name, XORed with a one-byte key. Text is scrambled
 * on the way in only if asked, but unscrambled on each read. A new store starts with its built-in
 * sources, and files from the given folders then replace or extend them.
 */
#include "imaging/opencl/CLStore.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using OpenCL::CLStore;

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(CLStoreTest, ScramblingRoundTrip)
{
    CLStore store(0x5A);
    EXPECT_EQ(store.get("never stored"), "");
    store.add("plain", "abc", true);
    EXPECT_EQ(store.get("plain"), "abc");
    store.add("raw", "abc", false);
    // Stored as it is but still unscrambled by get, so 'a' (0x61) comes back as 0x3B.
    EXPECT_EQ(store.get("raw"), std::string({char('a' ^ 0x5A), char('b' ^ 0x5A), char('c' ^ 0x5A)}));
    // The counter is an int because an 8-bit one would wrap and never reach 256.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(store.encrypt(byte), store.decrypt(byte));
        EXPECT_EQ(store.decrypt(store.encrypt(byte)), byte);
    }
}

TEST(CLStoreTest, KeyOnlyStoreHoldsExactlyTheBuiltInSources)
{
    CLStore store(0x33);
    std::vector<std::string> names;
    store.getKernelNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"gamma_conversions", "gamut_conversions",
                                               "no_colorspace_conversion"}));
    EXPECT_NE(store.get("gamut_conversions").find("matrixMultiply4x3_3x1"), std::string::npos);
}

TEST(CLStoreTest, FolderFilesReplaceBuiltInsByStem)
{
    pellix::test::TempDir first, second;
    writeFile(first.file("no_colorspace_conversion.cl"), "from file");
    writeFile(first.file("k.CL"), "wrong case");
    writeFile(first.file("a.b.cl"), "dotted");
    writeFile(first.file("twice.cl"), "first folder");
    // Folders are read in the order given, so the later one wins.
    writeFile(second.file("twice.cl"), "second folder");
    std::filesystem::create_directory(first.file("sub"));
    writeFile(first.file("sub/inner.cl"), "inside a subfolder");

    CLStore store(0x5A, {first.path(), "/no/such/folder", second.path()}, ".cl");
    EXPECT_EQ(store.get("no_colorspace_conversion"), "from file");
    EXPECT_EQ(store.get("k"), "");
    EXPECT_EQ(store.get("a.b"), "dotted");
    EXPECT_EQ(store.get("inner"), "");
    EXPECT_EQ(store.get("twice"), "second folder");
}

TEST(CLStoreTest, InsertNeverScramblesAndNamesAppend)
{
    CLStore store(0x5A);
    store.add("x", "old", true);
    // With false an existing entry stays; with true it is replaced. The text is taken as already
    // scrambled, hence the XOR in the second call.
    store.insert("x", "new", false);
    EXPECT_EQ(store.get("x"), "old");
    store.insert("x", std::string(1, char('n' ^ 0x5A)), true);
    EXPECT_EQ(store.get("x"), "n");

    std::vector<std::string> names = {"zz", "aa"};
    store.getKernelNames(names);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "zz");
    EXPECT_EQ(names[1], "aa");
    // Only the appended part is sorted; the caller's names keep their place.
    EXPECT_TRUE(std::is_sorted(names.begin() + 2, names.end()));
}

} // namespace
