#include "export/writers/stills/ZarnImageExporterSpeedTest.h"
#include "../WritersTestSupport.h"

using namespace writertest;

namespace {

class ZarnImageExporterSpeedTestTest : public WritersTest
{
};

} // namespace

TEST_F(ZarnImageExporterSpeedTestTest, TakesItsPixelTypeAndAcceptsEveryFrameWithoutWriting)
{
    ZarnImageExporterSpeedTest exporter;
    exporter.setExporterData("<SpeedTest");
    EXPECT_EQ(exporter.getExportPixelType(), 0);
    exporter.setExporterData("<SpeedTest><PixelType value=\"7\"/></SpeedTest>");
    EXPECT_EQ(exporter.getExportPixelType(), 7);
    exporter.setExporterData("not a document");
    EXPECT_EQ(exporter.getExportPixelType(), 7) << "an unreadable document changes nothing";
    exporter.setExporterData("<SpeedTest><PixelType value=\"fast\"/></SpeedTest>");
    EXPECT_EQ(exporter.getExportPixelType(), 0);

    QString const out = folder("speed");
    RecordingJob job;
    exporter.setExportJob(&job);
    SettingsGroup group = groupFor(out + "/never", "clip");
    ASSERT_TRUE(exporter.preProcessing(group));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(exporter.process(frameOf(group, i % 2 ? rgb16Image(8, 8, ramp) : nullptr, i)));
    EXPECT_TRUE(exporter.postProcessing(group));
    EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(job.processedCount(), 0u);
}
