// The import command as the user runs it: a 9,999-event EDL over twenty generated raw clips, read,
// relinked under the media folder and built into a timeline that is sent to the browser.
#include "core/TovaSettings.h"
#include "decode/sdk/Sdk.h"
#include "ui/interchange/FileImportManager.h"
#include "prefs/ImportGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/TimeLine_Core.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>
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
        QByteArray text = "TITLE: Long Cut\nFCM: NON-DROP FRAME\n\n";
        for (int i = 0; i < Events; ++i) {
            QByteArray const reel = reels[i % reels.size()].toLatin1();
            text += QByteArray::number(i + 1).rightJustified(4, '0') + " " + reel +
                    "_001 V\tC\t10:00:00:00 10:00:01:23 00:00:00:00 00:00:02:00\n* FROM CLIP NAME: " + reel +
                    "_001.K7Q\n\n";
        }
        edl = QString::fromStdString(files.path()) + QStringLiteral("/long.edl");
        QFile file(edl);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        file.close();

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

    pellix::test::TempDir home;
    pellix::test::TempDir files;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<ZarnTovaPreferences> preferences;
    std::unique_ptr<FileImportManager> manager;
    QString edl;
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

} // namespace
