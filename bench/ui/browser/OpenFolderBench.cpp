// File > Open Folder on a generated folder of 500 small clips, through the browser's bins as the main window
// holds them: the longest the window's thread went without turning its event loop from the command to three
// seconds later, the bin's pictures coming in meanwhile, beside the time to the new bin's showing and how
// many of its clips had their picture by then.
#include "support/K7QFixture.h"
#include "support/StallMeter.h"
#include "support/TempDir.h"
#include "support/UndoGroupApplication.h"
#include "timeline/SharedTimelineContext.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/TovaSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "project/ProjectSettings.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinSidebar.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/project/OpenFolderHandler.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectFactory.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

constexpr int ClipCount = 500;
// How long the window turns after the command, its stalls counted.
constexpr int SettleMs = 3000;

// The program's application: commands go onto the active project's undo stack.
class BenchApplication : public QApplication, public UndoGroupApplication
{
public:
    BenchApplication(int& argc, char** argv) : QApplication(argc, argv) {}
};

struct Fixture
{
    Fixture()
    {
        // The fixture is kept to the process's end; its folders are not.
        home.removeAtExit();
        clips.removeAtExit();
        home.redirectHome();
        static int argc = 1;
        static char name[] = "bench_ui_open_folder";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<BenchApplication>(argc, argv);
        TovaSettings::App_Preferences_Path = QString::fromStdString(home.path()) + QStringLiteral("/Preferences.ini");
        pellix::test::startSharedTimelineContext();
        k7q::ClipSpec format = pellix::test::tinySpec();
        for (int i = 0; i < ClipCount; ++i) {
            format.reel = unsigned(1 + i / 250);
            format.clip = unsigned(1 + i % 250);
            format.uuidSeed = std::uint64_t(5000 + i);
            pellix::test::makeK7QClip(clips.path(), format, 2);
        }
        folder = QString::fromStdString(clips.path());
    }

    pellix::test::TempDir home;
    pellix::test::TempDir clips;
    std::unique_ptr<BenchApplication> app;
    QString folder;
};

Fixture& fixture()
{
    static Fixture* const made = new Fixture;
    return *made;
}

// The clips of the bin, and how many of them have their picture.
std::pair<int, int> clipsOf(BinTreeModel const& model, boost::shared_ptr<TOVA::LazyClip> const& lazy)
{
    boost::shared_ptr<TOVA::BinClip> const bin = lazy ? lazy->toBinClip() : nullptr;
    if (!bin)
        return {0, 0};
    QList<boost::shared_ptr<TOVA::LazyClip>> const contents = bin->getContents();
    int const pictures = int(std::count_if(contents.begin(), contents.end(), [&model](auto const& clip) {
        BrowserClipThumbnailHandler const* const handler = model.findHandler(clip.get());
        return handler && handler->hasPicture();
    }));
    return {int(contents.size()), pictures};
}

void OpenFolderOf500Clips(benchmark::State& state)
{
    Fixture& f = fixture();
    double longest = 0;
    double shown = 0;
    int inBin = 0;
    int pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The main window's workspaces, whose settings give the bins' filters.
        QList<QString> workspaces{"motion_workspace",        "motion_export_workspace", "stills_import_workspace",
                                  "stills_color_workspace", "stills_export_workspace", "transcode_workspace"};
        ZarnTovaProjectFactory factory(ZarnTovaProjectSettingsPtr(new ZarnTovaProjectSettings),
                                       boost::make_shared<ZarnTovaGeneralSettings>(),
                                       ProjectAutoSaveSettingsPtr(new ProjectAutoSaveSettings));
        factory.getThumbnailRenderQueue()->start();
        ZarnTovaProjectPtr const project = factory.createProject();
        QUndoGroup* const undo = f.app->getUndoGroup();
        undo->addStack(project->getUndoStack());
        undo->setActiveStack(project->getUndoStack());
        auto browser = std::make_unique<BrowserViewAggregate>(project, &factory, nullptr, &workspaces, nullptr,
                                                              nullptr, nullptr, nullptr, nullptr);
        BinBrowserWidget* const bins = browser->getBinBrowserWidget();
        bins->resize(900, 500);
        bins->show();
        browser->getBinSidebar()->show();
        // The motion workspace, as the program starts; the bin shows its clips' pictures, as a fresh home's
        // icon view does.
        browser->setModeBrowserView(ModeSettings(0));
        bins->getActiveBin()->switchToIconView();
        OpenFolderHandler handler;
        handler.connectTo(nullptr, browser.get());
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        StallMeter meter;
        state.ResumeTiming();

        QElapsedTimer wall;
        wall.start();
        handler.openFolder(f.folder);
        shown = wall.nsecsElapsed() * 1e-9;
        // The bin's pictures and the clips they need come in meanwhile.
        while (wall.elapsed() < SettleMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = meter.longestMs();

        state.PauseTiming();
        BinTreeModel* const model = project->getModel();
        QModelIndex const root = model->getRootIndex();
        int const rows = model->rowCount(root);
        std::tie(inBin, pictures) = clipsOf(*model, rows > 1 ? model->getItemPtr(model->index(rows - 1, 0, root)) : nullptr);
        undo->removeStack(project->getUndoStack());
        browser.reset();
        factory.getThumbnailRenderQueue()->clear();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (inBin != ClipCount) {
            state.SkipWithError("the new bin does not hold every clip");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["window_longest_ms"] = longest;
    state.counters["bin_shown_s"] = shown;
    state.counters["clips"] = inBin;
    state.counters["pictures_after_3s"] = pictures;
}

BENCHMARK(OpenFolderOf500Clips)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

} // namespace
