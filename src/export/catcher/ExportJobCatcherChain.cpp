// The exporter of one format: which kind, its settings, the pixel type it needs and its display name.
#include "export/catcher/ExportJobCatcher.h"

#include "core/Logger.h"
#include "export/writers/avid/ZarnImageExporterToAvid.h"
#include "export/writers/avid/ZarnImageExporterToAvidDNX.h"
#include "export/writers/plugin/ZarnImageExporterToPlugin.h"
#include "export/writers/quicktime/ZarnImageExporterToProRes.h"
#include "export/formats/ExportFormat.h"
#include "export/writers/stills/ZarnImageExporterSpeedTest.h"
#include "export/writers/stills/ZarnImageExporterToJpeg.h"
#include "export/writers/stills/ZarnImageExporterToOpenEXR.h"
#include "export/writers/stills/ZarnImageExporterToPSD.h"
#include "export/writers/stills/ZarnImageExporterToSGI.h"
#include "export/writers/stills/ZarnImageExporterToThrummDPX.h"
#include "export/writers/stills/ZarnImageExporterToTiff.h"
#include "timeline/TimeLine_Core.h"

#include <boost/make_shared.hpp>

namespace {

using ProcessorPtr = boost::shared_ptr<ZarnImageProcessor>;

// Builds an exporter that needs only its settings, the case for TIFF, JPEG, SGI and PSD. No
// timeline or size is passed on, and the caller's pixel type is left as it was, so whatever it
// held before the call stays in force.
template <typename Exporter> ProcessorPtr simple(ExportFormat const& format)
{
    auto exporter = boost::make_shared<Exporter>();
    exporter->setExporterData(format.exporterData);
    return exporter;
}

// The checks of the Avid kinds come before the media library is touched.
template <typename Exporter>
ProcessorPtr avid(ExportFormat const& format, ExportJobCatcher::TimelinePtr const& timeline)
{
    // Both refusals return an empty pointer after logging, so a caller sees no half-configured
    // exporter.
    if (format.exporterData.isEmpty()) {
        Logger::Instance().log(1, "Invalid export settings for Avid export");
        return {};
    }
    // Asked of the exporter type itself, so the Avid and the Avid DNX kind each answer for
    // themselves before an object of that type exists.
    if (!Exporter::EnableAvid()) {
        Logger::Instance().log(1, "Cannot export selected format: %d - Unable to enable Avid",
                               int(format.formatType));
        return {};
    }
    auto exporter = boost::make_shared<Exporter>();
    // Both sizes are cast to unsigned, so width and height must not be negative here; a -1 would
    // arrive as a huge number.
    exporter->setDesiredSize(unsigned(format.width), unsigned(format.height));
    exporter->setExporterData(format.exporterData);
    exporter->setTimeLine(timeline);
    // In and out are both counted as part of the range: a timeline of 100 frames gives 0 and 99.
    // Without a timeline the total is 0 and the out point becomes -1.
    long const total = timeline ? long(timeline->Total()) : 0;
    exporter->setInAndOut(0, std::int32_t(total - 1));
    exporter->setAudioOnly(format.audioOnly);
    exporter->enableExternalAudio(format.useExtAudio);
    exporter->setAudioChannelMask(int(format.trackAudioMask));
    return exporter;
}

// The result and the two outputs are independent. Several kinds set the name, and Avid DNX the
// pixel type too, before a check that may still fail, so only a non-empty pointer tells that an
// exporter exists.
ProcessorPtr createImageProcessor(ExportJobCatcher::FormatPtr format, ExportJobCatcher::TimelinePtr timeline,
                                  ZarnImage::PixelType* pixelType, std::string& name,
                                  boost::shared_ptr<PluginManager> plugins)
{
    if (!format)
        return {};
    // The pixel type is an optional output; with a null pointer the choice is dropped and the
    // exporter is still built.
    auto setPixelType = [pixelType](int type) {
        if (pixelType)
            *pixelType = ZarnImage::PixelType(type);
    };
    switch (int(format->formatType)) {
    case ExportFormat::None: {
        name = "Speed Test ";
        auto exporter = boost::make_shared<ZarnImageExporterSpeedTest>();
        exporter->setExporterData(format->exporterData);
        // Asked only after the settings are in, so that the answer can reflect them. DPX and
        // OpenEXR keep the same order.
        setPixelType(exporter->getExportPixelType());
        return exporter;
    }
    case ExportFormat::DPX: {
        name = "DPX";
        auto exporter = boost::make_shared<ZarnImageExporterToThrummDPX>();
        exporter->setExporterData(format->exporterData);
        setPixelType(exporter->getExportPixelType());
        return exporter;
    }
    case ExportFormat::TIFF:
        name = "TIFF";
        return simple<ZarnImageExporterToTiff>(*format);
    case ExportFormat::OpenEXR: {
        name = "OpenEXR";
        // The multi-view question below depends on the settings being in first. A change of the 3D
        // mode is written into the caller's own format object, not a copy, so code that reads the
        // mode after this call sees 9.
        auto exporter = boost::make_shared<ZarnImageExporterToOpenEXR>();
        exporter->setExporterData(format->exporterData);
        // Both eyes go into the views of one file; an eye alone, or each eye in its own files, stays so.
        if (exporter->isMultiView() && !ExportJobCatcher::keepsEyesApart(int(format->export3dMode)))
            format->export3dMode = Export3dMode(9);
        setPixelType(exporter->getExportPixelType());
        return exporter;
    }
    case ExportFormat::JPEG:
        name = "JPEG";
        return simple<ZarnImageExporterToJpeg>(*format);
    case ExportFormat::SGI:
        name = "SGI";
        return simple<ZarnImageExporterToSGI>(*format);
    case ExportFormat::PSD:
        name = "PSD";
        return simple<ZarnImageExporterToPSD>(*format);
    case ExportFormat::AVID:
    case ExportFormat::ExternalAVID:
        name = "Avid";
        return avid<ZarnImageExporterToAvid>(*format, timeline);
    case ExportFormat::Plugin:
    case ExportFormat::ExternalPlugin: {
        // The exporter holds its manager as a standard pointer; this one keeps ours alive with it.
        std::shared_ptr<PluginManager> manager;
        // The deleter leaves the manager alone; it only carries a copy of the boost pointer, which
        // is released when the last standard pointer goes. Without a manager the exporter gets an
        // empty pointer.
        if (plugins)
            manager = std::shared_ptr<PluginManager>(plugins.get(), [plugins](PluginManager*) {});
        auto exporter = boost::make_shared<ZarnImageExporterToPlugin>(format->pluginFilename.toStdString(), manager);
        // Must come before the name is read and the settings are passed on. On failure the
        // caller's name is left unchanged.
        if (!exporter->found()) {
            Logger::Instance().log(1,
                                   "Your selected Plugin for export \"%s\" is not available.  Please check "
                                   "the Manage Plugins dialog to ensure the plugin is installed and enabled.",
                                   format->pluginFilename.toLocal8Bit().constData());
            return {};
        }
        name = exporter->getPluginName();
        exporter->setTimeLine(timeline);
        exporter->setExporterData(format->exporterData);
        exporter->enableExternalAudio(format->useExtAudio);
        exporter->setAudioChannelMask(static_cast<std::uint64_t>(format->trackAudioMask));
        return exporter;
    }
    case ExportFormat::AppleProRes: {
        QString const proRes = ExportJobCatcher::proResName(format->proResCodecType);
        // A codec type without a known name keeps the caller's name, and the export still goes
        // ahead with that type.
        if (!proRes.isEmpty())
            name = proRes.toStdString();
        auto exporter = boost::make_shared<ZarnImageExporterToProRes>();
        exporter->setTimeLine(timeline);
        exporter->setExporterData(format->exporterData, std::uint32_t(format->proResCodecType));
        exporter->enableExternalAudio(format->useExtAudio);
        exporter->setAudioChannelMask(unsigned(format->trackAudioMask));
        setPixelType(13);
        return exporter;
    }
    case ExportFormat::AvidDNX:
        name = "Avid DNX";
        // Set here because the shared Avid helper has no access to the pixel type; it therefore
        // stays set even if the helper refuses.
        setPixelType(14);
        return avid<aviddnx::ZarnImageExporterToAvidDNX>(*format, timeline);
    // Kinds without an image exporter, such as the QuickTime wrapper or BWF, end here with name
    // and pixel type untouched.
    default:
        return {};
    }
}

} // namespace

boost::shared_ptr<ZarnImageProcessor>
ExportJobCatcher::makeImageProcessor(FormatPtr format, TimelinePtr timeline, ZarnImage::PixelType* pixelType,
                                     std::string& name, boost::shared_ptr<PluginManager> plugins)
{
    return createImageProcessor(std::move(format), std::move(timeline), pixelType, name, std::move(plugins));
}
