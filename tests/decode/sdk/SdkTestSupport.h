// Shared helpers of the SDK tests: the fixture folders, the trace switch and the environment.
#pragma once

#include "decode/sdk/DynamicApi.h"
#include "fixture/FixtureState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace K7QSDKTest {

inline std::string fixture(const std::string& folder)
{
    return std::string(K7QSDK_FIXTURE_DIR) + "/" + folder;
}

// Turns the SDK's trace on for the rest of the process (the level cached by a library-side call).
void enableTrace();

// Every global table pointer, in binding order.
std::vector<K7QSDK::DynamicApi*> globalTables();

// Sets or clears K7QSDKPATH for one test and puts the old value back afterwards.
class ScopedSdkPath
{
public:
    explicit ScopedSdkPath(const char* value);
    ~ScopedSdkPath();

private:
    std::optional<std::string> m_old;
};

// Runs the initialisation with the trace captured.
struct TracedResult
{
    int code;
    std::string trace;
};
TracedResult initializeTraced(const std::string& folder, unsigned int options);

// Bound to the behaviour fixture, with its state record reset for each test.
class BehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    ::FixtureState* m_state = nullptr;
    void* m_library = nullptr;

private:
    ScopedSdkPath m_path{nullptr};
};

} // namespace K7QSDKTest
