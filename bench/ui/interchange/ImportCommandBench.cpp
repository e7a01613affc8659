// The import command as the user runs it: EDLs of 1,000, 9,999 and 10,000 events over twenty generated raw
// clips, read, relinked under the media folder and built into a timeline that is sent to the browser. The
// 1,000- and 10,000-event runs print the time beside the memory the import added while its timeline is
// held, and what stays once the timeline is let go.
#include "bench/ui/ResidentMemory.h"
#include "core/TovaSettings.h"
#include "decode/sdk/Sdk.h"
#include "prefs/ImportGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/TimeLine_Core.h"
#include "ui/interchange/FileImportManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory>

namespace {

constexpr int Events = 9999;
constexpr unsigned Clips = 20;

struct Fixture
{
    Fixture()
    {
        // The fixture is kept to the process's end; its folders are not.
        home.removeAtExit();
        files.removeAtExit();
        home.redirectHome();
        qputenv("QT_QPA_PLATFORM",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        static int argc = 1;
        static char name[] = "bench_interchange_ui";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        TovaSettings::App_Preferences_Path =
            QString::fromStdString(home.path()) + QStringLiteral("/Preferences.ini");
        char const* folder = std::getenv("K7QSDKPATH");
        K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);

        QString const media = QString::fromStdString(files.path()) + QStringLiteral("/media");
        QDir().mkpath(media);
        QStringList reels;
        for (unsigned i = 1; i <= Clips; ++i) {
            k7q::ClipSpec format = pellix::test::tinySpec();
            format.clip = i;
            pellix::test::makeK7QClip(media.toStdString(), format, 48);
            reels << QString::fromStdString(format.baseName());
        }
        for (int events : {1000, Events, 10000})
            edls[events] = writeList(events, reels);
        edl = edls[Events];

        preferences = std::make_unique<ZarnTovaPreferences>();
        manager = std::make_unique<FileImportManager>();
        manager->connectTo(nullptr, nullptr, nullptr, preferences.get());
        ImportGuiSettings& settings = *preferences->getImportGuiSettings();
        settings.prompt = false;
        settings.destination = 1;
        settings.sources = QStringList{media};
        QObject::connect(manager.get(), &FileImportManager::toTimeline,
                         [this](SequencePtr const& sequence) { last = sequence; });
    }

    QString writeList(int events, QStringList const& reels)
    {
        QByteArray text = "TITLE: Long Cut\nFCM: NON-DROP FRAME\n\n";
        // Each event the whole of a 48-frame clip, one after the other from 00:00:00:00 at 24 fps: events
        // that overlap would each be named in a closing message the import waits on.
        auto const label = [](qlonglong frame) {
            return QByteArray::number(frame / (24 * 3600)).rightJustified(2, '0') + ":" +
                   QByteArray::number(frame / (24 * 60) % 60).rightJustified(2, '0') + ":" +
                   QByteArray::number(frame / 24 % 60).rightJustified(2, '0') + ":" +
                   QByteArray::number(frame % 24).rightJustified(2, '0');
        };
        for (int i = 0; i < events; ++i) {
            QByteArray const reel = reels[i % reels.size()].toLatin1();
            text += QByteArray::number(i + 1).rightJustified(4, '0') + " " + reel +
                    "_001 V\tC\t10:00:00:00 10:00:01:23 " + label(48LL * i) + " " + label(48LL * (i + 1)) +
                    "\n* FROM CLIP NAME: " + reel + "_001.K7Q\n\n";
        }
        QString const path = QString::fromStdString(files.path()) + QStringLiteral("/cut%1.edl").arg(events);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }

    pellix::test::TempDir home;
    pellix::test::TempDir files;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<ZarnTovaPreferences> preferences;
    std::unique_ptr<FileImportManager> manager;
    QString edl;
    std::map<int, QString> edls;
    SequencePtr last;
};

Fixture& fixture()
{
    static Fixture* const made = new Fixture;
    return *made;
}

void ImportLongEdlAsTimeline(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.last.reset();
        f.manager->importFrom(f.edl);
        if (!f.last || f.last->totalSlugCount() != Events) {
            state.SkipWithError("the timeline does not hold every event");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * Events);
}

BENCHMARK(ImportLongEdlAsTimeline)->Unit(benchmark::kMillisecond)->Iterations(3);

// Time and memory side by side: the resident memory the import added with its timeline held, and what is
// left of it once the timeline is gone and the allocator has handed free memory back.
void ImportEdlTimeAndMemory(benchmark::State& state)
{
    Fixture& f = fixture();
    int const events = int(state.range(0));
    double added = 0;
    double kept = 0;
    for (auto _ : state) {
        f.last.reset();
        double const before = residentMiB();
        f.manager->importFrom(f.edls[events]);
        added = residentMiB() - before;
        if (!f.last || f.last->totalSlugCount() != events) {
            state.SkipWithError("the timeline does not hold every event");
            break;
        }
        state.PauseTiming();
        f.last.reset();
        // What the allocator keeps of freed memory is not what the objects hold.
        malloc_trim(0);
        kept = residentMiB() - before;
        state.ResumeTiming();
    }
    state.counters["added_MiB"] = added;
    state.counters["kept_after_MiB"] = kept;
    state.counters["events"] = events;
}

BENCHMARK(ImportEdlTimeAndMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
