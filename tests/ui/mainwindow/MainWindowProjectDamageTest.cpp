// A project damaged as a disk or another tool damages one (an entry rewritten whole, its checksum made
// anew) opened in the assembled window: the box names the damaged part and what it kept, two Ctrl+S keep
// the damaged file as its backup, and the project opened again in a new process says nothing, holds every
// slug, and keeps the backup through one more save. Each step runs in a process of its own; what it saved
// is read back with Python's zipfile and unzip.
#include "MainWindowFixture.h"
#include "ProjectOpenSteps.h"

#include "core/FileStamp.h"
#include "support/ChildRun.h"
#include "support/SyncedSoundRecords.h"
#include "support/ZipEntries.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/timeline/timeline_win.h"

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace mainwindowtest;
using pellix::test::ZipEntry;

char const* const kDamageChild = "PELLIX_PROJECT_DAMAGE_CHILD";
char const* const kDamageStep = "PELLIX_PROJECT_DAMAGE_STEP";
char const* const kDamageFile = "PELLIX_PROJECT_DAMAGE_FILE";
char const* const kDamageSaid = "PELLIX_PROJECT_DAMAGE_SAID";
char const* const kDamageTracks = "PELLIX_PROJECT_DAMAGE_TRACKS";

QString damageVariable(char const* name)
{
    return QString::fromUtf8(std::getenv(name));
}

QByteArray fileBytes(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The kind and slug count of each track of the sequence the window shows.
QString shownTrackKinds(WiredWindow& w)
{
    timeline_win* const timeline = Access::timelineWindow(*w.window);
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = timeline ? timeline->getTimeLine() : nullptr;
    QStringList tracks;
    if (sequence)
        for (TIMELINE::TrackPtr const& track : sequence->getTracks())
            tracks << QStringLiteral("%1%2")
                          .arg(track->trackType() == TIMELINE::TrackAudio ? 'A' : 'V')
                          .arg(track->numSlugs());
    return tracks.join(' ');
}

// The ids of a sequence's tracks in its index's order.
QStringList trackIdsIn(QByteArray const& index)
{
    QStringList ids;
    QXmlStreamReader reader(index);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("child"))
            ids << reader.attributes().value(QLatin1String("id")).toString();
    return ids;
}

ZipEntry& entryNamed(std::vector<ZipEntry>& entries, QString const& name)
{
    for (ZipEntry& entry : entries)
        if (entry.name == name)
            return entry;
    ADD_FAILURE() << "no entry " << name.toStdString();
    static ZipEntry none;
    return none;
}

void replaceOnce(QByteArray& bytes, QByteArray const& from, QByteArray const& to)
{
    ASSERT_EQ(bytes.count(from), 1) << from.constData() << " in " << bytes.constData();
    bytes.replace(from, to);
}

class MainWindowProjectDamageTest : public MainWindowTest
{
protected:
    // What a case does to the saved project's entries, given the sequence's track ids, and what the load box
    // then says (one text a line) and the window shows of the sequence.
    struct Damage
    {
        std::function<void(std::vector<ZipEntry>&, QStringList const&)> edit;
        std::function<QStringList(QStringList const&)> said;
        QString tracks;
        std::vector<QString> soundSlugs; // as the saved file holds them
    };

    // Ctrl+S where the user's focus is, `times` times, each waited for until the file is a new one; then
    // quitting, which a saved project does without a question.
    static void saveAndQuit(WiredWindow& w, QString const& file, int times)
    {
        w->show();
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        for (int i = 0; i < times; ++i) {
            FileStamp const before = FileStamp::of(file);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get(),
                            Qt::Key_S, Qt::ControlModifier);
            ASSERT_TRUE(pellix::test::processUntil([&] { return !(FileStamp::of(file) == before); }, 60000))
                << "Ctrl+S " << i + 1 << " wrote nothing";
        }
        EXPECT_TRUE(w->close());
    }

    static void runStep(QString const& step, QString const& file, QStringList const& said,
                        QString const& tracks)
    {
        pellix::test::ChildRun const run = pellix::test::runCaseInChild(
            kDamageChild, QStringLiteral("MainWindowProjectDamageTest.OneStepInTheWindow"),
            {{QString::fromLatin1(kDamageStep), step},
             {QString::fromLatin1(kDamageFile), file},
             {QString::fromLatin1(kDamageSaid), said.join(QLatin1Char('\n'))},
             {QString::fromLatin1(kDamageTracks), tracks}});
        ASSERT_TRUE(run.finished) << step.toStdString();
        EXPECT_EQ(run.exitCode, 0) << step.toStdString() << ":\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
    }

    // What the saved file holds, read by other readers: every name once, the sound slugs as expected, and
    // beside it the damaged file as its only backup.
    static void expectSaved(QString const& file, QByteArray const& damaged, Damage const& c)
    {
        QStringList names;
        for (ZipEntry const& entry : pellix::test::zipEntries(file))
            names << entry.name;
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
            << names.join('\n').toStdString();
        EXPECT_EQ(pellix::test::soundSlugsIn(file), c.soundSlugs);
        QFileInfo const info(file);
        EXPECT_EQ(QDir(info.absolutePath()).entryList({info.fileName() + ".bak*"}, QDir::Files),
                  QStringList{info.fileName() + ".bak"});
        EXPECT_EQ(fileBytes(file + ".bak"), damaged) << "the backup is not the damaged file";
    }

    // The case through the window: a project made, damaged, opened with its box and saved twice, then opened
    // again in a new process, saved once more and read back.
    void runCase(char const* name, Damage const& c)
    {
        SCOPED_TRACE(name);
        QString const folder =
            QString::fromStdString(dir.path()) + QLatin1Char('/') + QString::fromLatin1(name);
        QString const file = folder + QStringLiteral("/project.plx");
        QString const sound = folder + QStringLiteral("/sound/S012_T003.WAV");
        pellix::test::writePipWav(sound, {5, 17, 40}, 25);
        ASSERT_TRUE(pellix::test::saveSyncedProject(file, folder + "/card", sound, 25, 25, 2140, true));
        std::vector<ZipEntry> entries = pellix::test::zipEntries(file);
        QStringList const tracks =
            trackIdsIn(entryNamed(entries, QStringLiteral("project.plx/edit/index.xml")).bytes);
        ASSERT_EQ(tracks.size(), 3);
        ASSERT_NO_FATAL_FAILURE(c.edit(entries, tracks));
        pellix::test::writeZipEntries(file, entries);
        QByteArray const damaged = fileBytes(file);
        QStringList said = c.said(tracks);
        said << QStringLiteral(
            "The first save keeps the file as it is now beside it, as \"project.plx.bak\"");

        runStep(QStringLiteral("damaged"), file, said, c.tracks);
        expectSaved(file, damaged, c);
        runStep(QStringLiteral("reopen"), file, {}, c.tracks);
        expectSaved(file, damaged, c);
    }
};

std::vector<QString> const Cut{"0-100 25-124", "0-100 25-124"};

} // namespace

TEST_F(MainWindowProjectDamageTest, OneStepInTheWindow)
{
    if (!std::getenv(kDamageChild))
        GTEST_SKIP() << "a step of the cases below";
    QString const file = damageVariable(kDamageFile);
    WiredWindow w;
    w.start();
    if (damageVariable(kDamageStep) == QLatin1String("damaged")) {
        QString warning;
        ASSERT_NO_FATAL_FAILURE(openProjectInWindow(w, file, &warning));
        for (QString const& line : damageVariable(kDamageSaid).split(QLatin1Char('\n')))
            EXPECT_TRUE(warning.contains(line)) << "the box lacks\n"
                                                << line.toStdString() << "\nit says\n"
                                                << warning.toStdString();
        EXPECT_FALSE(warning.contains(QStringLiteral("holds frames"))) << warning.toStdString();
        EXPECT_EQ(shownTrackKinds(w), damageVariable(kDamageTracks));
        saveAndQuit(w, file, 2);
    } else {
        ASSERT_NO_FATAL_FAILURE(openProjectInWindow(w, file, nullptr));
        EXPECT_EQ(shownTrackKinds(w), damageVariable(kDamageTracks));
        saveAndQuit(w, file, 1);
    }
}

// The kind of the last sound track changed by one byte, and the picture track marked as sound: each opens as
// its clips are, with every slug and its sidecar.
TEST_F(MainWindowProjectDamageTest, ATrackWhoseKindDoesNotReadKeepsItsSlugs)
{
    if (std::getenv(kDamageChild))
        GTEST_SKIP() << "the child's own run";
    runCase("sound-kind",
            {[](std::vector<ZipEntry>& entries, QStringList const& tracks) {
                 replaceOnce(entryNamed(entries, "project.plx/edit/" + tracks[2] + "/index.xml").bytes,
                             "track_type=\"1\"", "track_type=\"l\"");
             },
             [](QStringList const&) {
                 return QStringList{
                     "Track 3 of the sequence \"Edit\" (edit) does not say whether it holds "
                     "pictures or sound (its kind reads \"l\"): it was opened as a sound track, as "
                     "its clips are."};
             },
             "V1 A1 A1", Cut});
    runCase("picture-kind",
            {[](std::vector<ZipEntry>& entries, QStringList const& tracks) {
                 replaceOnce(entryNamed(entries, "project.plx/edit/" + tracks[0] + "/index.xml").bytes,
                             "track_type=\"0\"", "track_type=\"1\"");
             },
             [](QStringList const&) {
                 return QStringList{"Track 1 of the sequence \"Edit\" (edit) is marked as a sound track but "
                                    "holds picture clips only: it was opened as a picture track."};
             },
             "V1 A1 A1", Cut});
}

// A bin listed under the sequence's id before the sequence's own entry, and the picture track's entry
// naming a sound track's folder: the entry is left out, the part whose folder it named keeps its place, and
// the picture track no entry names comes back with its slug.
TEST_F(MainWindowProjectDamageTest, ARepeatedOrCrossedIdLosesNothing)
{
    if (std::getenv(kDamageChild))
        GTEST_SKIP() << "the child's own run";
    runCase("bin-under-sequence-id",
            {[](std::vector<ZipEntry>& entries, QStringList const&) {
                 replaceOnce(entryNamed(entries, "project.plx/index.xml").bytes,
                             "<child id=\"edit\" type=\"sequence\" />",
                             "<child id=\"edit\" type=\"bin\" />\n<child id=\"edit\" type=\"sequence\" />");
             },
             [](QStringList const&) {
                 return QStringList{
                     "An entry of the bin \"Project\" lists edit as a bin, but its folder holds a "
                     "sequence: the entry was left out."};
             },
             "V1 A1 A1", Cut});
    runCase(
        "track-names-another",
        {[](std::vector<ZipEntry>& entries, QStringList const& tracks) {
             replaceOnce(entryNamed(entries, "project.plx/edit/index.xml").bytes,
                         "<child id=\"" + tracks[0].toUtf8() + "\" />",
                         "<child id=\"" + tracks[1].toUtf8() + "\" />");
         },
         [](QStringList const& tracks) {
             return QStringList{
                 QStringLiteral("Track 2 of the sequence \"Edit\" (edit) names the folder %1 of track 1 "
                                "again: it was left out.")
                     .arg(tracks[1]),
                 QStringLiteral("A picture track of the sequence \"Edit\" (edit) that no entry lists (its "
                                "folder %1) was added to it.")
                     .arg(tracks[0])};
         },
         "V1 A1 A1", Cut});
}

// A track's index cut in half, and a sound slug's own sidecar cut in half: the track opens empty and the
// slug as shot, each named with what went with it, and the damaged file stays beside the project through
// every later save.
TEST_F(MainWindowProjectDamageTest, ADamagedIndexOrSidecarKeepsItsBackupThroughLaterSaves)
{
    if (std::getenv(kDamageChild))
        GTEST_SKIP() << "the child's own run";
    runCase(
        "index-cut",
        {[](std::vector<ZipEntry>& entries, QStringList const& tracks) {
             QByteArray& index = entryNamed(entries, "project.plx/edit/" + tracks[2] + "/index.xml").bytes;
             index.truncate(index.size() / 2);
         },
         [](QStringList const& tracks) {
             return QStringList{QStringLiteral("Track 3 of the sequence \"Edit\" (edit) was left empty: its "
                                               "index file %1/index.xml is damaged.")
                                    .arg(tracks[2])};
         },
         "V1 A1 A0",
         {"0-100 25-124"}});
    runCase(
        "slug-sidecar-cut",
        {[](std::vector<ZipEntry>& entries, QStringList const& tracks) {
             QString const folder = "project.plx/edit/" + tracks[1] + "/";
             for (ZipEntry& entry : entries)
                 if (entry.name.startsWith(folder) && entry.name.endsWith(".VMK"))
                     entry.bytes.truncate(entry.bytes.size() / 2);
         },
         [](QStringList const& tracks) {
             return QStringList{
                 QStringLiteral(" at frames 0 to 99 of track 2 of the sequence \"Edit\" (edit) was loaded "
                                "without its sidecar: project.plx/edit/%1/")
                     .arg(tracks[1]),
                 QStringLiteral(".VMK is damaged; its source range and look went with it: it plays from the "
                                "clip's first frame, as shot.")};
         },
         "V1 A1 A1",
         {"0-100 0-99", "0-100 25-124"}});
}
