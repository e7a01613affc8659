// File > Import… in the program's main window: EDLs of 1,000 and 10,000 events over twenty generated raw
// clips, chosen in the import's file dialog, relinked under the media folder and built into a sequence that
// the bins and the timeline window take. Each run prints the time from the dialog's answer until the timeline
// window shows the sequence with every event, the resident memory the import added and the window thread's
// longest stall meanwhile; then the memory and the longest stall over the next 5 s, while the viewer and the
// bins follow the new sequence. A list of 24 events imported 25 times, each timeline closed before the next
// import, prints the resident memory after each import. EditInWindow deletes one slug of a 600- or
// 1,000-event sequence in that window, as the Delete key in the timeline does, and undoes it with Edit >
// Undo, each with the viewer, the scopes and the bins shown: the window thread's longest stall in the 1.5 s
// from each gesture. ZoomInWindow steps the timeline of a 1,000-, 3,000- or 10,000-event sequence over thirty
// clips with sound in and out with Ctrl+= and Ctrl+-, from the level the import leaves and from the whole
// sequence fitted in the window, until the pictures of the slugs that came into view are made;
// ZoomInWindowUnderX runs it in a child on a private X server with a window manager, pings included, alone
// or beside a CPU load of the machine's size. ZoomStepsInWindow presses the keys again and again, as a user
// zooms in on a cut and back out, each press a fixed time after the last whether the window has finished the
// step or not; ZoomStepsInWindowUnderX runs it as the zoom's child runs. RippleDeleteInWindow deletes a
// picture slug and its grouped sound of a 1,000-, 5,000- or 10,000-event sequence over clips that carry a
// marker each with Delete and with Shift+Delete, each undone and redone; RippleDeleteInWindowUnderX runs it
// as the zoom's child runs. CutMemoryInWindow reads the resident memory, its peak and the window thread's
// longest turn after Ctrl+I of a 5,000- or 10,000-event list, once the window is quiet, after File > Save
// Project As… and after opening that file again once the window is quiet, and on its longer road once the
// viewer follows and after each of File > Export (shallow)'s EDL, FCP XML and FCP-X XML too;
// CutMemoryInFreshWindow runs it in a process of its own, CutMemoryInWindowUnderX on a private X server with
// a window manager.
#include "bench/WindowPinger.h"
#include "bench/ui/ResidentMemory.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "decode/sdk/K7qSdkLoader.h"
#include "decode/sdk/Sdk.h"
#include "frames/TimelineContext.h"
#include "prefs/ExportGuiSettings.h"
#include "prefs/ImportGuiSettings.h"
#include "prefs/TimelineGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/K7QFixture.h"
#include "support/StallMeter.h"
#include "support/TempDir.h"
#include "support/WindowManager.h"
#include "support/XvfbDisplay.h"
#include "timeline/TimeLine_Core.h"
#include "ui/app/PlxApplication.h"
#include "ui/interchange/FileImportManager.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/TovaMainWindow.h"
#include "ui/project/ZarnTovaProjectFactory.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineMasterView.h"
#include "ui/timeline/TimelineTabWidget.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressDialog>
#include <QSet>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr unsigned Clips = 20;
// The zoom steps' lists cut clips with two channels of sound, picture and sound per event.
constexpr unsigned SoundingClips = 30;
// How long the window may take before the run counts as failed.
constexpr int GiveUpMs = 300000;
// How long the window turns after the sequence is shown, its stalls and memory still counted.
constexpr int SettleMs = 5000;
// The small list imported again and again, and how often.
constexpr int SmallList = 24;
constexpr int Repeats = 25;
// The list with dissolves imported with this many sequences open.
constexpr int DissolveList = 999;
constexpr int OpenSequences = 13;

struct Fixture
{
    Fixture()
    {
        // The fixture is kept to the process's end; its folders are not.
        home.removeAtExit();
        files.removeAtExit();
        home.redirectHome();
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.file("data")));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.file("config")));
        qputenv("QT_QPA_PLATFORM",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        char const* folder = std::getenv("K7QSDKPATH");
        K7QSDK::InitializeSdk(folder ? folder : "", K7qSdkLoader::ComponentSet);
        static int argc = 1;
        static char name[] = "PellixPro";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<PlxApplication>(argc, argv);
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
        QDir().mkpath(ZarnApplication::appPreferencesDir());
        {
            // The camera stream's port is the system's choice, so two runs never contend for one.
            TovaSettings settings;
            settings.setValue(QString(TovaMainWindow::StreamGroup) + "/" + TovaMainWindow::StreamUdpPortKey,
                              0);
        }

        QString const media = QString::fromStdString(files.path()) + QStringLiteral("/media");
        QDir().mkpath(media);
        QStringList reels;
        for (unsigned i = 1; i <= Clips; ++i) {
            k7q::ClipSpec format = pellix::test::tinySpec();
            format.clip = i;
            pellix::test::makeK7QClip(media.toStdString(), format, 48);
            reels << QString::fromStdString(format.baseName());
        }
        for (int events : {SmallList, 1000, 3000, 10000})
            edls[events] = writeList(events, reels);
        dissolves = writeList(DissolveList, reels, QStringLiteral("dissolves"), 3);
        // The edits' lists cut clips that carry a marker each, as camera clips often do: the viewer's
        // slider and the marker list follow every marker of the sequence.
        QString const marked = QString::fromStdString(files.path()) + QStringLiteral("/marked");
        QDir().mkpath(marked);
        QStringList markedReels;
        for (unsigned i = 1; i <= 4; ++i) {
            k7q::ClipSpec format = pellix::test::tinySpec();
            format.reel = 2;
            format.clip = i;
            pellix::test::K7QFixtureOptions options;
            options.frames = 48;
            options.markers = {12};
            pellix::test::makeK7QClip(marked.toStdString(), format, options);
            markedReels << QString::fromStdString(format.baseName());
        }
        for (int events : {600, 1000})
            editLists[events] = writeList(events, markedReels, QStringLiteral("marked"));
        QString const sounding = QString::fromStdString(files.path()) + QStringLiteral("/sounding");
        QDir().mkpath(sounding);
        QStringList soundingReels;
        for (unsigned i = 1; i <= SoundingClips; ++i) {
            k7q::ClipSpec format = pellix::test::tinySpec();
            format.reel = 3;
            format.clip = i;
            format.audio = true;
            pellix::test::makeK7QClip(sounding.toStdString(), format, 48);
            soundingReels << QString::fromStdString(format.baseName());
        }
        for (int events : {1000, 3000, 5000, 10000})
            zoomLists[events] = writeList(events, soundingReels, QStringLiteral("sounding"), 0, "AA/V");
        // The ripple's lists cut clips with sound that carry a marker each: the slugs the ripple moves show
        // theirs, and the marker list and the viewer's slider name every one.
        QString const markedSounding =
            QString::fromStdString(files.path()) + QStringLiteral("/markedsounding");
        QDir().mkpath(markedSounding);
        QStringList markedSoundingReels;
        for (unsigned i = 1; i <= SoundingClips; ++i) {
            k7q::ClipSpec format = pellix::test::tinySpec();
            format.reel = 4;
            format.clip = i;
            format.audio = true;
            pellix::test::K7QFixtureOptions options;
            options.frames = 48;
            options.markers = {12};
            pellix::test::makeK7QClip(markedSounding.toStdString(), format, options);
            markedSoundingReels << QString::fromStdString(format.baseName());
        }
        for (int events : {1000, 5000, 10000})
            rippleLists[events] =
                writeList(events, markedSoundingReels, QStringLiteral("markedsounding"), 0, "AA/V");

        // The window as the program builds and starts it.
        window = std::make_unique<TovaMainWindow>();
        window->init();
        window->activateWindow();
        window->raise();
        timeline = window->findChild<timeline_win*>();
        manager = window->findChild<FileImportManager*>();
        importAction =
            window->findChild<PLXMenuBar*>() ? window->findChild<PLXMenuBar*>()->importAction : nullptr;
        // The import preferences a user has saved: no settings prompt, into a timeline, media searched in
        // the media folder.
        if (ZarnTovaPreferences* const preferences = window->findChild<ZarnTovaPreferences*>()) {
            ImportGuiSettings& settings = *preferences->getImportGuiSettings();
            settings.prompt = false;
            settings.destination = 1;
            settings.sources = QStringList{media, marked, sounding, markedSounding};
        }
        if (manager)
            QObject::connect(manager, &FileImportManager::toTimeline,
                             [this](SequencePtr const& sequence) { imported = sequence; });
        for (int i = 0; i < 100; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Every `dissolveEvery`th event (none at 0) a dissolve into its clip on an edit number of its own; each
    // event's channels are `channels` (the picture alone, or with sound: "AA/V").
    QString writeList(int events, QStringList const& reels, QString const& name = QStringLiteral("cut"),
                      int dissolveEvery = 0, QByteArray const& channels = "V")
    {
        QByteArray text = "TITLE: Long Cut\nFCM: NON-DROP FRAME\n\n";
        // Each event the whole of a 48-frame clip, one after the other from 00:00:00:00 at 24 fps.
        auto const label = [](long frame) {
            return QStringLiteral("%1:%2:%3:%4")
                .arg(frame / 86400, 2, 10, QLatin1Char('0'))
                .arg(frame / 1440 % 60, 2, 10, QLatin1Char('0'))
                .arg(frame / 24 % 60, 2, 10, QLatin1Char('0'))
                .arg(frame % 24, 2, 10, QLatin1Char('0'))
                .toLatin1();
        };
        for (int i = 0; i < events; ++i) {
            QByteArray const reel = reels[i % reels.size()].toLatin1();
            QByteArray const kind = dissolveEvery > 0 && i % dissolveEvery == 1 ? "D\t012" : "C\t";
            text += QByteArray::number(i + 1).rightJustified(4, '0') + " " + reel + "_001 " + channels +
                    "\t" + kind + "\t10:00:00:00 10:00:02:00 " + label(48L * i) + " " + label(48L * (i + 1)) +
                    "\n* FROM CLIP NAME: " + reel + "_001.K7Q\n\n";
        }
        QString const path =
            QString::fromStdString(files.path()) + QStringLiteral("/%1%2.edl").arg(name).arg(events);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }

    pellix::test::TempDir home;
    pellix::test::TempDir files;
    std::unique_ptr<PlxApplication> app;
    std::unique_ptr<TovaMainWindow> window;
    timeline_win* timeline = nullptr;
    FileImportManager* manager = nullptr;
    QAction* importAction = nullptr;
    std::map<int, QString> edls;
    std::map<int, QString> editLists;
    std::map<int, QString> zoomLists;
    std::map<int, QString> rippleLists;
    QString dissolves;
    SequencePtr imported;
};

std::unique_ptr<Fixture>& fixtureHolder()
{
    static std::unique_ptr<Fixture> made;
    return made;
}

Fixture& fixture()
{
    if (!fixtureHolder())
        fixtureHolder() = std::make_unique<Fixture>();
    return *fixtureHolder();
}

// The program's shut-down order: the window, the pool's loads, the decoding context, the application and
// the raw-clip library; left to the exit, the window's threads would outlive what they use.
void shutDown()
{
    std::unique_ptr<Fixture>& f = fixtureHolder();
    if (!f)
        return;
    f->window.reset();
    QThreadPool::globalInstance()->waitForDone();
    Logger::Instance().cleanupAnalytics();
    TimelineContext::shared()->shutdown();
    f->app.reset();
    f.reset();
    K7QSDK::FinalizeSdk();
}

// Answers the import's file dialog with a path, as the user's choice would, and notes the moment; any other
// dialog that asks something (the progress box aside) is turned down and named, since the run then measures
// something else.
class DialogAnswer : public QObject
{
public:
    // `accepted`: the window titles of the boxes that are expected and answered with OK (an export's note
    // of what it wrote), besides the import's closing message.
    explicit DialogAnswer(QString path, QStringList accepted = {})
        : m_path(std::move(path)), m_accepted(std::move(accepted))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start();
        qApp->installEventFilter(this);
    }
    ~DialogAnswer() override { qApp->removeEventFilter(this); }
    bool answered() const { return m_answered.isValid(); }
    QElapsedTimer const& answeredAt() const { return m_answered; }
    // Seconds from the file dialog's answer until the closing message was shown; 0 until it is.
    double messageSeconds() const { return m_message; }
    QString const& unexpected() const { return m_unexpected; }

protected:
    // The closing message's moment is taken as it is shown, not at the next look.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_message == 0 && answered())
            if (auto* const dialog = qobject_cast<QDialog*>(watched); dialog && closingMessage(*dialog))
                m_message = m_answered.nsecsElapsed() * 1e-9;
        return false;
    }

private:
    void look()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* const dialog = qobject_cast<QDialog*>(widget);
            if (!dialog || !dialog->isVisible() || qobject_cast<QProgressDialog*>(dialog))
                continue;
            if (auto* const files = qobject_cast<QFileDialog*>(dialog); files && !answered()) {
                files->selectFile(m_path);
                m_answered.start();
                dialog->accept();
                // Afterwards only an unexpected question is looked for: less often, so that the look
                // itself does not weigh on the window's thread.
                m_timer.setInterval(100);
            } else if (!files && (closingMessage(*dialog) || m_accepted.contains(dialog->windowTitle()))) {
                // The import's closing message names what it changed; the run still measures the import.
                dialog->accept();
            } else if (!files) {
                m_unexpected = dialog->windowTitle();
                if (auto* const box = qobject_cast<QMessageBox*>(dialog))
                    m_unexpected += QStringLiteral(": ") + box->text();
                dialog->reject();
            }
        }
    }

    static bool closingMessage(QDialog const& dialog)
    {
        for (QLabel const* label : dialog.findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("was imported with these changes")))
                return true;
        return false;
    }

    QString m_path;
    QStringList m_accepted;
    QTimer m_timer;
    QElapsedTimer m_answered;
    double m_message = 0;
    QString m_unexpected;
};

void ImportThroughWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    int const events = int(state.range(0));
    if (!f.timeline || !f.manager || !f.importAction) {
        state.SkipWithError("the window lacks its timeline, its import or File > Import…");
        return;
    }
    double shown = 0;
    double added = 0;
    double settled = 0;
    double longest = 0;
    double longestAfter = 0;
    for (auto _ : state) {
        f.imported.reset();
        double const before = residentMiB();
        DialogAnswer answer(f.edls[events]);
        StallMeter meter;
        // The menu's action, as a click on File > Import… fires it; the import runs inside it.
        f.importAction->trigger();
        // Shown: the sequence is the timeline window's, with an item for every event.
        auto const complete = [&f, events] {
            SequencePtr const current = f.timeline->getTimeLine();
            if (!f.imported || current != f.imported || current->totalSlugCount() != events)
                return false;
            for (TimelineView const* view : f.timeline->findChildren<TimelineView*>())
                for (TrackItem const* track : view->getTrackItems())
                    if (!track->slugItemsMade())
                        return false;
            return true;
        };
        QElapsedTimer wall;
        wall.start();
        while (!complete() && answer.unexpected().isEmpty() && wall.elapsed() < GiveUpMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!answer.answered() || !complete()) {
            state.SkipWithError(answer.unexpected().isEmpty()
                                    ? "the timeline window does not show the sequence with every event"
                                    : qPrintable(QStringLiteral("a dialog asked: ") + answer.unexpected()));
            break;
        }
        shown = answer.answeredAt().nsecsElapsed() * 1e-9;
        added = residentMiB() - before;
        longest = meter.longestMs();
        // The viewer and the thumbnails follow the new sequence meanwhile.
        meter.reset();
        wall.restart();
        while (wall.elapsed() < SettleMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longestAfter = meter.longestMs();
        settled = residentMiB() - before;
        state.SetIterationTime(shown);
    }
    state.counters["events"] = events;
    state.counters["shown_s"] = shown;
    state.counters["added_MiB"] = added;
    state.counters["added_after_5s_MiB"] = settled;
    state.counters["window_longest_ms"] = longest;
    state.counters["longest_after_ms"] = longestAfter;
}

BENCHMARK(ImportThroughWindow)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Turns the window's event loop, as the program's runs, until `done` holds or the deadline passes.
template <typename Done> bool turnUntil(Done const& done, int deadlineMs)
{
    QEventLoop loop;
    QTimer look;
    QElapsedTimer wall;
    wall.start();
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || wall.elapsed() >= deadlineMs)
            loop.quit();
    });
    look.start(5);
    loop.exec();
    return done();
}

// The same small list imported through File > Import… again and again, each timeline closed by its tab's
// close button before the next import: the resident memory after each import is printed, and it stays
// near the first one's.
void ImportTheSameListRepeatedly(benchmark::State& state)
{
    Fixture& f = fixture();
    auto* const tabs = f.timeline ? f.timeline->findChild<TimelineTabWidget*>() : nullptr;
    if (!tabs || !f.manager || !f.importAction) {
        state.SkipWithError("the window lacks its timeline tabs, its import or File > Import…");
        return;
    }
    std::vector<double> resident;
    for (auto _ : state) {
        for (int i = 0; i < Repeats; ++i) {
            f.imported.reset();
            DialogAnswer answer(f.edls[SmallList]);
            f.importAction->trigger();
            const bool shown = turnUntil(
                [&] {
                    return (f.imported && f.timeline->getTimeLine() == f.imported) ||
                           !answer.unexpected().isEmpty();
                },
                GiveUpMs);
            if (!shown || !answer.unexpected().isEmpty()) {
                state.SkipWithError(
                    answer.unexpected().isEmpty()
                        ? "the timeline window does not show the imported sequence"
                        : qPrintable(QStringLiteral("a dialog asked: ") + answer.unexpected()));
                return;
            }
            // The user closes the timeline with its tab's close button.
            f.imported.reset();
            const int open = tabs->count();
            QAbstractButton* const tab = tabs->tabButtons().value(tabs->currentIndex());
            auto* const close =
                tab ? tab->findChild<QAbstractButton*>(QStringLiteral("TabLikeButtonCloseButton")) : nullptr;
            if (!close) {
                state.SkipWithError("the timeline's tab has no close button");
                return;
            }
            close->click();
            if (!turnUntil([&] { return tabs->count() < open; }, GiveUpMs)) {
                state.SkipWithError("the timeline's tab does not close");
                return;
            }
            // The viewer and the bins follow meanwhile; the memory is read once they have.
            turnUntil([] { return false; }, 1000);
            resident.push_back(residentMiB());
            std::printf("import %2d: resident %.1f MiB\n", i + 1, resident.back());
            std::fflush(stdout);
        }
    }
    if (resident.empty())
        return;
    state.counters["events"] = SmallList;
    state.counters["first_MiB"] = resident.front();
    state.counters["last_MiB"] = resident.back();
    state.counters["growth_MiB"] = resident.back() - resident.front();
}

BENCHMARK(ImportTheSameListRepeatedly)->Unit(benchmark::kSecond)->Iterations(1);

// Turns the window's event loop for a while, its stalls counted by whoever listens.
void turnFor(int ms)
{
    turnUntil([] { return false; }, ms);
}

// Imports the list through the window as ImportThroughWindow does, unless that sequence is shown already.
bool showList(Fixture& f, int events)
{
    SequencePtr const current = f.timeline->getTimeLine();
    if (current && current == f.imported && current->totalSlugCount() == events)
        return true;
    f.imported.reset();
    DialogAnswer answer(f.editLists[events]);
    f.importAction->trigger();
    auto const shown = [&f, events] {
        SequencePtr const sequence = f.timeline->getTimeLine();
        bool made = f.imported && sequence == f.imported && sequence->totalSlugCount() == events;
        for (TimelineView const* view : f.timeline->findChildren<TimelineView*>())
            for (TrackItem const* track : view->getTrackItems())
                made = made && track->slugItemsMade();
        return made;
    };
    if (!turnUntil([&] { return shown() || !answer.unexpected().isEmpty(); }, GiveUpMs) || !shown())
        return false;
    turnFor(SettleMs);
    return true;
}

// The CPU seconds the window's thread (the process's first) has run, as the kernel counts them.
double windowThreadSeconds()
{
    QFile file(QStringLiteral("/proc/self/task/%1/stat").arg(QCoreApplication::applicationPid()));
    if (!file.open(QIODevice::ReadOnly))
        return 0.0;
    QByteArray const line = file.readAll();
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    QList<QByteArray> const fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0.0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

// Turns the window's loop until its thread has been nearly idle (under a tenth of a CPU) for 3 s: the
// seconds until then and the CPU seconds its thread ran meanwhile; a negative time when it never settles.
std::pair<double, double> settleWindow(int deadlineMs)
{
    QElapsedTimer clock;
    clock.start();
    double const first = windowThreadSeconds();
    std::vector<std::pair<qint64, double>> samples{{0, first}};
    while (clock.elapsed() < deadlineMs) {
        turnFor(100);
        qint64 const now = clock.elapsed();
        double const used = windowThreadSeconds();
        samples.emplace_back(now, used);
        auto const back = std::find_if(samples.rbegin(), samples.rend(),
                                       [now](auto const& sample) { return now - sample.first >= 3000; });
        if (back != samples.rend() && used - back->second < 0.3)
            return {double(back->first) / 1000.0, back->second - first};
    }
    return {-1.0, windowThreadSeconds() - first};
}

// The machine's load average over the last minute, as /proc/loadavg gives it; -1 where it does not.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    bool ok = false;
    double const load = file.readLine().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1.0;
}

void EditInWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    int const events = int(state.range(0));
    if (!f.timeline || !f.manager || !f.importAction || !showList(f, events)) {
        state.SkipWithError("the window does not show the imported sequence");
        return;
    }
    QAction* undo = nullptr;
    for (QAction* action : f.window->findChildren<QAction*>())
        if (action->shortcuts().contains(QKeySequence(QKeySequence::Undo)))
            undo = action;
    TimelineView* const view = f.timeline->currentView() ? f.timeline->currentView()->getView() : nullptr;
    if (!undo || !view) {
        state.SkipWithError("the window lacks Edit > Undo or a timeline view");
        return;
    }
    // The scopes above the viewer, as the dock's arrow opens them.
    if (ZarnWorkspace::DockPanel* const top = f.window->topDock(); top && top->isCollapsed()) {
        top->toggleCollapsed();
        turnFor(1000);
    }
    double deleteMs = 0, undoMs = 0;
    for (auto _ : state) {
        // A click on the first slug on screen selects it and puts the sequence in the viewer, as the user's
        // click does.
        view->scene()->clearSelection();
        QList<SlugItem*> const slugs = view->getTrackItems().front()->slugItems();
        QPoint const where = view->mapFromScene(slugs.at(2)->sceneBoundingRect().center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, where);
        turnFor(1500);
        if (!slugs.at(2)->isSelected()) {
            state.SkipWithError("the click did not select the slug");
            return;
        }
        {
            StallMeter meter;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &release);
            turnFor(1500);
            deleteMs = std::max(deleteMs, meter.longestMs());
        }
        if (f.timeline->getTimeLine()->totalSlugCount() != events - 1) {
            state.SkipWithError("Delete did not take the slug out");
            return;
        }
        {
            StallMeter meter;
            undo->trigger();
            turnFor(1500);
            undoMs = std::max(undoMs, meter.longestMs());
        }
        if (f.timeline->getTimeLine()->totalSlugCount() != events) {
            state.SkipWithError("Undo did not bring the slug back");
            return;
        }
        state.SetIterationTime(1e-3 * deleteMs);
    }
    state.counters["events"] = events;
    state.counters["delete_longest_ms"] = deleteMs;
    state.counters["undo_longest_ms"] = undoMs;
}

BENCHMARK(EditInWindow)->Arg(600)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The first action of the window whose shortcuts hold `key`.
QAction* actionFor(QWidget const& window, QKeySequence::StandardKey key)
{
    for (QAction* action : window.findChildren<QAction*>())
        if (action->shortcuts().contains(QKeySequence(key)))
            return action;
    return nullptr;
}

// Delete and Shift+Delete (the ripple delete) of one picture slug and its grouped sound in a 1,000-, 5,000-
// or 10,000-event sequence of clips with sound and a marker each, each followed by Edit > Undo and Edit >
// Redo and undone again: the window thread's longest stall in the 1.5 s from each gesture.
void RippleDeleteInWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    int const events = int(state.range(0));
    if (!f.timeline || !f.manager || !f.importAction) {
        state.SkipWithError("the window lacks its timeline, its import or File > Import…");
        return;
    }
    double const loadAtStart = loadAverage();
    int const slugs = 3 * events;
    SequencePtr const current = f.timeline->getTimeLine();
    if (!current || current != f.imported || current->totalSlugCount() != slugs) {
        f.imported.reset();
        DialogAnswer answer(f.rippleLists[events]);
        f.importAction->trigger();
        auto const shown = [&f, slugs] {
            SequencePtr const sequence = f.timeline->getTimeLine();
            bool made = f.imported && sequence == f.imported && sequence->totalSlugCount() == slugs;
            for (TimelineView const* view : f.timeline->findChildren<TimelineView*>())
                for (TrackItem const* track : view->getTrackItems())
                    made = made && track->slugItemsMade();
            return made;
        };
        if (!turnUntil([&] { return shown() || !answer.unexpected().isEmpty(); }, GiveUpMs) || !shown()) {
            state.SkipWithError("the window does not show the imported sequence");
            return;
        }
        turnFor(SettleMs);
    }
    QAction* const undo = actionFor(*f.window, QKeySequence::Undo);
    QAction* const redo = actionFor(*f.window, QKeySequence::Redo);
    TimelineView* const view = f.timeline->currentView() ? f.timeline->currentView()->getView() : nullptr;
    if (!undo || !redo || !view) {
        state.SkipWithError("the window lacks Edit > Undo, Edit > Redo or a timeline view");
        return;
    }
    QApplication::setActiveWindow(view->window());
    view->setFocus(Qt::MouseFocusReason);
    // Each gesture's longest stall, plain delete first and the ripple second.
    double longest[2][3] = {};
    auto const measure = [](double& into, char const* name, auto const& gesture) {
        StallMeter meter;
        gesture();
        turnFor(1500);
        into = std::max(into, meter.longestMs());
        std::printf("%s: longest %.0f ms\n", name, meter.longestMs());
        std::fflush(stdout);
    };
    bool asked = true;
    for (auto _ : state) {
        for (int ripple : {0, 1}) {
            view->scene()->clearSelection();
            QList<SlugItem*> const items = view->getTrackItems().front()->slugItems();
            QPoint const where = view->mapFromScene(items.at(2)->sceneBoundingRect().center());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, where);
            turnFor(1500);
            if (!items.at(2)->isSelected()) {
                state.SkipWithError("the click did not select the slug");
                return;
            }
            unsigned long const total = f.timeline->getTimeLine()->Total();
            measure(longest[ripple][0], ripple ? "Shift+Delete" : "Delete", [&] {
                QTest::keyClick(view, Qt::Key_Delete, ripple ? Qt::ShiftModifier : Qt::NoModifier);
            });
            // The ripple closes the slug's frames; a plain delete leaves the sequence as long.
            bool const removed = f.timeline->getTimeLine()->totalSlugCount() < slugs &&
                                 (ripple == 0) == (f.timeline->getTimeLine()->Total() == total);
            measure(longest[ripple][1], "Undo", [&] { undo->trigger(); });
            bool const restored = f.timeline->getTimeLine()->totalSlugCount() == slugs;
            measure(longest[ripple][2], "Redo", [&] { redo->trigger(); });
            undo->trigger();
            turnFor(1500);
            asked = asked && removed && restored && f.timeline->getTimeLine()->totalSlugCount() == slugs;
        }
        state.SetIterationTime(1e-3 * std::max({longest[1][0], longest[1][1], longest[1][2]}));
    }
    if (!asked)
        state.SkipWithError("a delete, its undo or its redo did not change the sequence as asked");
    state.counters["events"] = events;
    state.counters["delete_longest_ms"] = longest[0][0];
    state.counters["delete_undo_longest_ms"] = longest[0][1];
    state.counters["delete_redo_longest_ms"] = longest[0][2];
    state.counters["ripple_longest_ms"] = longest[1][0];
    state.counters["ripple_undo_longest_ms"] = longest[1][1];
    state.counters["ripple_redo_longest_ms"] = longest[1][2];
    state.counters["load_start"] = loadAtStart;
    state.counters["load_end"] = loadAverage();
}

BENCHMARK(RippleDeleteInWindow)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The progress boxes shown, followed through their Show and Hide: a look through the top-level widgets every
// few milliseconds would itself weigh on the window's thread.
class ProgressBoxes : public QObject
{
public:
    ProgressBoxes() { qApp->installEventFilter(this); }
    ~ProgressBoxes() override { qApp->removeEventFilter(this); }
    bool shown() const { return !m_shown.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QEvent::Type const type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && qobject_cast<QProgressDialog*>(watched)) {
            if (type == QEvent::Hide)
                m_shown.remove(watched);
            else if (!m_shown.contains(watched)) {
                m_shown.insert(watched);
                QObject::connect(watched, &QObject::destroyed, this,
                                 [this, watched] { m_shown.remove(watched); });
            }
        }
        return false;
    }

private:
    QSet<QObject*> m_shown;
};

// What a long cut costs in memory through the window's own road: Ctrl+I of a cut list of 5,000 or 10,000
// events over thirty clips with sound (picture and two channels per event), until the timeline shows every
// event; on the longer road (a second argument of 1) a click on a slug then puts the sequence in the
// viewer, which the bins and thumbnails follow for 5 s and until the pictures in sight are made, and
// File > Export (shallow) > EDL (CMX 3600), FCP XML and FCP-X XML follow, each answered in its file dialog;
// then the window left to itself until its thread is quiet (under a tenth of a CPU for 3 s), File > Save
// Project As… of the project the list went into, and File > Open Project… of that file, until the window
// is quiet again (the seconds until then and the CPU seconds the window's thread ran meanwhile, the
// seconds Save As took and the size of its file). After each step the resident memory and its peak during
// the step (both in MiB, the peak started again at each step's start), what the step left resident over the
// start, and the window thread's longest turn in the step: apart while a progress box stands over the
// window (at a turn's start or end), and otherwise. Figures of a process that holds nothing else come from
// CutMemoryInFreshWindow.
void CutMemoryInWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    int const events = int(state.range(0));
    bool const longer = state.range(1) != 0;
    int const slugs = 3 * events;
    auto* const menu = f.window ? f.window->findChild<PLXMenuBar*>() : nullptr;
    if (!f.timeline || !f.manager || !menu || !menu->importAction || !menu->exportEdlAction ||
        !menu->exportXmlAction || !menu->exportFcpxXmlAction) {
        state.SkipWithError("the window lacks its timeline, its import or File > Export (shallow)");
        return;
    }
    // The settings box of an export is not asked for, as a user who turned it off has it.
    if (ZarnTovaPreferences* const preferences = f.window->findChild<ZarnTovaPreferences*>())
        preferences->getExportGuiSettings()->exportPrompt = false;
    ZarnTovaProjectFactory const* const projects = f.window->findChild<ZarnTovaProjectFactory*>();
    ThumbnailRenderQueue* const queue = projects ? projects->getThumbnailRenderQueue() : nullptr;
    pellix::test::TempDir out;
    double const loadAtStart = loadAverage();
    double const start = residentMiB();
    struct StepFigures
    {
        std::string name;
        double resident = 0;
        double peak = 0;
        double longestMs = 0;
        double boxLongestMs = 0;
    };
    std::vector<StepFigures> steps;
    // Whether a progress box stands over the window: the user waits behind it.
    ProgressBoxes const boxes;
    auto const behindBox = [&boxes] { return boxes.shown(); };
    // The step's resident memory at its end, its peak meanwhile and the window thread's longest turns.
    auto const step = [&](std::string const& name, auto const& gesture) {
        resetPeakResident();
        StallMeter meter(behindBox);
        if (!gesture())
            return false;
        steps.push_back({name, residentMiB(), peakResidentMiB(), meter.longestMs(), meter.longestAsideMs()});
        StepFigures const& got = steps.back();
        std::printf("%s: resident %.0f MiB, peak %.0f MiB (%.0f MiB over the start); the window's longest turn "
                    "%.0f ms, behind a progress box %.0f ms\n",
                    name.c_str(), got.resident, got.peak, got.resident - start, got.longestMs, got.boxLongestMs);
        std::fflush(stdout);
        return true;
    };
    bool asked = true;
    QString failure;
    for (auto _ : state) {
        f.imported.reset();
        asked = step("import", [&] {
            DialogAnswer answer(f.zoomLists[events]);
            QTest::keyClick(f.window.get(), Qt::Key_I, Qt::ControlModifier);
            auto const shown = [&f, slugs] {
                SequencePtr const sequence = f.timeline->getTimeLine();
                bool made = f.imported && sequence == f.imported && sequence->totalSlugCount() == slugs;
                for (TimelineView const* view : f.timeline->findChildren<TimelineView*>())
                    for (TrackItem const* track : view->getTrackItems())
                        made = made && track->slugItemsMade();
                return made;
            };
            if (!turnUntil([&] { return shown() || !answer.unexpected().isEmpty(); }, GiveUpMs) || !shown()) {
                failure = answer.unexpected().isEmpty()
                              ? QStringLiteral("Ctrl+I does not show the sequence")
                              : QStringLiteral("a dialog asked: ") + answer.unexpected();
                return false;
            }
            return true;
        });
        // The benchmark holds nothing of what the window holds: the reopened project replaces it.
        f.imported.reset();
        TimelineView* const view = f.timeline->currentView() ? f.timeline->currentView()->getView() : nullptr;
        // The pictures of what is in sight are made, so that the exports' figures are theirs alone.
        auto const picturesMade = [queue] {
            QElapsedTimer idle;
            return !queue || turnUntil(
                                 [&] {
                                     if (!queue->noJobs())
                                         idle.invalidate();
                                     else if (!idle.isValid())
                                         idle.start();
                                     return idle.isValid() && idle.elapsed() >= 1000;
                                 },
                                 GiveUpMs);
        };
        auto const showInViewer = [&] {
            view->scene()->clearSelection();
            QList<SlugItem*> const items = view->getTrackItems().front()->slugItems();
            QPoint const where = view->mapFromScene(items.at(2)->sceneBoundingRect().center());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, where);
            turnFor(SettleMs);
            picturesMade();
            if (!items.at(2)->isSelected())
                failure = QStringLiteral("the click did not select the slug");
            return items.at(2)->isSelected();
        };
        asked = asked && (!longer || (view && step("viewer", showInViewer)));
        struct Export
        {
            char const* name;
            QAction* action;
            char const* file;
        };
        for (Export const& kind : {Export{"EDL export", menu->exportEdlAction, "cut.edl"},
                                   Export{"FCP XML export", menu->exportXmlAction, "cut.xml"},
                                   Export{"FCP-X XML export", menu->exportFcpxXmlAction, "cut.fcpxml"}}) {
            QString const path = QString::fromStdString(out.file(kind.file));
            asked = asked && (!longer || step(kind.name, [&] {
                        DialogAnswer answer(path, {QStringLiteral("EDL Export"), QStringLiteral("XML Export"),
                                                   QStringLiteral("FCPXML Export")});
                        kind.action->trigger();
                        // The exports write before the menu's action returns; the window then turns a little.
                        turnFor(1000);
                        if (!answer.answered() || !answer.unexpected().isEmpty() || !QFileInfo(path).size()) {
                            failure = QStringLiteral("%1 wrote no file%2")
                                          .arg(QString::fromLatin1(kind.name),
                                               answer.unexpected().isEmpty()
                                                   ? QString()
                                                   : QStringLiteral(": ") + answer.unexpected());
                            return false;
                        }
                        return true;
                    }));
        }
        // The window left to itself: the time and the window thread's CPU until it is quiet, and what it
        // holds then; then File > Save Project As… of the project the list went into, and File > Open
        // Project… of that file in its place, each until the window is quiet again.
        std::vector<std::pair<std::string, double>> busy;
        auto const settled = [&](std::string const& name) {
            auto const [seconds, cpu] = settleWindow(GiveUpMs);
            busy.emplace_back(name + "_settle_s", seconds);
            busy.emplace_back(name + "_window_cpu_s", cpu);
            std::printf("%s: quiet after %.1f s, the window's thread ran %.1f s\n", name.c_str(), seconds, cpu);
            std::fflush(stdout);
            if (seconds < 0)
                failure = QStringLiteral("the window never became quiet after the %1")
                              .arg(QString::fromStdString(name));
            return seconds >= 0;
        };
        asked = asked && step("settled", [&] { return settled("import"); });
        QString const saved = QString::fromStdString(out.file("cut.plx"));
        asked = asked && menu->saveProjectAsAction && step("save as", [&] {
                    DialogAnswer answer(saved);
                    QElapsedTimer clock;
                    clock.start();
                    menu->saveProjectAsAction->trigger();
                    turnUntil([&] { return QFileInfo(saved).size() > 0; }, GiveUpMs);
                    busy.emplace_back("save_as_s", double(clock.elapsed()) / 1000.0);
                    busy.emplace_back("save_as_file_MiB", double(QFileInfo(saved).size()) / (1 << 20));
                    if (!answer.answered() || !QFileInfo(saved).size()) {
                        failure = QStringLiteral("Save As wrote no file");
                        return false;
                    }
                    return true;
                });
        asked = asked && step("reopen", [&] {
                    QElapsedTimer clock;
                    clock.start();
                    f.window->getProjectManager()->load(saved);
                    busy.emplace_back("reopen_s", double(clock.elapsed()) / 1000.0);
                    return settled("reopen");
                });
        for (auto const& [name, value] : busy)
            state.counters[name] = value;
        state.SetIterationTime(1.0);
    }
    if (!asked) {
        state.SkipWithError(failure.isEmpty() ? "a step did not finish" : qPrintable(failure));
        return;
    }
    state.counters["events"] = events;
    state.counters["longer"] = longer;
    state.counters["start_MiB"] = start;
    state.counters["load_start"] = loadAtStart;
    state.counters["load_end"] = loadAverage();
    for (StepFigures const& figures : steps) {
        std::string key = figures.name;
        for (char& c : key)
            c = std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '_';
        state.counters[key + "_resident_MiB"] = figures.resident;
        state.counters[key + "_peak_MiB"] = figures.peak;
        state.counters[key + "_longest_ms"] = figures.longestMs;
        state.counters[key + "_box_longest_ms"] = figures.boxLongestMs;
    }
}

// Events, and whether the road takes in the viewer and the three exports.
BENCHMARK(CutMemoryInWindow)
    ->ArgsProduct({{5000, 10000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Whether a figure of CutMemoryInWindow's is one of its own, not one of the benchmark library's.
bool cutMemoryFigure(QString const& key)
{
    for (char const* name : {"events", "longer", "load_start", "load_end"})
        if (key == QLatin1String(name))
            return true;
    for (char const* suffix : {"_MiB", "_s", "_ms"})
        if (key.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

// CutMemoryInWindow in a process of its own that holds nothing before it, as the program when it starts.
void CutMemoryInFreshWindow(benchmark::State& state)
{
    int const events = int(state.range(0));
    int const longer = int(state.range(1));
    pellix::test::TempDir out;
    QString const results = QString::fromStdString(out.file("memory.json"));
    QJsonObject figures;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                    {QStringLiteral("--benchmark_filter=^CutMemoryInWindow/%1/%2/").arg(events).arg(longer),
                     QStringLiteral("--benchmark_out=") + results,
                     QStringLiteral("--benchmark_out_format=json")});
        if (!child.waitForFinished(GiveUpMs * 3) || child.exitCode() != 0) {
            child.kill();
            child.waitForFinished();
            state.SkipWithError("the window's process did not end its import and exports");
            return;
        }
        QFile file(results);
        file.open(QIODevice::ReadOnly);
        QJsonArray const runs =
            QJsonDocument::fromJson(file.readAll()).object().value("benchmarks").toArray();
        figures = runs.isEmpty() ? QJsonObject() : runs.first().toObject();
        if (figures.value("error_occurred").toBool() || !figures.contains("import_resident_MiB")) {
            state.SkipWithError(
                figures.value("error_message").toString("no figures came").toStdString().c_str());
            return;
        }
        state.SetIterationTime(1.0);
    }
    for (auto it = figures.begin(); it != figures.end(); ++it)
        if (cutMemoryFigure(it.key()))
            state.counters[it.key().toStdString()] = it.value().toDouble();
}

BENCHMARK(CutMemoryInFreshWindow)
    ->ArgsProduct({{5000, 10000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Ctrl+= and Ctrl+- in the timeline of a sequence imported from a cut list of 1,000, 3,000 or 10,000 events
// over thirty clips, each event the clip's picture and its two channels of sound, three steps in and three
// out from the level the import leaves, then from the whole sequence fitted in the window (every slug in
// sight), each key sent once the window is quiet again and the pictures in sight are made. After each key the
// window is watched until every slug item has the new scale and the pictures of the slugs that came into view
// are made (at least 1.5 s, at most 12 s): the window thread's longest stall then, the times until the last
// item took the scale and until the pictures were made, the steps whose pictures were not all made in 12 s,
// and whether each step ended one level from the last. On an X display the window is also sent a window
// manager's pings throughout: the longest wait for an answer after each key, and in the half second of quiet
// before it, which is what the machine's load alone costs a ping. The machine's load average is taken at the
// start and at the end.
// The zoom benchmarks' start: the sequence of `events` events over clips with sound imported and shown in the
// thumbnail style `style` (0 name plus thumbnail, 1 filmstrip), the timeline holding the keyboard as after a
// click in it, and on an X display the window manager's pings started; null after an error given to
// `state`.
TimelineView* zoomTimeline(benchmark::State& state, Fixture& f, int events, int style,
                           ThumbnailRenderQueue*& queue, std::unique_ptr<pellix::bench::Pinger>& pinger)
{
    if (!f.timeline || !f.manager || !f.importAction) {
        state.SkipWithError("the window lacks its timeline, its import or File > Import…");
        return nullptr;
    }
    SequencePtr const current = f.timeline->getTimeLine();
    if (!current || current != f.imported || current->totalSlugCount() != 3 * events) {
        f.imported.reset();
        DialogAnswer answer(f.zoomLists[events]);
        f.importAction->trigger();
        // Every event brings its picture and its two channels of sound.
        auto const shown = [&f, events] {
            SequencePtr const sequence = f.timeline->getTimeLine();
            bool made = f.imported && sequence == f.imported && sequence->totalSlugCount() == 3 * events;
            for (TimelineView const* view : f.timeline->findChildren<TimelineView*>())
                for (TrackItem const* track : view->getTrackItems())
                    made = made && track->slugItemsMade();
            return made;
        };
        if (!turnUntil([&] { return shown() || !answer.unexpected().isEmpty(); }, GiveUpMs) || !shown()) {
            state.SkipWithError("the window does not show the imported sequence");
            return nullptr;
        }
        turnFor(SettleMs);
    }
    ZarnTovaProjectFactory const* const projects = f.window->findChild<ZarnTovaProjectFactory*>();
    queue = projects ? projects->getThumbnailRenderQueue() : nullptr;
    ZarnTovaPreferences* const preferences = f.window->findChild<ZarnTovaPreferences*>();
    if (!queue || !preferences) {
        state.SkipWithError("the window lacks its thumbnail queue or its preferences");
        return nullptr;
    }
    // The thumbnail style the user chose in the timeline's display settings.
    if (preferences->getTimelineGuiSettings()->thumbnailStyle != style) {
        preferences->getTimelineGuiSettings()->thumbnailStyle = style;
        f.timeline->refresh();
    }
    TimelineView* const view = f.timeline->currentView() ? f.timeline->currentView()->getView() : nullptr;
    if (!view) {
        state.SkipWithError("the window lacks a timeline view");
        return nullptr;
    }
    // The timeline has the focus, as after a click in it.
    QApplication::setActiveWindow(view->window());
    view->setFocus(Qt::MouseFocusReason);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        pinger = std::make_unique<pellix::bench::Pinger>(qgetenv("DISPLAY").toStdString(),
                                                         uint32_t(f.window->winId()));
    turnFor(500);
    if (pinger && !pinger->connected()) {
        state.SkipWithError("the pings found no X display");
        return nullptr;
    }
    return view;
}

// Turns the window until the thumbnail queue has held no job for a second, at least `leastMs` and at most
// `mostMs` after `since`: the pictures of what came into view are made.
bool zoomQueueQuiet(ThumbnailRenderQueue* queue, QElapsedTimer const& since, int leastMs, int mostMs)
{
    constexpr int QueueQuietMs = 1000;
    QElapsedTimer idle;
    return turnUntil(
        [&] {
            if (!queue->noJobs())
                idle.invalidate();
            else if (!idle.isValid())
                idle.start();
            return since.elapsed() >= leastMs && idle.isValid() && idle.elapsed() >= QueueQuietMs;
        },
        int(std::max<qint64>(0, mostMs - since.elapsed())));
}

void ZoomInWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    int const events = int(state.range(0));
    int const style = int(state.range(1));
    double const loadAtStart = loadAverage();
    ThumbnailRenderQueue* queue = nullptr;
    std::unique_ptr<pellix::bench::Pinger> pinger;
    TimelineView* const view = zoomTimeline(state, f, events, style, queue, pinger);
    if (!view)
        return;
    // The step has run (the scene took its new width) and every slug item has the view's scale: the turns
    // after it are done too. Asked without looking items up, which would rescale the rest at once.
    auto const scaled = [view](double widthBefore) {
        if (view->sceneRect().width() == widthBefore)
            return false;
        for (TrackItem const* track : view->getTrackItems())
            if (!track->slugItemsScaled())
                return false;
        return true;
    };
    constexpr int QuietMs = 500;
    constexpr int AfterScaledMs = 1500;
    // What follows the key: the slugs that came into view render their pictures (the filmstrip a second
    // after the step) on the thumbnail queue, whose arrivals the window takes. Watched until the queue has
    // held no job for a second, at least 1.5 s and at most 12 s after the key, as long as the window
    // manager's pings are watched when a user finds the window slow.
    constexpr int FollowMs = 12000;
    auto const queueQuiet = [queue](QElapsedTimer const& since, int leastMs, int mostMs) {
        return zoomQueueQuiet(queue, since, leastMs, mostMs);
    };
    // Each sweep starts once the pictures of what is in sight are made.
    auto const settled = [&] {
        QElapsedTimer since;
        since.start();
        return queueQuiet(since, 0, GiveUpMs);
    };
    double inMs = 0, outMs = 0, fitInMs = 0, fitOutMs = 0, pingMs = 0, fitPingMs = 0, idlePingMs = 0;
    double scaledMs = 0, picturesMs = 0;
    int unfinished = 0;
    bool asked = true;
    for (auto _ : state) {
        for (bool const fitted : {false, true}) {
            if (fitted) {
                f.timeline->fitTimelineInWindow();
                turnFor(SettleMs);
            }
            if (!settled()) {
                state.SkipWithError("the pictures of the slugs in sight are never all made");
                return;
            }
            for (int step = 0; step < 6; ++step) {
                bool const in = step < 3;
                int const before = view->zoomLevel();
                double const width = view->sceneRect().width();
                int64_t const quiet = pellix::bench::monotonicNs();
                turnFor(QuietMs);
                StallMeter meter;
                int64_t const from = pellix::bench::monotonicNs();
                double const idle =
                    pinger ? pellix::bench::longestPingMs(pinger->pings(), quiet, from, from) : 0.0;
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view,
                                in ? Qt::Key_Equal : Qt::Key_Minus, Qt::ControlModifier);
                QElapsedTimer took;
                took.start();
                turnUntil([&] { return scaled(width); }, GiveUpMs);
                double const scaledAfter = took.nsecsElapsed() * 1e-6;
                bool const made = queueQuiet(took, AfterScaledMs, FollowMs);
                unfinished += made ? 0 : 1;
                double const picturesAfter = took.nsecsElapsed() * 1e-6;
                int64_t const to = pellix::bench::monotonicNs();
                double const ping =
                    pinger ? pellix::bench::longestPingMs(pinger->pings(), from, to, to) : 0.0;
                double& longest = fitted ? (in ? fitInMs : fitOutMs) : (in ? inMs : outMs);
                longest = std::max(longest, meter.longestMs());
                (fitted ? fitPingMs : pingMs) = std::max(fitted ? fitPingMs : pingMs, ping);
                idlePingMs = std::max(idlePingMs, idle);
                scaledMs = std::max(scaledMs, scaledAfter);
                picturesMs = std::max(picturesMs, picturesAfter);
                std::printf(
                    "%s%s: level %d to %d, longest %.0f ms, every slug scaled after %.0f ms, %s %.0f ms",
                    fitted ? "fitted, " : "", in ? "Ctrl+=" : "Ctrl+-", before, view->zoomLevel(),
                    meter.longestMs(), scaledAfter,
                    made ? "the pictures made after" : "pictures still made at", picturesAfter);
                if (pinger)
                    std::printf(", ping %.0f ms (%.0f ms in the quiet before)", ping, idle);
                std::printf("\n");
                std::fflush(stdout);
                asked = asked && view->zoomLevel() == before + (in ? 1 : -1) && scaled(width);
            }
        }
        state.SetIterationTime(1e-3 * std::max({inMs, outMs, fitInMs, fitOutMs}));
    }
    if (!asked)
        state.SkipWithError("a zoom key did not end one level from the last with every slug scaled");
    state.counters["events"] = events;
    state.counters["style"] = style;
    state.counters["zoom_in_longest_ms"] = inMs;
    state.counters["zoom_out_longest_ms"] = outMs;
    state.counters["fitted_in_longest_ms"] = fitInMs;
    state.counters["fitted_out_longest_ms"] = fitOutMs;
    state.counters["scaled_after_ms"] = scaledMs;
    state.counters["pictures_after_ms"] = picturesMs;
    state.counters["steps_pictures_unfinished"] = unfinished;
    state.counters["load_start"] = loadAtStart;
    state.counters["load_end"] = loadAverage();
    if (pinger) {
        state.counters["ping_longest_ms"] = pingMs;
        state.counters["fitted_ping_longest_ms"] = fitPingMs;
        state.counters["idle_ping_longest_ms"] = idlePingMs;
    }
}

// Events, and the thumbnail style: 0 name plus thumbnail (the default), 1 filmstrip.
BENCHMARK(ZoomInWindow)
    ->Args({1000, 0})
    ->Args({3000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Ctrl+= and Ctrl+- pressed again and again, as a user zooms in on a cut and back out: `steps` presses one
// way, then as many back, each `interval` ms after the one before whether the window has finished the last
// step or not, over the timeline of a sequence imported from a cut list of 5,000 or 10,000 events over thirty
// clips with sound, in the thumbnail style given.
// The window thread's longest stall while the keys come and after the last until every slug item has the
// scale of the last level and the pictures that came into view are made (at most 12 s); whether the steps
// went as many levels and came back where they started; on an X display the longest wait for a window
// manager's ping throughout. The machine's load average is taken at the start and at the end.
void ZoomStepsInWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    int const events = int(state.range(0));
    int const style = int(state.range(1));
    int const interval = int(state.range(2));
    // Where the presses start: 0 in then out from the level the import leaves, 1 out then in from it, 2 in
    // then out from the whole sequence fitted in the window.
    int const from = int(state.range(3));
    int const Steps = int(state.range(4));
    double const loadAtStart = loadAverage();
    ThumbnailRenderQueue* queue = nullptr;
    std::unique_ptr<pellix::bench::Pinger> pinger;
    TimelineView* const view = zoomTimeline(state, f, events, style, queue, pinger);
    if (!view)
        return;
    if (from == 2) {
        f.timeline->fitTimelineInWindow();
        turnFor(SettleMs);
    }
    constexpr int FollowMs = 12000;
    double keysMs = 0, afterMs = 0, pingMs = 0, idlePingMs = 0, settledMs = 0;
    std::vector<double> perKey;
    bool asked = true;
    for (auto _ : state) {
        QElapsedTimer since;
        since.start();
        if (!zoomQueueQuiet(queue, since, 0, GiveUpMs)) {
            state.SkipWithError("the pictures of the slugs in sight are never all made");
            return;
        }
        int const start = view->zoomLevel();
        int64_t const quiet = pellix::bench::monotonicNs();
        turnFor(500);
        int64_t const keys = pellix::bench::monotonicNs();
        idlePingMs = pinger ? pellix::bench::longestPingMs(pinger->pings(), quiet, keys, keys) : 0.0;
        int deepest = start;
        for (int press = 0; press < 2 * Steps; ++press) {
            bool const in = (press < Steps) != (from == 1);
            StallMeter meter;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view,
                            in ? Qt::Key_Equal : Qt::Key_Minus, Qt::ControlModifier);
            turnFor(interval);
            perKey.push_back(meter.longestMs());
            keysMs = std::max(keysMs, meter.longestMs());
            deepest = from == 1 ? std::min(deepest, view->zoomLevel()) : std::max(deepest, view->zoomLevel());
        }
        // The work the last press left: every slug item takes the level's scale, the pictures come.
        StallMeter meter;
        QElapsedTimer took;
        took.start();
        bool const scaled = turnUntil(
            [view] {
                for (TrackItem const* track : view->getTrackItems())
                    if (!track->slugItemsScaled())
                        return false;
                return true;
            },
            FollowMs);
        zoomQueueQuiet(queue, took, 1500, FollowMs);
        settledMs = took.nsecsElapsed() * 1e-6;
        afterMs = meter.longestMs();
        int64_t const to = pellix::bench::monotonicNs();
        pingMs = pinger ? pellix::bench::longestPingMs(pinger->pings(), keys, to, to) : 0.0;
        asked = scaled && deepest == start + (from == 1 ? -Steps : Steps) && view->zoomLevel() == start;
        std::printf(
            "levels %d to %d and back to %d, a press every %d ms: longest %.0f ms while the keys come (",
            start, deepest, view->zoomLevel(), interval, keysMs);
        for (std::size_t i = 0; i < perKey.size(); ++i)
            std::printf("%s%.0f", i == 0 ? "" : " ", perKey[i]);
        std::printf("), %.0f ms after the last until settled %.0f ms later", afterMs, settledMs);
        if (pinger)
            std::printf(", ping %.0f ms (%.0f ms in the quiet before)", pingMs, idlePingMs);
        std::printf("\n");
        std::fflush(stdout);
        state.SetIterationTime(1e-3 * std::max(keysMs, afterMs));
    }
    if (!asked)
        state.SkipWithError("the presses did not end as many levels away and back with every slug scaled");
    state.counters["events"] = events;
    state.counters["style"] = style;
    state.counters["interval_ms"] = interval;
    state.counters["from"] = from;
    state.counters["steps"] = Steps;
    state.counters["keys_longest_ms"] = keysMs;
    state.counters["after_longest_ms"] = afterMs;
    state.counters["settled_after_ms"] = settledMs;
    state.counters["load_start"] = loadAtStart;
    state.counters["load_end"] = loadAverage();
    if (pinger) {
        state.counters["ping_longest_ms"] = pingMs;
        state.counters["idle_ping_longest_ms"] = idlePingMs;
    }
}

// Events, the thumbnail style, the milliseconds between presses, and where they start.
BENCHMARK(ZoomStepsInWindow)
    ->ArgsProduct({{5000, 10000}, {0, 1}, {40, 150}, {0, 1, 2}, {6, 12}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A busy loop on each of the machine's CPUs for as long as it lives, as other work beside the window.
class BusyLoops
{
public:
    explicit BusyLoops(bool start)
    {
        unsigned const count = start ? std::max(1u, std::thread::hardware_concurrency()) : 0;
        for (unsigned i = 0; i < count; ++i)
            m_loops.emplace_back([this] {
                unsigned long spins = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    benchmark::DoNotOptimize(++spins);
            });
    }
    ~BusyLoops()
    {
        m_stop.store(true);
        for (std::thread& loop : m_loops)
            loop.join();
    }
    BusyLoops(BusyLoops const&) = delete;
    BusyLoops& operator=(BusyLoops const&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_loops;
};

// Runs the benchmarks that `filter` names in a process of its own on a private 1920x1080 X server framed by
// openbox, as users run the window, beside a busy loop on each of the machine's CPUs from the child's start
// to its end where `loaded` is set: the first run's figures, which must hold `needed`, or none after an
// error given to `state`.
std::optional<QJsonObject> figuresUnderX(benchmark::State& state, QString const& filter, bool loaded,
                                         char const* needed)
{
    pellix::test::XvfbDisplay display("1920x1080x24");
    if (!display.running() || !pellix::test::WindowManager::available()) {
        state.SkipWithError("Xvfb or openbox is missing");
        return std::nullopt;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display.display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    pellix::test::WindowManager manager;
    if (QString const failure = manager.start(environment); !failure.isEmpty()) {
        state.SkipWithError(failure.toStdString().c_str());
        return std::nullopt;
    }
    pellix::test::TempDir out;
    QString const results = QString::fromStdString(out.file("figures.json"));
    BusyLoops const load(loaded);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--benchmark_filter=") + filter, QStringLiteral("--benchmark_out=") + results,
                 QStringLiteral("--benchmark_out_format=json")});
    if (!child.waitForFinished(GiveUpMs * 2) || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        state.SkipWithError("the window's process did not end its gestures");
        return std::nullopt;
    }
    QFile file(results);
    file.open(QIODevice::ReadOnly);
    QJsonArray const runs = QJsonDocument::fromJson(file.readAll()).object().value("benchmarks").toArray();
    QJsonObject const figures = runs.isEmpty() ? QJsonObject() : runs.first().toObject();
    if (figures.value("error_occurred").toBool() || !figures.contains(needed)) {
        state.SkipWithError(figures.value("error_message").toString("no figures came").toStdString().c_str());
        return std::nullopt;
    }
    return figures;
}

// ZoomInWindow under X (figuresUnderX): its figures, pings included, are this run's; with a third argument
// of 1, beside a busy loop on each of the machine's CPUs.
void ZoomInWindowUnderX(benchmark::State& state)
{
    int const events = int(state.range(0));
    int const style = int(state.range(1));
    bool const loaded = state.range(2) != 0;
    QJsonObject figures;
    for (auto _ : state) {
        std::optional<QJsonObject> const got = figuresUnderX(
            state, QStringLiteral("^ZoomInWindow/%1/%2/").arg(events).arg(style), loaded, "ping_longest_ms");
        if (!got)
            return;
        figures = *got;
        state.SetIterationTime(1e-3 * std::max({figures.value("zoom_in_longest_ms").toDouble(),
                                                figures.value("zoom_out_longest_ms").toDouble(),
                                                figures.value("fitted_in_longest_ms").toDouble(),
                                                figures.value("fitted_out_longest_ms").toDouble()}));
    }
    for (char const* name :
         {"events", "style", "zoom_in_longest_ms", "zoom_out_longest_ms", "fitted_in_longest_ms",
          "fitted_out_longest_ms", "scaled_after_ms", "pictures_after_ms", "steps_pictures_unfinished",
          "load_start", "load_end", "ping_longest_ms", "fitted_ping_longest_ms", "idle_ping_longest_ms"})
        state.counters[name] = figures.value(name).toDouble();
    state.counters["busy_loops"] = loaded ? std::max(1u, std::thread::hardware_concurrency()) : 0;
}

// Events, the thumbnail style, and whether the machine's CPUs each run a busy loop meanwhile.
BENCHMARK(ZoomInWindowUnderX)
    ->Args({1000, 0, 0})
    ->Args({3000, 0, 0})
    ->Args({10000, 0, 0})
    ->Args({10000, 1, 0})
    ->Args({10000, 0, 1})
    ->Args({10000, 1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ZoomStepsInWindow under X (figuresUnderX), with a fifth argument of 1 beside a busy loop on each of the
// machine's CPUs.
void ZoomStepsInWindowUnderX(benchmark::State& state)
{
    int const events = int(state.range(0));
    int const style = int(state.range(1));
    int const interval = int(state.range(2));
    int const from = int(state.range(3));
    int const steps = int(state.range(4));
    bool const loaded = state.range(5) != 0;
    QJsonObject figures;
    for (auto _ : state) {
        std::optional<QJsonObject> const got =
            figuresUnderX(state,
                          QStringLiteral("^ZoomStepsInWindow/%1/%2/%3/%4/%5/")
                              .arg(events)
                              .arg(style)
                              .arg(interval)
                              .arg(from)
                              .arg(steps),
                          loaded, "ping_longest_ms");
        if (!got)
            return;
        figures = *got;
        state.SetIterationTime(1e-3 * std::max(figures.value("keys_longest_ms").toDouble(),
                                               figures.value("after_longest_ms").toDouble()));
    }
    for (char const* name :
         {"events", "style", "interval_ms", "from", "steps", "keys_longest_ms", "after_longest_ms",
          "settled_after_ms", "load_start", "load_end", "ping_longest_ms", "idle_ping_longest_ms"})
        state.counters[name] = figures.value(name).toDouble();
    state.counters["busy_loops"] = loaded ? std::max(1u, std::thread::hardware_concurrency()) : 0;
}

// Events, the thumbnail style, the milliseconds between presses, where they start, and whether the machine's
// CPUs each run a busy loop meanwhile.
BENCHMARK(ZoomStepsInWindowUnderX)
    ->ArgsProduct({{5000, 10000}, {0, 1}, {40, 150}, {0, 1, 2}, {6, 12}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// RippleDeleteInWindow under X (figuresUnderX), with a second argument of 1 beside a busy loop on each of
// the machine's CPUs.
void RippleDeleteInWindowUnderX(benchmark::State& state)
{
    int const events = int(state.range(0));
    bool const loaded = state.range(1) != 0;
    QJsonObject figures;
    for (auto _ : state) {
        std::optional<QJsonObject> const got = figuresUnderX(
            state, QStringLiteral("^RippleDeleteInWindow/%1/").arg(events), loaded, "ripple_longest_ms");
        if (!got)
            return;
        figures = *got;
        state.SetIterationTime(1e-3 * std::max({figures.value("ripple_longest_ms").toDouble(),
                                                figures.value("ripple_undo_longest_ms").toDouble(),
                                                figures.value("ripple_redo_longest_ms").toDouble()}));
    }
    for (char const* name :
         {"events", "delete_longest_ms", "delete_undo_longest_ms", "delete_redo_longest_ms",
          "ripple_longest_ms", "ripple_undo_longest_ms", "ripple_redo_longest_ms", "load_start", "load_end"})
        state.counters[name] = figures.value(name).toDouble();
    state.counters["busy_loops"] = loaded ? std::max(1u, std::thread::hardware_concurrency()) : 0;
}

// Events, and whether the machine's CPUs each run a busy loop meanwhile.
BENCHMARK(RippleDeleteInWindowUnderX)
    ->Args({5000, 1})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// CutMemoryInWindow under X (figuresUnderX): the window framed by a window manager paints what it shows, as
// users run it.
void CutMemoryInWindowUnderX(benchmark::State& state)
{
    int const events = int(state.range(0));
    int const longer = int(state.range(1));
    QJsonObject figures;
    for (auto _ : state) {
        std::optional<QJsonObject> const got = figuresUnderX(
            state, QStringLiteral("^CutMemoryInWindow/%1/%2/").arg(events).arg(longer), false,
            "reopen_resident_MiB");
        if (!got)
            return;
        figures = *got;
        state.SetIterationTime(1.0);
    }
    for (auto it = figures.begin(); it != figures.end(); ++it)
        if (cutMemoryFigure(it.key()))
            state.counters[it.key().toStdString()] = it.value().toDouble();
}

BENCHMARK(CutMemoryInWindowUnderX)
    ->ArgsProduct({{5000, 10000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// A 999-event list with dissolves through File > Import… while the timeline window holds 13 sequences in its
// tabs, as a day's work leaves it: the window thread's longest stall from the command until the timeline
// shows every event and the closing message has been answered, and the seconds until that message shows.
void ImportWithSequencesOpen(benchmark::State& state)
{
    Fixture& f = fixture();
    auto* const tabs = f.timeline ? f.timeline->findChild<TimelineTabWidget*>() : nullptr;
    if (!tabs || !f.manager || !f.importAction) {
        state.SkipWithError("the window lacks its timeline tabs, its import or File > Import…");
        return;
    }
    while (tabs->count() < OpenSequences) {
        int const open = tabs->count();
        DialogAnswer answer(f.edls[SmallList]);
        f.importAction->trigger();
        if (!turnUntil([&] { return tabs->count() > open || !answer.unexpected().isEmpty(); }, GiveUpMs) ||
            !answer.unexpected().isEmpty()) {
            state.SkipWithError("a small list does not open a timeline of its own");
            return;
        }
    }
    turnFor(SettleMs);
    double longest = 0, shown = 0, message = 0;
    for (auto _ : state) {
        f.imported.reset();
        DialogAnswer answer(f.dissolves);
        StallMeter meter;
        f.importAction->trigger();
        auto const done = [&] {
            SequencePtr const current = f.timeline->getTimeLine();
            if (!f.imported || current != f.imported || current->totalSlugCount() != DissolveList ||
                answer.messageSeconds() == 0)
                return false;
            for (TimelineView const* view : f.timeline->findChildren<TimelineView*>())
                for (TrackItem const* track : view->getTrackItems())
                    if (!track->slugItemsMade())
                        return false;
            return true;
        };
        if (!turnUntil([&] { return done() || !answer.unexpected().isEmpty(); }, GiveUpMs) || !done()) {
            state.SkipWithError(answer.unexpected().isEmpty()
                                    ? "the timeline window does not show the sequence with every event"
                                    : qPrintable(QStringLiteral("a dialog asked: ") + answer.unexpected()));
            return;
        }
        shown = answer.answeredAt().nsecsElapsed() * 1e-9;
        message = answer.messageSeconds();
        longest = meter.longestMs();
        state.SetIterationTime(shown);
    }
    state.counters["events"] = DissolveList;
    state.counters["open_sequences"] = tabs->count() - 1;
    state.counters["shown_s"] = shown;
    state.counters["message_s"] = message;
    state.counters["window_longest_ms"] = longest;
}

BENCHMARK(ImportWithSequencesOpen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shutDown();
    return 0;
}
