/*
 * Lets a suite loop over the still exporters and run each one the same way. An entry of
 * allExporters carries a factory, a file suffix and a pixel type; imageFor turns the pixel type
 * into a filled image, and exportFrames takes the exporter through a whole run. The exporter is
 * made when the factory is called, not when the table is built.
 */
#pragma once
// Every still exporter made with its settings, and an image of the pixel type it takes.

#include "WritersTestSupport.h"
#include "export/writers/stills/ZarnImageExporterToJpeg.h"
#include "export/writers/stills/ZarnImageExporterToOpenEXR.h"
#include "export/writers/stills/ZarnImageExporterToPSD.h"
#include "export/writers/stills/ZarnImageExporterToSGI.h"
#include "export/writers/stills/ZarnImageExporterToThrummDPX.h"
#include "export/writers/stills/ZarnImageExporterToTiff.h"

#include <memory>

namespace writertest {

struct ExporterKind
{
    char const* name;
    char const* suffix;
    // Builds a new exporter at each call with its data already set, so no state passes from one
    // run to the next.
    std::function<std::unique_ptr<StillImageExporter>()> make;
    ZarnImage::PixelType pixelType;
};

inline boost::shared_ptr<TOVA::TovaZarnImage> imageFor(ExporterKind const& kind, int width, int height)
{
    // This type gets the ramp formula, so a test can work out any expected sample again.
    if (kind.pixelType == ZarnImage::RGB16I)
        return rgb16Image(width, height, ramp);
    auto image =
        boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(width), std::uint64_t(height), kind.pixelType);
    auto* bytes = reinterpret_cast<unsigned char*>(image->getImageBuffer());
    // The pattern repeats after 251 bytes, a prime, so it does not line up with rows of a
    // power-of-two length. It starts 0, 37, 74 and wraps at i = 7, where 259 gives 8.
    for (std::uint64_t i = 0; i < image->getImageBufferSize(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 37 % 251);
    // Replaces the byte pattern, which read as half floats could hold infinities or NaNs. In
    // 0x3800 the exponent field is 14 and the fraction 0, so the value is 2^(14-15).
    if (kind.pixelType == ZarnImage::RGBHalf) {
        // 0.5 in every sample, a value every reader shows the same.
        auto* halves = reinterpret_cast<std::uint16_t*>(bytes);
        for (std::uint64_t i = 0; i < image->getImageBufferSize() / 2; ++i)
            halves[i] = 0x3800;
    }
    return image;
}

template <typename Exporter> std::function<std::unique_ptr<StillImageExporter>()> maker(QString const& data)
{
    // The text is captured by value because the factory runs long after the caller's temporary
    // string is gone.
    return [data] {
        auto exporter = std::make_unique<Exporter>();
        exporter->setExporterData(data);
        return std::unique_ptr<StillImageExporter>(std::move(exporter));
    };
}

inline std::vector<ExporterKind> allExporters()
{
    return {
        {"JPEG", ".jpg", maker<ZarnImageExporterToJpeg>("<JPEG><MaxWriters value=\"4\"/></JPEG>"),
         ZarnImage::RGB16I},
        {"OpenEXR", ".exr", maker<ZarnImageExporterToOpenEXR>("<OEXR><MaxWriters value=\"4\"/></OEXR>"),
         ZarnImage::RGBHalf},
        {"PSD", ".psd", maker<ZarnImageExporterToPSD>("<PSD><MaxWriters value=\"4\"/></PSD>"),
         ZarnImage::RGB16I},
        {"SGI", ".rgb", maker<ZarnImageExporterToSGI>("<SGI><MaxWriters value=\"4\"/></SGI>"),
         ZarnImage::RGB16I},
        {"TIFF", ".tif", maker<ZarnImageExporterToTiff>("<TIFF><MaxWriters value=\"4\"/></TIFF>"),
         ZarnImage::RGB16I},
        {"DPX", ".dpx", maker<ZarnImageExporterToThrummDPX>("<DPXS><BitDepth value=\"16\"/></DPXS>"),
         ZarnImage::RGB16I},
    };
}

// Runs a whole export of the images through the exporter: pre-processing, every frame, post-processing.
// Returns the post-processing answer; `processed` gets each process answer.
inline bool exportFrames(ZarnImageProcessor& exporter, SettingsGroup group, RecordingJob& job,
                         std::vector<boost::shared_ptr<TOVA::TovaZarnImage>> const& images,
                         std::vector<bool>* processed = nullptr, int pixelType = -1)
{
    exporter.setExportJob(&job);
    // A pixel type given by the caller wins; otherwise the first image that is not null decides.
    // The group is a copy but its options are shared, so the caller's options change too.
    if (group.outputOptions && pixelType >= 0)
        group.outputOptions->exportPixelType = pixelType;
    else if (group.outputOptions)
        for (auto const& image : images)
            if (image) {
                group.outputOptions->exportPixelType = image->getPixelType();
                break;
            }
    // After a failed start neither process nor postProcessing runs, and `processed` gets nothing.
    if (!exporter.preProcessing(group))
        return false;
    for (std::size_t i = 0; i < images.size(); ++i) {
        // A failed frame does not end the loop, so `processed` gets one answer per image, null
        // images included.
        bool const ok = exporter.process(frameOf(group, images[i], std::int64_t(i)));
        if (processed)
            processed->push_back(ok);
    }
    return exporter.postProcessing(group);
}

} // namespace writertest
