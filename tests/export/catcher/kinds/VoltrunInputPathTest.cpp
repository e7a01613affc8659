// Our renderer given paths relative to the folder it is started in, as a shell user or a render script
// types them: raw clips, both eyes of a pair, still sequences and the output folder are found there.
#include "RendererTestSupport.h"

#include "support/StillSequenceFixture.h"

#include <QProcess>

using namespace renderertest;

namespace {

class VoltrunInputPathTest : public RendererTest
{
};

TEST_F(VoltrunInputPathTest, RelativeClipAndOutputPathsAreFoundBelowTheCurrentFolder)
{
    auto const left = generatedClip();
    auto const right = generatedClip();
    QString const start = folder(QStringLiteral("start"));
    QDir const here(start);
    // A TIFF sequence beside the start folder and one inside it.
    QString const shots = folder(QStringLiteral("shots"));
    for (int frame : {1001, 1002}) {
        pellix::test::writeStill(QStringLiteral("%1/comp_v003.%2.tif").arg(shots).arg(frame).toStdString(),
                                 16, 8, frame);
        pellix::test::writeStill(QStringLiteral("%1/plate.%2.tif").arg(start).arg(frame).toStdString(), 16, 8,
                                 frame);
    }
    QString const leftPath = here.relativeFilePath(left->path());
    QString const rightPath = here.relativeFilePath(right->path());
    ASSERT_TRUE(leftPath.startsWith(QLatin1String("../"))) << leftPath.toStdString();
    struct Case
    {
        char const* name;
        QStringList input;
    } const cases[] = {
        {"up and down", {QStringLiteral("--i"), leftPath}},
        {"through a dot", {QStringLiteral("--i"), QStringLiteral("./") + leftPath}},
        {"a pair", {QStringLiteral("--i3d"), leftPath, rightPath}},
        {"a sequence beside", {QStringLiteral("--i"), QStringLiteral("../shots/comp_v003.1001.tif")}},
        {"a sequence here", {QStringLiteral("--i"), QStringLiteral("plate.1001.tif")}},
    };
    ExportPresetPtr const plates = presetOf(ExportFormat::TIFF);
    plates->name = QStringLiteral("Plates");
    addTreePreset(plates);
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const out = QStringLiteral("out%1").arg(++n);
        QProcess run;
        run.setWorkingDirectory(start);
        run.start(renderer(),
                  QStringList{QStringLiteral("--exportPreset"), QStringLiteral("Plates")} + c.input +
                      QStringList{QStringLiteral("--outDir"), out, QStringLiteral("-s"), QStringLiteral("0"),
                                  QStringLiteral("-e"), QStringLiteral("1")});
        ASSERT_TRUE(run.waitForFinished(600000));
        QByteArray const error = run.readAllStandardError();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << error.right(2000).toStdString();
        EXPECT_FALSE(error.contains("cannot open")) << error.right(2000).toStdString();
        // The frames land in the relative output folder below the start, not anywhere else.
        EXPECT_EQ(QDir(here.filePath(out)).entryList(QDir::Files).size(), 2)
            << error.right(2000).toStdString();
    }

    // A relative path that names nothing is still refused, and said.
    QProcess run;
    run.setWorkingDirectory(start);
    run.start(renderer(), {QStringLiteral("--exportPreset"), QStringLiteral("Nowhere"), QStringLiteral("--i"),
                           QStringLiteral("gone/A001_C001_001.K7Q"), QStringLiteral("--outDir"),
                           QStringLiteral("outGone"), QStringLiteral("-s"), QStringLiteral("0"),
                           QStringLiteral("-e"), QStringLiteral("1")});
    ASSERT_TRUE(run.waitForFinished(600000));
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_TRUE(run.readAllStandardError().contains("cannot open"));
}

} // namespace
