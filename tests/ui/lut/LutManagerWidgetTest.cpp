/*
 * Drives the whole LUT manager widget as a user would, with mouse clicks on its two lists and
 * buttons, and checks the signals it sends, its menu and the files on disk. The fixture builds a
 * private library and a sidecar folder with two cubes each, then creates the widget and gives it a
 * clip. The local list shows the sidecar folder and the global list shows the library; they share
 * one selection and one checked LUT. The tests follow a click from selection through preview,
 * apply, removal, refresh and import.
 */
#include "ui/lut/LutManagerLayout.h"
#include "ui/lut/LutManagerListView.h"
#include "ui/lut/LutManagerTableModel.h"
#include "ui/lut/LutManagerWidget.h"

#include "clip/kinds/ClipBase.h"
#include "support/ModalScript.h"
#include "tests/ui/lut/LutUiTestApplication.h"
#include "ui/widgets/TovaPushButton.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

namespace {

// The assertion only leaves this helper. The calling test goes on after a failure here, though it
// is still marked as failed.
void writeCube(QString const& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
}

// A clip whose sidecar lives beside it, in a folder of the test's choosing.
class SidecarClip : public TOVA::ClipBase
{
public:
    // The base class is initialised before the members, so it reads name and vmkPaths before they
    // are moved from. A clip A001 whose first path is dir/A001.vmk gets the path dir/A001.k7q;
    // without any paths its folder is /nonexistent.
    SidecarClip(QString name, QStringList vmkPaths, std::string creativeLut = {})
        : ClipBase((vmkPaths.isEmpty() ? QStringLiteral("/nonexistent")
                                       : QFileInfo(vmkPaths.first()).absolutePath()) +
                   QLatin1Char('/') + name + QStringLiteral(".k7q")),
          m_name(std::move(name)),
          m_vmkPaths(std::move(vmkPaths)),
          m_creativeLut(std::move(creativeLut))
    {
    }
    QString name() const override { return m_name; }
    QStringList getVmkPaths() const override { return m_vmkPaths; }
    std::string getCreativeLut() const override { return m_creativeLut; }

private:
    QString m_name;
    QStringList m_vmkPaths;
    std::string m_creativeLut;
};

class LutManagerWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stack belongs to the application and outlives each test, so commands left by an
        // earlier one are dropped here.
        lutUiApplication()->stack().clear();
        // Each test owns its library, so tests that run side by side never share one.
        ASSERT_TRUE(dataHome.isValid());
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        // The variable has to be set before libraryFolder() is asked and before the widget is
        // created, or both could work on the user's own library.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        library = LutManagerWidget::libraryFolder();
        // If the library is not inside the temporary folder, the test stops here, before any cube
        // is written to it.
        ASSERT_TRUE(library.startsWith(dataHome.path())) << qPrintable(library);
        ASSERT_TRUE(sidecar.isValid());
        writeCube(sidecar.filePath("A001.cube"));
        writeCube(sidecar.filePath("Warm.cube"));
        QDir().mkpath(library);
        writeCube(library + "/Cool.cube");
        writeCube(library + "/Film.cube");
        widget = std::make_unique<LutManagerWidget>();
        // The clip is named like A001.cube on purpose: the menu test needs a LUT that may not be
        // removed for that reason.
        clip = boost::make_shared<SidecarClip>("A001", QStringList{sidecar.filePath("A001.vmk")});
        widget->setClip(clip);
        widget->resize(300, 400);
        widget->show();
    }
    void TearDown() override
    {
        // The widget goes first, while the variable still names the test's own data folder.
        widget.reset();
        qputenv("XDG_DATA_HOME", m_oldDataHome);
    }

    void click(LutManagerListView* view, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // visualRect() gives viewport coordinates, so the event has to be sent to the viewport and
        // not to the view.
        QRect const rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, rect.center());
    }
    // The single click comes first, as it does with a real mouse, so the row is already selected
    // when the double click arrives.
    void doubleClick(LutManagerListView* view, int row)
    {
        QRect const rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    QStringList editMenuTexts(bool enabledOnly)
    {
        // Sending aboutToShow by hand lets the menu update its actions without opening it, which
        // would wait for the user.
        QMetaObject::invokeMethod(widget->editMenu(), "aboutToShow");
        QStringList texts;
        for (QAction* action : widget->editMenu()->actions()) {
            if (!action->isSeparator() && (!enabledOnly || action->isEnabled())) {
                texts << action->text();
            }
        }
        return texts;
    }

    QTemporaryDir dataHome;
    QByteArray m_oldDataHome;
    QString library;
    QTemporaryDir sidecar;
    std::unique_ptr<LutManagerWidget> widget;
    boost::shared_ptr<SidecarClip> clip;
};

TEST_F(LutManagerWidgetTest, CheckingEmitsPathForLibraryAndNameForSidecar)
{
    // Both lists are sorted, so row 0 and row 1 are A001 and Warm in the local list, Cool and Film
    // in the global one.
    ASSERT_EQ(widget->localModel()->rowCount(), 2);
    ASSERT_EQ(widget->globalModel()->rowCount(), 2);
    QSignalSpy changed(widget.get(), &LutManagerWidget::creativeLutChanged);

    click(widget->globalView(), 1);
    QTest::mouseClick(widget->applyButton(), Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    // A library LUT is announced by its full path, a sidecar LUT by its file name alone.
    EXPECT_EQ(changed.at(0).at(0).toString(), library + "/Film.cube");
    EXPECT_FALSE(widget->applyButton()->isEnabled()) << "the selection is the checked LUT";

    doubleClick(widget->localView(), 1);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toString(), "Warm.cube");
    // Checking Warm in the local list clears the check that Film had in the global list.
    EXPECT_EQ(widget->globalModel()->checkedRow(), -1) << "one check across both lists";
    EXPECT_EQ(widget->getCheckedLut(), "Warm.cube");

    doubleClick(widget->localView(), 1);
    EXPECT_EQ(changed.count(), 2) << "the checked row again";
}

TEST_F(LutManagerWidgetTest, TheTwoListsShareOneSelection)
{
    // Selecting in one list has to clear the other, or getSelectedLut() would have two candidates.
    click(widget->localView(), 0);
    EXPECT_EQ(widget->localView()->index(), 0);
    click(widget->globalView(), 1);
    EXPECT_EQ(widget->localView()->index(), -1);
    EXPECT_EQ(widget->globalView()->index(), 1);
    EXPECT_EQ(widget->getSelectedLut().path, library + "/Film.cube");
}

TEST_F(LutManagerWidgetTest, AltPreviewFollowsTheSelectionUntilTheNextPress)
{
    QSignalSpy start(widget.get(), &LutManagerWidget::startPreviewLut);
    QSignalSpy change(widget.get(), &LutManagerWidget::changePreviewLut);
    QSignalSpy end(widget.get(), &LutManagerWidget::endPreviewLut);
    TovaPushButton* preview = widget->previewButton();

    click(widget->localView(), 1);
    // With Alt held, the release does not end the preview; it runs on until the button is pressed
    // again.
    QTest::mousePress(preview, Qt::LeftButton, Qt::AltModifier);
    QTest::mouseRelease(preview, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(preview->text(), "Previewing");
    EXPECT_EQ(end.count(), 0);
    // Each new selection during the preview sends one change signal, even when it moves to the
    // other list.
    click(widget->globalView(), 0);
    click(widget->globalView(), 1);
    QTest::mousePress(preview, Qt::LeftButton);
    QTest::mouseRelease(preview, Qt::LeftButton);

    // The closing press ends the preview without starting another, so there is still a single
    // start.
    ASSERT_EQ(start.count(), 1);
    // The preview signals carry a full path for sidecar LUTs too, unlike creativeLutChanged.
    EXPECT_EQ(start.at(0).at(0).toString(), sidecar.filePath("Warm.cube"));
    ASSERT_EQ(change.count(), 2);
    EXPECT_EQ(change.at(1).at(0).toString(), library + "/Film.cube");
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(preview->text(), "Preview");

    // A plain press and release previews only while held.
    QTest::mousePress(preview, Qt::LeftButton);
    EXPECT_EQ(start.count(), 2);
    EXPECT_EQ(end.count(), 1);
    QTest::mouseRelease(preview, Qt::LeftButton);
    EXPECT_EQ(end.count(), 2);
}

TEST_F(LutManagerWidgetTest, ApplyDuringContinuousPreviewKeepsThePreview)
{
    QSignalSpy changed(widget.get(), &LutManagerWidget::creativeLutChanged);
    QSignalSpy end(widget.get(), &LutManagerWidget::endPreviewLut);
    click(widget->globalView(), 0);
    QTest::mousePress(widget->previewButton(), Qt::LeftButton, Qt::AltModifier);
    QTest::mouseRelease(widget->previewButton(), Qt::LeftButton, Qt::AltModifier);
    QTest::mouseClick(widget->applyButton(), Qt::LeftButton);
    EXPECT_EQ(changed.count(), 1);
    // Applying puts the button text back to "Preview" but sends no end signal, so the text alone
    // does not tell whether an end was announced.
    EXPECT_EQ(end.count(), 0);
    EXPECT_EQ(widget->previewButton()->text(), "Preview");
}

TEST_F(LutManagerWidgetTest, EditMenuRefusesToRemoveCheckedOrClipNamedLuts)
{
    // Nothing is selected yet. Remove is listed because this call includes disabled actions, and
    // neither copy action is present.
    EXPECT_EQ(editMenuTexts(false), (QStringList{"Import...", "Remove", "Browse Library..."}));
    click(widget->localView(), 0); // A001.cube, named after the clip
    EXPECT_FALSE(widget->canRemove());
    // The copy action depends on the list: a sidecar LUT can go to the library, and a library LUT
    // can become a sidecar.
    EXPECT_EQ(editMenuTexts(true), (QStringList{"Import...", "Copy To Library", "Browse Library..."}));

    click(widget->globalView(), 0);
    EXPECT_TRUE(widget->canRemove());
    EXPECT_EQ(editMenuTexts(true), (QStringList{"Import...", "Remove", "Copy As SideCar", "Browse Library..."}));
    // Applying makes Cool the checked LUT, which is the second reason to refuse removal.
    QTest::mouseClick(widget->applyButton(), Qt::LeftButton);
    EXPECT_FALSE(widget->canRemove());
    EXPECT_FALSE(editMenuTexts(true).contains("Remove"));

    click(widget->localView(), 1); // Warm.cube
    // Warm is neither checked nor named after the clip, so it can go. The removal lands on the
    // application's stack and can be undone there.
    widget->removeSelected();
    EXPECT_FALSE(QFile::exists(sidecar.filePath("Warm.cube")));
    lutUiApplication()->stack().undo();
    EXPECT_TRUE(QFile::exists(sidecar.filePath("Warm.cube")));
    // The command is dropped while the widget and its models still exist; TearDown destroys them
    // but leaves the stack alone.
    lutUiApplication()->stack().clear();
}

TEST_F(LutManagerWidgetTest, RefreshKeepsACheckThatStillExists)
{
    click(widget->globalView(), 1);
    QTest::mouseClick(widget->applyButton(), Qt::LeftButton);
    QSignalSpy changed(widget.get(), &LutManagerWidget::creativeLutChanged);
    QTest::mouseClick(widget->refreshButton(), Qt::LeftButton);
    // Refresh announces a surviving check again, even though the LUT has not changed.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), library + "/Film.cube");

    // Once the file is gone, refresh clears the check silently: the signal count stays at 1.
    ASSERT_TRUE(QFile::remove(library + "/Film.cube"));
    QTest::mouseClick(widget->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(widget->getCheckedLut(), QString());
    EXPECT_EQ(widget->globalModel()->rowCount(), 1);
}

TEST_F(LutManagerWidgetTest, ClipWithoutSidecarKeepsTheFolderAndTheSameClipReloadsNothing)
{
    QSignalSpy reset(widget->localModel(), &QAbstractItemModel::modelReset);
    // Setting the clip that is already shown must not reload the list, so the model is never
    // reset.
    widget->setClip(clip);
    EXPECT_EQ(reset.count(), 0);

    writeCube(sidecar.filePath("New.cube"));
    // A clip without paths leaves the local list on the previous folder but still reloads it,
    // which is how New.cube becomes the third row.
    widget->setClip(boost::make_shared<SidecarClip>("B002", QStringList{}));
    EXPECT_EQ(widget->localModel()->lutPath(), sidecar.path());
    EXPECT_EQ(widget->localModel()->rowCount(), 3);

    auto checkedClip = boost::make_shared<SidecarClip>("C003", QStringList{sidecar.filePath("C003.vmk")},
                                                       "Warm.cube");
    QSignalSpy changed(widget.get(), &LutManagerWidget::creativeLutChanged);
    widget->setClip(checkedClip);
    EXPECT_EQ(widget->getCheckedLut(), "Warm.cube");
    EXPECT_EQ(changed.count(), 0) << "a clip's own creative LUT is shown, not announced";
}

// The library never replaces a file: an import of a name it holds, or of a file that is gone, keeps that
// file out and says which and why; the others are imported.
TEST_F(LutManagerWidgetTest, ImportSkipsNamesAlreadyInTheLibraryAndSaysSo)
{
    QTemporaryDir source;
    for (char const* name : {"One.cube", "Film.cube", "Two.cube"}) {
        writeCube(source.filePath(name));
    }
    // The content is read before the import so it can be compared afterwards. The lambda closes
    // the file again before importLuts() runs.
    QByteArray const kept = [&] {
        QFile film(library + "/Film.cube");
        return film.open(QIODevice::ReadOnly) ? film.readAll() : QByteArray();
    }();
    // The script must be in place before the import, because the message box would otherwise wait
    // for an answer.
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Load 3D LUT"), QStringLiteral("OK"));
    widget->importLuts({source.filePath("One.cube"), source.filePath("Film.cube"),
                        source.filePath("Gone.cube"), source.filePath("Two.cube")});
    // The two LUTs already there plus One and Two make 4. Gone.cube does not stop Two.cube, which
    // comes after it.
    EXPECT_EQ(widget->globalModel()->rowCount(), 4);
    EXPECT_EQ(QDir(library).entryList({"*.cube"}).size(), 4);
    // All refusals share one message, in import order. A clash is given by file name, a missing
    // file by its full path.
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text,
              QStringLiteral("Film.cube was not copied: the LUT Library already holds a file of that name.\n"
                             "%1 could not be copied into the LUT Library.")
                  .arg(source.filePath("Gone.cube")));
    QFile film(library + "/Film.cube");
    ASSERT_TRUE(film.open(QIODevice::ReadOnly));
    EXPECT_EQ(film.readAll(), kept);

    // Importing files that all go in says nothing.
    pellix::test::ModalScript quiet;
    writeCube(source.filePath("Three.cube"));
    widget->importLuts({source.filePath("Three.cube")});
    EXPECT_TRUE(quiet.seen().empty());
    EXPECT_EQ(widget->globalModel()->rowCount(), 5);
}

TEST_F(LutManagerWidgetTest, HeightIsTheListsPlus44AndCollapseDropsTheLibrary)
{
    // Heights are taken from the widget at run time, since row height depends on font and style.
    // Only the 44 pixels around the lists are fixed.
    int const listsHeight = widget->listsWidget()->sizeHint().height();
    EXPECT_EQ(widget->sizeHint().height(), listsHeight + 44);
    // A row takes its hint plus one pixel, and the library holds two rows.
    int const rowHeight = widget->globalView()->sizeHintForRow(0) + 1;
    EXPECT_EQ(widget->globalView()->sizeHint().height(), 2 * rowHeight);
    QTest::mouseClick(widget->collapseButton(), Qt::LeftButton);
    EXPECT_EQ(widget->globalView()->sizeHint().height(), 0);
    EXPECT_FALSE(widget->globalView()->isVisible());
    // Collapsing takes off exactly the library's two rows. The local list keeps its height, and
    // the widget shrinks by the same amount.
    EXPECT_EQ(widget->listsWidget()->sizeHint().height(), listsHeight - 2 * rowHeight);
    EXPECT_EQ(widget->sizeHint().height(), listsHeight - 2 * rowHeight + 44);
}

} // namespace
