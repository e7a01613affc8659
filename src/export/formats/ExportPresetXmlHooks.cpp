/*
 * Registers two functions with XmlUtilities, one that turns a preset into its XML text and one
 * that parses such text into a list of presets.
 */
#include "export/formats/ExportPresetXmlHooks.h"

#include "export/formats/ExportPresetWriter.h"
#include "export/formats/ExportPresetsParser.h"
#include "project/XmlUtilities.h"

namespace ExportPresetXmlHooks {

void install()
{
    XmlUtilities::registerExportPresetXml(
        {[](boost::shared_ptr<ExportPreset> const& preset) {
             // A temporary writer with an empty path is enough, since getPresetAsXMLString builds
             // its text in memory and does not use the path.
             return ExportPresetWriter(QString()).getPresetAsXMLString(preset);
         },
         [](QByteArray const& xml) { return ExportPresetsParser::loadPresetsFromXml(xml); }});
}

} // namespace ExportPresetXmlHooks
