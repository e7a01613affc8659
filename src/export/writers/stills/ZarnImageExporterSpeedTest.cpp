/*
 * Reads only the pixel type from the settings document: a parsed document without a numeric
 * PixelType sets it back to 0.
 */
#include "export/writers/stills/ZarnImageExporterSpeedTest.h"

#include "export/writers/stills/StillWriterSettings.h"

ZarnImageExporterSpeedTest::ZarnImageExporterSpeedTest() = default;
ZarnImageExporterSpeedTest::~ZarnImageExporterSpeedTest() = default;

void ZarnImageExporterSpeedTest::setExporterData(QString const& data)
{
    StillWriterSettings const settings(QStringLiteral("SpeedTest"), data);
    if (settings.parsed())
        mExportPixelType = settings.integer(QStringLiteral("PixelType"), 0);
}
