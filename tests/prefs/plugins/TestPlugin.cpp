// A plug-in library for the manager's tests; each variant is this file built with other definitions.
#include "prefs/ZarnPluginInterface.h"

#include <atomic>

#ifndef PLUGIN_TYPE
// The type is the one definition with a fallback. The id, the name and both version pairs have to
// come from the build, or this does not compile.
#define PLUGIN_TYPE 0
#endif

namespace {

// Counts plug-in objects and processors together, through their constructors and destructors.
// TestLiveObjects hands the number out, so a test can see whether what was created has been
// destroyed.
std::atomic<int> liveObjects{0};

class TestPlugin : public ZARN::IZARNPlugin
{
public:
    TestPlugin() { ++liveObjects; }
    ~TestPlugin() override { --liveObjects; }
    ZARN::PluginVersion getVersion() const override { return {VERSION_MAJOR, VERSION_MINOR}; }
    ZARN::PluginVersion getMinAPIVersion() const override { return {API_MAJOR, API_MINOR}; }
    std::string getId() const override { return PLUGIN_ID; }
    std::string getDescription() const override { return "test plug-in"; }
    std::string getName() const override { return PLUGIN_NAME; }
    std::string getAuthor() const override { return "tests"; }
    std::string getAdditionalNotes() const override { return ""; }
    ZARN::PluginType getType() const override { return ZARN::PluginType(PLUGIN_TYPE); }
};

class TestProcessor : public ZARN::IExportProcessor
{
public:
    TestProcessor() { ++liveObjects; }
    ~TestProcessor() override { --liveObjects; }
};

} // namespace

extern "C" {

// C linkage and default visibility keep this name findable by a loader, even in a build that hides
// symbols. A build with CREATE_FAILS returns null instead of an object.
__attribute__((visibility("default"))) ZARN::IZARNPlugin* CreatePlugin()
{
#ifdef CREATE_FAILS
    return nullptr;
#else
    return new TestPlugin;
#endif
}

__attribute__((visibility("default"))) void DestroyPlugin(ZARN::IZARNPlugin* plugin)
{
    delete plugin;
}

__attribute__((visibility("default"))) ZARN::IExportProcessor* CreateExportProcessor()
{
    return new TestProcessor;
}

#ifndef NO_DESTROY_PROCESSOR
// Left out when NO_DESTROY_PROCESSOR is defined, which gives a library that lacks this entry
// point.
__attribute__((visibility("default"))) void DestroyExportProcessor(ZARN::IExportProcessor* processor)
{
    delete processor;
}
#endif

// Plug-in objects and processors of this library still alive.
__attribute__((visibility("default"))) int TestLiveObjects()
{
    return liveObjects;
}
}
