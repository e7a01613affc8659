// Still sequences rendered to OpenEXR by our renderer: TIFF and DPX plates give half-float files that the
// OpenEXR tools read back at the plate's size and in its linear light, and a setting the writer refuses
// fails the render with the writer's own reason.
#include "RendererTestSupport.h"

#include <QProcess>
#include <QRegularExpression>

#include <cmath>

using namespace renderertest;

namespace {

// Makes plates with oiiotool, renders them with the renderer program and inspects the results with
// the OpenEXR and oiiotool command lines. A test first saves a preset with addExrPreset, since
// render passes it by name only, then feeds the path from plates to render, which hands back exit
// status, exit code and error text. This reader returns a tool's standard output, or an empty
// string when the tool does not start or finish in ten minutes, so a missing tool shows up as a
// failed text check.
QString readWith(QString const& program, QStringList const& args)
{
    QProcess read;
    read.start(program, args);
    if (!read.waitForFinished(600000))
        return QString();
    return QString::fromUtf8(read.readAllStandardOutput());
}

class VoltrunOpenExrTest : public RendererTest
{
protected:
    // A two-frame sequence of one colour, as oiiotool writes one: the path of its first frame.
    QString plates(QString const& kind)
    {
        // The kind is both part of the folder's name and the file extension, and oiiotool picks
        // the output format from that extension.
        QString const where = folder(QStringLiteral("plates-") + kind);
        for (int frame : {1001, 1002})
            EXPECT_EQ(QProcess::execute(QStringLiteral("oiiotool"),
                                        {QStringLiteral("--pattern"),
                                         QStringLiteral("constant:color=0.25,0.5,0.75"),
                                         QStringLiteral("48x20"), QStringLiteral("3"), QStringLiteral("-d"),
                                         QStringLiteral("uint16"), QStringLiteral("-o"),
                                         QStringLiteral("%1/plate.%2.%3").arg(where).arg(frame).arg(kind)}),
                      0);
        return QStringLiteral("%1/plate.1001.%2").arg(where, kind);
    }

    // Renders frames 0-1 of the clip with the OpenEXR preset of the settings into the folder.
    static QProcess::ExitStatus render(QString const& preset, QString const& clip, QString const& out,
                                       int& code, QByteArray& error)
    {
        QProcess run;
        run.start(renderer(), {QStringLiteral("--exportPreset"), preset, QStringLiteral("--i"), clip,
                               QStringLiteral("--outDir"), out, QStringLiteral("-s"), QStringLiteral("0"),
                               QStringLiteral("-e"), QStringLiteral("1")});
        if (!run.waitForFinished(600000))
            run.kill();
        // After a kill this waits for the process to be gone, so that the exit status and error
        // text read below are final. A killed run reports CrashExit, which fails the callers'
        // NormalExit check. After a run that ended in time it returns at once.
        run.waitForFinished(600000);
        code = run.exitCode();
        error = run.readAllStandardError();
        return run.exitStatus();
    }

    void addExrPreset(QString const& name, QString const& data)
    {
        ExportPresetPtr const preset = presetOf(ExportFormat::OpenEXR);
        preset->name = name;
        // The settings text is stored without a check here, which lets a test save a value that
        // the writer refuses only when it renders.
        preset->formats.first()->exporterData = data;
        addTreePreset(preset);
    }
};

TEST_F(VoltrunOpenExrTest, TiffAndDpxSequencesRenderToHalfFloatFilesOfTheirColour)
{
    addExrPreset(QStringLiteral("Plates EXR"), QString());
    for (QString const& kind : {QStringLiteral("tif"), QStringLiteral("dpx")}) {
        SCOPED_TRACE(kind.toStdString());
        QString const out = folder(QStringLiteral("exr-") + kind);
        int code = -1;
        QByteArray error;
        ASSERT_EQ(render(QStringLiteral("Plates EXR"), plates(kind), out, code, error), QProcess::NormalExit);
        EXPECT_EQ(code, 0) << error.right(3000).toStdString();
        QStringList const files = QDir(out).entryList({QStringLiteral("*.exr")}, QDir::Files, QDir::Name);
        ASSERT_EQ(files.size(), 2) << error.right(3000).toStdString();
        for (QString const& name : files) {
            SCOPED_TRACE(name.toStdString());
            QString const path = out + QLatin1Char('/') + name;
            QString const header = readWith(QStringLiteral("exrheader"), {path});
            for (char const* channel : {"R", "G", "B"})
                EXPECT_TRUE(
                    header.contains(QStringLiteral("%1, 16-bit floating-point").arg(QLatin1String(channel))))
                    << header.toStdString();
            // The window names its first and last pixel, both included, so a plate of 48x20 reads
            // 0 to 47 and 0 to 19.
            EXPECT_TRUE(header.contains(QStringLiteral("(0 0) - (47 19)"))) << header.toStdString();
            // Captures the averages of red, green and blue in that order. The plate is one flat
            // colour, so each average stands for the pixel value of its channel.
            static QRegularExpression const average(
                QStringLiteral("Stats Avg:\\s*([0-9.eE+-]+)\\s+([0-9.eE+-]+)\\s+([0-9.eE+-]+)"));
            QRegularExpressionMatch const avg =
                average.match(readWith(QStringLiteral("oiiotool"), {QStringLiteral("--stats"), path}));
            ASSERT_TRUE(avg.hasMatch());
            // The Rec. 709 plates come out in linear light, as a raw clip's frames do.
            auto const linear = [](double v) { return std::pow((v + 0.099) / 1.099, 1 / 0.45); };
            // The lambda inverts the power part of the Rec. 709 curve; its straight part near
            // black is left out because all three values lie above it. The expected results are
            // about 0.078, 0.260 and 0.564, so a plate passed through without linearising, 0.5
            // staying 0.5, misses the 0.01 tolerance by far.
            EXPECT_NEAR(avg.captured(1).toDouble(), linear(0.25), 0.01);
            EXPECT_NEAR(avg.captured(2).toDouble(), linear(0.5), 0.01);
            EXPECT_NEAR(avg.captured(3).toDouble(), linear(0.75), 0.01);
        }
    }
}

TEST_F(VoltrunOpenExrTest, ASettingTheWriterRefusesFailsWithTheWritersReason)
{
    addExrPreset(QStringLiteral("Odd EXR"), QStringLiteral("<OEXR><Compression value=\"99\"/></OEXR>"));
    QString const out = folder(QStringLiteral("odd"));
    int code = -1;
    QByteArray error;
    // A normal exit is required first, so that the nonzero code checked next means the renderer
    // reported a failure and did not crash.
    ASSERT_EQ(render(QStringLiteral("Odd EXR"), plates(QStringLiteral("tif")), out, code, error),
              QProcess::NormalExit);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(error.contains("VOLTrun: the render ended Finished with Error: Invalid Setting: "))
        << error.right(3000).toStdString();
    // The newline in the expected text pins the end of the message: nothing may follow the number
    // on that line.
    EXPECT_TRUE(error.contains(".exr: unknown compression 99\n")) << error.right(3000).toStdString();
    // A refused setting must not leave a partial or empty .exr behind either.
    EXPECT_TRUE(QDir(out).entryList({QStringLiteral("*.exr")}, QDir::Files).isEmpty());
}

} // namespace
