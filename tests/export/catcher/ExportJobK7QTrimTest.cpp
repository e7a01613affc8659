// Raw trims of generated clips and sequences through the raw-clip library: the trimmed clip opens with the
// trimmed frame count, markers move with the range, the user's preset never turns into a wrapper preset,
// and an abort leaves no partial clip.
#include "CatcherTestSupport.h"

#include "clip/ClipFactory.h"
#include "clip/K7QMarker.h"
#include "export/catcher/kinds/ExportJobK7QTrim.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportPresetXmlHooks.h"

#include <QDir>
#include <QDirIterator>

using namespace catchertest;

namespace {

// Builds the settings text with the same class the exporter data uses, so the tests need no
// hand-written markup for valid input.
QString trimData(std::initializer_list<std::pair<char const*, char const*>> properties)
{
    ExportFormatExporterData data(QStringLiteral("TRIM"));
    for (auto const& [key, value] : properties)
        data.addProperty(QString::fromLatin1(key), QString::fromLatin1(value));
    return data.toString();
}

class ExportJobK7QTrimTest : public CatcherTest
{
protected:
    ExportPresetPtr trimPreset(QString const& data)
    {
        ExportPresetPtr preset = presetOf(ExportFormat::K7QTrim);
        preset->formats.first()->exporterData = data;
        return preset;
    }

    // The names come back sorted, which lets tests compare them with a fixed list or by index.
    static QStringList foldersIn(QString const& parent)
    {
        return QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

TEST_F(ExportJobK7QTrimTest, OptionsReadTheirKeysAndKeepTheirDefaultsOtherwise)
{
    struct Case
    {
        QString text;
        bool sidecar, linkTo, olpf;
        int wrapperLink, olpfValue;
    };
    // Missing and malformed text both give the defaults: no sidecar, link on, wrapper link 1, no
    // OLPF override. A sidecar value of "2" counts as on. The OLPF value is only taken when the
    // override is enabled: 4 alone reads as 0, and 4 with Enabled set to 1 reads as 4.
    for (Case const& c :
         {Case{QString(), false, true, false, 1, 0}, Case{QStringLiteral("<not xml"), false, true, false, 1, 0},
          Case{trimData({{"LinkTo", "yes"}, {"VMKSidecar", "2"}}), true, true, false, 1, 0},
          Case{trimData({{"LinkTo", "0"}, {"WrapperLink", "3"}}), false, false, false, 3, 0},
          Case{trimData({{"OLPFOverride_Value", "4"}}), false, true, false, 1, 0},
          Case{trimData({{"OLPFOverride_Enabled", "1"}, {"OLPFOverride_Value", "4"}}), false, true, true, 1, 4}}) {
        ExportJobK7QTrim::Options const o = ExportJobK7QTrim::getExporterData(c.text);
        EXPECT_EQ(o.vmkSidecar, c.sidecar) << c.text.toStdString();
        EXPECT_EQ(o.linkTo, c.linkTo) << c.text.toStdString();
        EXPECT_EQ(o.olpfOverrideEnabled, c.olpf) << c.text.toStdString();
        EXPECT_EQ(o.wrapperLink, c.wrapperLink) << c.text.toStdString();
        EXPECT_EQ(o.olpfOverrideValue, c.olpfValue) << c.text.toStdString();
    }
}

TEST_F(ExportJobK7QTrimTest, ClipFoldersTakeTheFirstFreeNumberedName)
{
    QString const parent = folder("folders") + QLatin1Char('/');
    // Each call also creates the folder it returns. That is why the same arguments give a new name
    // each time, and why these three calls must stay in this order.
    EXPECT_EQ(ExportJobK7QTrim::constructFolder(parent, QStringLiteral("A001")), parent + "A001.VDF");
    EXPECT_EQ(ExportJobK7QTrim::constructFolder(parent, QStringLiteral("A001")), parent + "A001_S000.VDF");
    EXPECT_EQ(ExportJobK7QTrim::constructFolder(parent, QStringLiteral("A001")), parent + "A001_S001.VDF");
    EXPECT_EQ(foldersIn(parent), (QStringList{"A001.VDF", "A001_S000.VDF", "A001_S001.VDF"}));
    // The numbered name is logged only from the second attempt on, so S001 appears in the log and
    // S000 does not.
    EXPECT_TRUE(lines->contains("Unique name? " + (parent + "A001_S001.VDF").toStdString()));
    EXPECT_FALSE(lines->contains("Unique name? " + (parent + "A001_S000.VDF").toStdString()));
}

TEST_F(ExportJobK7QTrimTest, AClipTrimOpensWithTheTrimmedFramesAndShiftedMarkers)
{
    ASSERT_TRUE(sdkReady());
    JobsClipOptions options;
    options.frames = 8;
    auto const clip = generatedClip(options);
    // In and out are both part of the range, so 2 to 5 gives four frames.
    clip->setIn(2);
    clip->setOut(5);
    // Markers sit just outside and exactly on both ends of the range. Those at 1 and 6 are
    // dropped, and those at 2 and 5 move back by the in point to 0 and 3.
    for (long frame : {1L, 2L, 5L, 6L})
        clip->addMarker(MarkerFactory::makeMarker(frame, 0, "m", "", ""));
    // The wrapper hand-off sends the preset as text, as the application's start-up sets up.
    ExportPresetXmlHooks::install();
    ExportPresetPtr const preset = trimPreset(trimData({{"VMKSidecar", "1"}, {"QTWrappers", "1"}}));
    auto const job = boost::make_shared<ExportJobK7QTrim>(boost::shared_ptr<TOVA::Clip>(clip), preset);
    QString const out = folder("trim") + QLatin1Char('/');
    job->setName(QStringLiteral("shot"));
    job->setFolder(out);
    runJob(*job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished);
    EXPECT_FLOAT_EQ(job->getProgress(), 1.0f);
    // The wrapper step ran on its own copy.
    EXPECT_EQ(preset->formats.first()->formatType, ExportFormat::K7QTrim);

    // After the run getFolder no longer holds the output folder but the path of the trimmed clip,
    // inside a folder named after the job.
    QString const path = job->getFolder();
    EXPECT_TRUE(path.startsWith(out + "shot.VDF/")) << path.toStdString();
    EXPECT_TRUE(path.endsWith(".K7Q")) << path.toStdString();
    boost::shared_ptr<TOVA::Clip> const trimmed = ClipFactory::clip(path, 0);
    ASSERT_TRUE(trimmed && trimmed->is_loaded());
    EXPECT_EQ(trimmed->frame_count(), 4);
    QList<long> frames;
    for (auto const& marker : trimmed->getMarkers())
        frames << marker->getFrameNumber();
    // Sorted before comparing, so the test does not depend on the order in which the markers are
    // stored.
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (QList<long>{0, 3}));
    QDirIterator vmk(out + "shot.VDF", {QStringLiteral("*.VMK")}, QDir::Files);
    EXPECT_TRUE(vmk.hasNext());
    // The export helper wrote the trimmed clip's wrapper beside it.
    QDirIterator wrapper(out + "shot.VDF", {QStringLiteral("*.mov")}, QDir::Files);
    EXPECT_TRUE(wrapper.hasNext());
}

TEST_F(ExportJobK7QTrimTest, AnAbortDuringTheTrimEndsAbortedWithoutAPartialClip)
{
    ASSERT_TRUE(sdkReady());
    auto const clip = generatedClip();
    auto const job =
        boost::make_shared<ExportJobK7QTrim>(boost::shared_ptr<TOVA::Clip>(clip), trimPreset({}));
    QString const out = folder("aborted") + QLatin1Char('/');
    job->setName(QStringLiteral("shot"));
    job->setFolder(out);
    job->setStatus(BatchJob::Queued);
    job->setStatus(BatchJob::Running);
    // Aborting before start() means the job already sees the abort when its thread begins, which
    // keeps the outcome independent of timing.
    job->abortJob();
    job->start();
    ASSERT_TRUE(job->wait(60000));
    EXPECT_EQ(job->getStatus(), BatchJob::Aborted);
    QDirIterator left(out, {QStringLiteral("*.K7Q")}, QDir::Files, QDirIterator::Subdirectories);
    // The message after the check is only evaluated when the check fails, so next() is called only
    // when there is a leftover file to name.
    EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
}

TEST_F(ExportJobK7QTrimTest, ASequenceWalkTrimsEveryVideoClipIntoItsOwnFolder)
{
    ASSERT_TRUE(sdkReady());
    ClipptrList clips;
    clips << generatedClip() << generatedClip();
    auto const sequence = timelineOf(clips);
    // Built from a sequence and given no name, the job reports "-" as its name, and the folders
    // take theirs from the clips instead.
    auto const job = boost::make_shared<ExportJobK7QTrim>(sequence, trimPreset({}));
    QString const out = folder("walk") + QLatin1Char('/');
    job->setFolder(out);
    runJob(*job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished);
    EXPECT_EQ(job->getName(), QStringLiteral("-"));
    QStringList const made = foldersIn(out);
    ASSERT_EQ(made.size(), 2) << made.join(' ').toStdString();
    for (int i = 0; i < 2; ++i) {
        // The folder list is sorted by name, so matching it by index needs the base names of the
        // two generated clips to differ and to sort in the order they were made.
        EXPECT_EQ(made[i], clips[i]->base_name() + ".VDF");
        QDirIterator raw(out + made[i], {QStringLiteral("*.K7Q")}, QDir::Files);
        ASSERT_TRUE(raw.hasNext());
        boost::shared_ptr<TOVA::Clip> const trimmed = ClipFactory::clip(raw.next(), 0);
        ASSERT_TRUE(trimmed && trimmed->is_loaded());
        // Here the range was not changed by the test, so the whole in-to-out range is expected,
        // counting both ends.
        EXPECT_EQ(trimmed->frame_count(), clips[i]->getOut() - clips[i]->getIn() + 1);
    }
}
