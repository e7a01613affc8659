// The low-pass filter fix: which selections can take a common filter target, the targets a raw clip
// offers, and the raw-trim export that forces the chosen one.
#include "export/jobs/OLPFFixer.h"

#include "JobsTestSupport.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/StillClip.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "support/K7QFixture.h"

namespace {

using ClipList = QList<boost::shared_ptr<TOVA::Clip>>;

// Builds raw clips whose header allows or rules out interchangeable filters, and puts them through
// OLPFFixer in the order a fix needs. A selection is first judged, then asked for its targets,
// then turned into an export job whose preset carries the chosen target in its exporter data. The
// job works on copies, so the tests compare the copies' in and out points with those of the
// selected clips.
class OLPFFixerTest : public JobsTest
{
protected:
    // A raw clip whose sensor takes interchangeable filters, or one whose does not.
    boost::shared_ptr<TOVA::Clip> raw(bool interchangeable, uint64_t frames = 5)
    {
        JobsClipOptions options;
        options.frames = frames;
        // A fixed filter has to be written as "0", because a null pointer would leave the header
        // item unset.
        options.olpfInterchangeable = interchangeable ? "1" : "0";
        return generatedClip(options);
    }
};

} // namespace

TEST_F(OLPFFixerTest, SelectionsAreCheckedClipByClipUntilTheFirstFailure)
{
    auto const fixable = raw(true);
    auto const fixed = raw(false);
    // The still is cut from a clip that has targets, so its NotRaw verdict comes from the still
    // itself and not from its source.
    auto const still = boost::make_shared<TOVA::StillClip>(fixable, 1, 1, QStringLiteral("s"), QByteArray());
    auto const pair = boost::make_shared<TOVA::Clip3d>(raw(true), raw(true), 0);
    // Order matters in the mixed lists: {fixed, still} gives NoTargets although the still alone
    // would be NotRaw, so the check stops at the first clip that fails.
    struct Case
    {
        char const* what;
        ClipList clips;
        int code;
    } cases[] = {
        {"empty", {}, OLPFFixer::EmptyList},
        {"two with targets", {fixable, raw(true)}, OLPFFixer::Fixable},
        {"a still", {fixable, still}, OLPFFixer::NotRaw},
        {"a stereo pair", {pair}, OLPFFixer::NotRaw},
        {"a missing clip", {fixable, nullptr}, OLPFFixer::NotRaw},
        {"no targets first", {fixed, still}, OLPFFixer::NoTargets},
        {"no targets later", {fixable, fixed}, OLPFFixer::NoTargets},
    };
    for (Case& c : cases)
        EXPECT_EQ(OLPFFixer::verifyClipList(c.clips), c.code) << c.what;
}

TEST_F(OLPFFixerTest, TargetsComeFromTheFirstClip)
{
    // The second clip has no targets, yet the list still offers both, so later clips do not narrow
    // the answer.
    ClipList clips{raw(true), raw(false)};
    OLPFFixer::Targets const expected{{0, "Standard"}, {1, "Low Light"}};
    EXPECT_EQ(OLPFFixer::getSupportedOlpfTargets(clips), expected);
    EXPECT_TRUE(OLPFFixer::getSupportedOlpfTargets(clips[1]).empty());
    ClipList none;
    EXPECT_TRUE(OLPFFixer::getSupportedOlpfTargets(none).empty());
    boost::shared_ptr<TOVA::Clip> missing;
    EXPECT_TRUE(OLPFFixer::getSupportedOlpfTargets(missing).empty());
}

TEST_F(OLPFFixerTest, TheJobTrimsWholeCopiesWithTheTargetForced)
{
    auto const a = raw(true, 6);
    auto const b = raw(true, 9);
    // Both ranges are shorter than their clips, 2-3 of 6 frames and 4-7 of 9, so copies that run
    // 0-5 and 0-8 must have been widened.
    a->setInAndOut(2, 3);
    b->setInAndOut(4, 7);
    ClipList clips{a, b};
    auto const job = boost::dynamic_pointer_cast<ExportClipListJobDescriptionConcrete>(
        OLPFFixer::generateExportJob(clips, 1));
    ASSERT_TRUE(job);
    ExportPresetPtr const preset = job->getPreset();
    EXPECT_EQ(preset->name, QStringLiteral("OLPF Fix"));
    EXPECT_EQ(preset->outputFolderSelMode, 2);
    ASSERT_EQ(preset->formats.size(), 1);
    ExportFormatPtr const format = preset->formats.first();
    EXPECT_EQ(format->formatType, ExportFormat::K7QTrim);
    EXPECT_EQ(format->label, QStringLiteral("OLPF Fix"));
    EXPECT_EQ(format->fitStyle, 1);
    EXPECT_FALSE(format->useExtAudio);

    ExportFormatExporterData data(QStringLiteral("x"));
    ASSERT_TRUE(data.setContent(format->exporterData));
    EXPECT_TRUE(format->exporterData.contains(QStringLiteral("<TRIM")));
    EXPECT_EQ(data.getProperty(QStringLiteral("OLPFOverride_Enabled")).toString(), QStringLiteral("1"));
    // The value is the target number given to generateExportJob, here 1 for "Low Light".
    EXPECT_EQ(data.getProperty(QStringLiteral("OLPFOverride_Value")).toString(), QStringLiteral("1"));

    ClipList const copies = job->getClipList();
    ASSERT_EQ(copies.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copies[i], clips[i]);
        EXPECT_EQ(copies[i]->getIn(), 0);
        EXPECT_EQ(copies[i]->getOut(), clips[i]->frame_count() - 1) << "the whole clip";
    }
    EXPECT_EQ(a->getIn(), 2) << "the selection keeps its points";
    EXPECT_EQ(b->getOut(), 7);

    // The image pipeline follows the first clip.
    auto const raw3 = boost::dynamic_pointer_cast<TOVA::K7QClip>(a);
    // Only the first clip changes its pixel type, and a new job is generated to pick that up.
    raw3->setPixelType(ZarnImage::PixelType(8));
    EXPECT_EQ(OLPFFixer::generateExportJob(clips, 0)->getPreset()->formats.first()->imagePipeline,
              QStringLiteral("ACES"));
    ClipList empty;
    // An empty selection gives a null job, so a caller has to test the result before asking for
    // its preset.
    EXPECT_FALSE(OLPFFixer::generateExportJob(empty, 0));
}
