// The viewer's gestures on a 4K clip under a window manager: choosing Full in the decode box, a click on the
// picture, Space to play and Space to stop at Full. The viewer runs in a child process on a private Xvfb
// display framed by openbox; for three seconds from each gesture the bench takes the longest turn of the
// child's event loop (a 5 ms timer on its window thread) and, from outside the process, the longest round
// trip of _NET_WM_PING pings sent to its window every 20 ms, as a window manager asks whether a window
// answers. Args: 0 alone, 1 beside a competing load (another process with a busy thread per CPU it is
// given, on the same CPUs). Run under "taskset -c 0-7" so that all share the same eight.

#include "ViewerGestures.h"
#include "WindowAnswer.h"

#include "bench/WindowPinger.h"

#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "support/WindowManager.h"
#include "support/XvfbDisplay.h"

#include "ui/tools/scopes/ScopesTool.h"
#include "ui/viewer/VideoWindow.h"
#include "viewer/render/SceneMetalWidget.h"

#include "clip/kinds/K7QClip.h"
#include "core/TovaSettings.h"
#include "look/K7QClipLookSettings.h"
#include "platform/os/UsableCpuCount.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pellix::bench {
namespace {

constexpr uint64_t kClipFrames = 96;
constexpr int kAfterGestureMs = 3000;
constexpr char const* kGestures[] = {"full", "click", "play", "stop"};

// --- the child: the viewer and its gestures -------------------------------------------------------------

QComboBox* decodeBox(VideoWindow& window)
{
    for (QComboBox* box : window.findChildren<QComboBox*>())
        if (box->findText(QStringLiteral("Full")) >= 0 && box->findText(QStringLiteral("1/2")) >= 0)
            return box;
    return nullptr;
}

// The event loop sleeps between events, as the program's does, rather than spinning.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(std::function<bool()> const& done, int ms)
{
    QDeadlineTimer const deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        runFor(10);
    }
    return true;
}

void say(char const* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int runChild(QString const& clipPath)
{
    test::TempDir prefs;
    TovaSettings::App_Preferences_Path = QString::fromStdString(prefs.file("prefs.ini"));
    auto clip = boost::make_shared<TOVA::K7QClip>(clipPath);
    if (!clip->is_loaded()) {
        say("ERROR the 4K clip did not load");
        return 1;
    }
    clip->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
    auto timeline = boost::make_shared<TIMELINE::TimeLine_Core>(true);
    timeline->AppendNewTrack(TIMELINE::TrackVideo, true)
        ->Insert(boost::make_shared<TIMELINE::Slug>(clip, 0, 0, kClipFrames - 1));

    // The scopes above the viewer, wired to it as the main window wires them.
    QWidget main;
    auto* const layout = new QVBoxLayout(&main);
    auto* const scopes = new ScopesTool;
    scopes->setMinimumHeight(240);
    layout->addWidget(scopes);
    auto* const viewer = new VideoWindow(nullptr, nullptr, nullptr, nullptr,
                                         QMap<ModeSettings, AppWorkspaces>(), nullptr, PlayerTypeMain, false);
    layout->addWidget(viewer, 1);
    VideoWindow& window = *viewer;
    QObject::connect(viewer, &VideoWindow::stillHistogram, scopes, &ScopesTool::setStillMode);
    QObject::connect(viewer, &VideoWindow::noPictureShown, scopes, &ScopesTool::showNoPicture);
    QObject::connect(viewer, &VideoWindow::setHistogramViewMode, scopes, &ScopesTool::setHistogramViewMode);
    viewer->view()->pointCallback = [scopes](float x, float y) { scopes->setCurrentPoint(x, y); };
    // Space is the main window's play-stop toggle.
    QAction toggle(QStringLiteral("Play-Stop Toggle"), &main);
    toggle.setShortcut(QKeySequence(Qt::Key_Space));
    toggle.setShortcutContext(Qt::WindowShortcut);
    QObject::connect(&toggle, &QAction::triggered, viewer, &VideoWindow::togglePlay);
    main.addAction(&toggle);
    main.resize(1800, 1000);
    main.show();
    QComboBox* const box = decodeBox(window);
    if (!box) {
        say("ERROR no decode box");
        return 1;
    }
    // From a small decode, as a new viewer starts.
    box->setCurrentIndex(box->findText(QStringLiteral("1/8")));
    window.setTimelineAndFrame(TIMELINE::frame_t(timeline, 0));
    bool const shown = waitFor(
        [&] {
            TIMELINE::frame_t const f = window.getFrame();
            return f.source == timeline && f.frame == 0;
        },
        120000);
    if (!shown) {
        say("ERROR the first frame was not shown");
        return 1;
    }
    runFor(1500);
    std::printf("WINDOW %llu\n", (unsigned long long)main.winId());
    std::fflush(stdout);
    // The pings have begun before the first gesture.
    runFor(1000);

    AnswerMeter meter;
    auto const gesture = [&](char const* name, auto&& act) {
        std::printf("GESTURE %s %lld\n", name, (long long)monotonicNs());
        std::fflush(stdout);
        meter.takeLongestMs();
        act();
        runFor(kAfterGestureMs);
        std::printf("HOLD %s %.3f\n", name, meter.takeLongestMs());
        std::fflush(stdout);
    };
    // The decode box's list opens, then Full is picked in it.
    box->showPopup();
    runFor(500);
    gesture("full", [&] {
        QAbstractItemView* const list = box->view();
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Return);
    });
    SCENE::SceneMetalWidget* const scene = window.view();
    // The pointer comes onto the picture and clicks it.
    gesture("click", [&] {
        QPoint const middle(scene->width() / 2, scene->height() / 2);
        QTest::mouseMove(scene, middle - QPoint(40, 20));
        QTest::mouseMove(scene, middle);
        QTest::mouseClick(scene, Qt::LeftButton, Qt::NoModifier, middle);
    });
    gesture("play", [&] { QTest::keyClick(&main, Qt::Key_Space); });
    gesture("stop", [&] { QTest::keyClick(&main, Qt::Key_Space); });
    say("DONE");
    return 0;
}

// --- the parent: the display, the pings, the figures ----------------------------------------------------

QString clipPath()
{
    static test::TempDir dir;
    static QString path = [] {
        k7q::ClipSpec spec = test::tinySpec();
        spec.width = 4096;
        spec.height = 2160;
        QDir().mkpath(QString::fromStdString(dir.path()));
        return QString::fromStdString(test::makeK7QClip(dir.path(), spec, kClipFrames));
    }();
    return path;
}

void BM_ViewerGestures(benchmark::State& state)
{
    bool const loaded = state.range(0) != 0;
    test::XvfbDisplay display("1920x1080x24");
    if (!display.running() || !test::WindowManager::available()) {
        state.SkipWithError("Xvfb or openbox is missing");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display.display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    test::WindowManager manager;
    if (QString const failure = manager.start(environment); !failure.isEmpty()) {
        state.SkipWithError(failure.toStdString().c_str());
        return;
    }
    QString const clip = clipPath();
    QString const self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    for (auto _ : state) {
        QProcess load;
        if (loaded) {
            load.start(self,
                       {QStringLiteral("--competing-load"), QString::number(zarn::os::usableCpuCount())});
            load.waitForStarted();
        }
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, {QStringLiteral("--gestures-child"), clip});
        std::unique_ptr<Pinger> pinger;
        std::map<std::string, int64_t> started;
        std::map<std::string, double> holds;
        std::string error;
        QDeadlineTimer const deadline(600000);
        bool done = false;
        while (!done && error.empty() && !deadline.hasExpired()) {
            if (!child.canReadLine() && !child.waitForReadyRead(200)) {
                if (child.state() == QProcess::NotRunning)
                    error = "the viewer's process ended early";
                continue;
            }
            while (child.canReadLine()) {
                QStringList const words = QString::fromUtf8(child.readLine()).trimmed().split(' ');
                if (words.value(0) == "WINDOW")
                    pinger =
                        std::make_unique<Pinger>(display.display(), uint32_t(words.value(1).toULongLong()));
                else if (words.value(0) == "GESTURE")
                    started[words.value(1).toStdString()] = words.value(2).toLongLong();
                else if (words.value(0) == "HOLD")
                    holds[words.value(1).toStdString()] = words.value(2).toDouble();
                else if (words.value(0) == "ERROR")
                    error = words.mid(1).join(' ').toStdString();
                else if (words.value(0) == "DONE")
                    done = true;
            }
        }
        int64_t const end = monotonicNs();
        if (pinger)
            pinger->stop();
        if (!child.waitForFinished(60000))
            child.kill();
        if (loaded) {
            load.kill();
            load.waitForFinished();
        }
        if (!done) {
            state.SkipWithError(error.empty() ? "the viewer did not finish its gestures" : error.c_str());
            return;
        }
        std::vector<Pinger::Ping> const pings = pinger ? pinger->pings() : std::vector<Pinger::Ping>{};
        for (char const* name : kGestures) {
            int64_t const from = started[name];
            state.counters[std::string(name) + "_loop_ms"] = holds[name];
            state.counters[std::string(name) + "_ping_ms"] =
                longestPingMs(pings, from, from + int64_t(kAfterGestureMs) * 1000000, end);
        }
        state.counters["pings"] = double(pings.size());
        state.counters["cpus"] = zarn::os::usableCpuCount();
    }
}
BENCHMARK(BM_ViewerGestures)->ArgName("load")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int runGesturesChild(int argc, char** argv)
{
    return runChild(QString::fromLocal8Bit(argc > 2 ? argv[2] : ""));
}

} // namespace pellix::bench
