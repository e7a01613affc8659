#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <functional>

class ExportPreset;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

// A timeline or an export preset as one Base64 text for the export jobs. The timeline text is the Base64
// of a memory bundle holding a one-entry bin; the preset text the Base64 of the preset's XML document,
// which the export-formats module writes and parses through the hooks it registers.
class XmlUtilities
{
public:
    struct ExportPresetXml
    {
        std::function<QString(boost::shared_ptr<ExportPreset> const&)> write;
        std::function<QList<boost::shared_ptr<ExportPreset>>(QByteArray const&)> parse;
    };

    static QByteArray saveTimelineToXml(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline);
    static boost::shared_ptr<TIMELINE::TimeLine_Core> loadTimelineFromXml(QByteArray const& text);
    static QByteArray saveExportPresetToXml(boost::shared_ptr<ExportPreset> preset);
    static boost::shared_ptr<ExportPreset> loadExportPresetFromXml(QByteArray const& text);

    // Called once at start by the export-formats module.
    static void registerExportPresetXml(ExportPresetXml const& codec);

private:
    static ExportPresetXml& exportPresetXml();
};
