// Our renderer as a farm runs it: the render script's lines for frames 0-47 and 48-95 run as two parallel
// tasks under GNU parallel, and their frames equal those of one 0-95 render byte for byte.
#include "RendererTestSupport.h"

#include "export/catcher/kinds/ExportJobVoltrunScript.h"

#include <QDirIterator>
#include <QStandardPaths>

using namespace renderertest;

namespace {

// Writes batch scripts through an export job, renders the same 96 frames two ways and compares the
// files on disk. The fixture points the job at the renderer's folder, scriptLines turns clips into
// command lines, and frames reads an output folder into a map. The test pipes the two half-range
// lines to parallel, runs the whole-range script with sh, then matches both maps by relative path
// and content. Both scripts are built from a preset of one name, so they differ in clip range and
// output folder.
class VoltrunFarmTest : public RendererTest
{
protected:
    VoltrunFarmTest() { ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER)); }

    // Writes the script for the clips and returns its command lines.
    QStringList scriptLines(QList<boost::shared_ptr<TOVA::Clip>> const& clips, QString const& outDir,
                            QString const& name)
    {
        ExportPresetPtr p = presetOf(1, 0, outDir);
        p->name = QStringLiteral("Farm");
        p->formats.first()->pixelType = unsigned(ZarnImage::RGB16I);
        // Later calls build the same preset with another output folder, so the tree keeps one
        // entry, holding the first call's folder.
        if (!farmSaved)
            addTreePreset(p);
        farmSaved = true;
        auto job = boost::make_shared<ExportJobVoltrunScript>(clips, p);
        job->setName(name);
        job->setFolder(scripts + QLatin1Char('/'));
        runJob(*job);
        EXPECT_EQ(job->getStatus(), BatchJob::Finished);
        QFile file(scripts + QLatin1Char('/') + name + QStringLiteral(".batch"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeFirst(); // "#!/bin/sh"
        lines.removeFirst(); // "set -e"
        return lines;
    }

    // Keys are paths relative to the folder, so trees under different roots can be matched, and
    // files of one name in different subfolders stay apart.
    static std::map<QString, QByteArray> frames(QString const& folder)
    {
        std::map<QString, QByteArray> result;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            f.open(QIODevice::ReadOnly);
            result[QDir(folder).relativeFilePath(f.fileName())] = f.readAll();
        }
        return result;
    }

    QString const scripts = folder(QStringLiteral("scripts"));
    bool farmSaved = false;
};

} // namespace

TEST_F(VoltrunFarmTest, TwoParallelChunksEqualOneWholeRender)
{
    if (QStandardPaths::findExecutable(QStringLiteral("parallel")).isEmpty())
        GTEST_SKIP() << "GNU parallel is not installed";
    JobsClipOptions options;
    options.frames = 96;
    auto const clip = generatedClip(options);
    // The range belongs to the clip object, so each half needs its own object on the same media.
    // Both ends count: 0-47 and 48-95 are 48 frames each.
    auto const firstHalf = boost::make_shared<TOVA::K7QClip>(clip->path());
    auto const secondHalf = boost::make_shared<TOVA::K7QClip>(clip->path());
    firstHalf->setInAndOut(0, 47);
    secondHalf->setInAndOut(48, 95);
    clip->setInAndOut(0, 95);
    QString const farm = folder(QStringLiteral("farm"));
    QString const whole = folder(QStringLiteral("whole"));
    QStringList const chunks = scriptLines({firstHalf, secondHalf}, farm, QStringLiteral("chunks"));
    ASSERT_EQ(chunks.size(), 2);
    QStringList const single = scriptLines({clip}, whole, QStringLiteral("single"));
    ASSERT_EQ(single.size(), 1);

    QProcess queue;
    queue.setProcessChannelMode(QProcess::MergedChannels);
    // Given no command of its own, parallel takes each line of standard input as a complete
    // command. The halt option stops the other task once one fails and makes the exit code
    // nonzero.
    queue.start(QStringLiteral("parallel"),
                {QStringLiteral("--will-cite"), QStringLiteral("--jobs"), QStringLiteral("2"),
                 QStringLiteral("--halt"), QStringLiteral("now,fail=1")});
    ASSERT_TRUE(queue.waitForStarted());
    queue.write(chunks.join(QLatin1Char('\n')).toUtf8() + '\n');
    // Ends the input; parallel would otherwise wait for more lines until the timeout.
    queue.closeWriteChannel();
    ASSERT_TRUE(queue.waitForFinished(600000));
    QByteArray const log = queue.readAll();
    ASSERT_EQ(queue.exitCode(), 0) << log.right(3000).toStdString();
    EXPECT_EQ(log.count("Export Job frame complete."), 96);

    QProcess sh;
    sh.start(QStringLiteral("sh"), {scripts + QStringLiteral("/single.batch")});
    ASSERT_TRUE(sh.waitForFinished(600000));
    ASSERT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().right(3000).toStdString();

    auto const parts = frames(farm);
    auto const all = frames(whole);
    ASSERT_EQ(all.size(), 96u);
    // With equal counts, finding each whole-render name among the parts also rules out extra files
    // there.
    ASSERT_EQ(parts.size(), all.size());
    for (auto const& [name, bytes] : all) {
        auto const found = parts.find(name);
        ASSERT_NE(found, parts.end()) << name.toStdString();
        EXPECT_TRUE(found->second == bytes) << name.toStdString();
    }
}
