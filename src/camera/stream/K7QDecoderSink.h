// The stream server's preview sink: collects one streamed frame at a time and decodes it on its own
// thread, at the reduction that fits the preview, for the subscribers of its frame signal.
#pragma once

#include "camera/stream/K7QSink.h"
#include "camera/stream/PerFrameMetadata.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZarnImageProcessing {
class CpuMemoryPool;
}
namespace K7QSDK {
struct ImageProcessingSettings;
}

namespace K7QStreamServer {

enum DecodeMode : int
{
    DecodeModeSoftware = 0,
};

// Guards every sink's list of received 3D LUT files.
extern std::mutex m_3DLUTPathsMtx;

struct DecodeJob
{
    explicit DecodeJob(DecodeMode);
    ~DecodeJob();
    void reset();

    boost::shared_ptr<void> inputBuffer;
    uint64_t inputSize = 0;
    uint64_t inputFilled = 0;
    boost::shared_ptr<void> outputImage;
    // Set by the footer that completes the frame, cleared when the decode step takes it or the job resets.
    std::atomic<bool> complete{false};
};

class K7QDecoderSink : public K7QSink
{
public:
    // The longest side the preview asks for; frames are reduced by powers of two until they fit.
    static constexpr int kPreviewSize = 960;

    using FrameSignal = boost::signals2::signal<void(boost::shared_ptr<void>, size_t, size_t, size_t,
                                                     boost::shared_ptr<PerFrameMetadata>, bool)>;

    explicit K7QDecoderSink(ZarnImageProcessing::CpuMemoryPool* pool);
    ~K7QDecoderSink() override;

    // Pixel buffer, its size in bytes, width, height, lens values, rgb (false: 4-byte ARGB pixels).
    FrameSignal frameDecoded;

    void newStream();
    void streamSupportsTmxDecoding(bool supported);
    void setCamerasCreative3DLUTName(const std::string& name);
    void set3DLutPaths(std::vector<boost::filesystem::path> paths);

    Status addImageHeader(char* block, unsigned long length) override;
    Status addData(char* data, unsigned long length) override;
    Status addStreamingImageFooter(char*, unsigned long) override;
    // Any other block ends the frame being collected; its data are not needed.
    Status addFileHeader(char*, unsigned long) override { return endCollecting(); }
    Status addStreamingImageHeader(char*, unsigned long) override { return endCollecting(); }
    Status addAudioHeader(char*, unsigned long) override { return endCollecting(); }
    Status addAuxHeader(char*, unsigned long) override { return endCollecting(); }
    Status addImageIndexHeader(char*, unsigned long) override { return endCollecting(); }
    Status addFileFooter(char*, unsigned long) override { return endCollecting(); }
    Status addEndFooter(char*, unsigned long) override { return endCollecting(); }

    virtual void clearBuffers();
    virtual void setAutoPreviewEnabled(bool enabled);
    virtual void setPreviewEnabled(bool enabled);

    void allocateNewIpsStructure();
    void getNewIpsStructure();
    DecodeMode getCurrentDecodeMode() const { return DecodeModeSoftware; }

    static bool resolutionsAreSmallEnough(int a, int b, int c, int d);
    static bool resolutionsAreOK(int a, int b, int c, int d, int e);
    static int getRenderReductionPowerOf2Factor(int a, int b, int c, int d, int e);

    uint32_t getIntMetadata(boost::shared_ptr<DecodeJob> job, MetadataTag tag) const;
    uint8_t getInt8Metadata(boost::shared_ptr<DecodeJob> job, MetadataTag tag) const;

    // For tests: the settings' LUT state after the last preparation.
    bool creativeLutEnabled() const;
    std::string creativeLutPath() const;
    bool tmxDecodingAllowed() const { return tmxDecoding; }
    boost::shared_ptr<DecodeJob> currentJob() const { return job; }
    // For tests: the decode thread has taken every wake and is not decoding.
    bool decoderIdle() const
    {
        boost::lock_guard<boost::mutex> guard(decodeMutex);
        return !wakeRequested && !busy;
    }

private:
    void doDecode();
    void doSoftwareDecode();
    void updateDecodeSettings();
    void setStreamSupportsTmxDecodingFromIpsColorVersion();
    void updateCreativeLut();
    std::string getCreativeLutFromSdk();
    std::string getCreativeLutFromCamera();
    bool setIpsCreativeLutWithFullFileSpec(const std::string& name);
    void resetJob(int line);
    bool subscribed() const { return !frameDecoded.empty(); }
    Status endCollecting()
    {
        collecting = 0;
        return Ok;
    }

    ZarnImageProcessing::CpuMemoryPool* pool;
    std::atomic<bool> tmxDecoding{true};
    std::atomic<bool> newStreamFlag{true};
    mutable std::mutex lutNameMutex;
    std::string camerasLutName;
    std::unique_ptr<K7QSDK::ImageProcessingSettings> settings;
    std::vector<boost::filesystem::path> lutPaths;
    int collecting = 0;
    boost::shared_ptr<DecodeJob> job;
    std::atomic<bool> running{true};
    mutable boost::mutex decodeMutex;
    std::condition_variable_any wake;
    bool wakeRequested = false;
    boost::thread thread;
    int skipCount = 0;
    std::atomic<bool> autoPreview{true};
    std::atomic<bool> preview{false};
    std::atomic<bool> busy{false};
};

} // namespace K7QStreamServer
