// The sidecar beside a camera clip's media in the assembled window: what a slug is given stays in the project
// through a save and a reopen in a fresh process, a look pasted onto ten thousand slugs and its undo leave
// every camera sidecar alone, a sidecar another program changes while its clip is open is asked about
// before it is overwritten, and a bin clip whose sidecar in the project is damaged says that it takes the one
// beside its media.
#include "MainWindowClips.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Application.h"
#include "core/FileStamp.h"
#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"
#include "project/ProjectLoader.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "support/ChildRun.h"
#include "support/ModalScript.h"
#include "support/RelinkerAnswer.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSaveDiscardCancelDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace mainwindowtest {
namespace {

using pellix::test::ModalScript;

char const* const kChildVariable = "PELLIX_CAMERA_SIDECAR_CHILD";
char const* const kFolderVariable = "PELLIX_CAMERA_SIDECAR_FOLDER";

// Ten seconds of a camera clip at 24 frames per second, its time code from 10:00:00:00.
constexpr std::uint64_t kFrames = 240;
constexpr std::int64_t kStart = 10 * 3600 * 24;

QByteArray bytesOf(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file as the disk holds it: its bytes and its identity, which a rewrite renames anew.
struct OnDisk
{
    QByteArray bytes;
    FileStamp stamp;
    static OnDisk of(QString const& path) { return {bytesOf(path), FileStamp::of(path)}; }
    bool operator==(OnDisk const& o) const { return bytes == o.bytes && stamp == o.stamp; }
};

// Another program's version of a clip's sidecar, white balance `kelvin`, written beside it and renamed into
// its place while this program has the clip open; its bytes.
QByteArray writeAsAnotherProgram(QString const& media, float kelvin)
{
    auto const other = ClipFactory::clipWithoutVmk(media, 0);
    other->setAutoSaveEnabled(false);
    other->getLookSettings()->Kelvin().set(kelvin);
    QString const sidecar = other->getVmkPath(QString());
    QString const next = sidecar + QStringLiteral(".other");
    EXPECT_TRUE(other->saveToVmk(next));
    // Its own layout: tabs where this program indents with spaces, and its name in the root.
    QByteArray bytes = bytesOf(next);
    bytes.replace("    ", "\t").replace("lastModifiedBy=\"\"", "lastModifiedBy=\"Conform Station\"");
    {
        QFile out(next);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(out.write(bytes), bytes.size());
    }
    EXPECT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(sidecar).constData()), 0);
    return bytes;
}

// What a fresh clip reads from the sidecar beside the media.
boost::shared_ptr<TOVA::Clip> readBack(QString const& media)
{
    auto const fresh = ClipFactory::clipWithoutVmk(media, 0);
    fresh->setAutoSaveEnabled(false);
    EXPECT_TRUE(fresh->loadVmk());
    return fresh;
}

// Another program's sidecar for the media, written before this program opens it: white balance and tint
// finer than the fields show, in that program's layout; its bytes.
QByteArray writeFinerThanShown(QString const& media)
{
    auto const other = ClipFactory::clipWithoutVmk(media, 0);
    other->setAutoSaveEnabled(false);
    other->getLookSettings()->Kelvin().set(3217.0f);
    other->getLookSettings()->Tint().set(12.0f);
    QString const sidecar = other->getVmkPath(QString());
    EXPECT_TRUE(other->saveToVmk(sidecar));
    QString text = QString::fromUtf8(bytesOf(sidecar));
    text.replace(QRegularExpression(QStringLiteral("(<kelvin type=\"float\" value=\")[^\"]*")),
                 QStringLiteral("\\1") + QStringLiteral("3217.77777"));
    text.replace(QRegularExpression(QStringLiteral("(<tint type=\"float\" value=\")[^\"]*")),
                 QStringLiteral("\\1") + QStringLiteral("12.345678"));
    QByteArray bytes = text.toUtf8();
    bytes.replace("    ", "\t").replace("lastModifiedBy=\"\"", "lastModifiedBy=\"Conform Station\"");
    EXPECT_TRUE(bytes.contains("3217.77777") && bytes.contains("12.345678")) << bytes.toStdString();
    QFile out(sidecar);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(out.write(bytes), bytes.size());
    return bytes;
}

class MainWindowCameraSidecarTest : public MainWindowClipsTest
{
protected:
    // A camera clip with the sidecar its own grade left beside it: 5600 K over its whole length.
    QString cameraClip(QString const& where, unsigned number = 1) const
    {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = number;
        spec.fpsNumerator = 24;
        spec.fpsDenominator = 1;
        spec.absTimecodeStart = kStart;
        QString const path =
            QString::fromStdString(pellix::test::makeK7QClip(folder(where).toStdString(), spec, kFrames));
        auto const camera = ClipFactory::clipWithoutVmk(path, 0);
        camera->setAutoSaveEnabled(false);
        camera->getLookSettings()->Kelvin().set(5600.0f);
        EXPECT_TRUE(camera->saveToVmk()) << camera->getVmkErrorMessage().toStdString();
        return path;
    }
    static QString sidecarOf(QString const& media)
    {
        return ClipFactory::clipWithoutVmk(media, 0)->getVmkPath(QString());
    }
    static void showActive(WiredWindow& w)
    {
        w->show();
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    }
    // File > Import... of an edit list, with the timeline as the import's destination; the relinker finds
    // its clips in `media`.
    static void importToTimeline(WiredWindow& w, QString const& list, QString const& media)
    {
        ModalScript script;
        script.then(importSettingsToTimeline());
        script.chooseFile(list);
        script.then(pellix::test::relinkerAnswer(QStringList{media}));
        w.menu()->importAction->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(script.done());
    }
    static TimelineView* shownView(WiredWindow& w)
    {
        timeline_win* const timeline = Access::timelineWindow(*w.window);
        boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = timeline->getTimeLine();
        for (TimelineView* view : timeline->findChildren<TimelineView*>())
            if (sequence && view->getTimeLine() == sequence)
                return view;
        return nullptr;
    }
    // A click on the first slug in the timeline, which puts the sequence in the viewer, then Down or Up on
    // the picture until the viewer shows the slug's first frame: the grade then goes to the slug's clip.
    static void goToSlug(WiredWindow& w, TIMELINE::SlugPtr const& slug)
    {
        // A first start folds the bottom dock: its bar unfolds it onto the timeline.
        timeline_win* const timeline = Access::timelineWindow(*w.window);
        if (w->bottomDock()->isCollapsed()) {
            QWidget* const bar = w->bottomDock()->collapseBar();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->rect().center());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return timeline->isVisible() && timeline->height() > 50; }, 60000));
        TimelineView* const view = shownView(w);
        ASSERT_NE(view, nullptr);
        boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = view->getTimeLine();
        ASSERT_TRUE(QTest::qWaitFor(
            [view] {
                return !view->getTrackItems().isEmpty() && view->getTrackItems().front()->slugItemsMade();
            },
            60000));
        SlugItem* first = nullptr;
        for (SlugItem* item : view->getTrackItems().front()->slugItems())
            if (!first || item->getSlug()->Start() < first->getSlug()->Start())
                first = item;
        ASSERT_NE(first, nullptr);
        view->ensureVisible(first);
        QCoreApplication::processEvents();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->mapFromScene(first->sceneBoundingRect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.viewer->getFrame().source == sequence; }, 60000));
        // Then the keys on the picture, where Down is Next Clip.
        QApplication::setActiveWindow(w.window.get());
        w.viewer->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        for (int step = 0; step < 64 && w.viewer->getFrame().frame != slug->Start(); ++step) {
            unsigned long const at = w.viewer->getFrame().frame;
            QWidget* const keys = QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
            QTest::keyClick(keys, at < slug->Start() ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.viewer->getFrame().frame != at; }, 20000))
                << "the viewer stays at frame " << at << " keys to " << keys->metaObject()->className();
        }
        ASSERT_EQ(w.viewer->getFrame().frame, slug->Start());
        ColorCorrection* const grading = Access::colorCorrection(*w.window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grading->getCurrentClip() == slug->getClip(); }, 60000));
    }
    static void typeKelvin(WiredWindow& w, float kelvin)
    {
        typeInto(w, ColorCorrectionWidget::Kelvin, double(kelvin),
                 [](ClipLookSettings& look) { return double(look.Kelvin().get()); });
    }
    // A new window with the clip opened from the file browser, the grading panel on it.
    static void openGraded(std::unique_ptr<WiredWindow>& w, QString const& media, Clipptr_t& clip)
    {
        w = std::make_unique<WiredWindow>();
        w->start();
        ASSERT_NO_FATAL_FAILURE(showActive(*w));
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(*w, media));
        ColorCorrection* const grading = Access::colorCorrection(*w->window);
        clip = w->viewer->getCurrentClip();
        ASSERT_TRUE(QTest::qWaitFor([&] { return grading->getCurrentClip() == clip; }, 60000));
    }
    static TIMELINE::SlugList pictureSlugs(boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence)
    {
        return sequence && !sequence->getTracks().isEmpty() ? sequence->getTracks().front()->getSlugs()
                                                            : TIMELINE::SlugList();
    }
};

QByteArray const kTwoEvents = "TITLE: SCENE\nFCM: NON-DROP FRAME\n\n"
                              "001  A001C001 V     C        10:00:01:00 10:00:02:00 01:00:00:00 01:00:01:00\n"
                              "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                              "002  A001C001 V     C        10:00:02:00 10:00:03:00 01:00:01:00 01:00:02:00\n"
                              "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n";

// The child's half: the project opened from disk in a fresh process, each slug's look and range as the
// parent left them, then another look given to two slugs and Ctrl+S.
TEST_F(MainWindowCameraSidecarTest, ChildReopensTheEditAndGradesItsSlugs)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by AGradeGivenToASlugStaysInTheProjectThroughASaveAndAReopen";
    QString const where = QString::fromLocal8Bit(std::getenv(kFolderVariable));
    QString const file = where + QStringLiteral("/scene.plx");
    QString const media = where + QStringLiteral("/card/A001_C001_0101AB_001.K7Q");
    OnDisk const camera = OnDisk::of(sidecarOf(media));
    auto w = std::make_unique<WiredWindow>();
    w->start();
    ASSERT_NO_FATAL_FAILURE(showActive(*w));
    {
        ModalScript script;
        script.chooseFile(file);
        w->menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
    }
    ASSERT_NO_FATAL_FAILURE(showActive(*w));
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence =
        Access::timelineWindow(*w->window)->getTimeLine();
    TIMELINE::SlugList const slugs = pictureSlugs(sequence);
    ASSERT_EQ(slugs.size(), 3);
    struct Held
    {
        long in;
        long out;
        float kelvin;
    };
    std::vector<Held> const saved{{24, 47, 5600.0f}, {48, 71, 3000.0f}, {0, long(kFrames) - 1, 5600.0f}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Clipptr_t const clip = slugs.at(i)->getClip();
        ASSERT_TRUE(clip && clip->is_loaded());
        EXPECT_EQ(clip->getIn(), saved[size_t(i)].in);
        EXPECT_EQ(clip->getOut(), saved[size_t(i)].out);
        EXPECT_FLOAT_EQ(clip->getLookSettings()->Kelvin().get(), saved[size_t(i)].kelvin);
    }
    ASSERT_NO_FATAL_FAILURE(goToSlug(*w, slugs.at(1)));
    ASSERT_NO_FATAL_FAILURE(typeKelvin(*w, 3500.0f));
    ASSERT_NO_FATAL_FAILURE(goToSlug(*w, slugs.at(2)));
    ASSERT_NO_FATAL_FAILURE(typeKelvin(*w, 4000.0f));
    ZarnTovaProjectPtr const project = w->window->getBrowserView()->getBinBrowserWidget()->getActiveProject();
    ASSERT_TRUE(project && project->getPath() == file);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w->window.get(), Qt::Key_S,
                    Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !project->isModified(); }, 60000)) << "Ctrl+S saved nothing";
    quit(w);
    EXPECT_TRUE(OnDisk::of(sidecarOf(media)) == camera) << bytesOf(sidecarOf(media)).toStdString();
}

// Two events of one clip imported from an EDL, 3000 K typed on the second slug and the clip sent to the
// timeline once more with Copy to Timeline, saved, quit; a fresh process opens the project with each slug's
// look and range and grades two of them again. The camera clip's sidecar beside its media is never
// written, a clip opened afresh has the camera clip's own range and white balance, and the project holds
// each slug's.
TEST_F(MainWindowCameraSidecarTest, AGradeGivenToASlugStaysInTheProjectThroughASaveAndAReopen)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    QString const where = QString::fromStdString(dir.path());
    QString const media = cameraClip(QStringLiteral("card"));
    ASSERT_EQ(QFileInfo(media).fileName(), QStringLiteral("A001_C001_0101AB_001.K7Q"));
    QString const sidecar = sidecarOf(media);
    OnDisk const camera = OnDisk::of(sidecar);
    ASSERT_FALSE(camera.bytes.isEmpty());
    QString const list = folder(QStringLiteral("lists")) + QStringLiteral("/scene.edl");
    {
        QFile out(list);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(kTwoEvents);
    }
    QString const file = where + QStringLiteral("/scene.plx");
    {
        auto w = std::make_unique<WiredWindow>();
        w->start();
        ASSERT_NO_FATAL_FAILURE(showActive(*w));
        ASSERT_NO_FATAL_FAILURE(importToTimeline(*w, list, QFileInfo(media).absolutePath()));
        boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence =
            Access::timelineWindow(*w->window)->getTimeLine();
        TIMELINE::SlugList const slugs = pictureSlugs(sequence);
        ASSERT_EQ(slugs.size(), 2);
        ASSERT_NO_FATAL_FAILURE(goToSlug(*w, slugs.at(1)));
        ASSERT_NO_FATAL_FAILURE(typeKelvin(*w, 3000.0f));

        // The camera clip brought into the bin, then Copy to Timeline from its menu.
        BinBrowserWidget* const bins = w->window->getBrowserView()->getBinBrowserWidget();
        bins->addClipsToActiveBin({ClipFactory::clip(media, 0)});
        BinBrowser* const bin = bins->getActiveBin();
        ASSERT_NE(bin, nullptr);
        BinTreeModel* const model = bins->getActiveProject()->getModel();
        QModelIndex clipRow;
        for (int row = 0; row < model->rowCount(bin->getRootIndex()); ++row) {
            QModelIndex const index = model->index(row, 0, bin->getRootIndex());
            auto const item = model->getItemPtr(index);
            if (item && QFileInfo(item->getPath()) == QFileInfo(media))
                clipRow = index;
        }
        ASSERT_TRUE(clipRow.isValid());
        bin->getSelectionModel()->select(bin->getSortModel()->mapFromSource(clipRow),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        bin->getContextMenu()->action(QStringLiteral("Copy to Timeline"))->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(pictureSlugs(sequence).size(), 3);
        {
            ModalScript script;
            script.chooseFile(file);
            w->menu()->saveProjectAsAction->trigger();
            ASSERT_TRUE(script.done());
        }
        quit(w);
    }
    EXPECT_TRUE(OnDisk::of(sidecar) == camera) << bytesOf(sidecar).toStdString();

    auto const child = pellix::test::runCaseInFreshProcess(
        kChildVariable, QStringLiteral("MainWindowCameraSidecarTest.ChildReopensTheEditAndGradesItsSlugs"),
        {{QString::fromLatin1(kFolderVariable), where}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();

    EXPECT_TRUE(OnDisk::of(sidecar) == camera) << bytesOf(sidecar).toStdString();
    auto const opened = ClipFactory::clip(media, 0);
    ASSERT_TRUE(opened && opened->is_loaded());
    EXPECT_EQ(opened->getIn(), 0);
    EXPECT_EQ(opened->getOut(), long(kFrames) - 1);
    EXPECT_FLOAT_EQ(opened->getLookSettings()->Kelvin().get(), 5600.0f);
    ZarnProject::ProjectLoader loader;
    loader.loadZip(file);
    ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join('\n').toStdString();
    boost::shared_ptr<TOVA::SequenceClip> saved;
    for (auto const& item : loader.getProjectRoot()->toBinClip()->getContents())
        if (item->toSequenceClip() && pictureSlugs(item->toSequenceClip()->getSequence()).size() == 3)
            saved = item->toSequenceClip();
    ASSERT_TRUE(saved);
    std::vector<float> kelvins;
    for (TIMELINE::SlugPtr const& slug : pictureSlugs(saved->getSequence()))
        kelvins.push_back(slug->getClip()->getLookSettings()->Kelvin().get());
    EXPECT_EQ(kelvins, (std::vector<float>{5600.0f, 3500.0f, 4000.0f}));
}

// An assistant's paste: ten thousand events over eight camera clips imported from one EDL, the look of the
// first slug copied to Memory 1 (Alt+1), every slug of the timeline selected (Ctrl+A) and given it (Ctrl+1),
// then Edit > Undo (Ctrl+Z). No camera clip's sidecar beside its media is written, then or at quit.
TEST_F(MainWindowCameraSidecarTest, ALookPastedOntoTenThousandSlugsAndUndoneLeavesEveryCameraSidecarAlone)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    constexpr int kClips = 8;
    constexpr int kEvents = 10000;
    QStringList media;
    std::vector<OnDisk> cameras;
    for (int clip = 1; clip <= kClips; ++clip) {
        media << cameraClip(QStringLiteral("card"), unsigned(clip));
        ASSERT_EQ(QFileInfo(media.back()).fileName(),
                  QStringLiteral("A001_C%1_0101AB_001.K7Q").arg(clip, 3, 10, QLatin1Char('0')));
        cameras.push_back(OnDisk::of(sidecarOf(media.back())));
    }
    // Each event a second of one of the clips, one after the other on the record side.
    auto const label = [](int frames) {
        return QString::asprintf("%02d:%02d:%02d:%02d", frames / (3600 * 24), frames / (60 * 24) % 60,
                                 frames / 24 % 60, frames % 24);
    };
    QByteArray text = "TITLE: DAILIES\nFCM: NON-DROP FRAME\n\n";
    for (int event = 0; event < kEvents; ++event) {
        int const clip = event % kClips + 1;
        int const source = int(kStart) + (event / kClips % 9) * 24;
        int const record = 3600 * 24 + event * 24;
        text += QStringLiteral("%1  A001C%2 V     C        %3 %4 %5 %6\n* FROM CLIP NAME:  "
                               "A001_C%2_0101AB_001.K7Q\n")
                    .arg(event + 1, 5, 10, QLatin1Char('0'))
                    .arg(clip, 3, 10, QLatin1Char('0'))
                    .arg(label(source), label(source + 24), label(record), label(record + 24))
                    .toUtf8();
    }
    QString const list = folder(QStringLiteral("lists")) + QStringLiteral("/dailies.edl");
    {
        QFile out(list);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    // What the program's start-up installs: looks are copied and pasted as presets.
    VmkLookPresetSidecar::install();
    auto w = std::make_unique<WiredWindow>();
    w->start();
    ASSERT_NO_FATAL_FAILURE(showActive(*w));
    ASSERT_NO_FATAL_FAILURE(importToTimeline(*w, list, folder(QStringLiteral("card"))));
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence =
        Access::timelineWindow(*w->window)->getTimeLine();
    TIMELINE::SlugList const slugs = pictureSlugs(sequence);
    ASSERT_EQ(slugs.size(), kEvents);
    ASSERT_NO_FATAL_FAILURE(goToSlug(*w, slugs.front()));
    ASSERT_NO_FATAL_FAILURE(typeKelvin(*w, 3000.0f));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::AltModifier);

    TimelineView* const view = shownView(*w);
    ASSERT_NE(view, nullptr);
    QApplication::setActiveWindow(w->window.get());
    view->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(sequence->findSelectedClips().size(), kEvents);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
    auto const kelvinsAre = [&](float kelvin, int from) {
        for (int i = from; i < slugs.size(); ++i)
            if (slugs.at(i)->getClip()->getLookSettings()->Kelvin().get() != kelvin)
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return kelvinsAre(3000.0f, 0); }, 300000))
        << "the paste did not reach every slug";
    // The paste's progress window comes and goes: the keys go to the timeline again.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    QApplication::setActiveWindow(w->window.get());
    view->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kelvinsAre(5600.0f, 1); }, 300000))
        << "the undo did not reach every slug";
    // The edit itself is not kept: the quit's question is answered with Discard.
    quit(w, true);
    for (int clip = 0; clip < kClips; ++clip) {
        SCOPED_TRACE(media.at(clip).toStdString());
        EXPECT_TRUE(OnDisk::of(sidecarOf(media.at(clip))) == cameras[size_t(clip)]);
    }
}

// A clip opened from the file browser, its sidecar rewritten by another program (5600 K to 3200 K), then a
// tint typed here: a second later the window asks. Keep and Take In leaves the other program's file
// and shows its white balance; after another rewrite (3300 K) and another edit, Overwrite writes this
// window's clip. Each answer is read back from the file.
TEST_F(MainWindowCameraSidecarTest, ASidecarAnotherProgramChangedIsAskedAboutBeforeItIsOverwritten)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    QString const media = cameraClip(QStringLiteral("card"));
    QString const sidecar = sidecarOf(media);
    std::unique_ptr<WiredWindow> w;
    Clipptr_t clip;
    ASSERT_NO_FATAL_FAILURE(openGraded(w, media, clip));
    ASSERT_FLOAT_EQ(clip->getLookSettings()->Kelvin().get(), 5600.0f);
    auto const tint = [](ClipLookSettings& look) { return double(look.Tint().get()); };
    TovaCorrectionControl* const kelvinField =
        w->window->findChild<ColorCorrectionWidget*>()->control(ColorCorrectionWidget::Kelvin);

    struct Round
    {
        char const* answer;
        float theirs;
        double tint;
        float kelvinAfter;
        double tintOnDisk;
    };
    Round const rounds[] = {
        {"Keep and Take In", 3200.0f, 12.0, 3200.0f, 0.0},
        {"Overwrite", 3300.0f, 7.0, 3200.0f, 7.0},
    };
    for (Round const& round : rounds) {
        SCOPED_TRACE(round.answer);
        QByteArray const theirs = writeAsAnotherProgram(media, round.theirs);
        ModalScript script;
        script.answer(QStringLiteral("Sidecar Changed on Disk"), QString::fromLatin1(round.answer));
        ASSERT_NO_FATAL_FAILURE(typeInto(*w, ColorCorrectionWidget::Tint, round.tint, tint));
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000)) << "nothing was asked";
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen().front().text.contains(QDir::toNativeSeparators(sidecar)))
            << script.seen().front().text.toStdString();
        auto const onDisk = readBack(media);
        if (QLatin1String(round.answer) == QLatin1String("Overwrite")) {
            EXPECT_FALSE(bytesOf(sidecar) == theirs);
        } else {
            EXPECT_TRUE(bytesOf(sidecar) == theirs) << bytesOf(sidecar).toStdString();
            // The clip took the file in, and the panel shows it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(kelvinField->value() - 3200.0) < 0.5; }, 60000))
                << kelvinField->value();
        }
        EXPECT_FLOAT_EQ(clip->getLookSettings()->Kelvin().get(), round.kelvinAfter);
        EXPECT_FLOAT_EQ(onDisk->getLookSettings()->Kelvin().get(), round.kelvinAfter);
        EXPECT_NEAR(onDisk->getLookSettings()->Tint().get(), round.tintOnDisk, 1e-4);
    }
    quit(w);
    auto const last = readBack(media);
    EXPECT_FLOAT_EQ(last->getLookSettings()->Kelvin().get(), 3200.0f);
    EXPECT_NEAR(last->getLookSettings()->Tint().get(), 7.0, 1e-4);
}

// A clip opened from the file browser, its sidecar replaced by another program (4100 K), then 5555 K typed
// into the Kelvin field and Return; the window asks, answered with Keep and Take In. The field shows what
// the clip took in, and neither a click on the picture, which takes the focus from the field, nor Ctrl+Z
// there writes over the other program's file: the steps the answer let go are gone. The file stays as that
// program wrote it until an edit made after the answer, which is written with the kept white balance, and
// whose Ctrl+Z is written too. Then the other program's file cut in half: the window says it does not read,
// nothing is written over it or moved aside, and the clip keeps what it held.
TEST_F(MainWindowCameraSidecarTest, KeepAndTakeInKeepsTheOtherProgramsFileThroughAFocusChangeAndAnUndo)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    QString const media = cameraClip(QStringLiteral("card"));
    QString const sidecar = sidecarOf(media);
    std::unique_ptr<WiredWindow> w;
    Clipptr_t clip;
    ASSERT_NO_FATAL_FAILURE(openGraded(w, media, clip));
    TovaCorrectionControl* const kelvinField =
        w->window->findChild<ColorCorrectionWidget*>()->control(ColorCorrectionWidget::Kelvin);
    QUndoStack* const steps = Application::get()->getUndoGroup()->activeStack();
    ASSERT_NE(steps, nullptr);
    auto const keys = [&] {
        QApplication::setActiveWindow(w->window.get());
        return QApplication::focusWidget() ? QApplication::focusWidget() : w->window.get();
    };
    auto const tint = [](ClipLookSettings& look) { return double(look.Tint().get()); };

    QByteArray const theirs = writeAsAnotherProgram(media, 4100.0f);
    {
        ModalScript script;
        script.answer(QStringLiteral("Sidecar Changed on Disk"), QStringLiteral("Keep and Take In"));
        ASSERT_NO_FATAL_FAILURE(typeKelvin(*w, 5555.0f));
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000)) << "nothing was asked";
    }
    EXPECT_FLOAT_EQ(clip->getLookSettings()->Kelvin().get(), 4100.0f);
    EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(kelvinField->value() - 4100.0) < 0.5; }, 60000))
        << kelvinField->value();
    EXPECT_FALSE(steps->canUndo()) << steps->undoText().toStdString();
    {
        // A click on the picture, where the focus goes from the field, then Ctrl+Z.
        QApplication::setActiveWindow(w->window.get());
        QPoint const centre = w->viewer->rect().center();
        QWidget* const picture = w->viewer->childAt(centre) ? w->viewer->childAt(centre) : w->viewer;
        QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, picture->mapFrom(w->viewer, centre));
        w->viewer->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), kelvinField->getSpinBox());
        QTest::keyClick(keys(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    EXPECT_FLOAT_EQ(clip->getLookSettings()->Kelvin().get(), 4100.0f);
    EXPECT_NEAR(kelvinField->value(), 4100.0, 0.5);
    // Whatever the two queued for the autosave is written now, as at a quit.
    AutoSaveVmkManager::Instance()->onQuit();
    EXPECT_TRUE(bytesOf(sidecar) == theirs) << bytesOf(sidecar).toStdString();

    // An edit after the answer is the clip's own: written without a question, over what was kept, and so
    // is its undo.
    {
        ModalScript none;
        ASSERT_NO_FATAL_FAILURE(typeInto(*w, ColorCorrectionWidget::Tint, 9.0, tint));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bytesOf(sidecar) != theirs; }, 60000));
        auto const written = readBack(media);
        EXPECT_FLOAT_EQ(written->getLookSettings()->Kelvin().get(), 4100.0f);
        EXPECT_NEAR(written->getLookSettings()->Tint().get(), 9.0, 1e-4);
        QByteArray const edited = bytesOf(sidecar);
        w->viewer->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(keys(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bytesOf(sidecar) != edited; }, 60000));
        auto const undone = readBack(media);
        EXPECT_FLOAT_EQ(undone->getLookSettings()->Kelvin().get(), 4100.0f);
        EXPECT_NEAR(undone->getLookSettings()->Tint().get(), 0.0, 1e-4);
    }

    // The other program's next version, cut in half where it was being written.
    QByteArray cut = writeAsAnotherProgram(media, 3900.0f);
    cut.truncate(cut.size() / 2);
    {
        QString const next = sidecar + QStringLiteral(".cut");
        QFile out(next);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(cut), cut.size());
        out.close();
        ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(sidecar).constData()), 0);
    }
    {
        ModalScript script;
        script.answer(QStringLiteral("Sidecar Changed on Disk"), QStringLiteral("Keep and Take In"));
        script.answer(QStringLiteral("Sidecar Not Read"), QStringLiteral("OK"));
        ASSERT_NO_FATAL_FAILURE(typeKelvin(*w, 6000.0f));
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000)) << "nothing was said";
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_TRUE(script.seen().back().text.contains(QDir::toNativeSeparators(sidecar)))
            << script.seen().back().text.toStdString();
    }
    EXPECT_FLOAT_EQ(clip->getLookSettings()->Kelvin().get(), 6000.0f);
    EXPECT_TRUE(bytesOf(sidecar) == cut);
    quit(w);
    EXPECT_TRUE(bytesOf(sidecar) == cut) << bytesOf(sidecar).toStdString();
    EXPECT_EQ(QDir(QFileInfo(sidecar).absolutePath()).entryList({QStringLiteral("*.bak*")}, QDir::Files),
              QStringList());
}

// An empty project, a clip opened from the file browser only and graded: the grade goes to the clip's own
// sidecar, and the project, which holds nothing of it, is not changed; the quit asks nothing. Ctrl+Z still
// takes the grade back.
TEST_F(MainWindowCameraSidecarTest, GradingAClipOpenedFromTheBrowserOnlyLeavesTheProjectUnchanged)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    QString const media = cameraClip(QStringLiteral("card"));
    auto w = std::make_unique<WiredWindow>();
    w->start();
    ASSERT_NO_FATAL_FAILURE(showActive(*w));
    ZarnTovaProjectPtr const project = w->window->getBrowserView()->getBinBrowserWidget()->getActiveProject();
    ASSERT_TRUE(project);
    ASSERT_FALSE(project->isModified());
    ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(*w, media));
    Clipptr_t const clip = w->viewer->getCurrentClip();
    ASSERT_NO_FATAL_FAILURE(typeKelvin(*w, 4500.0f));
    QUndoStack* const steps = project->getUndoStack();
    // The field's step made, as leaving it makes it.
    w->viewer->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps->canUndo(); }, 60000));
    EXPECT_FALSE(project->isModified());
    EXPECT_TRUE(project->getModel()->isClean());
    AutoSaveVmkManager::Instance()->onQuit();
    EXPECT_FLOAT_EQ(readBack(media)->getLookSettings()->Kelvin().get(), 4500.0f);

    QApplication::setActiveWindow(w->window.get());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w->window.get(), Qt::Key_Z,
                    Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clip->getLookSettings()->Kelvin().get() == 5600.0f; }, 60000));
    EXPECT_FALSE(project->isModified());
    quit(w);
    EXPECT_FLOAT_EQ(readBack(media)->getLookSettings()->Kelvin().get(), 5600.0f);
}

// A project whose bin clip's sidecar entry lost a byte, opened with File > Open Project: the warning says
// that the clip takes the sidecar beside its media, and it does.
TEST_F(MainWindowCameraSidecarTest, ABinClipWhoseProjectSidecarIsDamagedSaysItTakesTheOneBesideItsMedia)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    QString const media = cameraClip(QStringLiteral("card"));
    QString const file = QString::fromStdString(dir.file("graded.plx"));
    {
        // The project's own grade of the clip, 4321 K, saved as the window saves it.
        auto const held = ClipFactory::clipWithoutVmk(media, 0);
        held->setAutoSaveEnabled(false);
        held->getLookSettings()->Kelvin().set(4321.0f);
        auto w = std::make_unique<WiredWindow>();
        w->start();
        ASSERT_NO_FATAL_FAILURE(showActive(*w));
        w->window->getBrowserView()->getBinBrowserWidget()->addClipsToActiveBin({held});
        ModalScript script;
        script.chooseFile(file);
        w->menu()->saveProjectAsAction->trigger();
        ASSERT_TRUE(script.done());
        quit(w);
    }
    // One byte of the stored sidecar flipped: its entry fails its checksum.
    QByteArray bytes = bytesOf(file);
    int const at = bytes.indexOf("4321");
    ASSERT_GT(at, 0);
    bytes[at] = char(bytes[at] ^ 0x01);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    auto w = std::make_unique<WiredWindow>();
    w->start();
    ASSERT_NO_FATAL_FAILURE(showActive(*w));
    ModalScript script;
    script.chooseFile(file);
    script.answer(QStringLiteral("Warning Loading Project"), QStringLiteral("OK"));
    w->menu()->openProjectAction->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
    ASSERT_EQ(script.seen().size(), 1u);
    QString const warning = script.seen().front().text;
    // The damage is named first; the box then says the first save keeps the damaged file as its backup.
    QString const named = warning.section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(named.startsWith(QStringLiteral("The clip ")) &&
                named.endsWith(QStringLiteral(" is damaged; it takes the sidecar beside its media, if any.")))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("graded.plx.bak"))) << warning.toStdString();
    ZarnTovaProjectPtr const project = w->window->getBrowserView()->getBinBrowserWidget()->getActiveProject();
    ASSERT_TRUE(project && project->getPath() == file);
    Clipptr_t opened;
    for (auto const& item : project->getModel()->getLazyRoot()->toBinClip()->getContents())
        if (QFileInfo(item->getPath()) == QFileInfo(media))
            opened = item->getClip();
    ASSERT_TRUE(opened && opened->is_loaded());
    EXPECT_FLOAT_EQ(opened->getLookSettings()->Kelvin().get(), 5600.0f);
}

// Another program's sidecar of a clip, its white balance 3217.77777 K and its tint 12.345678, finer than the
// fields show; the clip opened from the file browser. Each of its grading fields entered with a click and
// left with nothing typed, in each way a field is left, writes nothing: the file stays byte for byte, also
// through the quit.
TEST_F(MainWindowCameraSidecarTest, AFieldEnteredAndLeftWithNothingTypedWritesNothing)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    auto w = std::make_unique<WiredWindow>();
    w->start();
    ASSERT_NO_FATAL_FAILURE(showActive(*w));
    auto* const colour = w->window->findChild<ColorCorrectionWidget*>();
    ASSERT_NE(colour, nullptr);
    auto const picture = [&] {
        QApplication::setActiveWindow(w->window.get());
        QPoint const centre = w->viewer->rect().center();
        QWidget* const at = w->viewer->childAt(centre) ? w->viewer->childAt(centre) : w->viewer;
        QTest::mouseClick(at, Qt::LeftButton, Qt::NoModifier, at->mapFrom(w->viewer, centre));
        // Where the click puts the focus.
        w->viewer->setFocus(Qt::MouseFocusReason);
    };
    auto const key = [](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [code, modifiers] { QTest::keyClick(QApplication::focusWidget(), Qt::Key(code), modifiers); };
    };
    struct Way
    {
        char const* what;
        std::function<void()> leave;
    };
    Way const ways[] = {
        {"a click on the picture", picture},
        {"Tab", key(Qt::Key_Tab)},
        {"Shift+Tab", key(Qt::Key_Backtab, Qt::ShiftModifier)},
        {"Return", key(Qt::Key_Return)},
        {"Escape", key(Qt::Key_Escape)},
        {"Ctrl+S", key(Qt::Key_S, Qt::ControlModifier)},
        {"closing the window", [&] { w->window->close(); }},
    };
    unsigned number = 0;
    for (Way const& way : ways) {
        SCOPED_TRACE(way.what);
        ++number;
        QString const media = cameraClip(QStringLiteral("card%1").arg(number), number);
        QByteArray const theirs = writeFinerThanShown(media);
        QString const sidecar = sidecarOf(media);
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(*w, media));
        ColorCorrection* const grading = Access::colorCorrection(*w->window);
        Clipptr_t const clip = w->viewer->getCurrentClip();
        ASSERT_TRUE(QTest::qWaitFor([&] { return grading->getCurrentClip() == clip; }, 60000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return colour->control(ColorCorrectionWidget::Kelvin)->getSpinBox()->isVisible(); },
            20000));
        // Every field the panel shows of the clip.
        std::vector<ColorCorrectionWidget::Control> fields;
        for (int field = 0; field < ColorCorrectionWidget::ControlCount; ++field)
            if (colour->control(ColorCorrectionWidget::Control(field))->getSpinBox()->isVisible())
                fields.push_back(ColorCorrectionWidget::Control(field));
        ASSERT_GE(fields.size(), 2u);
        ModalScript none;
        // The first Ctrl+S of an unnamed project asks where it goes.
        if (QLatin1String(way.what) == QLatin1String("Ctrl+S"))
            none.chooseFile(folder(QStringLiteral("projects")) + QStringLiteral("/kept.plx"));
        bool const closes = QLatin1String(way.what) == QLatin1String("closing the window");
        for (ColorCorrectionWidget::Control field : fields) {
            if (closes && field != ColorCorrectionWidget::Kelvin)
                break;
            SCOPED_TRACE(int(field));
            TovaCorrectionControl* const control = colour->control(field);
            QLineEdit* const edit = control->getSpinBox()->findChild<QLineEdit*>();
            QApplication::setActiveWindow(w->window.get());
            QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
            ASSERT_EQ(QApplication::focusWidget(), control->getSpinBox());
            way.leave();
            QCoreApplication::processEvents();
        }
        // Whatever the fields queued for the autosave is written now, as a second later.
        AutoSaveVmkManager::Instance()->onQuit();
        EXPECT_TRUE(bytesOf(sidecar) == theirs) << bytesOf(sidecar).toStdString();
        EXPECT_NEAR(clip->getLookSettings()->Kelvin().get(), 3217.77777, 1e-3);
        EXPECT_NEAR(clip->getLookSettings()->Tint().get(), 12.345678, 1e-4);
        if (closes) {
            w.reset();
            QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
            EXPECT_TRUE(bytesOf(sidecar) == theirs) << bytesOf(sidecar).toStdString();
        }
    }
}

// The child's half: the project opened in a fresh process, each bin clip opened in the viewer with a double
// click on its row and given a white balance. The clip whose sidecar another program changed while the
// project was closed asks before its sidecar is written, and Keep and Take In keeps that program's file;
// the other's is written without a question.
TEST_F(MainWindowCameraSidecarTest, ChildReopensTheBinAndGradesItsClips)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by ASidecarChangedWhileTheProjectWasClosedIsAskedAboutAtTheReopen";
    QString const where = QString::fromLocal8Bit(std::getenv(kFolderVariable));
    QString const changed = where + QStringLiteral("/changed/A001_C001_0101AB.VDF/A001_C001_0101AB_001.K7Q");
    QString const unchanged =
        where + QStringLiteral("/unchanged/A001_C002_0101AB.VDF/A001_C002_0101AB_001.K7Q");
    QByteArray const theirs = bytesOf(sidecarOf(changed));
    auto w = std::make_unique<WiredWindow>();
    w->start();
    ASSERT_NO_FATAL_FAILURE(showActive(*w));
    {
        ModalScript script;
        script.chooseFile(where + QStringLiteral("/bin.plx"));
        w->menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
    }
    ASSERT_NO_FATAL_FAILURE(showActive(*w));
    BinBrowserWidget* const bins = w->window->getBrowserView()->getBinBrowserWidget();
    auto const openFromBin = [&](QString const& media) {
        BinBrowser* const bin = bins->getActiveBin();
        ASSERT_NE(bin, nullptr);
        BinTreeModel* const model = bins->getActiveProject()->getModel();
        QModelIndex row;
        for (int r = 0; r < model->rowCount(bin->getRootIndex()); ++r) {
            QModelIndex const index = model->index(r, 0, bin->getRootIndex());
            auto const item = model->getItemPtr(index);
            if (item && QFileInfo(item->getPath()) == QFileInfo(media))
                row = index;
        }
        ASSERT_TRUE(row.isValid());
        QAbstractItemView* const view = bin->currentItemView();
        QModelIndex const shown = bin->getSortModel()->mapFromSource(row);
        view->scrollTo(shown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->visualRect(shown).isValid(); }, 20000));
        QPoint const at = view->visualRect(shown).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Clipptr_t const clip = w->viewer->getCurrentClip();
                return clip && QFileInfo(clip->path()) == QFileInfo(media) &&
                       Access::colorCorrection(*w->window)->getCurrentClip() == clip;
            },
            60000))
            << "the double click did not show " << media.toStdString() << " visible " << view->isVisible()
            << " at " << at.x() << "," << at.y() << " view " << view->metaObject()->className() << " shown "
            << (w->viewer->getCurrentClip() ? w->viewer->getCurrentClip()->path().toStdString() : "none");
    };
    {
        SCOPED_TRACE("unchanged");
        ASSERT_NO_FATAL_FAILURE(openFromBin(unchanged));
        ModalScript none;
        ASSERT_NO_FATAL_FAILURE(typeKelvin(*w, 4200.0f));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qAbs(readBack(unchanged)->getLookSettings()->Kelvin().get() - 4200.0f) < 0.5f; },
            60000));
        EXPECT_NEAR(readBack(unchanged)->getLookSettings()->Tint().get(), 5.0, 1e-4);
    }
    {
        SCOPED_TRACE("changed by another program");
        ASSERT_NO_FATAL_FAILURE(openFromBin(changed));
        ModalScript script;
        script.answer(QStringLiteral("Sidecar Changed on Disk"), QStringLiteral("Keep and Take In"));
        ASSERT_NO_FATAL_FAILURE(typeKelvin(*w, 4000.0f));
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000)) << "nothing was asked";
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen().front().text.contains(QDir::toNativeSeparators(sidecarOf(changed))))
            << script.seen().front().text.toStdString();
        EXPECT_TRUE(bytesOf(sidecarOf(changed)) == theirs) << bytesOf(sidecarOf(changed)).toStdString();
    }
    ZarnTovaProjectPtr const project = bins->getActiveProject();
    quit(w, project && project->isModified());
    EXPECT_TRUE(bytesOf(sidecarOf(changed)) == theirs) << bytesOf(sidecarOf(changed)).toStdString();
}

// Two bin clips graded (Tint 5), the project saved and the window quit; another program then sets Tint 12
// in one clip's sidecar beside its media. A fresh process reopens the project and grades both: the changed
// sidecar is asked about before it is written, as one changed while the project is open, and the other is
// written without a question.
TEST_F(MainWindowCameraSidecarTest, ASidecarChangedWhileTheProjectWasClosedIsAskedAboutAtTheReopen)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    QString const where = QString::fromStdString(dir.path());
    QString const changed = cameraClip(QStringLiteral("changed"), 1);
    QString const unchanged = cameraClip(QStringLiteral("unchanged"), 2);
    ASSERT_EQ(changed, where + QStringLiteral("/changed/A001_C001_0101AB.VDF/A001_C001_0101AB_001.K7Q"));
    ASSERT_EQ(unchanged, where + QStringLiteral("/unchanged/A001_C002_0101AB.VDF/A001_C002_0101AB_001.K7Q"));
    {
        auto w = std::make_unique<WiredWindow>();
        w->start();
        ASSERT_NO_FATAL_FAILURE(showActive(*w));
        QList<boost::shared_ptr<TOVA::Clip>> graded;
        for (QString const& media : {changed, unchanged}) {
            auto const clip = ClipFactory::clip(media, 0);
            ASSERT_TRUE(clip && clip->is_loaded());
            clip->getLookSettings()->Tint().set(5.0f);
            ASSERT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
            graded << clip;
        }
        w->window->getBrowserView()->getBinBrowserWidget()->addClipsToActiveBin(graded);
        ModalScript script;
        script.chooseFile(where + QStringLiteral("/bin.plx"));
        w->menu()->saveProjectAsAction->trigger();
        ASSERT_TRUE(script.done());
        quit(w);
    }
    ASSERT_NEAR(readBack(changed)->getLookSettings()->Tint().get(), 5.0, 1e-4);
    QByteArray theirs = bytesOf(sidecarOf(changed));
    {
        // Tint 12, as another program writes it.
        QString text = QString::fromUtf8(theirs);
        text.replace(QRegularExpression(QStringLiteral("(<tint type=\"float\" value=\")[^\"]*")),
                     QStringLiteral("\\1") + QStringLiteral("12.0"));
        theirs = text.toUtf8().replace("    ", "\t");
        QFile out(sidecarOf(changed));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(theirs), theirs.size());
    }
    ASSERT_NEAR(readBack(changed)->getLookSettings()->Tint().get(), 12.0, 1e-4);

    auto const child = pellix::test::runCaseInFreshProcess(
        kChildVariable, QStringLiteral("MainWindowCameraSidecarTest.ChildReopensTheBinAndGradesItsClips"),
        {{QString::fromLatin1(kFolderVariable), where}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    EXPECT_TRUE(bytesOf(sidecarOf(changed)) == theirs) << bytesOf(sidecarOf(changed)).toStdString();
    EXPECT_NEAR(readBack(unchanged)->getLookSettings()->Kelvin().get(), 4200.0, 0.5);
}

// A clip opened from the file browser, its sidecar rewritten by another program (3300 K), then a tint typed
// here and Ctrl+Q at once, before the autosave's second is over: the quit asks, and the answer is what the
// file holds afterwards.
TEST_F(MainWindowCameraSidecarTest, AnEditJustBeforeTheQuitOverAChangedSidecarIsAskedAbout)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    auto const tint = [](ClipLookSettings& look) { return double(look.Tint().get()); };
    struct Answer
    {
        char const* button;
        bool overwrites;
    } const answers[] = {{"Overwrite", true}, {"Keep and Take In", false}};
    unsigned number = 0;
    for (Answer const& answer : answers) {
        SCOPED_TRACE(answer.button);
        ++number;
        QString const media = cameraClip(QStringLiteral("quit%1").arg(number), number);
        QString const sidecar = sidecarOf(media);
        std::unique_ptr<WiredWindow> w;
        Clipptr_t clip;
        ASSERT_NO_FATAL_FAILURE(openGraded(w, media, clip));
        QByteArray const theirs = writeAsAnotherProgram(media, 3300.0f);
        ModalScript script;
        script.answer(QStringLiteral("Sidecar Changed on Disk"), QString::fromLatin1(answer.button));
        ASSERT_NO_FATAL_FAILURE(typeInto(*w, ColorCorrectionWidget::Tint, 7.0, tint));
        QApplication::setActiveWindow(w->window.get());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w->window.get(),
                        Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(script.done()) << "the quit did not ask";
        clip.reset();
        w.reset();
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        auto const onDisk = readBack(media);
        if (answer.overwrites) {
            EXPECT_NEAR(onDisk->getLookSettings()->Tint().get(), 7.0, 1e-4);
            EXPECT_FLOAT_EQ(onDisk->getLookSettings()->Kelvin().get(), 5600.0f);
        } else {
            EXPECT_TRUE(bytesOf(sidecar) == theirs) << bytesOf(sidecar).toStdString();
        }
    }
}
} // namespace
} // namespace mainwindowtest
