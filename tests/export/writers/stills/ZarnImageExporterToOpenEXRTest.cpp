/*
 * Checks the OpenEXR exporter mainly through the text that exrheader prints for the files it
 * writes. The fixture's writeAndRead takes a frame through preProcessing, process and
 * postProcessing, confirms the job's result and returns that text. RigClip and rigBlock supply
 * clip metadata with known values, so header lines can be compared with numbers set here. The
 * tests cover settings, metadata from a raw clip, lens and rig, ACES and stereo output, and a
 * compression setting that makes writing fail.
 */
#include "../ExporterFactories.h"

#include "clip/ClipAuxiliaryMetadata.h"
#include "clip/kinds/ClipBase.h"
#include "clip/kinds/K7QClip.h"
#include "core/WidgetApplication.h"
#include "decode/sdk/Sdk.h"
#include "imaging/cpu/HostMetadataParameter.h"
#include "look/ClipLookSettings.h"
#include "platform/os/UsableCpuCount.h"
#include "support/K7QFixture.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>

using namespace writertest;

namespace {

// A clip with stereo-rig blocks and the look the colour tests ask for.
class RigClip : public TOVA::ClipBase
{
public:
    // The auxiliary metadata exists from construction on, so a test can append blocks to mAux
    // directly, and a clip without any blocks still returns a valid, empty object.
    RigClip() : ClipBase(QStringLiteral("/media/A001_C002_0101AB.K7Q")), mAux(new ClipAuxiliaryMetadata) {}
    boost::shared_ptr<ClipAuxiliaryMetadata> getAuxiliaryMetadata(unsigned long) const override
    {
        // The frame number is ignored: the same shared object answers for each frame, including
        // blocks appended after construction.
        return mAux;
    }
    bool saveToVmk() override { return true; }
    boost::shared_ptr<ClipAuxiliaryMetadata> mAux;
};

// A rig record: tape distance and switches as given, the check byte right unless `broken`.
QByteArray rigBlock(unsigned tapeHundredths, unsigned char switches, bool broken = false)
{
    // Byte 0 holds the marker 0x3E, bytes 1 and 2 the distance with its high byte first, byte 14
    // the switches and byte 15 the low byte of the sum of the 15 before it. For a distance of 250
    // and switches 0x10 that is 0x3E + 0xFA + 0x10 = 0x148, so the check byte is 0x48. With
    // `broken` it is one higher.
    QByteArray block(16, 0);
    block[0] = char(0x3E);
    block[1] = char(tapeHundredths >> 8);
    block[2] = char(tapeHundredths & 0xFF);
    block[14] = char(switches);
    unsigned sum = 0;
    for (int i = 0; i < 15; ++i)
        sum += static_cast<unsigned char>(block[i]);
    block[15] = char((sum + (broken ? 1 : 0)) & 0xFF);
    return block;
}

class ZarnImageExporterToOpenEXRTest : public WritersTest
{
protected:
    // The constructor runs before the test body, so the application object is there before a clip
    // or an exporter is created.
    ZarnImageExporterToOpenEXRTest() { testapplication::shared<QApplication>("test_export_writers"); }

    boost::shared_ptr<TOVA::TovaZarnImage> halfImage(int width, int height)
    {
        return imageFor({"OpenEXR", ".exr", {}, ZarnImage::RGBHalf}, width, height);
    }

    // Writes one frame and returns exrheader's text of it.
    QByteArray writeAndRead(QString const& data, MediaFrame const& frame, SettingsGroup& group,
                            QString const& path)
    {
        ZarnImageExporterToOpenEXR exporter;
        exporter.setExporterData(data);
        RecordingJob job;
        exporter.setExportJob(&job);
        EXPECT_TRUE(exporter.preProcessing(group));
        EXPECT_TRUE(exporter.process(frame));
        EXPECT_TRUE(exporter.postProcessing(group));
        // Compared after postProcessing, when the frame's result must be in. Comparing the whole
        // map also catches a result under another index or a second one. The key is the export
        // index, which need not be the number in the file name.
        EXPECT_EQ(job.results(), (std::map<int, bool>{{int(frame.exportFrameIndex), true}}));
        return runTool("exrheader", {path});
    }
};

} // namespace

TEST_F(ZarnImageExporterToOpenEXRTest, SettingsClampWritersAndChooseViewsAndAces)
{
    // The writers follow the CPUs the process may use, up to the preset's number.
    int const cpus = int(zarn::os::usableCpuCount());
    ZarnImageExporterToOpenEXR fresh;
    // Two limits apply: maxWriters is the clamped setting, and writerThreads is the smaller of
    // that and the CPU count. With 4 usable CPUs a setting of 100 gives 64 for the first and 4 for
    // the second.
    EXPECT_EQ(fresh.writerThreads(), std::min(10, cpus));
    EXPECT_EQ(fresh.getExportPixelType(), 7);
    struct Case
    {
        char const* data;
        int writers;
        bool multiView, aces;
    };
    // The two switches read their numbers differently: MultiView is on for 1 but off for 2 and -1,
    // while ACES is on even for 5. ACES also changes the pixel type the exporter asks for, from 7
    // to 8.
    Case const cases[] = {
        {"<OEXR><MaxWriters value=\"0\"/><MultiView value=\"2\"/><ACES value=\"5\"/></OEXR>", 1, false, true},
        {"<OEXR><MaxWriters value=\"100\"/><MultiView value=\"-1\"/></OEXR>", 64, false, false},
        {"<OEXR><MaxWriters value=\"n\"/><MultiView value=\"1\"/></OEXR>", 16, true, false},
        {"<OEXR", 16, false, false}};
    for (Case const& c : cases) {
        ZarnImageExporterToOpenEXR exporter;
        exporter.setExporterData(c.data);
        EXPECT_EQ(exporter.maxWriters(), c.writers) << c.data;
        EXPECT_EQ(exporter.writerThreads(), std::min(c.writers, cpus)) << c.data;
        EXPECT_EQ(exporter.isMultiView(), c.multiView) << c.data;
        EXPECT_EQ(exporter.useACES(), c.aces) << c.data;
        EXPECT_EQ(exporter.getExportPixelType(), c.aces ? 8 : 7) << c.data;
    }
}

TEST_F(ZarnImageExporterToOpenEXRTest, ExrheaderShowsTheMetadataOfAGeneratedRawClipWithLensAndRig)
{
    char const* sdk = std::getenv("K7QSDKPATH");
    // A nonzero result ends the test here, before a raw clip is built and opened.
    ASSERT_EQ(K7QSDK::InitializeSdk(sdk ? sdk : "", K7QSDK::ApplicationOptions), 0);
    k7q::ClipSpec clipSpec = pellix::test::tinySpec();
    // Ten hours of 3600 seconds at 24 frames make 864000 frames, which the header must show as
    // 10:00:00:00.
    clipSpec.absTimecodeStart = (10 * 3600) * 24;
    // The exposure is in microseconds: 20833 appears as whole milliseconds, 20, in Shutter(ms) and
    // as 0.020833 seconds in expTime.
    ASSERT_TRUE(clipSpec.setItem("exposure_time", "20833"));
    auto const raw = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(folder("clip").toStdString(), clipSpec, 2)));
    ASSERT_TRUE(raw->is_loaded());

    auto const clip = boost::make_shared<RigClip>();
    // The third block has a wrong check byte and must be passed over. If it were accepted, its 999
    // would replace the 2.5 that the second block gives.
    clip->mAux->appendAuxiliaryMetadata({rigBlock(150, 0x40), rigBlock(250, 0x10), rigBlock(999, 0, true)});
    clip->getLookSettings()->ColorSpace().set(ClipLookTypes::ColorSpaceType(106));
    SettingsGroup group = groupFor(folder(), "raw");
    // The frame's clip is the RigClip, but the group's metadata comes from the raw clip, so the
    // header combines both sources.
    group.clipMetadata = raw->getMetadata();
    auto const image = halfImage(16, 8);
    auto lens = boost::make_shared<ZarnImageProcessing::HostMetadataParameter>();
    // The lens values are integers in smaller units: 56 is written as aperture 5.6 and 2500 as
    // focus 2.5, while the rotation goes through unchanged. The focal length is not set, which the
    // check for its absence below relies on.
    lens->lensAperture = 56;
    lens->focusDistance = 2500;
    lens->rotationY = 1.5f;
    image->setParam(TOVA::HostBufferType{1}, lens);
    // The pixels were rendered into the output transform's Rec.2020.
    OutputTransformSettings::OutputTransformSettings_t transform;
    transform.colorSpace = 106;
    // The fourth argument is the export index under which the job gets its result, the fifth the
    // number in the file name, hence raw.0001.exr.
    MediaFrame const frame = make_mediaframe(clip, group, image, 0, 1, transform);
    QByteArray const header = writeAndRead("<OEXR/>", frame, group, folder() + "/raw.0001.exr");

    // Entries that end after the type check only that the attribute exists with that type; the
    // others also fix its value.
    for (char const* line : {"CamReelID (type string): \"A001\"",
                             "Camera (type string): \"A\"",
                             "Reel (type string): \"001\"",
                             "FrameWidth (type int): 64",
                             "FrameHeight (type int): 32",
                             "Total Frames (type int): 2",
                             "Shutter(ms) (type int): 20",
                             "aperture (type float): 5.6",
                             "focus (type float): 2.5",
                             "Rotation Y (type float): 1.5",
                             "expTime (type float): 0.020833",
                             "Luma Black X (type float)",
                             "Blue White Y (type float)",
                             "Flip Vertical (type string): \"False\"",
                             "ColorSpace (type int): 24",
                             "TOD TC Start (type string): \"10:00:00:00\"",
                             "framesPerSecond (type rational): 24/1",
                             "dwaCompressionLevel (type float): 45",
                             "timeCode (type timecode)",
                             "capDate (type string)",
                             "red   (0.708 0.292)",
                             "white (0.3127 0.329)"})
        EXPECT_TRUE(header.contains(line)) << line << "\n" << header.toStdString();
    EXPECT_FALSE(header.contains("Focal Length")) << "a focal length of 0 is left out";
    // The last block that decodes: 2.5 on the tape, the switch of the other tape type, not recording.
    int const rig = header.indexOf("3ality (type stringvector)");
    // indexOf gives -1 for a missing attribute, and the text cut out below would then come from
    // the start of the header, so the test stops here first.
    ASSERT_GE(rig, 0) << header.toStdString();
    // The search is limited to 400 bytes from the attribute's name, so that a match elsewhere in
    // the header does not count.
    QByteArray const values = header.mid(rig, 400);
    EXPECT_TRUE(values.contains("\"2.5\"")) << values.toStdString();
    EXPECT_TRUE(values.contains("\"Stop\"")) << values.toStdString();
    EXPECT_TRUE(values.contains("\"panatape\"")) << values.toStdString();
    EXPECT_FALSE(values.contains("\"Tape Distance\""));
}

TEST_F(ZarnImageExporterToOpenEXRTest, AcesFramesAndStereoPairsInTwoViews)
{
    auto const clip = boost::make_shared<RigClip>();
    SettingsGroup aces = groupFor(folder(), "aces");
    QByteArray const acesHeader = writeAndRead("<OEXR><ACES value=\"1\"/></OEXR>",
                                               make_mediaframe(clip, aces, halfImage(8, 4), 0, 0, {}), aces,
                                               folder() + "/aces.0000.exr");
    // These are the ACES AP0 primaries and white point, not those of a Rec. colour space, together
    // with the flag that marks an ACES container file.
    for (char const* line : {"red   (0.7347 0.2653)", "blue  (0.0001 -0.077)", "white (0.32168 0.33767)",
                             "acesImageContainerFlag (type int): 1"})
        EXPECT_TRUE(acesHeader.contains(line)) << line << "\n" << acesHeader.toStdString();
    EXPECT_TRUE(acesHeader.contains("3ality (type stringvector)") == false) << "no blocks, no rig attribute";

    // A pair of 2 rows per eye and one row left over.
    SettingsGroup pair = groupFor(folder(), "pair");
    pair.outputOptions->stereoPair = true;
    // The five rows give 5 / 2 = 2 per eye. The data window's corners are inclusive, so 8 by 2
    // pixels read (0 0) - (7 1), and the second eye appears as channels with the prefix "right.".
    QByteArray const pairHeader = writeAndRead("<OEXR><MultiView value=\"1\"/></OEXR>",
                                               make_mediaframe(clip, pair, halfImage(8, 5), 0, 0, {}), pair,
                                               folder() + "/pair.0000.exr");
    EXPECT_TRUE(pairHeader.contains("multiView (type stringvector)")) << pairHeader.toStdString();
    EXPECT_TRUE(pairHeader.contains("right.R, 16-bit floating-point")) << pairHeader.toStdString();
    EXPECT_TRUE(pairHeader.contains("dataWindow (type box2i): (0 0) - (7 1)")) << pairHeader.toStdString();

    SettingsGroup single = groupFor(folder(), "single");
    // The stereo flag alone does not split the picture: without MultiView the same five rows stay
    // one image, whose window ends at (7 4).
    single.outputOptions->stereoPair = true;
    QByteArray const singleHeader =
        writeAndRead("<OEXR/>", make_mediaframe(clip, single, halfImage(8, 5), 0, 0, {}), single,
                     folder() + "/single.0000.exr");
    EXPECT_FALSE(singleHeader.contains("multiView"));
    EXPECT_TRUE(singleHeader.contains("dataWindow (type box2i): (0 0) - (7 4)"))
        << singleHeader.toStdString();
}

TEST_F(ZarnImageExporterToOpenEXRTest, AnUnknownCompressionFailsEveryFrameAndLeavesNoFile)
{
    // The bad number is not refused when the settings are read or when the first frame is handed
    // over; it shows up as that frame is written. This is why processed[0] is true although its
    // result is false.
    ZarnImageExporterToOpenEXR exporter;
    exporter.setExporterData("<OEXR><Compression value=\"12\"/></OEXR>");
    RecordingJob job;
    QString const out = folder("bad");
    std::vector<bool> processed;
    EXPECT_FALSE(
        exportFrames(exporter, groupFor(out, "c"), job, {halfImage(8, 4), halfImage(8, 4)}, &processed));
    // The second frame is queued and fails as the first, or, once the first has failed, is refused at once
    // (a sequence takes no frame after a failed one); either way it is reported failed, once.
    ASSERT_EQ(processed.size(), 2u);
    EXPECT_TRUE(processed[0]);
    std::map<int, bool> const results = job.results();
    // The loop that follows would pass on an empty map, so the presence of both frames is checked
    // separately.
    EXPECT_EQ(results.count(0), 1u);
    for (auto const& [frame, ok] : results)
        EXPECT_FALSE(ok) << frame;
    EXPECT_EQ(results.count(1), 1u);
    EXPECT_EQ(exporter.getLastError(), ZarnImageProcessor::InvalidSetting);
    // A failed write must not leave a partial or empty file behind.
    EXPECT_TRUE(filesIn(out).isEmpty());
    EXPECT_TRUE(logged("ZarnImageExporterToOpenEXR - Error saving Frame: 0 to Filename: "));
    EXPECT_TRUE(logged("Exception text: unknown compression 12"));
    EXPECT_TRUE(logged(" - Processing FAILED"));
}
