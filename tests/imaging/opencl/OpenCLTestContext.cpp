/*
 * Builds one OpenCL context on first request and shares it with every test in the binary. A
 * GoogleTest environment owns it together with its temporary cache folder, and tears both down
 * after the last test. The free functions at the end are the way in for tests.
 */
#include "OpenCLTestContext.h"

#include "imaging/opencl/OpenCLMemoryManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace pellix::test {

namespace {

class SharedContextEnvironment : public ::testing::Environment
{
public:
    OpenCL::Context* context()
    {
        if (!tried) {
            // Set before the attempt, so a machine without a usable device fails once and later
            // calls return null straight away.
            tried = true;
            folder = std::make_unique<TempDir>();
            cacheFolder = folder->path();
            auto made = std::make_unique<OpenCL::Context>("test version");
            if (made->initPreContextInfo(false) && !made->devices().empty()) {
                OpenCL::ContextOptions options;
                options.platformId = made->devices()[0].platformId;
                options.deviceId = made->devices()[0].deviceId;
                options.queueCount = 1;
                options.cacheFolder = cacheFolder;
                if (made->enable(options))
                    shared = std::move(made);
            }
        }
        return shared.get();
    }

    void TearDown() override
    {
        // The context goes before the manager whose pools it uses, and the cache folder goes last,
        // once nothing is left to write to it.
        shared.reset();
        OpenCL::Context::deleteZARNCL();
        OpenCL::OpenCLMemoryManager::shutdown();
        folder.reset();
    }

    std::string cacheFolder;

private:
    bool tried = false;
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<OpenCL::Context> shared;
};

SharedContextEnvironment* environment()
{
    // GoogleTest takes ownership of the environment and deletes it, so it is held here by a bare
    // pointer.
    static SharedContextEnvironment* registered = static_cast<SharedContextEnvironment*>(
        ::testing::AddGlobalTestEnvironment(new SharedContextEnvironment));
    return registered;
}

// Registered before main runs, so its TearDown follows the last test.
const bool registeredAtStart = (environment(), true);

} // namespace

OpenCL::Context* sharedOpenCLContext()
{
    return environment()->context();
}

const std::string& sharedCacheFolder()
{
    // The folder name is filled in by the first context() call; without this it could still be
    // empty.
    environment()->context();
    return environment()->cacheFolder;
}

} // namespace pellix::test
