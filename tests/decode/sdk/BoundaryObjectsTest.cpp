#include "SdkTestSupport.h"

#include "decode/sdk/DynamicApi.h"
#include "decode/sdk/DynamicLibrary.h"
#include "decode/sdk/KeyValueStore.h"
#include "decode/sdk/LibraryImport.h"
#include "decode/sdk/StringTransfer.h"

#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace K7QSDK;
using namespace K7QSDKTest;

namespace {

TEST(KeyValueStoreTest, MissingKeysReplaceAndOrderedDump)
{
    enableTrace();
    KeyValueStore store;
    EXPECT_EQ(store.GetUint64(5), 0u);
    EXPECT_EQ(store.GetPointer(5), nullptr);
    EXPECT_FALSE(store.Exists(5));
    store.AddUint64(31, 1);
    store.AddUint64(2, 7);
    store.AddUint64(31, 0xFF);
    int value = 0;
    store.AddPointer(10, &value);
    EXPECT_EQ(store.GetPointer(10), &value);
    EXPECT_EQ(store.GetUint64(31), 0xFFu);
    testing::internal::CaptureStdout();
    store.Dump();
    const std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_EQ(dump.find("\tkey = 2, value = 0x7\n"), 0u) << dump;
    EXPECT_NE(dump.find("\tkey = 31, value = 0xFF\n"), std::string::npos);
    EXPECT_LT(dump.find("key = 10,"), dump.find("key = 31,"));
    store.Reset();
    EXPECT_FALSE(store.Exists(31));
}

TEST(StringTransferTest, EmptyThenStoredAndBufferReused)
{
    StringTransfer text;
    EXPECT_STREQ(text.Retrieve(), "");
    text.Store("a longer text");
    const char* buffer = text.buffer();
    text.Store("short");
    EXPECT_STREQ(text.Retrieve(), "short");
    EXPECT_EQ(text.buffer(), buffer);
    text.Store("a much longer text than before");
    EXPECT_STREQ(text.Retrieve(), "a much longer text than before");
    EXPECT_STREQ(StringTransfer("given").Retrieve(), "given");
}

TEST(SafeStringCopyTest, CutsAndTerminates)
{
    char out[6];
    std::memset(out, 'x', sizeof out);
    SafeStringCopy(out, 5, "abcdefgh");
    EXPECT_STREQ(out, "abcde");
    SafeStringCopy(out, 5, "ab");
    EXPECT_STREQ(out, "ab");
    SafeStringCopy(nullptr, 5, "ab");
    SafeStringCopy(out, 5, nullptr);
    EXPECT_STREQ(out, "ab");
}

TEST(LibraryImportTest, KeepsOrder)
{
    LibraryImport imports;
    imports.AddLibrary("ZARNCL.so", LibraryIdOpenCL, OptionOpenCL);
    imports.AddLibrary("ZARNMetal.so", LibraryIdMetal, OptionMetal);
    ASSERT_EQ(imports.LibraryCount(), 2u);
    EXPECT_STREQ(imports.LibraryFilename(1), "ZARNMetal.so");
    EXPECT_EQ(imports.LibraryId(0), LibraryIdOpenCL);
    EXPECT_EQ(imports.LibraryOptions(1), OptionMetal);
    EXPECT_STREQ(imports.LibraryFilename(2), "");
    imports.Reset();
    EXPECT_EQ(imports.LibraryCount(), 0u);
}

TEST(DynamicLibraryTest, BorrowedHandleStaysOpen)
{
    const std::string path = fixture("good") + "/ZARNCL.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    DynamicLibrary::load(handle).reset();
    EXPECT_NE(dlsym(handle, "ZARN_LIB_ID"), nullptr);
    EXPECT_EQ(dlclose(handle), 0);
}

TEST(DynamicLibraryTest, MissingFileAndSymbols)
{
    enableTrace();
    std::string error;
    EXPECT_EQ(DynamicLibrary::load(fixture("empty") + "/ZARNK7Q.so", error), nullptr);
    EXPECT_FALSE(error.empty());

    auto library = DynamicLibrary::load(fixture("good") + "/ZARNCL.so", error);
    ASSERT_NE(library, nullptr);
    void* found = nullptr;
    void* missing = &found;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(library->getSymbols(1, &found, "ZARN_LIB_ID", &missing, "nope", nullptr, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[NOT FOUND ] nope\n");
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(library->getSymbols(0, &found, "ZARN_LIB_ID", nullptr, nullptr));
    EXPECT_TRUE(library->unload(error));
}

TEST(DynamicApiTest, OneMissingSymbolFailsTheTableAndStaysNull)
{
    std::string error;
    auto broken = DynamicLibrary::load(fixture("missingTableSymbol") + "/ZARNK7Q.so", error);
    auto good = DynamicLibrary::load(fixture("good") + "/ZARNK7Q.so", error);
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(good, nullptr);
    ClipApi table;
    EXPECT_FALSE(table.LoadSymbols(broken.get()));
    EXPECT_FALSE(table.Loaded());
    EXPECT_EQ(table.ABC, nullptr);
    EXPECT_NE(table.AAB, nullptr);
    EXPECT_EQ(table.Slots().size(), 81u);
    EXPECT_TRUE(table.LoadSymbols(good.get()));
    EXPECT_TRUE(table.Loaded());
    table.Reset();
    EXPECT_EQ(table.AAB, nullptr);
    EXPECT_TRUE(table.Loaded());
}

TEST(DynamicApiTest, TablesHaveTheirNamesOptionsAndSizes)
{
    struct Case
    {
        std::unique_ptr<DynamicApi> table;
        const char* name;
        unsigned int options;
        size_t entries;
    };
    Case cases[] = {
        {std::make_unique<GlobalApi>(), "GlobalApi", 0, 9},
        {std::make_unique<MetadataApi>(), "MetadataApi", 0, 13},
        {std::make_unique<AsyncDecoderApi>(), "AsyncDecoderApi", 0, 8},
        {std::make_unique<GpuDecoderApi>(), "GpuDecoderApi", 0, 7},
        {std::make_unique<ZarnThrummApi>(), "ZarnThrummApi", 0, 13},
        {std::make_unique<StreamApi>(), "StreamApi", 0, 18},
        {std::make_unique<K7QTrimApi>(), "K7QTrimApi", 0, 4},
        {std::make_unique<ZARNCLAPI>(), "ZARNCLAPI", 2, 9},
        {std::make_unique<ZARNCudaAPI>(), "ZARNCUDAAPI", 1, 9},
        {std::make_unique<K7QDecoderAPI>(), "K7QDECODERAPI", 4, 18},
        {std::make_unique<ZARNMetalAPI>(), "ZARNMetalAPI", 8, 12},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.table->Name(), c.name);
        EXPECT_EQ(c.table->Options(), c.options) << c.name;
        EXPECT_EQ(c.table->Slots().size(), c.entries) << c.name;
    }
}

TEST(DynamicApiTest, MetalResetLeavesTheTwoUncalledEntries)
{
    std::string error;
    auto library = DynamicLibrary::load(fixture("good") + "/ZARNMetal.so", error);
    ASSERT_NE(library, nullptr);
    ZARNMetalAPI table;
    ASSERT_TRUE(table.LoadSymbols(library.get()));
    table.Reset();
    EXPECT_NE(table.Unused1, nullptr);
    EXPECT_NE(table.Unused2, nullptr);
    EXPECT_EQ(table.ResultFrameSize, nullptr);
    EXPECT_EQ(table.Flush, nullptr);
}

} // namespace
