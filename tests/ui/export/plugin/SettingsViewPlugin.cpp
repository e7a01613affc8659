// An export plug-in for the settings dialog's tests: its processor offers the QML view numbered SETTINGS_VIEW.
#include "prefs/ZarnPluginInterface.h"

namespace {

#if SETTINGS_VIEW == 1
// QML property names start in lower case, so a view never declares the document's named elements.
char const* const settingsQml = "import QtQuick 2.0\nItem { property string quality: \"Low\"; "
                                "property string codec: \"dnx\"; property string bitrate: \"10\" }";
#elif SETTINGS_VIEW == 2
// This view is a QML item with one function and no properties, so none of the quality, codec and
// bitrate values of the other view can be read from it.
char const* const settingsQml = "import QtQuick 2.0\nItem { function init() {} }";
#else
char const* const settingsQml = "";
#endif

class SettingsViewPlugin : public ZARN::IZARNPlugin
{
public:
    ZARN::PluginVersion getVersion() const override { return {1, 2}; }
    ZARN::PluginVersion getMinAPIVersion() const override { return {1, 4}; }
    std::string getId() const override { return PLUGIN_ID; }
    std::string getDescription() const override { return "settings view"; }
    std::string getName() const override { return "Settings View"; }
    std::string getAuthor() const override { return "tests"; }
    std::string getAdditionalNotes() const override { return ""; }
    ZARN::PluginType getType() const override { return ZARN::PluginType(0); }
};

class SettingsViewProcessor : public ZARN::IExportProcessor
{
public:
    // The literal is picked by SETTINGS_VIEW when the file is compiled, so another view takes
    // another build of the plug-in. The caller gets its own string.
    std::string getSettingsViewQml() override { return settingsQml; }
};

} // namespace

extern "C" {

// C linkage keeps the name unmangled and default visibility exports it even from a build that
// hides its symbols, so a host can find the function by its plain name.
__attribute__((visibility("default"))) ZARN::IZARNPlugin* CreatePlugin()
{
    return new SettingsViewPlugin;
}

__attribute__((visibility("default"))) void DestroyPlugin(ZARN::IZARNPlugin* plugin)
{
    delete plugin;
}

__attribute__((visibility("default"))) ZARN::IExportProcessor* CreateExportProcessor()
{
    // The caller owns the processor until it passes it to DestroyExportProcessor, which keeps new
    // and delete in the same library.
    return new SettingsViewProcessor;
}

__attribute__((visibility("default"))) void DestroyExportProcessor(ZARN::IExportProcessor* processor)
{
    delete processor;
}
}
