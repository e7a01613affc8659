// An export plug-in for the plug-in exporter's tests: it writes what it was handed, one line per call,
// into "calls.txt" of the output folder, and fails where its settings ask it to.
#include "prefs/ZarnPluginInterface.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class ExportTestPlugin : public ZARN::IZARNPlugin
{
public:
    ZARN::PluginVersion getVersion() const override { return {1, 0}; }
    ZARN::PluginVersion getMinAPIVersion() const override { return {1, 4}; }
    std::string getId() const override { return "com.test.exporter"; }
    std::string getDescription() const override { return "test export plug-in"; }
    std::string getName() const override { return "Test Exporter"; }
    std::string getAuthor() const override { return "tests"; }
    std::string getAdditionalNotes() const override { return ""; }
    ZARN::PluginType getType() const override { return ZARN::PlaybackFormatEncoder; }
};

// Collects its record in memory and writes it out at the end of the export. An export that is
// neither finished nor cancelled therefore leaves no calls.txt.
class ExportTestProcessor : public ZARN::IExportProcessor
{
public:
    std::int32_t initializeExport(ZARN::PluginExportDescription const& d) override
    {
        // The file name is later appended without a separator, so the folder has to arrive with
        // its trailing slash.
        folder = d.outputFolder;
        settings = d.settings;
        log << "init " << d.outputName << " " << d.frameRate << "\n";
        // The callback may be null, and then the record has no reel line. Otherwise the line holds
        // the gamma space answer for frame 0.
        if (d.callback)
            log << "reel " << d.callback->getMetadata("|image gamma space|", 0) << "\n";
        return 0;
    }
    std::int32_t addAudioTrack(ZARN::PluginAudioTrackDescription const& a) override
    {
        log << "audio track " << a.channelCount << " " << a.samplesPerFrame << " " << a.compressed << "\n";
        return 0;
    }
    std::int32_t addVideoTrack(ZARN::PluginVideoTrackDescription const& v) override
    {
        // Kept because submitVideo has no other size to go by: it reads this many bytes from
        // whatever pixels it is given.
        frameBytes = v.frameBytes;
        log << "video track " << v.width << "x" << v.height << " " << v.frameBytes << "\n";
        return 0;
    }
    std::int32_t beginFrame(std::int64_t frame) override
    {
        // The submit calls log this number, so beginFrame must come before them. It is set ahead
        // of the throw below.
        current = frame;
        // The closing semicolon keeps frame numbers apart: frame 1 looks for "throwAt=1;", which
        // "throwAt=10;" does not contain.
        if (settings.find("throwAt=" + std::to_string(frame) + ";") != std::string::npos)
            throw std::runtime_error("plug-in failure");
        return 0;
    }
    std::int32_t submitVideo(ZARN::PluginFrameRecord const& r, std::int32_t) override
    {
        // Reads the whole frame, as a real encoder does.
        unsigned sum = 0;
        auto const* p = static_cast<unsigned char const*>(r.pixels);
        for (std::int64_t i = 0; i < frameBytes; ++i)
            sum += p[i];
        // Logging the low 16 bits of the sum uses the pixels read above, so the loop has a visible
        // result.
        log << "frame " << current << " " << (sum & 0xFFFF) << "\n";
        return 0;
    }
    std::int32_t submitAudio(std::int64_t position, void const* data, std::int64_t bytes, std::int32_t) override
    {
        log << "sound " << current << " " << position << " " << bytes << " " << (data ? "data" : "none") << "\n";
        return 0;
    }
    std::int32_t process() override { return 0; }
    std::int32_t finishExport(std::map<std::string, std::string> const&) override
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when the call returns.
        std::ofstream(folder + "calls.txt") << log.str();
        return 0;
    }
    std::int32_t cancelExport() override
    {
        std::ofstream(folder + "calls.txt") << log.str() << "cancelled\n";
        return 0;
    }

private:
    std::string folder;
    std::string settings;
    std::int64_t frameBytes = 0;
    std::int64_t current = -1;
    std::ostringstream log;
};

} // namespace

extern "C" {

// C linkage keeps the name unmangled for lookup in the loaded library, and default visibility
// exports it even where the build hides symbols.
__attribute__((visibility("default"))) ZARN::IZARNPlugin* CreatePlugin()
{
    return new ExportTestPlugin;
}

// Deletes inside the library that allocated the object, so new and delete come from the same
// module.
__attribute__((visibility("default"))) void DestroyPlugin(ZARN::IZARNPlugin* plugin)
{
    delete plugin;
}

__attribute__((visibility("default"))) ZARN::IExportProcessor* CreateExportProcessor()
{
    return new ExportTestProcessor;
}

__attribute__((visibility("default"))) void DestroyExportProcessor(ZARN::IExportProcessor* processor)
{
    delete processor;
}
}
