/*
 * Checks the path from a test configuration file to a finished external program: parsing the file,
 * filling its placeholders, dumping the screen region and running the program behind a progress
 * dialog. A test writes the configuration and a small shell script into a temporary tool folder,
 * hands the widget a synthetic picture through show(), and then reads back files, log lines and
 * the script's own traces. Parsing must come before a dump or a run, since it supplies the work
 * folder and the program. RunDialogAnswerer has to exist before a run starts, because the run does
 * not return until it is over.
 */
#include "ImageTestingTestSupport.h"

#include "decode/ClipFramingSettings.h"
#include "frames/TovaZarnImage.h"
#include "support/ConnectWarningGuard.h"
#include "support/FakeViewer.h"
#include "ui/grading/testing/ImageTestingWidget.h"
#include "ui/tools/framing/FramingSynchronizer.h"
#include "ui/widgets/ScrollingProgressDialog.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include <signal.h>

#include <cstring>

namespace {

// Makes the parent folders first and returns the path, so a call can stand where the path is
// needed. A file that cannot be opened is recorded as a failure, but the test goes on.
QString writeFile(QString const& path, QByteArray const& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes, so the file is whole before a script is run or a configuration is
    // parsed.
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// An unreadable or missing file gives the same empty array as an empty file.
QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A screen image of the viewer: every pixel's bytes follow from its position.
boost::shared_ptr<TOVA::TovaZarnImage> screenImage(int width, int height, ZarnImage::PixelType type)
{
    auto image = boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(width), std::uint64_t(height), type);
    unsigned long size = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(image->getDecodeBuffer(size));
    EXPECT_NE(bytes, nullptr);
    // i * 7 alone would repeat after 256 bytes. The i / 251 term shifts each repeat: byte 0 is 0,
    // while byte 256 is (1792 + 1) & 255 = 1. A dump taken from the wrong offset therefore shows
    // up.
    for (unsigned long i = 0; bytes && i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + i / 251) & 255);
    // The pair marks the picture as decoded. Between the two calls the widget refuses it as
    // invalid, which the refusal test below makes use of.
    image->beginAsync();
    image->endAsync(true, QString());
    return image;
}

// Puts a 4 by 4 picture of another frame type in front of the wanted one. A widget that simply
// took the first frame would dump the wrong picture.
void show(ImageTestingWidget& widget, boost::shared_ptr<TOVA::TovaZarnImage> const& image)
{
    TOVA::FrameList frames;
    TOVA::Frame other;
    other.frameType = 3;
    other.image =
        boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(4), std::uint64_t(4), ZarnImage::BGR8);
    TOVA::Frame shown;
    shown.frameType = 1;
    shown.image = image;
    frames << other << shown;
    widget.setStillImageTesting(true, false, 1, frames, QSize());
}

// Presses the run's OK (its cancel button renamed) once the program has ended, or Cancel at once.
class RunDialogAnswerer : public QObject
{
public:
    explicit RunDialogAnswerer(bool cancelWhileRunning = false) : m_cancel(cancelWhileRunning)
    {
        // The run blocks the test, so the answer must come from a timer that fires while the run
        // handles events. The timer repeats and thus also meets a dialog that opens late.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<ScrollingProgressDialog*>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                // Noted here because the dialog may be closed by the time the test looks.
                seen = true;
                title = dialog->windowTitle();
                // cancel() serves both answers. At value 3 the program has ended and it means OK;
                // before that it aborts the run.
                if (m_cancel || dialog->value() == 3)
                    dialog->cancel();
            }
        });
        // The cancel case waits 300 ms so that the script can write its process id first; the
        // other case only polls.
        m_timer.start(m_cancel ? 300 : 20);
    }
    bool seen = false;
    QString title;

private:
    bool m_cancel;
    QTimer m_timer;
};

class ImageTestingRuns : public ImageTestingTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the widget must be built with the home already redirected and the
        // log already captured.
        ImageTestingTest::SetUp();
        tools = QString::fromStdString(m_home.path()) + "/tools";
        QDir().mkpath(tools);
        widget = std::make_unique<ImageTestingWidget>();
        widget->setToolFolder(tools);
    }

    // A configuration file and, when given, its program as a script.
    QString config(QString const& name, QByteArray const& text)
    {
        return writeFile(tools + "/" + name + ".cfg", text);
    }

    QString tools;
    // A member of the derived class, so it is destroyed while the base's m_home still exists.
    std::unique_ptr<ImageTestingWidget> widget;
};

TEST_F(ImageTestingRuns, ParsingNamesEachMissingKeyAndBadFrames)
{
    QString const program = writeFile(tools + "/probe", "#!/bin/sh\n", true);
    struct Case
    {
        QByteArray text;
        char const* phrase;
    };
    // A valid program line, so a case that starts with it can fail only on what follows it.
    QByteArray const exe = "executable=" + program.toUtf8() + "\n";
    // The message must name exactly the keys that are missing. For frames, 0 and a word are both
    // reported as 0. The blank after "executable=" counts as part of the path, so that program is
    // not found, and a folder exists but is no executable file.
    Case const cases[] = {
        {"# nothing\n", "didn't contain executable=, parameters=, or workfolder= keyword values."},
        {"workfolder=/tmp\n", "didn't contain executable= or parameters= keyword values."},
        {"parameters=x\n", "didn't contain executable= or workfolder= keyword values."},
        {exe, "didn't contain parameters= or workfolder= keyword values."},
        {"parameters=x\nworkfolder=/tmp\n", "didn't contain an executable= keyword value."},
        {exe + "workfolder=/tmp\n", "didn't contain a parameters= keyword value."},
        {exe + "parameters=x\n", "didn't contain a workfolder= keyword value."},
        {exe + "parameters=x\nworkfolder=/tmp\nframes=0\n", "contains an invalid frames= value, 0"},
        {exe + "parameters=x\nworkfolder=/tmp\nframes=many\n", "contains an invalid frames= value, 0"},
        {"executable= " + program.toUtf8() + "\nparameters=x\nworkfolder=/tmp\n", "doesn't exist."},
        {"executable=" + tools.toUtf8() + "\nparameters=x\nworkfolder=/tmp\n", "isn't an executable file."},
    };
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString const path = config(QString("case%1").arg(n++), c.text);
        // Without this a message from an earlier case could satisfy a later one: the two frames
        // cases expect the same phrase.
        log->lines.clear();
        EXPECT_FALSE(widget->parseTestCfgFile(path));
        EXPECT_TRUE(log->contains(c.phrase));
        EXPECT_TRUE(widget->executable().isEmpty()) << "a failed parse leaves nothing";
    }
    EXPECT_FALSE(widget->parseTestCfgFile(tools + "/missing.cfg"));
    EXPECT_TRUE(log->contains("Error: Unable to access"));

    // No frames line gives 1; the last of repeated keys wins; a relative program is found in the tools.
    QString const good =
        config("good", "executable=nothere\nexecutable=probe\nparameters=a  b\nworkfolder=w\n");
    ASSERT_TRUE(widget->parseTestCfgFile(good));
    EXPECT_EQ(widget->frames(), 1);
    EXPECT_EQ(widget->executable(), tools + "/probe");

    // good.cfg was written after SetUp had set this folder. Setting it again makes the list of
    // tests include the file, with its base name as the text and its full path as the data.
    widget->setToolFolder(tools);
    auto* tests = widget->findChild<TovaDropDown*>("tests");
    ASSERT_NE(tests, nullptr);
    int const at = tests->findText("good");
    ASSERT_GE(at, 0);
    EXPECT_EQ(tests->itemData(at).toString(), good);
}

TEST_F(ImageTestingRuns, PlaceholdersExpandInAnyCaseAndTheRegionIsScaledToTheScreen)
{
    QString const work = QString::fromStdString(m_home.path()) + "/work";
    QDir().mkpath(work);
    QString const program = writeFile(tools + "/probe", "#!/bin/sh\n", true);
    // The placeholders are written in mixed case, and the screen dump is named twice in different
    // spellings.
    config("dump", "executable=" + program.toUtf8() +
                       "\nparameters=<screenscrapedBIN> <XCOORD>,<ycoord> "
                       "<Width>x<Height> <Frames> <ScreenScrapedBin> <RawCsv> <debayeredbin>\nworkfolder=" +
                       work.toUtf8() + "\nframes=1\n");
    // The screen picture is a quarter of the 8192 by 4320 source in each direction, so source
    // coordinates are divided by 4 for the dump.
    show(*widget, screenImage(2048, 1080, ZarnImage::BGR8));
    ASSERT_TRUE(widget->parseTestCfgFile(tools + "/dump.cfg"));
    ASSERT_TRUE(widget->createParameterLine(100, 50, 1920, 1080, 8192, 4320));

    QStringList const dumps = QDir(work).entryList(QDir::Files);
    ASSERT_EQ(dumps.size(), 1) << "a placeholder used twice writes once";
    // 100 / 4 = 25 and 50 / 4 = 12.5, cut to 12; 1920 / 4 = 480 and 1080 / 4 = 270.
    EXPECT_TRUE(dumps.at(0).endsWith("_ScreenScraped_rx25ry12_rh480ry270_f1of1.bin"))
        << dumps.at(0).toStdString();
    // Seven bytes for each pixel: four in front and three of colour.
    EXPECT_EQ(QFileInfo(work + "/" + dumps.at(0)).size(), 480 * 270 * 7);
    QStringList const args = QProcess::splitCommand(widget->parameterLine());
    ASSERT_EQ(args.size(), 7) << widget->parameterLine().toStdString();
    EXPECT_EQ(args.at(0), work + "/" + dumps.at(0));
    EXPECT_EQ(args.at(4), args.at(0));
    EXPECT_EQ(args.at(1), "100,50");
    EXPECT_EQ(args.at(2), "1920x1080");
    EXPECT_EQ(args.at(3), "1");
    // Raw and debayered names keep the source coordinates unscaled. The parameter line holds just
    // their paths at this point, as the single file in the work folder shows.
    EXPECT_TRUE(args.at(5).endsWith("_Raw_rx100ry50_rh1920ry1080_f1of1.csv")) << args.at(5).toStdString();
    EXPECT_TRUE(args.at(6).endsWith("_Debayered_rx100ry50_rh1920ry1080_f1of1.bin"));

    // A region past the right edge moves left; one wider than the picture is cut to it at x 0.
    widget->parseTestCfgFile(tools + "/dump.cfg");
    // 8000 / 4 = 2000 and 1000 / 4 = 250, which would end at 2250. The region keeps its width and
    // starts at 2048 - 250 = 1798.
    ASSERT_TRUE(widget->createScreenScrapedFile(8000, 0, 1000, 100, 1, ImageTestingBin, 8192, 4320));
    // 9000 / 4 = 2250 is wider than the 2048 pixels there are, so the width becomes 2048.
    ASSERT_TRUE(widget->createScreenScrapedFile(0, 0, 9000, 100, 1, ImageTestingBin, 8192, 4320));
    QStringList names = QDir(work).entryList(QDir::Files);
    EXPECT_EQ(names.filter("_rx1798ry0_rh250ry25_").size(), 1) << names.join(" ").toStdString();
    EXPECT_EQ(names.filter("_rx0ry0_rh2048ry25_").size(), 1) << names.join(" ").toStdString();
}

TEST_F(ImageTestingRuns, BinAndCsvBytesAndPicturesOfEachPixelType)
{
    QString const work = QString::fromStdString(m_home.path()) + "/work";
    QString const program = writeFile(tools + "/probe", "#!/bin/sh\n", true);
    // The parameters have no placeholder. The file is parsed for its work folder, and the dumps
    // are then asked for directly.
    config("t", "executable=" + program.toUtf8() + "\nparameters=x\nworkfolder=" + work.toUtf8() + "\n");
    QDir().mkpath(work);
    auto image = screenImage(8, 4, ZarnImage::BGR8);
    show(*widget, image);
    ASSERT_TRUE(widget->parseTestCfgFile(tools + "/t.cfg"));
    // Source size equal to the picture: the region is taken as it is.
    ASSERT_TRUE(widget->createScreenScrapedFile(3, 1, 2, 2, 1, ImageTestingBin, 8, 4));
    ASSERT_TRUE(widget->createScreenScrapedFile(3, 1, 2, 2, 1, ImageTestingCsv, 8, 4));
    unsigned long size = 0;
    auto const* pixels = reinterpret_cast<unsigned char const*>(image->getDecodeBuffer(size));
    // Rows of 8 pixels with 3 bytes each and no padding between them.
    auto at = [pixels](int x, int y) { return pixels + (y * 8 + x) * 3; };

    QByteArray expectedBin, expectedCsv;
    for (int y = 1; y <= 2; ++y) {
        for (int x = 3; x <= 4; ++x) {
            // The length 4 must be given, since the text would otherwise end at its first zero
            // byte. The colour bytes follow as they lie in the buffer.
            expectedBin.append(QByteArray("\0\0\0\3", 4)).append(reinterpret_cast<char const*>(at(x, y)), 3);
            // Two hex digits for each byte, commas between them and a line for each row. Pixel (3,
            // 1) starts at byte (8 + 3) * 3 = 33, and 33 * 7 = 231, so the first line begins
            // e7,ee,f5.
            expectedCsv.append(QString::asprintf("%s%02x,%02x,%02x", x == 3 ? "" : ",", at(x, y)[0],
                                                 at(x, y)[1], at(x, y)[2])
                                   .toLatin1());
        }
        expectedCsv.append('\n');
    }
    QStringList const files = QDir(work).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 2);
    QString const bin = work + "/" + files.filter(".bin").value(0);
    QString const csv = work + "/" + files.filter(".csv").value(0);
    // 2 by 2 pixels of 7 bytes.
    EXPECT_EQ(readAll(bin).size(), 28);
    EXPECT_EQ(readAll(bin), expectedBin);
    EXPECT_EQ(readAll(csv), expectedCsv);

    // Pictures of every pixel type the viewer shows: the size by gm, the colours by our own reading.
    for (auto type : {ZarnImage::BGR8, ZarnImage::BGRA8, ZarnImage::RGB16I, ZarnImage::RGB10}) {
        SCOPED_TRACE(int(type));
        // Emptied for each type, so the lists below cannot pick up a picture from the round
        // before.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        auto picture = screenImage(64, 32, type);
        show(*widget, picture);
        widget->parseTestCfgFile(tools + "/t.cfg");
        for (auto kind : {ImageTestingPng, ImageTestingJpeg}) {
            ASSERT_TRUE(widget->createScreenScrapedFile(10, 5, 30, 20, 1, kind, 64, 32));
        }
        for (QString const& name : QDir(work).entryList(QDir::Files)) {
            QProcess gm;
            // Needs the gm program on the machine; it reads format and size independently of Qt.
            gm.start("gm", {"identify", "-format", "%m %wx%h", work + "/" + name});
            ASSERT_TRUE(gm.waitForFinished(600000));
            QString const format = name.endsWith(".png") ? "PNG" : "JPEG";
            EXPECT_EQ(QString::fromUtf8(gm.readAllStandardOutput()).trimmed(), format + " 30x20")
                << name.toStdString();
        }
        QImage const png(work + "/" + QDir(work).entryList({"*.png"}).value(0));
        ASSERT_EQ(png.size(), QSize(30, 20));
        int const pixelBytes = picture->getNumChannels() * picture->getBytesPerChannel();
        // Pixel (4, 3) of the dump is (14, 8) on the screen, because the region starts at (10, 5).
        // getRGB takes a byte offset: with 3 bytes a pixel it is (8 * 64 + 14) * 3 = 1578. Colours
        // are compared for the PNG alone, as JPEG does not keep them exactly.
        EXPECT_EQ(png.pixelColor(4, 3), picture->getRGB(((5 + 3) * 64 + 10 + 4) * pixelBytes));
    }
}

TEST_F(ImageTestingRuns, ScreenDumpsRefuseWhatTheyCannotRead)
{
    QString const work = QString::fromStdString(m_home.path()) + "/work";
    QString const program = writeFile(tools + "/probe", "#!/bin/sh\n", true);
    config("t", "executable=" + program.toUtf8() + "\nparameters=x\nworkfolder=" + work.toUtf8() + "\n");
    ASSERT_TRUE(widget->parseTestCfgFile(tools + "/t.cfg"));
    // Nothing has been shown to the widget yet.
    EXPECT_FALSE(widget->createScreenScrapedFile(0, 0, 4, 4, 1, ImageTestingCsv, 8, 4));
    EXPECT_TRUE(log->contains("Error: No screen image to scrape."));

    auto decoding = screenImage(8, 4, ZarnImage::BGR8);
    // Opens the finished picture again, so it counts as still being decoded when the widget reads
    // it.
    decoding->beginAsync();
    show(*widget, decoding);
    EXPECT_FALSE(widget->createScreenScrapedFile(0, 0, 4, 4, 1, ImageTestingCsv, 8, 4));
    EXPECT_TRUE(log->contains("Error: The screen image is invalid."));
    // The widget shares this object, so from here on the same picture is valid and the later
    // refusals have other causes.
    decoding->endAsync(true, QString());

    log->lines.clear();
    EXPECT_FALSE(widget->createScreenScrapedFile(0, 0, 4, 4, 1, ImageTestingCsv, 0, 4));
    EXPECT_TRUE(log->contains("source size is 0"));
    EXPECT_EQ(log->lines.at(0).first & 0xff, 2);

    // The work folder cannot take files.
    writeFile(work, "a file where the folder should be");
    EXPECT_FALSE(widget->createScreenScrapedFile(0, 0, 4, 4, 1, ImageTestingCsv, 8, 4));
    EXPECT_TRUE(log->contains("Error: Unable to open"));
    // The picture formats are saved another way than BIN and CSV and report a failure with their
    // own message.
    EXPECT_FALSE(widget->createScreenScrapedFile(0, 0, 4, 4, 1, ImageTestingPng, 8, 4));
    EXPECT_TRUE(log->contains("Error: Unable to save image to"));
}

TEST_F(ImageTestingRuns, AQuotedDumpPathWithABlankReachesTheProgramAsOneArgument)
{
    QString const work = QString::fromStdString(m_home.path()) + "/dumps here";
    QString const out = QString::fromStdString(m_home.path()) + "/args.txt";
    // Writes each argument it receives on a line of its own, so the test sees where the command
    // line was split. The "ran" goes to standard output and must reach the log.
    QString const program = writeFile(
        tools + "/echoargs", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out.toUtf8() + "'\necho ran\n", true);
    // The placeholder has no quotes here although the work folder has a blank in its name, so the
    // quoting is the widget's task.
    config("echo", "executable=echoargs\nparameters=<ScreenScrapedPng> -n <Frames>\nworkfolder=" +
                       work.toUtf8() + "\nframes=3\n");
    QDir().mkpath(work);
    show(*widget, screenImage(64, 32, ZarnImage::BGR8));
    // Reads the folder again, as echo.cfg is newer than the list made in SetUp.
    widget->setToolFolder(tools);
    auto* tests = widget->findChild<TovaDropDown*>("tests");
    tests->setCurrentIndex(tests->findText("echo"));
    auto source = boost::make_shared<ClipFramingSettings>();
    // The source size equals the picture's, so the region is not scaled.
    source->setCropSourceWidth(64);
    source->setCropSourceHeight(32);
    widget->update(source, false);

    RunDialogAnswerer ok;
    QMetaObject::invokeMethod(widget.get(), "executePreset");
    EXPECT_TRUE(ok.seen);
    QStringList const args = QString::fromUtf8(readAll(out)).split('\n', Qt::SkipEmptyParts);
    // The dump path, "-n" and "3". A path split at its blank would make four.
    ASSERT_EQ(args.size(), 3) << readAll(out).toStdString();
    EXPECT_TRUE(args.at(0).startsWith(work + "/")) << args.at(0).toStdString();
    EXPECT_TRUE(QFileInfo::exists(args.at(0)));
    EXPECT_EQ(args.at(2), "3");
    EXPECT_TRUE(log->contains("Finished: "));
    EXPECT_TRUE(log->contains("ran"));
    EXPECT_TRUE(ok.title.startsWith(tools + "/echoargs "));
}

TEST_F(ImageTestingRuns, CancelKillsTheProgramAndAProgramThatCannotStartTimesOut)
{
    QString const pidFile = QString::fromStdString(m_home.path()) + "/pid";
    // $$ is the shell's process id, and exec puts sleep in its place under the same id. Killing
    // that one process leaves no child behind.
    writeFile(tools + "/sleeper", "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n", true);
    config("sleep", "executable=sleeper\nparameters=<Frames>\nworkfolder=w\n");
    ASSERT_TRUE(widget->parseTestCfgFile(tools + "/sleep.cfg"));
    ASSERT_TRUE(widget->createParameterLine(0, 0, 1, 1, 8, 8));
    {
        // Lives in a block of its own, so its timer is gone before the next run and cannot cancel
        // that one too.
        RunDialogAnswerer cancel(true);
        EXPECT_FALSE(widget->executeTestProgram());
        EXPECT_TRUE(cancel.seen);
    }
    EXPECT_TRUE(log->contains("Warning: User aborted"));
    EXPECT_TRUE(log->contains("Warning: Aborting"));
    EXPECT_TRUE(log->contains("Aborted: "));
    int const pid = readAll(pidFile).trimmed().toInt();
    // Id 0 would address the test's own process group, and the check below would then find a
    // living process.
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and only asks whether the process exists. A killed process that has
    // not been waited for still counts as existing, so the widget must also have collected it.
    EXPECT_NE(::kill(pid, 0), 0) << "the program is gone";
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<ScrollingProgressDialog*>(w) && w->isVisible()) << "the dialog closed";

    // An executable file that cannot start: every wait returns at once, 300 of them.
    writeFile(tools + "/broken", "#!/nonexistent/interpreter\n", true);
    config("broken", "executable=broken\nparameters=x\nworkfolder=w\n");
    ASSERT_TRUE(widget->parseTestCfgFile(tools + "/broken.cfg"));
    ASSERT_TRUE(widget->createParameterLine(0, 0, 1, 1, 8, 8));
    int waits = 0;
    // Counts the waits and passes each one on unchanged. The counter is captured by reference, so
    // it must outlive the run.
    widget->setProcessWait([&waits](QProcess& process, int ms) {
        ++waits;
        return process.waitForFinished(ms);
    });
    RunDialogAnswerer ok;
    EXPECT_FALSE(widget->executeTestProgram());
    // The limit is a number of waits, not a measured time, so a program that never starts still
    // uses up 300 of them.
    EXPECT_EQ(waits, 300);
    EXPECT_TRUE(log->contains("Failed: Test timed out!"));
}

TEST_F(ImageTestingRuns, TheFramingSynchronizerHandsThePanelTheViewersFrames)
{
    FakeViewer viewer;
    QObject others;
    FramingSynchronizer synchronizer;
    // One plain QObject stands in for several receivers and lacks their slots, so warnings about
    // it are to be expected. Only those that touch this widget are looked at.
    QStringList const warnings = ConnectWarningGuard::during(
        [&] { synchronizer.connectTo(nullptr, &viewer, &others, &others, &others, &others, widget.get()); });
    // Without its first letter the word matches both stillImageTesting and setStillImageTesting,
    // as the filter heeds case.
    EXPECT_TRUE(warnings.filter("tillImageTesting").isEmpty()) << warnings.join("\n").toStdString();
    EXPECT_TRUE(warnings.filter("ImageTestingWidget").isEmpty()) << warnings.join("\n").toStdString();

    TOVA::FrameList frames;
    TOVA::Frame frame;
    frame.image = screenImage(8, 4, ZarnImage::BGR8);
    frames << frame;
    // Sent by the viewer and not through show(), so the frames can reach the widget only over the
    // synchronizer's connection.
    emit viewer.stillImageTesting(true, false, 1, frames, QSize(8, 4));
    QString const program = writeFile(tools + "/probe", "#!/bin/sh\n", true);
    QString const work = QString::fromStdString(m_home.path()) + "/work";
    config("t", "executable=" + program.toUtf8() + "\nparameters=x\nworkfolder=" + work.toUtf8() + "\n");
    QDir().mkpath(work);
    ASSERT_TRUE(widget->parseTestCfgFile(tools + "/t.cfg"));
    // Succeeds only if the frame arrived; otherwise there would be no screen image to scrape.
    EXPECT_TRUE(widget->createScreenScrapedFile(0, 0, 8, 4, 1, ImageTestingCsv, 8, 4));
    EXPECT_EQ(QDir(work).entryList(QDir::Files).size(), 1);
}

} // namespace
