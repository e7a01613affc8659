// A colourist's turns on the Tangent hub with clips switched at once after them, through the real window: the
// gain ring turned twelve times by 0.25 on a clip whose sidecar holds a gain of its own, another clip opened
// at once, its slope ball turned and the first clip opened again at once. Each Ctrl+Z gives the clip it was
// made on its own sidecar values back, Ctrl+Shift+Z the turns; the gain stops where a render stops it. The
// viewer's picture, a fresh process's picture of the saved sidecar, the window's export and VOLTrun's render
// agree, and the renders hold the gain formula against the clip rendered without it.
#include "MainWindowClips.h"

#include "TangentHubSimulator.h"
#include "clip/ClipFactory.h"
#include "core/ScopedApplicationIdentity.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/BatchListModel.h"
#include "look/ClipLookSettings.h"
#include "support/ChildRun.h"
#include "support/FfmpegSamples.h"
#include "surfaces/ExternalDevicesEnabledConfigKey.h"
#include "surfaces/PLXActionEventHandler.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/ExportDialogTopWidget.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/panel/ExportPresetController.h"
#include "ui/export/panel/ExportToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/surfaces/UserInterfaceDeviceHandler.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>

#include <array>
#include <cstdlib>
#include <functional>

namespace mainwindowtest {
namespace {

using S = TangentHubSimulator;
using H = PLXActionEventHandler;
using LS = ClipLookSettings;
using Rgb = std::array<float, 3>;

char const* const kSurfaceGradeChild = "PELLIX_SURFACE_GRADE_CHILD";
char const* const kSurfaceGradeClip = "PELLIX_SURFACE_GRADE_CLIP";
char const* const kSurfaceGradePicture = "PELLIX_SURFACE_GRADE_PICTURE";
constexpr int kFrames = 2;

Rgb gainOf(LS& look)
{
    return {look.LGGainRed().get(), look.LGGainGreen().get(), look.LGGainBlue().get()};
}
Rgb slopeOf(LS& look)
{
    return {look.SlopeRed().get(), look.SlopeGreen().get(), look.SlopeBlue().get()};
}
bool same(Rgb const& a, Rgb const& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-4f)
            return false;
    return true;
}
std::string text(Rgb const& v)
{
    return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]);
}

class MainWindowSurfaceGradeTest : public MainWindowClipsTest
{
protected:
    void SetUp() override
    {
        MainWindowClipsTest::SetUp();
        TovaSettings().setValue(QLatin1String(ZarnUiDevice::ExternalDevicesEnabledConfigKey), true);
    }
    void TearDown() override
    {
        ZarnUiDevice::UserInterfaceDeviceHandler::Instance().shutdown();
        MainWindowClipsTest::TearDown();
    }

    // The look a fresh clip reads from the sidecar beside the media.
    static boost::shared_ptr<TOVA::Clip> saved(QString const& media)
    {
        auto const fresh = ClipFactory::clipWithoutVmk(media, 0);
        fresh->setAutoSaveEnabled(false);
        if (QFileInfo::exists(fresh->getVmkPath(QString()))) {
            EXPECT_TRUE(fresh->loadVmk());
        }
        return fresh;
    }
    static bool comesToBeSaved(QString const& media, std::function<Rgb(LS&)> const& read, Rgb const& value)
    {
        return QTest::qWaitFor([&] { return same(read(*saved(media)->getLookSettings()), value); }, 60000);
    }
    // A sidecar beside the media, as another session of this program left it.
    static void writeSidecar(QString const& media, Rgb const& gain, Rgb const& slope)
    {
        auto const clip = ClipFactory::clipWithoutVmk(media, 0);
        ASSERT_TRUE(clip);
        clip->setAutoSaveEnabled(false);
        LS& look = *clip->getLookSettings();
        look.LGGainRed().set(gain[0]);
        look.LGGainGreen().set(gain[1]);
        look.LGGainBlue().set(gain[2]);
        look.SlopeRed().set(slope[0]);
        look.SlopeGreen().set(slope[1]);
        look.SlopeBlue().set(slope[2]);
        look.CdlEnabled().set(true);
        ASSERT_TRUE(clip->saveToVmk());
    }
    // Turns of one control on the hub, in one packet, as a quick hand gives them.
    bool turn(int action, float increment, int turns)
    {
        std::vector<std::string> changes;
        for (int i = 0; i < turns; ++i)
            changes.push_back(S::parameterChange(uint32_t(action), increment));
        return hub.send(S::frame(changes));
    }
    // The clip opened as a user does, by a double click on its row, found before; true once the controller
    // holds the look it read from its sidecar.
    static bool opened(WiredWindow& w, QString const& media, FileBrowserTableView* table, QRect const& cell)
    {
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ColorCorrection* const controller = Access::colorCorrection(*w.window);
        return QTest::qWaitFor(
            [&] {
                Clipptr_t const shown = w.viewer->getCurrentClip();
                return shown && QFileInfo(shown->path()) == QFileInfo(media) &&
                       controller->getLookSettings() == shown->getLookSettings();
            },
            60000);
    }
    static QString framesFolder(QString const& root, int* count)
    {
        QStringList frames;
        for (QDirIterator it(root, {QStringLiteral("*.tif")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            frames << it.next();
        frames.sort();
        *count = int(frames.size());
        return frames.isEmpty() ? QString() : QFileInfo(frames.first()).absolutePath();
    }
    static QString voltrun(QString const& preset, QString const& clip, QString const& out,
                           QString const& look = QString())
    {
        QStringList arguments{QStringLiteral("--exportPreset"), preset, QStringLiteral("--i"), clip,
                              QStringLiteral("--outDir"),       out,    QStringLiteral("-s"),  QStringLiteral("0"),
                              QStringLiteral("-e"),             QString::number(kFrames - 1)};
        if (!look.isEmpty())
            arguments << QStringLiteral("--loadVMK") << look;
        QProcess program;
        program.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/VOLTrun"), arguments);
        if (!program.waitForFinished(600000))
            return QStringLiteral("VOLTrun did not end");
        if (program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
            return QString();
        return QStringLiteral("exit %1: ").arg(program.exitCode()) +
               QString::fromLocal8Bit(program.readAllStandardError()).right(2000);
    }
    static QWidget* keys(WiredWindow& w)
    {
        return QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
    }

    TangentHubSimulator hub;
};

// The child's half of the case below: the clip opened from the file browser in a fresh process, with the
// sidecar the window saved, and its picture read.
TEST_F(MainWindowSurfaceGradeTest, ChildOpensTheGradedClipAndReadsItsPicture)
{
    if (!std::getenv(kSurfaceGradeChild))
        GTEST_SKIP() << "run by the case below";
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    QString const media = QString::fromLocal8Bit(std::getenv(kSurfaceGradeClip));
    ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
    ShownPictures shown(*w.viewer);
    QImage const reopened = shown.settledAfter([] {});
    QImage const window(QString::fromLocal8Bit(std::getenv(kSurfaceGradePicture)));
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(reopened.convertToFormat(QImage::Format_RGB888), window.convertToFormat(QImage::Format_RGB888))
        << "the saved grade does not show as the window showed it";
}

TEST_F(MainWindowSurfaceGradeTest, SurfaceTurnsUndoToEachClipsOwnGradeAndRenderAsTheViewerShowsThem)
{
    if (std::getenv(kSurfaceGradeChild))
        GTEST_SKIP() << "the parent's case";
    // Named as Pellix Pro is, so that its presets are where VOLTrun looks.
    ScopedApplicationIdentity const named(QStringLiteral("zarn"), QStringLiteral("Pellix"));
    k7q::ClipSpec spec = pellix::test::tinySpec();
    pellix::test::K7QFixtureOptions options;
    options.frames = kFrames;
    options.scene = true;
    QString const card = folder(QStringLiteral("card"));
    spec.clip = 1;
    QString const first = QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), spec, options));
    spec.clip = 2;
    QString const second = QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), spec, options));
    Rgb const firstGain{1.1f, 1.0f, 0.9f}, firstSlope{1.2f, 1.0f, 0.8f};
    Rgb const secondGain{1.0f, 1.0f, 1.0f}, secondSlope{0.9f, 0.9f, 0.9f};
    ASSERT_NO_FATAL_FAILURE(writeSidecar(first, firstGain, firstSlope));
    ASSERT_NO_FATAL_FAILURE(writeSidecar(second, secondGain, secondSlope));

    // A TIFF of the clip's size, with the look's own output.
    QString const presetName = QStringLiteral("Surface grade TIFF");
    QString const windowOut = folder(QStringLiteral("out/window"));
    auto const preset = boost::make_shared<ExportPreset>();
    preset->name = presetName;
    preset->outputFolderSelMode = 1;
    preset->outputFolder = windowOut;
    auto const format = boost::make_shared<ExportFormat>();
    format->formatType = ExportFormat::TIFF;
    format->pixelType = unsigned(ZarnImage::RGB16I);
    format->useClipResolution = true;
    preset->formats.append(format);

    ASSERT_TRUE(hub.listen()) << "port 64246 is taken";
    auto w = std::make_unique<WiredWindow>();
    ASSERT_TRUE(w->startShownActive());
    ASSERT_TRUE(hub.waitForClient(5000));
    ASSERT_TRUE(hub.send(S::frame({S::initiateComms(1, {{5, 1}})})));
    for (int answer = 0; answer < 3; ++answer)
        ASSERT_TRUE(hub.readFrame(5000)) << "answer " << answer;

    FileBrowserTableView* table = nullptr;
    QRect cell;
    ASSERT_NO_FATAL_FAILURE(showInFileBrowser(*w, first, table, cell));
    ASSERT_TRUE(opened(*w, first, table, cell));
    Clipptr_t const a = w->viewer->getCurrentClip();
    ASSERT_TRUE(same(gainOf(*a->getLookSettings()), firstGain)) << text(gainOf(*a->getLookSettings()));

    // Twelve turns of the gain ring, and the next clip at once: its row is found before the turns.
    ASSERT_NO_FATAL_FAILURE(showInFileBrowser(*w, second, table, cell));
    ASSERT_TRUE(turn(H::PLXActionEvent_LGG_GainBiasChanged, 0.25f, 12));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gainOf(*a->getLookSettings())[1] >= 1.999f; }, 60000))
        << text(gainOf(*a->getLookSettings()));
    ASSERT_TRUE(opened(*w, second, table, cell));
    Clipptr_t const b = w->viewer->getCurrentClip();
    Rgb const held = gainOf(*a->getLookSettings());
    for (float const channel : held) {
        EXPECT_LE(channel, 2.0f) << text(held);
        EXPECT_GT(channel, 1.5f) << text(held);
    }
    EXPECT_TRUE(comesToBeSaved(first, gainOf, held)) << text(gainOf(*saved(first)->getLookSettings()));

    // The slope ball on the second clip, and the first clip again at once.
    ASSERT_NO_FATAL_FAILURE(showInFileBrowser(*w, first, table, cell));
    ASSERT_TRUE(turn(H::PLXActionEvent_CDL_SlopeXChanged, 0.05f, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !same(slopeOf(*b->getLookSettings()), secondSlope); }, 60000));
    ASSERT_TRUE(opened(*w, first, table, cell));
    Rgb const turned = slopeOf(*b->getLookSettings());
    EXPECT_TRUE(comesToBeSaved(second, slopeOf, turned)) << text(slopeOf(*saved(second)->getLookSettings()));
    EXPECT_TRUE(same(gainOf(*b->getLookSettings()), secondGain));

    // Each undo gives back the clip's own sidecar values; each redo the turns.
    QApplication::setActiveWindow(w->window.get());
    QTest::keySequence(keys(*w), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_TRUE(comesToBeSaved(second, slopeOf, secondSlope)) << text(slopeOf(*saved(second)->getLookSettings()));
    EXPECT_TRUE(same(gainOf(*a->getLookSettings()), held)) << text(gainOf(*a->getLookSettings()));
    QTest::keySequence(keys(*w), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_TRUE(comesToBeSaved(first, gainOf, firstGain)) << text(gainOf(*saved(first)->getLookSettings()));
    EXPECT_TRUE(same(slopeOf(*a->getLookSettings()), firstSlope)) << text(slopeOf(*a->getLookSettings()));
    QTest::keySequence(keys(*w), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    EXPECT_TRUE(comesToBeSaved(first, gainOf, held)) << text(gainOf(*saved(first)->getLookSettings()));
    QTest::keySequence(keys(*w), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    EXPECT_TRUE(comesToBeSaved(second, slopeOf, turned)) << text(slopeOf(*saved(second)->getLookSettings()));

    // The picture the viewer shows of the first clip's grade.
    ShownPictures shown(*w->viewer);
    QImage const picture = shown.settledAfter([] {});
    ASSERT_FALSE(picture.isNull());
    QString const picturePath = QString::fromStdString(dir.file("shown.png"));
    ASSERT_TRUE(picture.save(picturePath));

    // The window's export of the clip in the viewer: the preset as the preset dialog adds it, then File >
    // Export..., Export.
    ExportToolWidget* const tool = Access::exportView(*w->window)->getExportToolWidget();
    QModelIndex const made = tool->addNewPreset(preset);
    ASSERT_TRUE(made.isValid());
    tool->setCurrentPreset(made);
    BatchListModel* const jobs = Access::exportView(*w->window)->getBatchMonitorWidget()->model();
    int const row = jobs->rowCount();
    {
        pellix::test::ModalScript script;
        script.then([](QWidget* widget) {
            auto* const dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            auto* const top = dialog->findChild<ExportDialogTopWidget*>();
            EXPECT_NE(top, nullptr);
            for (int entry = 0; top && entry < top->sourceBox()->count(); ++entry)
                if (top->sourceBox()->itemData(entry).toInt() == ExportPresetController::ClipInViewer)
                    top->sourceBox()->setCurrentIndex(entry);
            EXPECT_TRUE(top && top->currentTarget() == ExportPresetController::ClipInViewer);
            QAbstractButton* const button = pellix::test::findButton(dialog, QStringLiteral("Export"));
            EXPECT_NE(button, nullptr);
            if (button)
                QTimer::singleShot(0, button, &QAbstractButton::click);
            return true;
        });
        w->menu()->exportAction->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
        EXPECT_TRUE(script.unexpected().empty());
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return jobs->rowCount() > row &&
                   jobs->getSelectedBatchJobStatus(jobs->index(row, 0)) >= BatchJob::Aborted;
        },
        120000));
    EXPECT_EQ(jobs->data(jobs->index(row, 7)).toString(), QStringLiteral("Finished"))
        << jobs->getBatchJobDescription(row).toStdString();
    quit(w);

    {
        SCOPED_TRACE("the saved sidecar in a fresh process");
        auto const child = pellix::test::runCaseInFreshProcess(
            kSurfaceGradeChild, QStringLiteral("MainWindowSurfaceGradeTest.ChildOpensTheGradedClipAndReadsItsPicture"),
            {{QString::fromLatin1(kSurfaceGradeClip), first}, {QString::fromLatin1(kSurfaceGradePicture), picturePath}});
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    }

    // VOLTrun from the sidecar gives the window's frames.
    int windowFrames = 0;
    QString const windowFolder = framesFolder(windowOut, &windowFrames);
    ASSERT_EQ(windowFrames, kFrames);
    QString const rendered = folder(QStringLiteral("out/voltrun"));
    QString const failed = voltrun(presetName, first, rendered);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    int renderedFrames = 0;
    QString const renderedFolder = framesFolder(rendered, &renderedFrames);
    ASSERT_EQ(renderedFrames, kFrames);
    QStringList const exported = QDir(windowFolder).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name);
    QStringList const renders = QDir(renderedFolder).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name);
    ASSERT_EQ(renders, exported);
    for (QString const& name : exported) {
        SCOPED_TRACE(name.toStdString());
        // The sidecar keeps six digits of the gain the window held: a sample may round one step apart.
        EXPECT_LE(pellix::test::sampleDifference(
                      pellix::test::ffmpegFrameSamples(QDir(windowFolder).filePath(name)),
                      pellix::test::ffmpegFrameSamples(QDir(renderedFolder).filePath(name)))
                      .worst,
                  2.0 / 65535.0);
    }

    // The clip without its gain, rendered the same way: each frame the window exported is the gain's
    // formula on it, a channel's gain times its value, cut at white.
    QString const plateLook = folder(QStringLiteral("looks")) + QStringLiteral("/plate.VMK");
    {
        auto const plate = saved(first);
        LS& look = *plate->getLookSettings();
        ASSERT_TRUE(same(gainOf(look), held)) << text(gainOf(look));
        look.LGGainRed().set(1.0f);
        look.LGGainGreen().set(1.0f);
        look.LGGainBlue().set(1.0f);
        ASSERT_TRUE(plate->saveToVmk(plateLook));
    }
    QString const plate = folder(QStringLiteral("out/plate"));
    QString const plateFailed = voltrun(presetName, first, plate, plateLook);
    ASSERT_TRUE(plateFailed.isEmpty()) << plateFailed.toStdString();
    int plateFrames = 0;
    QString const plateFolder = framesFolder(plate, &plateFrames);
    ASSERT_EQ(plateFrames, kFrames);
    QStringList const plates = QDir(plateFolder).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name);
    ASSERT_EQ(plates, exported);
    for (QString const& renderedBy : {windowFolder, renderedFolder}) {
        for (QString const& name : plates) {
            SCOPED_TRACE((renderedBy + QLatin1Char('/') + name).toStdString());
            std::vector<float> const frame = pellix::test::ffmpegFrameSamples(QDir(renderedBy).filePath(name));
            std::vector<float> const in = pellix::test::ffmpegFrameSamples(QDir(plateFolder).filePath(name));
            ASSERT_EQ(frame.size(), in.size());
            double worst = 0.0;
            size_t compared = 0;
            for (size_t s = 0; s < in.size(); ++s) {
                // Away from the deepest blacks, where the output tables are coarse.
                if (in[s] < 0.02)
                    continue;
                ++compared;
                double const want = std::min(1.0, double(held[s % 3]) * in[s]);
                worst = std::max(worst, std::abs(double(frame[s]) - want));
            }
            EXPECT_GT(compared, in.size() / 4);
            EXPECT_LT(worst, 2e-3);
        }
    }
}


// The CDL slope keys on the hub, each pressed and released as a hand does: the slope goes to its default and
// to the clip's metadata, one step each, undone and redone on disk.
TEST_F(MainWindowSurfaceGradeTest, SurfaceResetKeysResetTheCdlSlopeOneStepEach)
{
    if (std::getenv(kSurfaceGradeChild))
        GTEST_SKIP() << "the parent's case";
    QString const card = folder(QStringLiteral("keys"));
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.clip = 1;
    QString const first = QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), spec, 2));
    spec.clip = 2;
    QString const second = QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), spec, 2));
    Rgb const firstSlope{1.2f, 1.0f, 0.8f}, secondSlope{0.9f, 0.9f, 0.9f};
    Rgb const firstGain{1.1f, 1.0f, 0.9f}, secondGain{1.0f, 1.0f, 1.0f};
    ASSERT_NO_FATAL_FAILURE(writeSidecar(first, firstGain, firstSlope));
    ASSERT_NO_FATAL_FAILURE(writeSidecar(second, secondGain, secondSlope));

    ASSERT_TRUE(hub.listen()) << "port 64246 is taken";
    auto w = std::make_unique<WiredWindow>();
    ASSERT_TRUE(w->startShownActive());
    ASSERT_TRUE(hub.waitForClient(5000));
    ASSERT_TRUE(hub.send(S::frame({S::initiateComms(1, {{5, 1}})})));
    for (int answer = 0; answer < 3; ++answer)
        ASSERT_TRUE(hub.readFrame(5000)) << "answer " << answer;
    QUndoStack* const stack = plxApplication()->getUndoGroup()->activeStack();
    ASSERT_NE(stack, nullptr);
    auto const press = [&](int action) {
        return hub.send(S::frame({S::idMessage(S::ActionOnId, uint32_t(action))}) +
                        S::frame({S::idMessage(S::ActionOffId, uint32_t(action))}));
    };
    // Every step the keys ask is made once its release has come in too.
    auto const settle = [&](int steps) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return stack->count() >= steps; }, 60000));
        QTest::qWait(300);
        QCoreApplication::processEvents();
        EXPECT_EQ(stack->count(), steps);
    };

    FileBrowserTableView* table = nullptr;
    QRect cell;
    ASSERT_NO_FATAL_FAILURE(showInFileBrowser(*w, second, table, cell));
    ASSERT_TRUE(opened(*w, second, table, cell));
    Clipptr_t const b = w->viewer->getCurrentClip();
    int steps = stack->count();
    QApplication::setActiveWindow(w->window.get());

    struct Reset
    {
        char const* name;
        int action;
        std::function<Rgb()> value;
    } const resets[] = {
        {"ResetDefault", H::PLXActionEvent_CDL_SlopeResetDefault, [] { return Rgb{1.0f, 1.0f, 1.0f}; }},
        {"ResetMeta", H::PLXActionEvent_CDL_SlopeResetMeta,
         [&] {
             LS& look = *b->getLookSettings();
             return Rgb{look.SlopeRed().getMeta(), look.SlopeGreen().getMeta(), look.SlopeBlue().getMeta()};
         }},
    };
    for (Reset const& reset : resets) {
        SCOPED_TRACE(reset.name);
        steps = stack->index();
        ASSERT_TRUE(press(reset.action));
        Rgb const to = reset.value();
        EXPECT_TRUE(comesToBeSaved(second, slopeOf, to)) << text(slopeOf(*saved(second)->getLookSettings()));
        ASSERT_NO_FATAL_FAILURE(settle(++steps));
        QApplication::setActiveWindow(w->window.get());
        QTest::keySequence(keys(*w), QKeySequence(QStringLiteral("Ctrl+Z")));
        EXPECT_TRUE(comesToBeSaved(second, slopeOf, secondSlope))
            << text(slopeOf(*saved(second)->getLookSettings()));
        QTest::keySequence(keys(*w), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
        EXPECT_TRUE(comesToBeSaved(second, slopeOf, to)) << text(slopeOf(*saved(second)->getLookSettings()));
        QTest::keySequence(keys(*w), QKeySequence(QStringLiteral("Ctrl+Z")));
        EXPECT_TRUE(comesToBeSaved(second, slopeOf, secondSlope));
    }
}

} // namespace
} // namespace mainwindowtest
