// Decodes mutated image blocks held in memory through the buffer entries of ZARNK7Q.so (dimensions,
// metadata, as-shot settings and the full decode and development of DecodeVideoBuffer), and the block's
// payload through the codecs without its CRC check, so that mutations reach the bitstream. Every call
// must answer a status, never crash.

#include "decode/sdk/k7qsdk_abi.h"
#include "k7q/ImageBlockDecoder.h"
#include "k7q/R1Codec.h"

#include <cstdint>
#include <vector>

namespace {

// Small enough that a mutated size cannot exhaust memory.
constexpr uint64_t kMaxSamples = 1 << 20;

constexpr K7QSDK::VideoDecodeMode kModes[] = {K7QSDK::ModeDFRP, K7QSDK::ModeDRCR, K7QSDK::ModeDHRP,
                                              K7QSDK::ModeDHRG, K7QSDK::ModeDQRG, K7QSDK::ModeDERG,
                                              K7QSDK::ModeDSRG};
constexpr K7QSDK::VideoPixelType kTypes[] = {K7QSDK::PixelRB6I, K7QSDK::PixelRB6P, K7QSDK::PixelBRA8,
                                             K7QSDK::PixelBGR8, K7QSDK::PixelDP0B, K7QSDK::PixelBR12,
                                             K7QSDK::PixelRBHF, K7QSDK::PixelRBHA};

void decodePayload(const uint8_t* data, size_t size)
{
    k7q::DecodedBlockInfo info;
    if (k7q::inspectImageBlock(data, size, info) != k7q::DecodeStatus::Ok ||
        info.geometry.sampleCount() > kMaxSamples) {
        return;
    }
    std::vector<uint16_t> mosaic(info.geometry.sampleCount());
    const uint8_t* payload = data + info.header.payloadOffset;
    if (info.header.codec == uint16_t(k7q::Codec::Plain)) {
        k7q::decodePlain(payload, info.header.payloadLength, info.geometry, mosaic.data());
        return;
    }
    k7q::R1Decoder decoder;
    if (decoder.init(payload, info.header.payloadLength, info.geometry) == k7q::DecodeStatus::Ok) {
        decoder.decodeAll(mosaic.data());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    decodePayload(data, size);

    unsigned width = 0, height = 0;
    if (K7Q_SAF(data, size, &width, &height) != K7QSDK::DecodeOK || uint64_t(width) * height > kMaxSamples) {
        return 0;
    }
    K7QSDK::ImageProcessingSettings asShot;
    K7Q_SAE(data, size, &asShot);
    void* metadata = K7Q_BAB();
    K7Q_SAA(data, size, metadata);

    // The last byte picks the mode and the pixel type, so they mutate with the block.
    const uint8_t pick = data[size - 1];
    const K7QSDK::VideoDecodeMode mode = kModes[pick % 7];
    const K7QSDK::VideoPixelType type = kTypes[(pick / 7) % 8];
    const int r = mode == K7QSDK::ModeDHRP || mode == K7QSDK::ModeDHRG ? 1
                  : mode == K7QSDK::ModeDQRG                           ? 2
                  : mode == K7QSDK::ModeDERG                           ? 3
                  : mode == K7QSDK::ModeDSRG                           ? 4
                                                                       : 0;
    const uint64_t bytesPerRow = uint64_t(width >> r) * 8 + 8;
    std::vector<uint8_t> out(bytesPerRow * (uint64_t(height >> r) * 3 + 1));
    K7QSDK::VideoDecodeJob job;
    job.mode = mode;
    job.pixelType = type;
    job.outputBuffer = out.data();
    job.outputBufferSize = out.size();
    job.bytesPerRow = bytesPerRow;
    job.metadata = static_cast<K7QSDK::Metadata*>(metadata);
    // The block's own as-shot settings (mutated values included), then the clip-less default.
    job.imageProcessingSettings = &asShot;
    K7Q_SAB(data, size, &job);
    job.imageProcessingSettings = nullptr;
    K7Q_SAB(data, size, &job);
    K7Q_BAA(metadata);
    return 0;
}
