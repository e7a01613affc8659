// What an import spends before its clips: reading a 9,999-event EDL, finding its media among 10,000 raw
// clip files in magazine and clip folders, and refusing a document nested 100,000 deep.
#include "interchange/ClipNameRelinker.h"
#include "interchange/EDLFileImporter.h"
#include "interchange/FileImporterException.h"
#include "interchange/XMLFileImporter.h"
#include "support/TempDir.h"
#include "tests/interchange/QuietProgress.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEvents = 9999;
constexpr int kFiles = 10000;

QString clipName(int i)
{
    // For i = 1234 this gives A001_C234_001234. The last part is the whole index, so no two names
    // are alike.
    return QString::asprintf("A%03d_C%03d_%06d", i / 1000, i % 1000, i);
}

QString root()
{
    // Static, so one folder serves every benchmark here and stays until the program ends.
    static const pellix::test::TempDir dir;
    return QString::fromStdString(dir.path());
}

QString write(QString const& name, QByteArray const& bytes)
{
    // The file is closed when this object goes out of scope, so the bytes are flushed before the
    // caller opens the returned path.
    QFile file(root() + QLatin1Char('/') + name);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

QString edlPath()
{
    static const QString path = [] {
        QByteArray text = "TITLE: Long Cut\nFCM: NON-DROP FRAME\n\n";
        // Events count from 1 to 9,999, the largest number that fits four digits. Event 0007 names
        // A000_C007_000007_001.K7Q, which is the file mediaTree() makes for i = 7.
        for (int i = 1; i <= kEvents; ++i)
            text += QByteArray::number(i).rightJustified(4, '0') +
                    "  AX       V     C        01:00:00:00 01:00:01:00 00:00:00:00 00:00:01:00\n"
                    "* FROM CLIP NAME: " +
                    clipName(i).toLatin1() + "_001.K7Q\n\n";
        return write(QStringLiteral("long.edl"), text);
    }();
    return path;
}

// 100 magazines of 100 clip folders, one segment file each.
QString mediaTree()
{
    static const QString path = [] {
        const QString media = root() + QStringLiteral("/media");
        for (int i = 0; i < kFiles; ++i) {
            // For i = 1234 the folder is M012.VQK/A001_C234_001234.VDF.
            const QString folder =
                media +
                QStringLiteral("/M%1.VQK/%2.VDF").arg(i / 100, 3, 10, QLatin1Char('0')).arg(clipName(i));
            QDir().mkpath(folder);
            // Opening for writing creates the file, and the temporary closes it at the end of the
            // statement. The files stay empty, since only their names matter to this benchmark.
            QFile(folder + QLatin1Char('/') + clipName(i) + QStringLiteral("_001.K7Q"))
                .open(QIODevice::WriteOnly);
        }
        return media;
    }();
    return path;
}

void ReadLongEdl(benchmark::State& state)
{
    const pellix::test::QuietProgress quiet;
    import::Progress const& progress = quiet.progress;
    const QString path = edlPath();
    for (auto _ : state) {
        import::EDLFileImporter importer({}, progress);
        importer.load(path, QString());
        benchmark::DoNotOptimize(importer.getEditEntryList().size());
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void RelinkLongEdl(benchmark::State& state)
{
    const pellix::test::QuietProgress quiet;
    import::Progress const& progress = quiet.progress;
    import::EDLFileImporter importer({}, progress);
    importer.load(edlPath(), QString());
    // The entries reach their files through pointers, so links made by the relinker can be read
    // from this list after the loop.
    const import::EditEntryList entries = importer.getEditEntryList();
    // The tree is written here, before timing starts; only the search through it is measured.
    const QStringList folders{mediaTree()};
    for (auto _ : state)
        import::ClipNameRelinker(entries, import::ClipNameRelinker::Match::LastFileWins, progress)
            .relinkFiles(folders);
    int linked = 0;
    // Adds one for each linked entry. All 9,999 events have a file; the file for i = 0 belongs to
    // no event.
    for (auto const& entry : entries)
        linked += entry->file->linked;
    if (linked != kEvents)
        state.SkipWithError("not every event was linked");
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void RefuseDeepDocument(benchmark::State& state)
{
    const pellix::test::QuietProgress quiet;
    import::Progress const& progress = quiet.progress;
    // The tags balance, so the text is complete XML of 100,000 * (5 + 6) = 1,100,000 bytes.
    const QString path = write(QStringLiteral("deep.xml"),
                               QByteArray("<bin>").repeated(100000) + QByteArray("</bin>").repeated(100000));
    for (auto _ : state) {
        import::XMLFileImporter importer({}, progress);
        // Only a parse exception counts as a refusal: a normal return marks the run as failed, and
        // any other exception leaves the benchmark.
        try {
            importer.load(path, QString());
            state.SkipWithError("the deep document was read");
        } catch (import::FileImporterParseException const&) {
        }
    }
}

BENCHMARK(ReadLongEdl)->Unit(benchmark::kMillisecond);
BENCHMARK(RelinkLongEdl)->Unit(benchmark::kMillisecond);
BENCHMARK(RefuseDeepDocument)->Unit(benchmark::kMillisecond);

} // namespace
