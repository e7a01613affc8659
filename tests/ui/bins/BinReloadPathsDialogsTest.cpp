// Reloading clips from their sidecar files with undo, model paths, and the rename and filter-target dialogs.
#include "BinsTestSupport.h"

#include "clip/Clip.h"
#include "clip/kinds/K7QClip.h"
#include "look/ClipLookSettings.h"
#include "ui/bins/OLPFDialog.h"
#include "ui/bins/RenameDialog.h"
#include "ui/bins/model/QtModelPath.h"
#include "ui/bins/model/RevertClipsCommand.h"
#include "ui/widgets/TextFitCheck.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <functional>

// Checks bin commands and dialogs through what a user would see: field contents, undo texts and
// sidecar bytes. The reload cases share one method: a clip is saved with Kelvin 5000, loaded
// through a LazyClip, changed to 3200 in memory and then reverted by a command. Which of the two
// numbers comes back tells whether the state was read from the file or restored by undo. The path
// and dialog cases need no clip and leave the undo stack alone.
class BinReloadPathsDialogsTest : public BinsTest
{
};

TEST_F(BinReloadPathsDialogsTest, ModelPathsRoundTripAndStalePathsLeadNowhere)
{
    // The invalid index and the empty path stand for each other, so the root has no steps.
    EXPECT_TRUE(QtModelPath::pathFromIndex(QModelIndex()).isEmpty());
    QStandardItemModel model;
    EXPECT_FALSE(QtModelPath::pathToIndex({}, &model).isValid());
    // Three rows of two columns, where only column 0 has children, two rows of two each: 6 indexes
    // at the top and 12 below, 18 to check.
    for (int r = 0; r < 3; ++r) {
        QList<QStandardItem*> row = {new QStandardItem(QStringLiteral("r%1").arg(r)), new QStandardItem};
        for (int c = 0; c < 2; ++c)
            row[0]->appendRow({new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)), new QStandardItem});
        model.appendRow(row);
    }
    // A std::function, since the lambda calls itself by name through the reference capture.
    std::function<void(QModelIndex const&)> check = [&](QModelIndex const& parent) {
        for (int r = 0; r < model.rowCount(parent); ++r)
            for (int c = 0; c < model.columnCount(parent); ++c) {
                QModelIndex const index = model.index(r, c, parent);
                QtModelPath::Path const path = QtModelPath::pathFromIndex(index);
                // One (row, column) pair per level, outermost first: row 1 under top row 2 is {(2,
                // 0), (1, 0)}.
                EXPECT_EQ(path.size(), parent.isValid() ? 2 : 1);
                EXPECT_EQ(QtModelPath::pathToIndex(path, &model), index);
                check(index);
            }
    };
    check(QModelIndex());
    // Row 2 of the first item's children does not exist: no item, not row 0 of the top level.
    EXPECT_FALSE(QtModelPath::pathToIndex({qMakePair(0, 0), qMakePair(2, 0), qMakePair(0, 0)}, &model).isValid());
    // The model has rows 0 to 2, so the very first step fails.
    EXPECT_FALSE(QtModelPath::pathToIndex({qMakePair(7, 0)}, &model).isValid());
    EXPECT_FALSE(QtModelPath::pathToIndex({qMakePair(0, 0)}, nullptr).isValid());
}

TEST_F(BinReloadPathsDialogsTest, ReloadDropsTheProjectStateAndUndoBringsItBack)
{
    boost::shared_ptr<TOVA::Clip> const written = rawClip(2);
    written->getLookSettings()->Kelvin().setFromVariant(5000.0);
    // The reload reads this file, so it has to hold 5000 before a LazyClip opens the path.
    ASSERT_TRUE(written->saveToVmk()) << "the sidecar on disk";
    QString const path = written->path();

    // Two items over one file: the first gets loaded and edited, the second stays unloaded, so one
    // command covers both states.
    LazyClipPtr const lazy(new TOVA::LazyClip(path, 2));
    LazyClipPtr const second(new TOVA::LazyClip(path, 2));
    boost::shared_ptr<TOVA::Clip> const edited = lazy->getClip();
    ASSERT_TRUE(edited);
    EXPECT_FLOAT_EQ(edited->getLookSettings()->Kelvin().getAsVariant().toFloat(), 5000.0f);
    // The edit must stay in memory: were 3200 saved, the reload would have no 5000 left to find.
    edited->setAutoSaveEnabled(false);
    edited->getLookSettings()->Kelvin().setFromVariant(3200.0);
    int changes = 0;
    // Declared after the counter it captures, so it disconnects before the counter goes.
    boost::signals2::scoped_connection counted = lazy->pathChanged.connect([&] { ++changes; });

    binsApplication()->executeCommand(new RevertClipsCommand({lazy, second}));
    EXPECT_EQ(stack().undoText(), "Reload VMK of 2 clips");
    EXPECT_EQ(RevertClipsCommand({lazy}).text(), "Reload VMK of 1 clip");
    // The reload only lets the clip go; the file is read at the next getClip().
    EXPECT_FALSE(lazy->isClipLoaded());
    // The command built above just for its text was never run, so it adds no change.
    EXPECT_EQ(changes, 1);
    // Asks the item each time, because `edited` still holds the clip from before the reload.
    auto kelvin = [&] { return lazy->getClip()->getLookSettings()->Kelvin().getAsVariant().toFloat(); };
    EXPECT_FLOAT_EQ(kelvin(), 5000.0f) << "read from the sidecar file";
    lazy->getClip()->setAutoSaveEnabled(false);
    stack().undo();
    EXPECT_FLOAT_EQ(kelvin(), 3200.0f) << "the change made in the application";
    EXPECT_TRUE(second->getClip()) << "a clip that was not loaded still loads";
    lazy->getClip()->setAutoSaveEnabled(false);
    stack().redo();
    EXPECT_FLOAT_EQ(kelvin(), 5000.0f);
    // One each for the first run, the undo and the redo.
    EXPECT_EQ(changes, 3);
}

TEST_F(BinReloadPathsDialogsTest, RenameDialogKeysAndRestoreDefault)
{
    struct Case
    {
        Qt::Key key;
        int result;
    };
    for (Case const c : {Case{Qt::Key_Return, QDialog::Accepted}, Case{Qt::Key_Enter, QDialog::Accepted},
                         Case{Qt::Key_Escape, QDialog::Rejected}}) {
        RenameDialog dialog(QStringLiteral("Rename Bin"), QStringLiteral("Bin 01"), QStringLiteral("A001"));
        dialog.show();
        // Key clicks depend on focus, which the field gets only in an active window.
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* field = dialog.findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        // The old name starts selected, so typing replaces it; otherwise the value would mix both
        // names.
        EXPECT_EQ(field->selectedText(), "Bin 01");
        QTest::keyClicks(field, QStringLiteral("Day 2"));
        QTest::keyClick(field, c.key);
        EXPECT_EQ(dialog.result(), c.result) << int(c.key);
        // Holds after Escape too: the value alone doesn't tell whether the user accepted.
        EXPECT_EQ(dialog.value(), "Day 2");
    }

    RenameDialog dialog(QStringLiteral("Rename"), QStringLiteral("Old"), QStringLiteral("Default Name"));
    EXPECT_EQ(dialog.windowTitle(), "Rename");
    dialog.show();
    QPushButton* restore = nullptr;
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Restore Default"))
            restore = button;
    ASSERT_TRUE(restore);
    for (auto* button : dialog.findChildren<QPushButton*>())
        EXPECT_TRUE(textFits(button)) << button->text().toStdString();
    EXPECT_GE(restore->width(), 100);
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(dialog.value(), "Default Name");
    // Restoring the default only fills the field; the user still has to accept it.
    EXPECT_TRUE(dialog.isVisible());

    // The modal form hands back the text whether or not the user accepted.
    QTimer::singleShot(0, [] {
        // getName blocks in its own event loop, so this has to be queued beforehand and runs once
        // the dialog is up.
        auto* modal = qobject_cast<RenameDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(modal);
        modal->findChild<QLineEdit*>()->setText(QStringLiteral("Typed"));
        modal->reject();
    });
    // Starts as true, so that false below proves getName wrote it.
    bool accepted = true;
    EXPECT_EQ(RenameDialog::getName(QStringLiteral("Rename"), QStringLiteral("Old"), QString(), accepted), "Typed");
    EXPECT_FALSE(accepted);
}

TEST_F(BinReloadPathsDialogsTest, FilterTargetsInIdOrder)
{
    OLPFDialog empty({});
    EXPECT_EQ(empty.findChild<QComboBox*>()->count(), 0);
    EXPECT_EQ(empty.getSelectedOLPF(), 0);

    QMap<int, QByteArray> targets;
    // Inserted with the higher id first; QMap iterates by key, so the box lists 2 and then 7.
    targets[7] = "Low Light";
    targets[2] = QByteArray("Standard \xc2\xb5");
    OLPFDialog dialog(targets);
    auto* box = dialog.findChild<QComboBox*>();
    ASSERT_EQ(box->count(), 2);
    // The two last bytes are one UTF-8 character; read as Latin-1 they would show as two.
    EXPECT_EQ(box->itemText(0), QString::fromUtf8("Standard \xc2\xb5"));
    EXPECT_EQ(dialog.getSelectedOLPF(), 2);
    // Index 1 yields id 7: the dialog answers with the target's id, not its place in the box.
    box->setCurrentIndex(1);
    EXPECT_EQ(dialog.getSelectedOLPF(), 7);
}

// With the sidecar autosave on, the state an undo brings back reaches the sidecar file, as any other change
// of the clip does; reading the reloaded sidecar writes nothing.
TEST_F(BinReloadPathsDialogsTest, UndoOfAReloadSavesTheStateItBringsBackToTheSidecar)
{
    boost::shared_ptr<TOVA::Clip> const written = rawClip(2);
    written->getLookSettings()->Kelvin().setFromVariant(5000.0);
    ASSERT_TRUE(written->saveToVmk());
    QString const path = written->path();
    QString const sidecar = written->getVmkPath(QString());
    AutoSaveVmkManager::setEnabled(true);
    // Switches the application-wide setting back even when an ASSERT leaves the test early, so
    // later tests don't inherit it.
    struct Off
    {
        ~Off() { AutoSaveVmkManager::setEnabled(false); }
    } const off;
    // Read by a clip of its own that the autosave does not follow.
    auto onDisk = [&] {
        // A failed load gives -1, which matches neither Kelvin value used here.
        TOVA::K7QClip fresh(path, true, 2, __FILE__, __LINE__);
        return fresh.loadVmk() ? fresh.getLookSettings()->Kelvin().getAsVariant().toFloat() : -1.0f;
    };
    auto bytesOnDisk = [&] {
        QFile file(sidecar);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    auto pastTheAutoSave = [] {
        // A save may begin only after a delay, so asking isSaving() at once could pass before it
        // has started.
        QTest::qWait(1300);
        ASSERT_TRUE(QTest::qWaitFor([] { return !AutoSaveVmkManager::Instance()->isSaving(); }, 60000));
    };

    // An edit the sidecar has not had yet.
    LazyClipPtr const lazy(new TOVA::LazyClip(path, 2));
    boost::shared_ptr<TOVA::Clip> const edited = lazy->getClip();
    ASSERT_TRUE(edited);
    // Whatever loading set off has to finish before the edit, or it could be mistaken for a write
    // by the reload.
    pastTheAutoSave();
    edited->setAutoSaveEnabled(false);
    edited->getLookSettings()->Kelvin().setFromVariant(3200.0);

    binsApplication()->executeCommand(new RevertClipsCommand({lazy}));
    EXPECT_FLOAT_EQ(lazy->getClip()->getLookSettings()->Kelvin().getAsVariant().toFloat(), 5000.0f);
    // Whole bytes are compared, since a rewrite that kept Kelvin at 5000 would escape a check of
    // the value alone.
    QByteArray const reloaded = bytesOnDisk();
    pastTheAutoSave();
    EXPECT_EQ(bytesOnDisk(), reloaded) << "the reload wrote the sidecar";
    EXPECT_FLOAT_EQ(onDisk(), 5000.0f);

    stack().undo();
    EXPECT_FLOAT_EQ(lazy->getClip()->getLookSettings()->Kelvin().getAsVariant().toFloat(), 3200.0f);
    // The save comes some time after the undo, so the file is polled. Autosave is not switched off
    // on the clip here, unlike in the case without a sidecar save.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bytesOnDisk() != reloaded; }, 60000))
        << "the state the undo brought back never reached the sidecar";
    EXPECT_FLOAT_EQ(onDisk(), 3200.0f);
}
