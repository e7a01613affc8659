#include "SdkTestSupport.h"

#include "decode/sdk/GlobalData.h"
#include "decode/sdk/Sdk.h"

#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

using namespace K7QSDK;
using namespace K7QSDKTest;

namespace {

const std::string VersionText = "K7QAPI 8.3.0-52305 (20220705 Mx64S PLXv60_FPA)";

class SdkLoadTest : public ::testing::Test
{
protected:
    void SetUp() override { enableTrace(); }
    void TearDown() override { FinalizeSdk(); }

    static bool allPointersNull()
    {
        for (DynamicApi* table : globalTables()) {
            if (table)
                return false;
        }
        return true;
    }

    static bool endsWith(const std::string& text, const std::string& tail)
    {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    ScopedSdkPath m_path{nullptr};
};

TEST_F(SdkLoadTest, VersionTextWithoutBinding)
{
    EXPECT_EQ(GetSdkVersion(), VersionText);
}

TEST_F(SdkLoadTest, BindsEveryTableTheApplicationMaskSelects)
{
    const TracedResult result = initializeTraced(fixture("good"), ApplicationOptions);
    ASSERT_EQ(result.code, 0) << result.trace;
    for (DynamicApi* table : globalTables()) {
        ASSERT_NE(table, nullptr);
        const bool optional = table == g_dl_ZARNCuda || table == g_dl_K7QDecoder;
        EXPECT_EQ(table->Loaded(), !optional) << table->Name();
    }
    EXPECT_NE(g_clip->AAM, nullptr);
    EXPECT_NE(g_dl_ZARNMetal->Flush, nullptr);
    EXPECT_EQ(g_dl_ZARNCuda->E1, nullptr);
    EXPECT_NE(result.trace.find("[SKIP SYM  ] ZARNCUDAAPI\n"), std::string::npos);
    EXPECT_NE(result.trace.find("[SKIP SYM  ] K7QDECODERAPI\n"), std::string::npos);
    EXPECT_NE(result.trace.find("[OK SYM    ] ZARNMetalAPI\n"), std::string::npos);
    EXPECT_TRUE(endsWith(result.trace, "-" + VersionText + "\n[OK INIT   ]\n")) << result.trace;
    // Main library and the two dependents the mask asks for, then the folder the libraries came from.
    EXPECT_EQ(GetSdkVersion(),
              VersionText + " fixture good fixture good fixture good [" + fixture("good") + "/]");
}

TEST_F(SdkLoadTest, NullOrEmptyFolderKeepsTheBinding)
{
    ASSERT_EQ(initializeTraced(fixture("good"), ApplicationOptions).code, 0);
    EXPECT_EQ(InitializeSdk(nullptr, ApplicationOptions), 15);
    EXPECT_EQ(InitializeSdk("", ApplicationOptions), 15);
    ASSERT_NE(g_clip, nullptr);
    EXPECT_TRUE(g_clip->Loaded());
}

TEST_F(SdkLoadTest, FinalizeUnbindsAndIsHarmlessTwice)
{
    ASSERT_EQ(initializeTraced(fixture("good"), ApplicationOptions).code, 0);
    testing::internal::CaptureStdout();
    FinalizeSdk();
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(allPointersNull());
    EXPECT_NE(trace.find("[FINALIZE  ] 4B375110 fixture good\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("[UNLOAD LIB] 4B37C102 fixture good\n"), std::string::npos) << trace;
    testing::internal::CaptureStdout();
    FinalizeSdk();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(GetSdkVersion(), VersionText);
}

struct FailureCase
{
    const char* folder;
    unsigned int options;
    int code;
    const char* trace;
};

class SdkLoadFailureTest : public SdkLoadTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(SdkLoadFailureTest, AnswersItsCodeAndTracesWhy)
{
    const FailureCase& c = GetParam();
    const TracedResult result = initializeTraced(fixture(c.folder), c.options);
    EXPECT_EQ(result.code, c.code) << result.trace;
    EXPECT_NE(result.trace.find(c.trace), std::string::npos) << result.trace;
    if (c.code != 0) {
        EXPECT_TRUE(allPointersNull());
        EXPECT_NE(result.trace.find("[FAIL INIT ] error " + std::to_string(c.code) + "\n"),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SdkLoadFailureTest,
    ::testing::Values(
        FailureCase{"empty", ApplicationOptions, 2, "[FAIL LOAD ] 1 -> 2 - "},
        FailureCase{"doesNotExist", ApplicationOptions, 2, "[LOAD LIB  ] "},
        FailureCase{"wrongId", ApplicationOptions, 7, "[FAIL ID   ] 12345678\n"},
        FailureCase{"old", ApplicationOptions, 6, "[FAIL VER  ] (0) dynamic version below 8.3.0\n"},
        FailureCase{"demanding", ApplicationOptions, 6, "[FAIL VER  ] (0) static version too old: 8.3.0\n"},
        FailureCase{"patch", 0, 0, "version = 8.3.7"},
        FailureCase{"missingTableSymbol", ApplicationOptions, 7, "[FAIL SYM  ] ClipApi\n"},
        FailureCase{"missingRequired", ApplicationOptions, 7, "[FAIL SYM  ] API\n"},
        FailureCase{"refuses", ApplicationOptions, 14, "[FAIL INIT0] 14\n"},
        FailureCase{"noOpenCL", ApplicationOptions, 4, "[FAIL LOAD ] 1 -> 4 - "},
        FailureCase{"noOpenCL", OptionMetal, 0, "[SKIP SYM  ] ZARNCLAPI\n"},
        FailureCase{"mismatch", ApplicationOptions, 9, "[FAIL MATCH] version 8.4.0\n"},
        FailureCase{"good", OptionCuda | OptionDecoder, 0, "[OK SYM    ] K7QDECODERAPI\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
        return std::string(info.param.folder) + "_" + std::to_string(info.index);
    });

TEST_F(SdkLoadTest, MissingTableSymbolLeavesEveryPointerNull)
{
    const TracedResult result = initializeTraced(fixture("missingTableSymbol"), 0);
    EXPECT_EQ(result.code, 7);
    EXPECT_TRUE(allPointersNull());
    EXPECT_EQ(GetSdkVersion(), VersionText);
}

TEST_F(SdkLoadTest, EnvironmentFolderWithNewerLibraryWins)
{
    ScopedSdkPath path(fixture("newer").c_str());
    const TracedResult result = initializeTraced(fixture("good"), ApplicationOptions);
    ASSERT_EQ(result.code, 0) << result.trace;
    EXPECT_NE(result.trace.find("0: idx = 1, status = 0, version = 8.4.0: " + fixture("newer") + "/\n"),
              std::string::npos)
        << result.trace;
    EXPECT_TRUE(endsWith(GetSdkVersion(), " [" + fixture("newer") + "/]")) << GetSdkVersion();
}

TEST_F(SdkLoadTest, BrokenNewerFolderFallsBackToTheApplicationFolder)
{
    ScopedSdkPath path(fixture("newerBroken").c_str());
    const TracedResult result = initializeTraced(fixture("good"), ApplicationOptions);
    ASSERT_EQ(result.code, 0) << result.trace;
    EXPECT_NE(result.trace.find("[FAIL SYM  ] ClipApi\n"), std::string::npos);
    EXPECT_TRUE(endsWith(GetSdkVersion(), " [" + fixture("good") + "/]"));
}

TEST_F(SdkLoadTest, EqualVersionsPreferTheEnvironmentFolder)
{
    ScopedSdkPath path(fixture("noOpenCL").c_str());
    ASSERT_EQ(initializeTraced(fixture("good"), OptionMetal).code, 0);
    EXPECT_TRUE(endsWith(GetSdkVersion(), " [" + fixture("noOpenCL") + "/]"));
}

TEST_F(SdkLoadTest, EnvironmentNamingTheSameFolderAddsNoRecord)
{
    ScopedSdkPath path((fixture("good") + "/").c_str());
    const TracedResult result = initializeTraced(fixture("good"), ApplicationOptions);
    ASSERT_EQ(result.code, 0);
    EXPECT_NE(result.trace.find("already exists at index 0"), std::string::npos);
    EXPECT_EQ(CurrentGlobalData()->path.folderList.size(), 1u);
}

TEST_F(SdkLoadTest, RelativeFoldersAreNeverProbed)
{
    ScopedSdkPath path("relative/folder");
    TracedResult result = initializeTraced(fixture("good"), ApplicationOptions);
    ASSERT_EQ(result.code, 0);
    EXPECT_NE(result.trace.find("[SKIP PATH ] K7QSDKPATH folder is not absolute: relative/folder\n"),
              std::string::npos);
    EXPECT_EQ(CurrentGlobalData()->path.folderList.size(), 1u);

    result = initializeTraced(fixture("redirectRelative"), 0);
    ASSERT_EQ(result.code, 0);
    EXPECT_NE(result.trace.find("[SKIP PATH ] redirect folder is not absolute: relative/folder\n"),
              std::string::npos);
    EXPECT_EQ(CurrentGlobalData()->path.folderList.size(), 1u);
}

TEST_F(SdkLoadTest, RedirectsAddFoldersAndEndAtAListedOne)
{
    TracedResult result = initializeTraced(fixture("redirectNewer"), 0);
    ASSERT_EQ(result.code, 0) << result.trace;
    EXPECT_TRUE(endsWith(GetSdkVersion(), " [" + fixture("newer") + "/]"));

    result = initializeTraced(fixture("redirectSelf"), 0);
    ASSERT_EQ(result.code, 0) << result.trace;
    EXPECT_NE(result.trace.find("already exists at index 0"), std::string::npos);
}

TEST_F(SdkLoadTest, LongBuildNameIsCutAndLeavesTheNextFieldIntact)
{
    ASSERT_EQ(initializeTraced(fixture("longName"), 0).code, 0);
    const ZarnLibrary& main = CurrentGlobalData()->loader.library(0);
    EXPECT_EQ(std::string(main.buildName), std::string(127, 'n'));
    EXPECT_STREQ(main.staticBuildName, "none");
}

// Each library is finalised exactly when it is unloaded after an initialise call ran on it.
TEST_F(SdkLoadTest, FinalisesEveryInitialisedLibraryOnce)
{
    struct Case
    {
        const char* folder;
        int code;
        int expected[4]; // phase 0, 1, 2, finalise
    };
    for (const Case& c : {Case{"good", 0, {2, 1, 1, 2}}, Case{"refuses", 14, {1, 0, 0, 0}}}) {
        const std::string library = fixture(c.folder) + "/ZARNK7Q.so";
        void* keep = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(keep, nullptr);
        auto counters = reinterpret_cast<int* (*)()>(dlsym(keep, "fixture_counters"))();
        std::fill(counters, counters + 4, 0);
        EXPECT_EQ(initializeTraced(fixture(c.folder), 0).code, c.code);
        FinalizeSdk();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(counters[i], c.expected[i]) << c.folder << " counter " << i;
        dlclose(keep);
    }
}

TEST_F(SdkLoadTest, LibrarySideInitialisationBindsFromGivenHandles)
{
    const std::string library = fixture("good") + "/ZARNK7Q.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    KeyValueStore store;
    store.AddUint64(KeyTraceLevel, TraceLevelOn);
    store.AddUint64(KeyOptions, 0);
    void const* handles[21] = {handle};
    testing::internal::CaptureStdout();
    EXPECT_EQ(InitializeInternal(InitializePhase1, nullptr, handles, 1), 1);
    EXPECT_EQ(InitializeInternal(InitializePhase1, &store, handles, 21), 16);
    EXPECT_EQ(InitializeInternal(InitializePhase1, &store, handles, 1), 0);
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("[FAIL INT. ] too many handles 21\n"), std::string::npos);
    EXPECT_NE(trace.find("[OK INT1   ]\n"), std::string::npos);
    ASSERT_NE(g_clip, nullptr);
    EXPECT_TRUE(g_clip->Loaded());
    FinalizeSdk();
    // Borrowed: the handle is still ours to close.
    EXPECT_EQ(dlclose(handle), 0);
}

// Our real library from bin/ binds completely under the application's mask.
TEST_F(SdkLoadTest, OurLibraryBindsEveryTable)
{
    const std::string folder = K7QSDK_BIN_DIR;
    if (!std::filesystem::exists(folder + "/ZARNK7Q.so"))
        GTEST_SKIP() << "ZARNK7Q.so is not built in " << folder;
    const TracedResult result = initializeTraced(folder, ApplicationOptions);
    ASSERT_EQ(result.code, 0) << result.trace;
    for (DynamicApi* table : globalTables()) {
        ASSERT_NE(table, nullptr);
        if (table == g_dl_ZARNCuda || table == g_dl_K7QDecoder)
            continue;
        EXPECT_TRUE(table->Loaded()) << table->Name();
        for (const DynamicApi::Slot& slot : table->Slots())
            EXPECT_NE(*static_cast<void**>(slot.address), nullptr) << slot.name;
    }
    FinalizeSdk();
    FinalizeSdk();
    EXPECT_TRUE(allPointersNull());
}

} // namespace
