#include "export/formats/ExportFormat.h"

ExportFormat::ExportFormat()
    : boxColor(QColor::fromRgbF(0.5, 0.5, 0.5, 0.5)), textColor(QColor::fromRgbF(1.0, 1.0, 1.0, 0.8)),
      watermarkTextColor(Qt::white)
{
    setupFormatNameMap();
}

void ExportFormat::setupFormatNameMap()
{
    if (!formatNameMap.isEmpty())
        return;
    static std::pair<std::int32_t, char const*> const names[] = {
        {None, "None"},
        {DPX, "DPX"},
        {TIFF, "TIFF"},
        {OpenEXR, "OpenEXR"},
        {JPEG, "JPEG"},
        {SGI, "SGI"},
        {QuicktimeWrapper, "Quicktime Wrapper"},
        {Quicktime, "Quicktime"},
        {AVID, "AVID"},
        {ExternalDPX, "External DPX"},
        {ExternalThrummDPX, "External Thrumm DPX"},
        {ExternalTIFF, "External TIFF"},
        {ExternalQuicktime, "External Quicktime"},
        {ExternalAVID, "External AVID"},
        {ExternalOpenEXR, "External OpenEXR"},
        {ExternalJPEG, "External JPEG"},
        {ExternalSGI, "External SGI"},
        {ExternalQuicktimeExperimental, "External Quicktime Experimental"},
        {IntelMedia, "Intel Media"},
        {NvidiaH264, "Nvidia H264"},
        {Plugin, "Plugin"},
        {ExternalPlugin, "External Plugin"},
        {K7QTrim, "K7Q Trim"},
        {K7QCopy, "K7Q Copy"},
        {Glimmet, "Glimmet"},
        {AKBSnapshot, "AKB Snapshot"},
        {OS2Encode, "OS2 Encode"},
        {BWF, "BWF"},
        {AppleProRes, "Apple ProRes"},
        {AvidDNX, "AvidDNX"},
        {ExternalQuicktimeEncodeTest, "External Quicktime Encode Test"},
    };
    for (auto const& [type, name] : names)
        formatNameMap.insert(type, QString::fromLatin1(name));
}
