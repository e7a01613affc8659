#pragma once

// What a plug-in library implements: the plug-in object, the export processors it makes, and the four
// plain entry points the host looks up by name. Plug-in libraries include this header.
#include <cstdint>
#include <string>

namespace ZARN {

struct PluginVersion
{
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
};

enum PluginType : int
{
    PlaybackFormatEncoder = 0
};

class IZARNPlugin
{
public:
    virtual PluginVersion getVersion() const = 0;
    // The oldest host plug-in API version the plug-in works with.
    virtual PluginVersion getMinAPIVersion() const = 0;
    virtual ~IZARNPlugin() = default;
    virtual std::string getId() const = 0;
    virtual std::string getDescription() const = 0;
    virtual std::string getName() const = 0;
    virtual std::string getAuthor() const = 0;
    virtual std::string getAdditionalNotes() const = 0;
    virtual PluginType getType() const = 0;
};

// Driven by the plug-in exporter; made and destroyed only through its library's entry points.
class IExportProcessor
{
public:
    virtual ~IExportProcessor() = default;
    // The QML text of the processor's settings view, UTF-8; empty when it has none.
    virtual std::string getSettingsViewQml() { return std::string(); }
};

} // namespace ZARN

extern "C" {
using ZarnCreatePluginFunction = ZARN::IZARNPlugin* (*)();
using ZarnDestroyPluginFunction = void (*)(ZARN::IZARNPlugin*);
using ZarnCreateExportProcessorFunction = ZARN::IExportProcessor* (*)();
using ZarnDestroyExportProcessorFunction = void (*)(ZARN::IExportProcessor*);
}
