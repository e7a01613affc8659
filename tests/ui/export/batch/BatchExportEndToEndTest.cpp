// A DPX export of a generated clip from the export tool, through the bin exporter and the catcher, queued
// and run by the batch list: the files are read back by ffprobe, the row shows Finished and the log has
// the job's line.
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "clip/kinds/LazyClip.h"
#include "export/catcher/ExportJobCatcher.h"
#include "prefs/ZarnTovaPreferences.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "export/jobs/BatchListModel.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/exporters/BinWindowExporter.h"

#include <QDirIterator>
#include <QJsonArray>

namespace {

class AllOf : public ClipSelectionInterface
{
public:
    void addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>> const&) override {}
    void openNewBinWithFiles(QString const&, QStringList const&, QString const&) override {}
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinLazyClips() const override { return all; }
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinSelectedLazyClips() const override { return all; }
    QList<boost::shared_ptr<TOVA::Clip>> getCurrentBinStillClips() const override { return {}; }
    QList<boost::shared_ptr<TOVA::LazyClip>> all;
};

} // namespace

class BatchExportEndToEndTest : public ExportPanelTest
{
protected:
    static QString logText()
    {
        QFile file(BatchListToolWidget::batchLogFile(QDate::currentDate()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    std::unique_ptr<ZarnTovaPreferences> preferences = std::make_unique<ZarnTovaPreferences>();
};

TEST_F(BatchExportEndToEndTest, ADpxExportFromTheToolWindowEndsAsAFinishedRowWithFiles)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    QDir(BatchListToolWidget::batchLogFolder()).removeRecursively();
    auto tool = makeTool();
    QString const out = folder("dpx");
    ExportPresetPtr preset = presetOf(0, 1, out);
    preset->name = QStringLiteral("Dailies DPX");
    preset->formats.first()->useClipResolution = true;
    QModelIndex const item = addTopLevel(*tool, preset);
    select(*tool, {item});
    tool->setCurrentExportTarget(ExportPresetController::BinAllClips);

    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    AllOf bin;
    bin.all << boost::make_shared<TOVA::LazyClip>(generatedClip(), 0);
    BinWindowExporter exporter;
    exporter.connectTo(*preferences, tool.get(), &catcher, &bin);
    BatchListToolWidget batch;
    batch.connectTo(preferences.get(), nullptr, &catcher);

    tool->exportCurrentPreset();
    ASSERT_EQ(batch.model()->rowCount(), 1);
    ASSERT_TRUE(processUntil(
        [&] { return batch.model()->getSelectedBatchJobStatus(batch.model()->index(0, 0)) >= BatchJob::Aborted; }, 60000));
    ASSERT_TRUE(processUntil([&] { return logText().contains("FINISHED"); }));
    EXPECT_EQ(batch.model()->data(batch.model()->index(0, 7)).toString(), QStringLiteral("Finished"));
    EXPECT_EQ(batch.model()->data(batch.model()->index(0, 3)).toString(), QStringLiteral("Dailies DPX"));

    QStringList files;
    QDirIterator it(out, {QStringLiteral("*.dpx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    QStringList everything;
    QDirIterator all(out, QDir::Files, QDirIterator::Subdirectories);
    while (all.hasNext())
        everything << all.next();
    ASSERT_EQ(files.size(), 4) << everything.join(' ').toStdString() << lineWith("rror");
    for (QString const& file : files) {
        QJsonObject const probe = probeMedia(file);
        ASSERT_FALSE(probe.isEmpty()) << file.toStdString();
        QJsonObject const stream = probe.value("streams").toArray().first().toObject();
        EXPECT_EQ(stream.value("codec_name").toString(), QStringLiteral("dpx"));
        EXPECT_EQ(stream.value("width").toInt(), 64);
        EXPECT_EQ(stream.value("height").toInt(), 32);
    }
    QStringList const lines = logText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("\tDailies DPX\t"));
}
