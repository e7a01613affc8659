/*
 * Exercises storing and recalling pixel mask presets through the table model with real files, one
 * per camera PIN and image size, such as PIN42_64x32. The tests set a viewer clip, call
 * saveCameraPixelMasks or loadCameraPixelMasks, with a DialogAnswerer in place where a question is
 * expected, and then compare the clip's masks, the undo stack and the bytes on disk. The
 * enableLoadPresetButton signal serves as the sign that a save went through, so its spies are made
 * shortly before the save they judge.
 */
#include "PixelMaskTestSupport.h"

#include "support/FailingDisk.h"
#include "ui/grading/pixelmask/PixelMaskingTableModel.h"
#include "support/CapturingLogSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <boost/make_shared.hpp>

namespace {

using PixelMaskPreset = PixelMaskTest;

// A file that cannot be opened gives the same empty array as an empty file, so a caller that must
// tell the two apart needs a second check.
QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT leaves only this helper, so a caller goes on after a failed open. WriteOnly truncates
// an existing file.
void writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Lets an outside parser judge whether the file is well-formed. A missing xmllint, a crash, a
// timeout after ten minutes and a nonzero exit code all give false.
bool xmllintReads(QString const& path)
{
    QProcess lint;
    lint.start("xmllint", {"--noout", path});
    return lint.waitForFinished(600000) && lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

TEST_F(PixelMaskPreset, StoreAndRecallRoundTripAsOneUndoStep)
{
    PixelMaskingTableModel model;
    auto source = rawClip("PIN42");
    ASSERT_EQ(PixelMaskingTableModel::getCameraIdResolutionString(source), "PIN42_64x32");
    model.setViewerClip(source);
    model.addPixelMask(QPointF(3, 4));
    model.addPixelMask(QPointF(10, 11));
    model.enablePixelMaskChecked(1, false);
    EXPECT_FALSE(model.pixelMaskPresetExists(source));

    QSignalSpy recallEnabled(&model, &PixelMaskingTableModel::enableLoadPresetButton);
    model.saveCameraPixelMasks();
    QString const path = presetFolder() + "/PIN42_64x32";
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(recallEnabled.count(), 1);
    EXPECT_TRUE(recallEnabled.at(0).at(0).toBool());
    EXPECT_TRUE(model.pixelMaskPresetExists(source));
    EXPECT_TRUE(xmllintReads(path));
    QByteArray const stored = readAll(path);
    EXPECT_FALSE(stored.startsWith("<?xml")) << "no declaration";
    EXPECT_TRUE(stored.trimmed().startsWith(
        "<userpixelmask enabled=\"true\" mode=\"1\" clip_width=\"64\" clip_height=\"32\""))
        << stored.toStdString();
    EXPECT_TRUE(stored.contains("\n    <pixel enabled=\"false\" type=\"1\" x=\"10\" y=\"11\"/>"))
        << stored.toStdString();

    // Another clip of the same camera and size, with masks of its own.
    auto target = rawClip("PIN42");
    model.setViewerClip(target);
    // A mask that is not in the preset shows that recall replaces the list: merging would leave
    // three masks, not two.
    model.addPixelMask(QPointF(30, 20));
    int const before = stack().count();
    {
        DialogAnswerer ok(true);
        model.loadCameraPixelMasks();
        ASSERT_EQ(ok.shown.size(), 1);
        EXPECT_TRUE(
            ok.shown.at(0).contains("This will overwrite any current pixel masks. Do you wish to continue?"));
    }
    EXPECT_EQ(masksOf(target), (Masks{{3, 4, true}, {10, 11, false}}));
    ASSERT_EQ(stack().count(), before + 1);
    EXPECT_EQ(stack().text(before), "Load Camera Pixel Masks");
    stack().undo();
    EXPECT_EQ(masksOf(target), (Masks{{30, 20, true}}));
    stack().redo();
    EXPECT_EQ(masksOf(target), (Masks{{3, 4, true}, {10, 11, false}}));

    // An empty table asks nothing; Cancel on a full one changes nothing.
    auto empty = rawClip("PIN42");
    model.setViewerClip(empty);
    {
        DialogAnswerer ok(true);
        model.loadCameraPixelMasks();
        EXPECT_TRUE(ok.shown.isEmpty());
    }
    EXPECT_EQ(empty->getPixelMasks().size(), 2);
    // Down to one mask, so the counts tell the outcomes apart: a recall would bring back two,
    // Cancel leaves one.
    empty->removePixelMask(empty->getPixelMasks().first());
    {
        DialogAnswerer cancel(false);
        model.loadCameraPixelMasks();
        EXPECT_EQ(cancel.shown.size(), 1);
    }
    EXPECT_EQ(empty->getPixelMasks().size(), 1);
}

TEST_F(PixelMaskPreset, OverwriteAsksAndCancelKeepsTheOldFile)
{
    PixelMaskingTableModel model;
    auto clip = rawClip("PIN7");
    model.setViewerClip(clip);
    model.saveCameraPixelMasks(); // no masks: a root without children
    QString const path = presetFolder() + "/PIN7_64x32";
    QByteArray const first = readAll(path);
    EXPECT_FALSE(first.contains("<pixel"));
    EXPECT_TRUE(xmllintReads(path));

    model.addPixelMask(QPointF(1, 2));
    QSignalSpy recallEnabled(&model, &PixelMaskingTableModel::enableLoadPresetButton);
    {
        DialogAnswerer cancel(false);
        model.saveCameraPixelMasks();
        ASSERT_EQ(cancel.shown.size(), 1);
        EXPECT_TRUE(cancel.shown.at(0).contains("already exists.\n\nSaving will overwrite it."));
    }
    EXPECT_EQ(readAll(path), first);
    EXPECT_EQ(recallEnabled.count(), 0);
    {
        DialogAnswerer save(true);
        model.saveCameraPixelMasks();
    }
    EXPECT_TRUE(readAll(path).contains("x=\"1\" y=\"2\""));

    // Recalling the empty preset removes all masks; one undo brings them back.
    QFile::remove(path);
    // Puts back the bytes of the first save, a root with no pixel children. That counts as a
    // preset with zero masks, so recalling it clears the mask at 1,2.
    writeFile(path, first);
    {
        DialogAnswerer ok(true);
        model.loadCameraPixelMasks();
    }
    EXPECT_TRUE(clip->getPixelMasks().isEmpty());
    stack().undo();
    EXPECT_EQ(clip->getPixelMasks().size(), 1);
}

TEST_F(PixelMaskPreset, StoreOnAFailingDiskKeepsTheOldPresetOrNone)
{
    using pellix::test::FailingDisk;
    PixelMaskingTableModel model;
    auto clip = rawClip("PIN9");
    model.setViewerClip(clip);
    QString const folder = presetFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QString const path = folder + "/PIN9_64x32";
    // A few masks reach the disk in one write that falls short; many fail part-way.
    for (int const count : {1, 2000}) {
        // Starts from the masks already there, so the second round adds 1999 to the one from the
        // first. The coordinates fill rows of 64: n = 1999 gives 15,31, still inside the 64x32
        // picture.
        for (int n = int(clip->getPixelMasks().size()); n < count; ++n)
            model.addPixelMask(QPointF(n % 64, n / 64));
        ASSERT_EQ(clip->getPixelMasks().size(), count);
        for (QByteArray const& old : {QByteArray(), QByteArray("<userpixelmask/>\n")}) {
            for (FailingDisk kind : {FailingDisk::FileSizeLimit, FailingDisk::FullTmpfs}) {
                SCOPED_TRACE(count);
                SCOPED_TRACE(old.isEmpty() ? "no old preset" : "over an old preset");
                SCOPED_TRACE(kind == FailingDisk::FullTmpfs ? "in a full tmpfs" : "under a size limit");
                QFile::remove(path);
                // The callback makes no gtest assertions but returns a code for the first check
                // that fails; SaveHeld is reached only when all of them pass.
                int const code = pellix::test::runOnFailingDisk(kind, folder.toStdString(), [&] {
                    // The old preset has to be written in full before startFailing is called; the
                    // size comparison catches a short write.
                    if (!old.isEmpty()) {
                        QFile file(path);
                        if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size())
                            return int(pellix::test::OldFileNotWritten);
                    }
                    pellix::test::startFailing(kind, folder.toStdString());
                    QSignalSpy recallEnabled(&model, &PixelMaskingTableModel::enableLoadPresetButton);
                    {
                        DialogAnswerer save(true);
                        model.saveCameraPixelMasks();
                    }
                    if (recallEnabled.count() != 0)
                        return int(pellix::test::SaveSucceeded);
                    // Without an old preset the mere existence of a file counts as a change, which
                    // readAll could not show for an empty one; otherwise the bytes must match
                    // exactly.
                    if (old.isEmpty() ? QFileInfo::exists(path) : readAll(path) != old)
                        return int(pellix::test::OldFileChanged);
                    // Hidden files are listed too, so a temporary file with a leading dot is
                    // noticed. Apart from filler, only the old preset may remain.
                    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
                    left.removeAll("filler");
                    return left == (old.isEmpty() ? QStringList() : QStringList{"PIN9_64x32"})
                               ? int(pellix::test::SaveHeld)
                               : int(pellix::test::TemporaryLeft);
                });
                if (code == 77)
                    continue; // no rights to mount a private tmpfs
                EXPECT_EQ(code, pellix::test::SaveHeld);
            }
        }
    }
}

TEST_F(PixelMaskPreset, AClipWithoutAUsableKeyNeitherStoresNorRecalls)
{
    struct Case
    {
        char const* pin;
        char const* why;
    };
    // Joined to the preset folder, ../x would name x_64x32 one level up in Presets, the place
    // checked after the loop.
    for (Case const& c : {Case{"", "no PIN"}, Case{"../x", "a PIN that leaves the folder"},
                          Case{"a/b", "a PIN with a slash"}, Case{"a\\b", "a PIN with a backslash"}}) {
        SCOPED_TRACE(c.why);
        PixelMaskingTableModel model;
        auto clip = rawClip(c.pin);
        EXPECT_EQ(PixelMaskingTableModel::getCameraIdResolutionString(clip), "");
        model.setViewerClip(clip);
        model.addPixelMask(QPointF(1, 1));
        model.saveCameraPixelMasks();
        EXPECT_FALSE(model.pixelMaskPresetExists(clip));
        int const before = stack().count();
        model.loadCameraPixelMasks();
        EXPECT_EQ(stack().count(), before);
    }
    QStringList const presets = QDir(ZarnApplication::appSettingsPath() + "/Presets")
                                    .entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    // Checked once after all four cases. A folder that does not exist lists as empty, so an
    // untouched Presets passes, as does one holding just the preset folder.
    EXPECT_TRUE(presets.isEmpty() || presets == QStringList{"PixelMaskPresets"})
        << presets.join(",").toStdString();
    EXPECT_TRUE(QDir(presetFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ZarnApplication::appSettingsPath() + "/Presets/x_64x32"));
    EXPECT_EQ(PixelMaskingTableModel::getCameraIdResolutionString({}), "");
}

TEST_F(PixelMaskPreset, RecallReadsNestedPixelsSkipsOnesOutsideThePictureAndRefusesEntities)
{
    pellix::test::CapturingSink* log = nullptr;
    auto sink = boost::make_shared<pellix::test::CapturingSink>();
    log = sink.get();
    Logger::Instance().setLogLevel(11);
    Logger::Instance().addSink(sink);

    PixelMaskingTableModel model;
    auto clip = rawClip("PIN9");
    model.setViewerClip(clip);
    ASSERT_TRUE(QDir().mkpath(presetFolder()));
    QString const path = presetFolder() + "/PIN9_64x32";
    // Two pixels are out of range: -1, and 65546, which is 65536 + 10 and would pass as 10 if it
    // were cut to 16 bits before the range check. The value yes does not count as true, so 7,8
    // loads as disabled. The pixel after the closing root tag is neither loaded nor counted as
    // skipped.
    writeFile(path, "<userpixelmask enabled=\"true\" mode=\"1\">\n"
                    "  <pixel enabled=\"true\" type=\"1\" x=\"5\" y=\"6\"/>\n"
                    "  <group><pixel enabled=\"yes\" type=\"1\" x=\"7\" y=\"8\"/></group>\n"
                    "  <pixel enabled=\"true\" type=\"1\" x=\"65546\" y=\"1\"/>\n"
                    "  <pixel enabled=\"true\" type=\"1\" x=\"-1\" y=\"1\"/>\n"
                    "  <pixel enabled=\"true\" type=\"1\" x=\"5\" y=\"6\"/>\n"
                    "</userpixelmask>\n"
                    "<pixel enabled=\"true\" type=\"1\" x=\"9\" y=\"9\"/>\n");
    model.loadCameraPixelMasks();
    Masks const expected{{5, 6, true}, {7, 8, false}, {5, 6, true}};
    EXPECT_EQ(masksOf(clip), expected) << "duplicates load as records of their own; nothing after the root";
    EXPECT_TRUE(log->contains("Skipped 2 pixel mask(s) outside the 64x32 image"));

    // A file that declares entities is not read at all.
    writeFile(path, "<!DOCTYPE u [<!ENTITY a \"5\">]>\n<userpixelmask><pixel enabled=\"true\" type=\"1\" "
                    "x=\"&a;\" y=\"1\"/></userpixelmask>\n");
    // If the entity were expanded, x would be 5 and the recall would leave the single mask 5,1. An
    // unchanged count shows that no command touched the old masks.
    int const before = stack().count();
    {
        DialogAnswerer ok(true);
        model.loadCameraPixelMasks();
    }
    EXPECT_EQ(stack().count(), before);
    EXPECT_EQ(masksOf(clip), expected);
    EXPECT_TRUE(log->contains("declares entities"));

    // A broken-off file loads what came before the break, the old masks removed all the same.
    writeFile(path, "<userpixelmask><pixel enabled=\"true\" type=\"1\" x=\"2\" y=\"3\"/><pixel enab");
    {
        DialogAnswerer ok(true);
        model.loadCameraPixelMasks();
    }
    // The cut-off second element gives no mask, yet unlike the entity file this one still replaces
    // the three old masks with the one that was complete.
    EXPECT_EQ(masksOf(clip), (Masks{{2, 3, true}}));
    // The logger is reached through a shared instance, so the sink is taken off here; otherwise
    // messages of later tests would still go to it.
    Logger::Instance().removeAllSinks();
}

} // namespace
