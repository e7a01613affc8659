// Relinking in the assembled window: the new paths live nowhere but in the open project until it is saved,
// so the project shows its modified mark and quitting asks first.
#include "MainWindowBinPairs.h"
#include "MainWindowFixture.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "support/ChildRun.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "support/RelinkerAnswer.h"
#include "support/StereoSidecarRecord.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/tools/relink/ClipRelinkingModel.h"
#include "ui/tools/relink/ClipRelinkingTool.h"
#include "ui/widgets/TovaSaveDiscardCancelDialog.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

class MainWindowRelinkTest : public MainWindowTest
{
protected:
    // The relinker searches the folder the clip went to and is answered with OK, or Cancel.
    static ModalScript::Step relinkFrom(QString const& folder, bool ok, int* shown)
    {
        return pellix::test::relinkerAnswer(QStringList{folder}, ok, shown);
    }
    static ModalScript::Step saveQuestionCancelled(int* asked)
    {
        return [asked](QWidget* dialog) {
            if (!qobject_cast<TovaSaveDiscardCancelDialog*>(dialog))
                return false;
            ++*asked;
            QAbstractButton* const cancel = pellix::test::findButton(dialog, QStringLiteral("Cancel"));
            if (cancel)
                cancel->click();
            return cancel != nullptr;
        };
    }
    static bool marked(ZarnTovaProjectPtr const& project)
    {
        return project->getModel()->index(0, 0).data(Qt::DisplayRole).toString().endsWith(QStringLiteral(" *"));
    }
    // Quitting: a modified project asks (and is kept open by Cancel); a clean one quits at once. The window
    // is asked only when a question is expected, so that a clean project does not close the window.
    static void expectQuitAsks(TovaMainWindow& window)
    {
        int asked = 0;
        ModalScript script;
        script.then(saveQuestionCancelled(&asked));
        EXPECT_FALSE(window.close());
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(window.isVisible());
    }
    // The project's one clip, beside its first sequence and its transcode bin.
    static QModelIndex clipRow(BinTreeModel* model)
    {
        QModelIndex found;
        for (int row = 0; row < model->rowCount(model->getRootIndex()); ++row) {
            QModelIndex const index = model->index(row, 0, model->getRootIndex());
            auto const item = model->getItemPtr(index);
            if (item && !item->isBinClip() && !item->isSequenceClip() && !item->isTranscodeBinClip()) {
                EXPECT_FALSE(found.isValid());
                found = index;
            }
        }
        return found;
    }
    // The window started, shown and the active one, as the user finds it.
    static void showActive(TovaMainWindow& window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    static void save(ZarnTovaProjectPtr const& project, QString const& file)
    {
        ASSERT_TRUE(project->saveTo(ZarnTovaProject::SaverPtr(new ZarnProject::ProjectSaver), file, true));
        ASSERT_FALSE(project->isModified());
    }
};

// A project whose clip folder moved: relinked as it opens, then, after a save and another move, from the
// bin's Reconnect. Each relink marks the project; a relink cancelled changes nothing and marks nothing.
TEST_F(MainWindowRelinkTest, ARelinkMarksTheProjectModifiedAndQuittingAsksToSaveIt)
{
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    BinBrowserWidget* const bins = window.getBrowserView()->getBinBrowserWidget();

    QString const card = QString::fromStdString(dir.path() + "/card");
    QString const recorded =
        QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), pellix::test::tinySpec(), 2));
    auto const clip = boost::make_shared<TOVA::K7QClip>(recorded);
    ASSERT_TRUE(clip->is_loaded());
    bins->addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>>{clip});
    QString const file = QString::fromStdString(dir.path() + "/relink.plx");
    save(bins->getActiveProject(), file);

    // Opened after its folder moved: the relinker comes up; Cancel keeps the project as saved.
    QString const first = QString::fromStdString(dir.path() + "/first");
    QDir().mkpath(first);
    ASSERT_TRUE(QDir().rename(card, first + QStringLiteral("/card")));
    int shown = 0;
    {
        ModalScript script;
        script.then(relinkFrom(first, false, &shown));
        window.getProjectManager()->load(file);
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(shown, 1);
    ZarnTovaProjectPtr project = bins->getActiveProject();
    ASSERT_TRUE(project && project->getPath() == file);
    EXPECT_FALSE(project->isModified());
    EXPECT_FALSE(marked(project));

    // OK: the clip is found where it went, and the project says it has changes to save.
    {
        ModalScript script;
        script.then(relinkFrom(first, true, &shown));
        window.getProjectManager()->load(file);
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(shown, 2);
    project = bins->getActiveProject();
    ASSERT_TRUE(project && project->getPath() == file);
    BinTreeModel* model = project->getModel();
    ASSERT_TRUE(clipRow(model).isValid());
    EXPECT_TRUE(model->getItemPtr(clipRow(model))->getPath().startsWith(first));
    EXPECT_TRUE(project->isModified());
    EXPECT_TRUE(marked(project));
    expectQuitAsks(window);

    // Saved, moved again and reconnected from the bin: marked again.
    save(project, file);
    EXPECT_FALSE(marked(project));
    QString const second = QString::fromStdString(dir.path() + "/second");
    QDir().mkpath(second);
    ASSERT_TRUE(QDir().rename(first + QStringLiteral("/card"), second + QStringLiteral("/card")));
    BinBrowser* const bin = bins->getActiveBin();
    ASSERT_NE(bin, nullptr);
    QModelIndex const row = bin->getSortModel()->mapFromSource(clipRow(model));
    ASSERT_TRUE(row.isValid());
    bin->getSelectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QAction* const reconnect = bin->getContextMenu()->action(QStringLiteral("Reconnect..."));
    ASSERT_NE(reconnect, nullptr);
    {
        ModalScript script;
        script.then(relinkFrom(second, true, &shown));
        reconnect->trigger();
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(shown, 3);
    EXPECT_TRUE(model->getItemPtr(clipRow(model))->getPath().startsWith(second));
    EXPECT_TRUE(project->isModified());
    EXPECT_TRUE(marked(project));
    expectQuitAsks(window);
}

char const* const kStereoChild = "PELLIX_RELINK_STEREO_CHILD";
char const* const kStereoFolder = "PELLIX_RELINK_STEREO_FOLDER";

// The child's halves, each a process of its own: two cards' clips made one with Make 3D Clip in the
// window's bin, in 2 and out 9, and the project saved; or, with both cards there, the saved pair read back.
TEST_F(MainWindowRelinkTest, ChildMakesOrReadsAStereoPairInTheBin)
{
    if (!std::getenv(kStereoChild))
        GTEST_SKIP() << "run by A3dClipSavedWithAnEyeAwayKeepsItsRange";
    QString const folder = QString::fromLocal8Bit(std::getenv(kStereoFolder));
    QString const file = folder + QStringLiteral("/stereo.plx");
    if (QFileInfo::exists(file)) {
        ZarnProject::ProjectLoader loader;
        loader.loadZip(file);
        ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join("\n").toStdString();
        boost::shared_ptr<TOVA::Clip3d> back;
        for (auto const& item : loader.getProjectRoot()->toBinClip()->getContents())
            if (item->is3dClip())
                back = item->to3dClip();
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->is_loaded());
        EXPECT_EQ(back->frame_count(), 12);
        EXPECT_EQ(back->getIn(), 2);
        EXPECT_EQ(back->getOut(), 9);
        return;
    }
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    window.show();
    BinBrowserWidget* const bins = window.getBrowserView()->getBinBrowserWidget();
    QList<boost::shared_ptr<TOVA::Clip>> eyes;
    for (unsigned card : {1u, 2u}) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = card;
        auto const eye = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(pellix::test::makeK7QClip(
            (folder + QStringLiteral("/card%1").arg(card)).toStdString(), spec, 12)));
        ASSERT_TRUE(eye->is_loaded());
        eyes << eye;
    }
    bins->addClipsToActiveBin(eyes);
    BinBrowser* const bin = bins->getActiveBin();
    ASSERT_NE(bin, nullptr);
    boost::shared_ptr<TOVA::Clip3d> const pair = make3dClipOfBothEyes(*bin);
    ASSERT_TRUE(pair);
    pair->setIn(2);
    pair->setOut(9);
    save(bins->getActiveProject(), file);
}

// A 3D clip made with Make 3D Clip, in 2 and out 9, saved; one eye's card moved away; the project opened in
// the window, the relinker cancelled, and Ctrl+S with nothing edited: the file keeps the pair's range and
// its masks' camera size, and with the card back a fresh process opens the pair with its range.
TEST_F(MainWindowRelinkTest, A3dClipSavedWithAnEyeAwayKeepsItsRange)
{
    if (std::getenv(kStereoChild))
        GTEST_SKIP() << "the parent's case";
    QString const folder = QString::fromStdString(dir.path());
    QString const file = folder + QStringLiteral("/stereo.plx");
    auto const runChild = [&folder] {
        auto const child = pellix::test::runCaseInChild(
            kStereoChild, QStringLiteral("MainWindowRelinkTest.ChildMakesOrReadsAStereoPairInTheBin"),
            {{QString::fromLatin1(kStereoFolder), folder}});
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    };
    runChild();
    QString const made = pellix::test::stereoSidecarRecord(file);
    ASSERT_EQ(made, QStringLiteral("in_3d=2 out_3d=9 mask 64x32"));
    QString const card = folder + QStringLiteral("/card2");
    ASSERT_TRUE(QDir().rename(card, folder + QStringLiteral("/away")));

    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    int shown = 0;
    {
        ModalScript script;
        script.then(relinkFrom(folder + QStringLiteral("/elsewhere"), false, &shown));
        window.getProjectManager()->load(file);
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(shown, 1);
    ZarnTovaProjectPtr const project = window.getBrowserView()->getBinBrowserWidget()->getActiveProject();
    ASSERT_TRUE(project && project->getPath() == file);
    auto const bytesOf = [](QString const& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    QDateTime const before = QFileInfo(file).lastModified();
    QByteArray const bytesBefore = bytesOf(file);
    // Back at the window once the relinker has gone.
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    // The keys go where the user's focus is, as they do at a desk.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_S,
                    Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(file).lastModified() != before || bytesOf(file) != bytesBefore; }, 60000))
        << "Ctrl+S wrote nothing";
    EXPECT_EQ(pellix::test::stereoSidecarRecord(file), made);
    w.window.reset();

    ASSERT_TRUE(QDir().rename(folder + QStringLiteral("/away"), card));
    runChild();
}

} // namespace
