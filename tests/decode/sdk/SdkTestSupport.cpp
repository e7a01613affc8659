#include "SdkTestSupport.h"

#include "decode/sdk/KeyValueStore.h"
#include "decode/sdk/Sdk.h"

#include "fixture/FixtureState.h"

#include <cstdlib>
#include <dlfcn.h>

namespace K7QSDKTest {

void enableTrace()
{
    static K7QSDK::KeyValueStore store;
    store.AddUint64(K7QSDK::KeyTraceLevel, K7QSDK::TraceLevelOn);
    testing::internal::CaptureStdout();
    K7QSDK::InitializeInternal(K7QSDK::InitializePhase0, &store, nullptr, 0);
    K7QSDK::FinalizeSdk();
    testing::internal::GetCapturedStdout();
}

std::vector<K7QSDK::DynamicApi*> globalTables()
{
    using namespace K7QSDK;
    return {g_global, g_clip,    g_metadata,  g_async,       g_gpu,           g_thrumm,
            g_stream, g_k7qtrim, g_dl_ZARNCL, g_dl_ZARNCuda, g_dl_K7QDecoder, g_dl_ZARNMetal};
}

ScopedSdkPath::ScopedSdkPath(const char* value)
{
    if (const char* old = std::getenv("K7QSDKPATH"))
        m_old = old;
    if (value)
        setenv("K7QSDKPATH", value, 1);
    else
        unsetenv("K7QSDKPATH");
}

ScopedSdkPath::~ScopedSdkPath()
{
    if (m_old)
        setenv("K7QSDKPATH", m_old->c_str(), 1);
    else
        unsetenv("K7QSDKPATH");
}

TracedResult initializeTraced(const std::string& folder, unsigned int options)
{
    testing::internal::CaptureStdout();
    const int code = K7QSDK::InitializeSdk(folder.c_str(), options);
    return {code, testing::internal::GetCapturedStdout()};
}

void BehaviourTest::SetUp()
{
    const TracedResult result = initializeTraced(fixture("behaviour"), K7QSDK::ApplicationOptions);
    ASSERT_EQ(result.code, 0) << result.trace;
    m_library = dlopen((fixture("behaviour") + "/ZARNK7Q.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(m_library, nullptr);
    auto state = reinterpret_cast<FixtureState* (*)()>(dlsym(m_library, "fixture_state"));
    ASSERT_NE(state, nullptr);
    m_state = state();
    *m_state = FixtureState{};
}

void BehaviourTest::TearDown()
{
    K7QSDK::FinalizeSdk();
    if (m_library)
        dlclose(m_library);
}

} // namespace K7QSDKTest
