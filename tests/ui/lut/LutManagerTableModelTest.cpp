/*
 * Exercises the LUT table model against real files, and the undoable command that removes a LUT.
 * Each test writes small cube files into temporary folders, points a model at one of them and
 * loads it, then compares the rows with what is on disk. The folders stand for the library, a
 * clip's sidecar folder and a place outside both, so copies between lists can be told from files
 * that were already there. Removal by index goes through the application's undo stack, where a
 * command keeps a backup file that undo restores from.
 */
#include "ui/lut/LutManagerCommands.h"
#include "ui/lut/LutManagerTableModel.h"

#include "support/CapturingLogSink.h"
#include "tests/ui/lut/LutUiTestApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The tag goes into the title line, so files written under different names differ in content and a
// copy can be traced to its source. Size 2 needs 2 * 2 * 2 = 8 rows of values.
QByteArray cubeBytes(QString const& tag)
{
    return "TITLE \"" + tag.toUtf8() +
           "\"\nLUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
}

// A file that cannot be opened reads as empty, so comparing with non-empty bytes also proves that
// the file exists.
QByteArray readAll(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LutModelTest : public ::testing::Test
{
protected:
    // Empty bytes mean the default cube tagged with the file name. Opening for writing truncates,
    // so writing a name again replaces the earlier content.
    QString write(QTemporaryDir const& dir, QString const& name, QByteArray const& bytes = {})
    {
        QString const path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.isEmpty() ? cubeBytes(name) : bytes);
        return path;
    }

    QStringList names(LutManagerTableModel const& model) const
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.data(model.index(row, 0), Qt::DisplayRole).toString();
        return out;
    }

    // The folder has to be set before loading, because loadLuts() reads whichever path the model
    // holds at that moment.
    static void load(LutManagerTableModel& model, QTemporaryDir const& dir)
    {
        model.setLutPath(dir.path());
        model.loadLuts();
    }

    // Declared first so that it is constructed before the temporary folders and destroyed after
    // them.
    WithLutUiApplication app;
    QTemporaryDir library;
    QTemporaryDir sidecar;
    QTemporaryDir outside;
};

TEST_F(LutModelTest, ListsCubeFilesInCollatedOrderByBaseName)
{
    for (char const* name : {"LUT10.cube", "LUT2.cube", "b.CUBE", "Day.print.cube", "notes.txt", "a.cube"})
        write(library, name);
    ASSERT_TRUE(QDir(library.path()).mkdir("sub.cube")); // folders are not left out
    LutManagerTableModel model;
    model.setLutPath(library.path());
    model.loadLuts();
    // The order ignores case and compares digits as numbers, which puts LUT2 before LUT10. The
    // shown name ends at the first dot, so Day.print.cube appears as "Day", and the suffix matches
    // in either case.
    EXPECT_EQ(names(model), (QStringList{"a", "b", "Day", "LUT2", "LUT10", "sub"}));
    EXPECT_EQ(model.getLut(model.index(2, 0)).path, library.filePath("Day.print.cube"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ToolTipRole).toString(), "a");
    // One past the last row is an invalid index, which gives an empty entry.
    EXPECT_TRUE(model.getLut(model.index(model.rowCount(), 0)).path.isEmpty());
    // No check state is offered until setSupportsCheckMarks(true) is called.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::CheckStateRole).isValid());

    model.setLutPath(library.filePath("missing"));
    model.loadLuts();
    EXPECT_EQ(model.rowCount(), 0);
}

// A name that is not UTF-8 cannot be reached through a QString path: the list leaves it out and the log
// names it, byte by byte.
TEST_F(LutModelTest, ANameThatIsNotUtf8IsLeftOutAndLogged)
{
    write(library, "good.cube");
    // The byte 0xe9 followed by a space is not valid UTF-8. The space also ends the hex escape,
    // which would otherwise take in any hex digit that came next. The file is created with open()
    // because QFile takes its name as a QString.
    QByteArray const raw = QFile::encodeName(library.path()) + "/caf\xe9 night.cube";
    int const fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    auto const sink = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(sink);
    LutManagerTableModel model;
    load(model, library);
    // The logger is a shared instance, so the sink is taken off before the checks and later tests
    // do not write to it.
    Logger::Instance().removeAllSinks();
    EXPECT_EQ(names(model), QStringList{"good"});
    EXPECT_EQ(sink->count(Logger::LevelWarning, "The LUT file \"caf\\xe9 night.cube\" in "), 1);
    EXPECT_EQ(sink->count(-1, "good.cube"), 0);
    ::unlink(raw.constData()); // the folder's own clean-up cannot name it
}

TEST_F(LutModelTest, WithoutAFolderTheListStaysEmptyAndRefusesFiles)
{
    QString const source = write(outside, "Stray.cube");
    QString const cwd = QDir::currentPath();
    // The working folder now holds a cube file. A model that treated its empty path as the current
    // folder would list Stray.cube, and one that joined path and name with a slash would copy it
    // to the root. The old folder is restored because the setting belongs to the whole process.
    QDir::setCurrent(outside.path());
    LutManagerTableModel model;
    model.loadLuts();
    model.addLut(source, true);
    QDir::setCurrent(cwd);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(QFileInfo::exists("/Stray.cube"));
}

TEST_F(LutModelTest, AddingCopiesOnceAndKeepsTheCheckedRow)
{
    write(library, "B.cube");
    write(library, "D.cube");
    LutManagerTableModel model;
    load(model, library);
    model.setCheckedLut("B.cube");
    ASSERT_EQ(model.checkedRow(), 0);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(234, 168, 49));
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::ForegroundRole).isValid());

    // A sorts before B and moves it from row 0 to row 1. The check has to follow the entry, not
    // the row number.
    model.addLut(write(outside, "A.cube"), false);
    EXPECT_EQ(names(model), (QStringList{"A", "B", "D"}));
    EXPECT_EQ(model.getCheckedLut().name, "B");
    EXPECT_EQ(readAll(library.filePath("A.cube")), cubeBytes("A.cube"));

    // The same file name again: nothing copied, nothing listed, but select checks the one there.
    QString const clash = write(outside, "D.cube", "other content");
    model.addLut(clash, true);
    EXPECT_EQ(names(model), (QStringList{"A", "B", "D"}));
    EXPECT_EQ(readAll(library.filePath("D.cube")), cubeBytes("D.cube"));
    EXPECT_EQ(model.getCheckedLut().name, "D");

    model.addLut(outside.filePath("Missing.cube"), true);
    EXPECT_EQ(model.rowCount(), 3);

    // C lands between B and D, so the newly checked row is 2 of A, B, C, D.
    model.addLut(write(outside, "C.cube"), true);
    EXPECT_EQ(model.getCheckedLut().path, library.filePath("C.cube"));
    EXPECT_EQ(model.checkedRow(), 2);
}

TEST_F(LutModelTest, CheckingByFileNameOrPath)
{
    write(library, "One.cube");
    write(library, "Two.cube");
    LutManagerTableModel model;
    load(model, library);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // A full path finds the row just as a bare file name does.
    model.setCheckedLut(library.filePath("Two.cube"));
    EXPECT_EQ(model.checkedRow(), 1);
    model.setChecked(1);
    EXPECT_EQ(changed.count(), 1); // already checked: nothing announced

    // None of these keys matches a file name: one is empty, one lacks the suffix and one is
    // unknown. Checking One.cube first gives every round a check to clear, so -1 cannot be left
    // over from the round before.
    for (QString const& key : {QString(), QString("Two"), QString("three.cube")}) {
        model.setCheckedLut("One.cube");
        model.setCheckedLut(key);
        EXPECT_EQ(model.checkedRow(), -1) << key.toStdString();
    }
    // The third argument of dataChanged lists the changed roles. The last signal comes from
    // clearing the check.
    auto const roles = changed.last().at(2).value<QVector<int>>();
    EXPECT_TRUE(roles.contains(Qt::UserRole));

    model.setSupportsCheckMarks(true);
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    // An edit reports success but leaves the name as it was, since names come from the files.
    EXPECT_TRUE(model.setData(model.index(0, 0), "Renamed", Qt::EditRole));
    EXPECT_EQ(names(model), (QStringList{"One", "Two"}));
}

TEST_F(LutModelTest, DropsCopyBetweenListsOnly)
{
    write(library, "Shared.cube");
    write(sidecar, "Clip.cube");
    LutManagerTableModel lib;
    load(lib, library);
    LutManagerTableModel side;
    load(side, sidecar);

    // The caller owns the mime data that mimeData() returns.
    std::unique_ptr<QMimeData> drag(side.mimeData({side.index(0, 0)}));
    ASSERT_TRUE(drag);
    EXPECT_TRUE(drag->hasFormat("application/tova/lutentry"));
    // A drop on the list the drag came from is accepted but adds no second row.
    EXPECT_TRUE(side.dropMimeData(drag.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_EQ(names(side), QStringList{"Clip"});

    // Even with a move action the file is copied: the source keeps both its file and its row.
    EXPECT_TRUE(lib.dropMimeData(drag.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_EQ(names(lib), (QStringList{"Clip", "Shared"}));
    EXPECT_EQ(readAll(library.filePath("Clip.cube")), cubeBytes("Clip.cube"));
    EXPECT_TRUE(QFileInfo::exists(sidecar.filePath("Clip.cube")));
    EXPECT_EQ(names(side), QStringList{"Clip"});

    QMimeData foreign;
    // The format name alone is not enough; a payload without an entry is refused.
    foreign.setData("application/tova/lutentry", QByteArray());
    EXPECT_FALSE(lib.dropMimeData(&foreign, Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_FALSE(lib.dropMimeData(nullptr, Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_EQ(lib.mimeData({}), nullptr);
    EXPECT_EQ(lib.mimeData({lib.index(5, 0)}), nullptr);
}

TEST_F(LutModelTest, RemovingByEntryTakesThatEntrysRow)
{
    write(library, "X.cube");
    write(library, "X.alt.cube");
    LutManagerTableModel model;
    load(model, library);
    // Both files share the base name X, so the row to remove has to be found by path. Matching on
    // the shown name could take the wrong one.
    ASSERT_EQ(names(model), (QStringList{"X", "X"}));
    LutEntry const alt = LutEntry::fromPath(library.filePath("X.alt.cube"));
    model.removeLut(alt);
    EXPECT_FALSE(QFileInfo::exists(alt.path));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.getLut(model.index(0, 0)).path, library.filePath("X.cube"));
}

class LutRemoveCommandTest : public LutModelTest
{
protected:
    QUndoStack& stack() { return lutUiApplication()->stack(); }
};

TEST_F(LutRemoveCommandTest, RemoveUndoRedoUndoRestoresTheBytes)
{
    // The padding makes the file over 100000 bytes, so the restore is tested on more than a few
    // lines.
    QByteArray const bytes = cubeBytes("Keep") + QByteArray(100000, '\n');
    QString const path = write(library, "Keep.cube", bytes);
    write(library, "Other.cube");
    LutManagerTableModel model;
    load(model, library);
    model.setCheckedLut("Other.cube");

    model.removeLut(model.index(0, 0));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), "Remove Lut");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(names(model), QStringList{"Other"});
    // Other moves from row 1 to row 0 when Keep goes, and its check moves with it.
    EXPECT_EQ(model.checkedRow(), 0);

    stack().undo();
    EXPECT_EQ(readAll(path), bytes);
    EXPECT_EQ(names(model), (QStringList{"Keep", "Other"}));
    EXPECT_EQ(model.getCheckedLut().name, "Other");
    stack().redo();
    EXPECT_FALSE(QFileInfo::exists(path));
    stack().undo();
    EXPECT_EQ(readAll(path), bytes);
    EXPECT_EQ(names(model), (QStringList{"Keep", "Other"}));

    stack().clear(); // the backup goes with the command
    // An index outside the list pushes no command, so the undo history stays empty.
    model.removeLut(model.index(5, 0));
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(LutRemoveCommandTest, UndoLeavesAFileThatAppearedAlone)
{
    QString const path = write(library, "Twice.cube");
    LutManagerTableModel model;
    load(model, library);
    model.removeLut(model.index(0, 0));
    // Another file now has the removed name. Undo must not overwrite it, and it does not bring the
    // row back either.
    write(library, "Twice.cube", "someone else's");
    stack().undo();
    EXPECT_EQ(readAll(path), "someone else's");
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(LutRemoveCommandTest, BackupsAreSeparateAndGoWithTheCommand)
{
    write(library, "Same.cube", "library bytes");
    write(sidecar, "Same.cube", "sidecar bytes");
    LutManagerTableModel lib;
    load(lib, library);
    LutManagerTableModel side;
    load(side, sidecar);
    // These commands are never pushed on the stack, so the test owns them and decides when each
    // one is destroyed. The backup is made by redo(), not on construction, hence the empty path
    // before it.
    std::unique_ptr<LutManagerCommands::RemoveLutCommand> first(
        LutManagerCommands::makeRemoveLutCommand(&lib, lib.getLut(lib.index(0, 0)), nullptr));
    std::unique_ptr<LutManagerCommands::RemoveLutCommand> second(
        LutManagerCommands::makeRemoveLutCommand(&side, side.getLut(side.index(0, 0)), nullptr));
    EXPECT_TRUE(first->backupPath().isEmpty());
    first->redo();
    second->redo();
    ASSERT_NE(first->backupPath(), second->backupPath());
    EXPECT_TRUE(QFileInfo(first->backupPath()).fileName().startsWith("Lut"));
    EXPECT_TRUE(first->backupPath().endsWith(".cube"));
    EXPECT_EQ(readAll(first->backupPath()), "library bytes");
    EXPECT_EQ(readAll(second->backupPath()), "sidecar bytes");
    second->undo();
    EXPECT_EQ(readAll(sidecar.filePath("Same.cube")), "sidecar bytes");
    QString const backup = first->backupPath();
    // Destroying a command that was not undone deletes its backup and leaves the LUT removed.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_FALSE(QFileInfo::exists(library.filePath("Same.cube")));
}

TEST_F(LutRemoveCommandTest, NoBackupMeansNothingIsDeleted)
{
    QString const path = write(library, "Precious.cube");
    LutManagerTableModel model;
    load(model, library);
    QByteArray const oldTmp = qgetenv("TMPDIR");
    // Qt takes its temporary folder from TMPDIR on Unix. A missing folder and a plain file both
    // make the backup fail, and removal has to stop before deleting the original.
    for (QString const& tmp : {outside.filePath("no/such/folder"), write(outside, "a-file")}) {
        qputenv("TMPDIR", QFile::encodeName(tmp));
        model.removeLut(model.index(0, 0));
    }
    qputenv("TMPDIR", oldTmp);
    // A null value means the variable was not set at all, which differs from being set to an empty
    // string.
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    EXPECT_EQ(readAll(path), cubeBytes("Precious.cube"));
    EXPECT_EQ(names(model), QStringList{"Precious"});
}

TEST_F(LutRemoveCommandTest, UndoAfterTheListMovedOnRestoresTheFileOnly)
{
    QString const path = write(sidecar, "ClipA.cube");
    write(outside, "ClipB.cube");
    LutManagerTableModel model;
    load(model, sidecar);
    model.removeLut(model.index(0, 0));
    // The model now lists another folder. Undo still writes the file back to its old place, but a
    // row for it would be wrong here.
    model.setLutPath(outside.path());
    model.loadLuts();
    stack().undo();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(names(model), QStringList{"ClipB"});
}

} // namespace
