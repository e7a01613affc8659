// Reading a 50 MB Final Cut X document, and the time code lookup of a 2 GiB movie, whose media bytes are
// stepped over rather than read.
#include "interchange/FcpXmlFileImporter.h"
#include "interchange/QuicktimeParser.h"
#include "support/TempDir.h"
#include "tests/interchange/QuietProgress.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kDocumentBytes = 50ll << 20;
// This is 2,147,483,648, one more than a signed 32-bit integer holds, so the shift needs the ll
// suffix.
constexpr qint64 kMovieBytes = 2ll << 30;

QString folder()
{
    static const pellix::test::TempDir dir;
    return QString::fromStdString(dir.path());
}

// Clips of one second, each with a video and an audio, until the document passes 50 MB.
QString documentPath(int& clips)
{
    // Static beside the path, because the lambda that counts runs only once: later calls must
    // still report the same number of clips.
    static int count = 0;
    static const QString path = [] {
        QByteArray xml = "<fcpxml version=\"1.6\"><resources><format id=\"f\" frameDuration=\"1001/24000s\"/>"
                         "<asset id=\"a\" src=\"file:///Media/A001_C002_0915XY_001.K7Q\" start=\"3600s\"/>"
                         "</resources><library><event name=\"E\"><project name=\"P\">"
                         "<sequence format=\"f\" tcStart=\"3600s\"><spine>";
        // The duration is 24 frames of 1001/24000 s, hence 24024/24000.
        const QByteArray clip = "<clip format=\"f\" start=\"3600s\" duration=\"24024/24000s\">"
                                "<video ref=\"a\" offset=\"3600s\"/><audio ref=\"a\" lane=\"-1\"/>"
                                "<marker start=\"3600s\" value=\"m\"/><keyword value=\"k\"/></clip>";
        // The size is tested before each append, so the text passes the limit by less than one
        // clip before the closing tags are added.
        while (xml.size() < kDocumentBytes) {
            xml += clip;
            ++count;
        }
        xml += "</spine></sequence></project></event></library></fcpxml>";
        QFile file(folder() + QStringLiteral("/large.fcpxml"));
        file.open(QIODevice::WriteOnly);
        file.write(xml);
        return file.fileName();
    }();
    clips = count;
    return path;
}

void ReadLargeFcpXml(benchmark::State& state)
{
    const pellix::test::QuietProgress quiet;
    int clips = 0;
    const QString path = documentPath(clips);
    for (auto _ : state) {
        import::FcpXmlFileImporter importer;
        // The importer is given a pointer, so quiet is declared outside the loop and outlives
        // every importer.
        importer.setProgress(&quiet.progress);
        importer.load(path, QString());
        // Each clip has a video and an audio element, and each of them must come back as an entry
        // of its own.
        if (importer.getEditEntryList().size() != 2 * clips)
            state.SkipWithError("not every clip was read");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

// Uncompressed frames until the movie passes 2 GiB; its time code track comes with it.
QString moviePath()
{
    static const QString path = [] {
        const QString movie = folder() + QStringLiteral("/large.mov");
        // An rgb24 frame is 6,220,800 bytes. The limit divided by this is 345 in whole frames,
        // which falls just short, so one more is added: 346 frames are 2,152,396,800 bytes.
        const qint64 frameBytes = 1920ll * 1080 * 3;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=24", "-frames:v",
                      QString::number(kMovieBytes / frameBytes + 1), "-c:v", "rawvideo", "-pix_fmt", "rgb24",
                      "-timecode", "01:00:00:00", movie});
        // Waits without a time limit. If ffmpeg cannot be started or reports an error, the empty
        // path is kept for later calls and the benchmark is skipped.
        if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
            return QString();
        return movie;
    }();
    return path;
}

void ScanLargeMovie(benchmark::State& state)
{
    const QString path = moviePath();
    // The size is checked as well as the path, so a movie below 2 GiB is not measured in place of
    // the intended one.
    if (path.isEmpty() || QFileInfo(path).size() < kMovieBytes) {
        state.SkipWithError("ffmpeg could not write the movie");
        return;
    }
    for (auto _ : state) {
        QuicktimeParserModule::QuicktimeParser parser;
        QString error;
        // The time code is asked for only after a successful load and must equal the one passed to
        // ffmpeg above.
        if (!parser.loadFile(path, error) || parser.getTimecodeString() != QStringLiteral("01:00:00:00"))
            state.SkipWithError("the movie's time code was not read");
    }
}

BENCHMARK(ReadLargeFcpXml)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanLargeMovie)->Unit(benchmark::kMillisecond);

} // namespace
