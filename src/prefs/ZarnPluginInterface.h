#pragma once

// What a plug-in library implements: the plug-in object, the export processors it makes, and the four
// plain entry points the host looks up by name. Plug-in libraries include this header.
#include <cstdint>
#include <map>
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

// What the host answers a plug-in during an export.
class IExportUtils
{
public:
    virtual ~IExportUtils() = default;
    // A metadata token (as "|reel name|") of the clip shown at a timeline frame.
    virtual std::string getMetadata(std::string const& token, std::int64_t frame) = 0;
    virtual void reserved1() {}
    virtual void reserved2() {}
};

struct PluginExportDescription
{
    std::string outputFolder; // ends in "/"
    std::string outputName;
    std::string settings; // the format's exporter data
    std::uint64_t settingsLength = 0;
    float frameRate = 0;
    IExportUtils* callback = nullptr;
};

struct PluginAudioTrackDescription
{
    std::uint64_t bitsPerSample = 24;
    std::uint64_t sampleRate = 48000;
    std::uint64_t samplesPerFrame = 0; // the most any frame holds
    std::uint64_t channelCount = 0;
    bool compressed = false;
};

struct PluginVideoTrackDescription
{
    std::int32_t reserved = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int32_t channels = 0;
    std::int32_t bytesPerChannel = 0;
    std::int64_t frameBytes = 0;
};

struct PluginFrameRecord
{
    std::int64_t sourceFrame = 0;
    void const* pixels = nullptr; // frameBytes of the video track
    std::int64_t audioPosition = 0; // the frame's first sample
    void const* audioData = nullptr;
    std::int64_t audioBytes = 0;
};

// Driven by the plug-in exporter; made and destroyed only through its library's entry points. Every call
// answers 0 on success; a processor that does not export answers 1 to all of them.
class IExportProcessor
{
public:
    virtual ~IExportProcessor() = default;
    // The QML text of the processor's settings view, UTF-8; empty when it has none.
    virtual std::string getSettingsViewQml() { return std::string(); }
    virtual std::int32_t initializeExport(PluginExportDescription const&) { return 1; }
    virtual std::int32_t addAudioTrack(PluginAudioTrackDescription const&) { return 1; }
    virtual std::int32_t addVideoTrack(PluginVideoTrackDescription const&) { return 1; }
    virtual std::int32_t beginFrame(std::int64_t) { return 1; }
    virtual std::int32_t submitVideo(PluginFrameRecord const&, std::int32_t) { return 1; }
    virtual std::int32_t submitAudio(std::int64_t, void const*, std::int64_t, std::int32_t) { return 1; }
    virtual std::int32_t process() { return 1; }
    virtual std::int32_t finishExport(std::map<std::string, std::string> const&) { return 1; }
    virtual std::int32_t cancelExport() { return 1; }
};

} // namespace ZARN

extern "C" {
using ZarnCreatePluginFunction = ZARN::IZARNPlugin* (*)();
using ZarnDestroyPluginFunction = void (*)(ZARN::IZARNPlugin*);
using ZarnCreateExportProcessorFunction = ZARN::IExportProcessor* (*)();
using ZarnDestroyExportProcessorFunction = void (*)(ZARN::IExportProcessor*);
}
