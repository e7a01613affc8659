// A project damaged as a disk or another tool damages one (an entry rewritten whole, its checksum made
// anew) opened in the assembled window: the box names the damaged part and what it kept, two Ctrl+S keep
// the damaged file as its backup, and the project opened again in a new process says nothing, holds every
// slug, and keeps the backup through one more save. Each step runs in a process of its own; what it saved
// is read back with Python's zipfile and unzip.
#include "MainWindowFixture.h"
#include "ProjectOpenSteps.h"

#include "clip/SyncedSoundFault.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/FileStamp.h"
#include "look/ClipLookSettings.h"
#include "support/ChildRun.h"
#include "support/SyncedSoundRecords.h"
#include "support/ZipEntries.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/timeline/timeline_win.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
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
// The name the file is opened by, as the command line hands it on, and the folder it is given in.
char const* const kDamageGiven = "PELLIX_PROJECT_DAMAGE_GIVEN";
char const* const kDamageFrom = "PELLIX_PROJECT_DAMAGE_FROM";
char const* const kShortChild = "PELLIX_PROJECT_SHORT_CLIP_CHILD";
char const* const kShortStep = "PELLIX_PROJECT_SHORT_CLIP_STEP";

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

// The synced clip graded at 3200 K in the root bin ("c1"), a second clip of the same file at 7500 K beside it
// ("c2"), the bin "Dailies" ("b1") holding the bin "Selects" ("b2") with a third at 5000 K, and the
// sequence "Edit" of the first two, saved as the window saves a project.
void saveGradedProject(QString const& file, QString const& folder)
{
    QString const sound = folder + QStringLiteral("/sound/S012_T003.WAV");
    pellix::test::writePipWav(sound, {5, 17, 40}, 25);
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.fpsNumerator = 25;
    spec.fpsDenominator = 1;
    spec.absTimecodeStart = 3600 * 25;
    spec.uuidSeed = 2140;
    boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clipWithoutVmk(
        QString::fromStdString(pellix::test::makeK7QClip((folder + "/card").toStdString(), spec, 100)), 2);
    ASSERT_TRUE(clip && clip->is_loaded());
    clip->getBaseAudio()->setExternalAudioFile(sound, QString(), 48000, 25, 0);
    auto const graded = [&](float kelvin, QString const& name, QString const& id) {
        boost::shared_ptr<TOVA::Clip> const copy = clip->copy(true, false);
        copy->getLookSettings()->Kelvin().set(kelvin);
        copy->setName(name);
        copy->setId(id);
        return copy;
    };
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(
        TIMELINE::TimeLine_Core::ClipList{graded(3200.0f, "First", "s1"), graded(7500.0f, "Second", "s2")},
        false);
    timeline->setId(QStringLiteral("edit"));
    timeline->setName(QStringLiteral("Edit"));
    auto const bin = [](QString const& name, QString const& id) {
        auto const made = ZarnProject::ProjectClipAccess::makeBin(name);
        made->setId(id);
        return ZarnProject::ProjectClipAccess::wrap(made, 2);
    };
    auto const add = [](ZarnProject::LazyClipPtr const& parent, ZarnProject::LazyClipPtr const& entry) {
        parent->toBinClip()->appendClip(entry);
        entry->setParent(parent);
    };
    ZarnProject::LazyClipPtr const root = bin(QStringLiteral("Project"), QStringLiteral("root"));
    auto const settings = boost::make_shared<ZarnProject::ProjectSettings>();
    settings->timelineView.activeSequenceId = QStringLiteral("edit");
    settings->timelineView.openSequenceIds = QStringList{QStringLiteral("edit")};
    root->toBinClip()->setProjectSettings(settings);
    add(root, ZarnProject::ProjectClipAccess::wrap(graded(3200.0f, "First", "c1"), 2));
    add(root, ZarnProject::ProjectClipAccess::wrap(graded(7500.0f, "Second", "c2"), 2));
    ZarnProject::LazyClipPtr const dailies = bin(QStringLiteral("Dailies"), QStringLiteral("b1"));
    add(root, dailies);
    ZarnProject::LazyClipPtr const selects = bin(QStringLiteral("Selects"), QStringLiteral("b2"));
    add(dailies, selects);
    add(selects, ZarnProject::ProjectClipAccess::wrap(graded(5000.0f, "Third", "c3"), 2));
    add(root, ZarnProject::ProjectClipAccess::wrap(boost::make_shared<TOVA::SequenceClip>(timeline), 2));
    ZarnProject::ProjectSaver saver;
    saver.saveZip(file, root);
    ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join('\n').toStdString();
}

// Each index of a saved project and each entry in it, in the archive's order, as Python's zipfile reads
// them: the entry's values but its id, and of its sidecar the white balance and the points. Below the root
// folder; track folders, named by ids made anew, read "*".
QString entriesOf(QString const& file)
{
    QRegularExpression const uuid(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    std::vector<ZipEntry> const entries = pellix::test::zipEntries(file);
    QStringList lines;
    for (ZipEntry const& index : entries) {
        if (!index.name.endsWith(QLatin1String("/index.xml")) &&
            !index.name.endsWith(QLatin1String("/index2.xml")))
            continue;
        QString const folder = index.name.section(QLatin1Char('/'), 0, -2);
        QString const shown = QString(folder.section(QLatin1Char('/'), 1)).replace(uuid, QStringLiteral("*"));
        QXmlStreamReader reader(index.bytes);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            QStringList values;
            QString id;
            for (QXmlStreamAttribute const& a : reader.attributes()) {
                // The window shows the root bin expanded, and gives a bin entry it never opened the frame
                // size 0 by 0: neither is what the cases look at.
                bool const noSize =
                    (a.name() == QLatin1String("listwidth") || a.name() == QLatin1String("listheight")) &&
                    a.value() == QLatin1String("0");
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
                else if (a.name() != QLatin1String("expanded") && !noSize)
                    values << a.name() + QLatin1Char('=') + a.value();
            }
            QString line =
                shown + QStringLiteral(" <") + reader.name() + QStringLiteral("> ") + values.join(' ');
            if (reader.name() == QLatin1String("child") && !id.isEmpty()) {
                QXmlStreamReader sidecar(pellix::test::zipEntry(entries, folder + '/' + id + ".VMK"));
                QMap<QString, QString> told;
                while (!sidecar.atEnd())
                    if (sidecar.readNext() == QXmlStreamReader::StartElement) {
                        QString const name = sidecar.name().toString();
                        if ((name == QLatin1String("kelvin") || name == QLatin1String("in") ||
                             name == QLatin1String("out")) &&
                            !told.contains(name))
                            told[name] = sidecar.attributes().value(QLatin1String("value")).toString();
                    }
                for (auto i = told.cbegin(); i != told.cend(); ++i)
                    line += QLatin1Char(' ') + i.key() + QStringLiteral(":") + i.value();
            }
            lines << line;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// The one line of `text` that holds `with`, by its place.
int lineWith(QStringList const& lines, QString const& with)
{
    int found = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(with)) {
            EXPECT_EQ(found, -1) << with.toStdString() << " is on more than one line";
            found = i;
        }
    EXPECT_GE(found, 0) << with.toStdString() << " is on no line";
    return found;
}

// In the one line that holds `with`, `from` replaced by `to`.
void editLine(QString& text, QString const& with, QString const& from, QString const& to)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    int const at = lineWith(lines, with);
    ASSERT_GE(at, 0);
    ASSERT_EQ(lines[at].count(from), 1) << lines[at].toStdString();
    lines[at].replace(from, to);
    text = lines.join(QLatin1Char('\n'));
}

// The one line that holds `with` moved to just after the one that holds `after`.
void moveLine(QString& text, QString const& with, QString const& after)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    int const from = lineWith(lines, with);
    ASSERT_GE(from, 0);
    QString const line = lines.takeAt(from);
    int const to = lineWith(lines, after);
    ASSERT_GE(to, 0);
    lines.insert(to + 1, line);
    text = lines.join(QLatin1Char('\n'));
}

// The `number`th (from 1) entry element of an index, whatever its name.
QByteArray& nthEntryIn(QByteArray& index, int number, int& at, int& length)
{
    at = -1;
    for (int i = 0; i < number; ++i) {
        // "<child" or a misspelling of it, never the list's own "<children".
        do
            at = index.indexOf("<chi", at + 1);
        while (at >= 0 && index.mid(at, 9) == "<children");
    }
    length = at < 0 ? 0 : index.indexOf("/>", at) + 2 - at;
    return index;
}

// One text of the `number`th entry of an index replaced.
void replaceInEntry(QByteArray& index, int number, QByteArray const& from, QByteArray const& to)
{
    int at = 0;
    int length = 0;
    nthEntryIn(index, number, at, length);
    ASSERT_GE(at, 0) << index.constData();
    QByteArray entry = index.mid(at, length);
    ASSERT_EQ(entry.count(from), 1) << from.constData() << " in " << entry.constData();
    entry.replace(from, to);
    index.replace(at, length, entry);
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
    // quitting, which a saved project does without a question. A save that takes a while shows its progress
    // box, and the window has the keyboard again once the box is gone.
    static void saveAndQuit(WiredWindow& w, QString const& file, int times)
    {
        w->show();
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(pellix::test::processUntil(
                [&] { return QApplication::activeWindow() == w.window.get(); }, 60000))
                << "before Ctrl+S " << i + 1 << " the window does not have the keyboard";
            FileStamp const before = FileStamp::of(file);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get(),
                            Qt::Key_S, Qt::ControlModifier);
            ASSERT_TRUE(pellix::test::processUntil([&] { return !(FileStamp::of(file) == before); }, 60000))
                << "Ctrl+S " << i + 1 << " wrote nothing";
        }
        EXPECT_TRUE(w->close());
    }

    static void runStep(QString const& step, QString const& file, QStringList const& said,
                        QString const& tracks, QString const& given = QString(),
                        QString const& from = QString())
    {
        pellix::test::ChildRun const run = pellix::test::runCaseInChild(
            kDamageChild, QStringLiteral("MainWindowProjectDamageTest.OneStepInTheWindow"),
            {{QString::fromLatin1(kDamageStep), step},
             {QString::fromLatin1(kDamageFile), file},
             {QString::fromLatin1(kDamageSaid), said.join(QLatin1Char('\n'))},
             {QString::fromLatin1(kDamageTracks), tracks},
             {QString::fromLatin1(kDamageGiven), given},
             {QString::fromLatin1(kDamageFrom), from}});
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

    // What a case does to the saved project's entries (with the sequence's track ids), what the load box then
    // says, what the window shows of the sequence, and what its saved file holds other than the whole one,
    // as `entriesOf` reads them.
    struct EntryCase
    {
        char const* name;
        std::function<void(std::vector<ZipEntry>&, QStringList const&)> edit;
        QStringList said;
        QString tracks;
        std::function<void(QString&)> saved; // from what the whole project's file holds; none when the same
    };

    // The case through the window, as `runCase`, on the graded project; each save read back entry by entry.
    void runEntryCase(EntryCase const& c)
    {
        SCOPED_TRACE(c.name);
        QString const folder =
            QString::fromStdString(dir.path()) + QLatin1Char('/') + QString::fromLatin1(c.name);
        QString const file = folder + QStringLiteral("/project.plx");
        ASSERT_NO_FATAL_FAILURE(saveGradedProject(file, folder));
        QString expected = entriesOf(file);
        if (c.saved) {
            ASSERT_NO_FATAL_FAILURE(c.saved(expected));
        }
        std::vector<ZipEntry> entries = pellix::test::zipEntries(file);
        QStringList const tracks =
            trackIdsIn(entryNamed(entries, QStringLiteral("project.plx/edit/index.xml")).bytes);
        ASSERT_EQ(tracks.size(), 3);
        ASSERT_NO_FATAL_FAILURE(c.edit(entries, tracks));
        pellix::test::writeZipEntries(file, entries);
        QByteArray const damaged = fileBytes(file);
        QStringList said = c.said;
        said << QStringLiteral(
            "The first save keeps the file as it is now beside it, as \"project.plx.bak\"");
        QFileInfo const info(file);
        auto const expectSavedWhole = [&] {
            QStringList names;
            for (ZipEntry const& entry : pellix::test::zipEntries(file))
                names << entry.name;
            EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
                << names.join('\n').toStdString();
            EXPECT_EQ(entriesOf(file).toStdString(), expected.toStdString());
            EXPECT_EQ(QDir(info.absolutePath()).entryList({info.fileName() + ".bak*"}, QDir::Files),
                      QStringList{info.fileName() + ".bak"});
            EXPECT_EQ(fileBytes(file + ".bak"), damaged) << "the backup is not the damaged file";
        };
        runStep(QStringLiteral("damaged"), file, said, c.tracks);
        expectSavedWhole();
        runStep(QStringLiteral("reopen"), file, {}, c.tracks);
        expectSavedWhole();
    }
};

std::vector<QString> const Cut{"0-100 25-124", "0-100 25-124"};

} // namespace

TEST_F(MainWindowProjectDamageTest, OneStepInTheWindow)
{
    if (!std::getenv(kDamageChild))
        GTEST_SKIP() << "a step of the cases below";
    QString const file = damageVariable(kDamageFile);
    QString const given = damageVariable(kDamageGiven);
    WiredWindow w;
    w.start();
    // A name given on the command line reaches the window as the program got it, in the folder it started in.
    auto const open = [&](QString* warning) {
        if (given.isEmpty()) {
            openProjectInWindow(w, file, warning);
            return;
        }
        pellix::test::ModalScript script;
        if (warning)
            script.then([warning](QWidget* dialog) {
                if (dialog->windowTitle() != QStringLiteral("Warning Loading Project"))
                    return false;
                *warning = pellix::test::dialogText(dialog);
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                return true;
            });
        ASSERT_TRUE(QDir::setCurrent(damageVariable(kDamageFrom)));
        plxApplication()->openFile(given);
        if (warning) {
            ASSERT_TRUE(pellix::test::processUntil([&] { return script.done(); }, 60000));
        }
        ZarnTovaProjectPtr project;
        ASSERT_TRUE(pellix::test::processUntil(
            [&] {
                project = w->getBrowserView()->getBinBrowserWidget()->getActiveProject();
                return project && !project->getPath().isEmpty();
            },
            60000));
        EXPECT_TRUE(QFileInfo(project->getPath()).isAbsolute()) << project->getPath().toStdString();
        EXPECT_EQ(QFileInfo(project->getPath()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    };
    if (damageVariable(kDamageStep) == QLatin1String("damaged")) {
        QString warning;
        ASSERT_NO_FATAL_FAILURE(open(&warning));
        for (QString const& line : damageVariable(kDamageSaid).split(QLatin1Char('\n')))
            EXPECT_TRUE(warning.contains(line)) << "the box lacks\n"
                                                << line.toStdString() << "\nit says\n"
                                                << warning.toStdString();
        EXPECT_FALSE(warning.contains(QStringLiteral("holds frames"))) << warning.toStdString();
        EXPECT_EQ(shownTrackKinds(w), damageVariable(kDamageTracks));
        saveAndQuit(w, file, 2);
    } else {
        ASSERT_NO_FATAL_FAILURE(open(nullptr));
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

// An entry of the graded project whose kind or element name does not read, one in a second list, a slug's
// start or a sound slug's mask that does not read, a clip or slug given another's id and the index of a bin
// with a bin inside it cut short: the box names each with what it was, the window shows the rest as the
// file holds it, and what Ctrl+S writes, read back entry by entry, holds every clip's own look and place.
TEST_F(MainWindowProjectDamageTest, AnEntryThatDoesNotReadWholeIsNamedAndKept)
{
    if (std::getenv(kDamageChild))
        GTEST_SKIP() << "the child's own run";
    auto const root = [](std::vector<ZipEntry>& entries) -> QByteArray& {
        return entryNamed(entries, QStringLiteral("project.plx/index.xml")).bytes;
    };
    auto const track = [](std::vector<ZipEntry>& entries, QString const& id) -> QByteArray& {
        return entryNamed(entries, "project.plx/edit/" + id + "/index.xml").bytes;
    };
    std::vector<EntryCase> const cases = {
        {"clip-kind",
         [&](std::vector<ZipEntry>& entries, QStringList const&) {
             replaceInEntry(root(entries), 1, "type=\"clip\"", "type=\"cIip\"");
         },
         {"Entry 1 of the bin \"Project\" (the clip First) does not read whole: its kind reads \"cIip\". It "
          "was "
          "read as a clip, as it names a clip's path."},
         "V2 A2 A2",
         {}},
        {"bin-element",
         [&](std::vector<ZipEntry>& entries, QStringList const&) {
             replaceInEntry(root(entries), 3, "<child", "<chiId");
         },
         {"Entry 3 of the bin \"Project\" (the bin in its folder b1) does not read whole: it is written as "
          "<chiId> rather than <child>. It was read as a bin."},
         "V2 A2 A2",
         {}},
        {"picture-slug-kind",
         [&](std::vector<ZipEntry>& entries, QStringList const& tracks) {
             replaceInEntry(track(entries, tracks[0]), 2, "type=\"clip\"", "type=\"Clip\"");
         },
         {"Entry 2 of track 1 of the sequence \"Edit\" (edit), the clip Second, does not read whole: its "
          "kind "
          "reads \"Clip\". It was read as a picture clip, as its path and its track give."},
         "V2 A2 A2",
         {}},
        {"sound-slug-kind",
         [&](std::vector<ZipEntry>& entries, QStringList const& tracks) {
             replaceInEntry(track(entries, tracks[1]), 2, "type=\"audioclip\"", "type=\"audioclip \"");
         },
         {"Entry 2 of track 2 of the sequence \"Edit\" (edit), the clip S012_T003_ch1, does not read whole: "
          "its "
          "kind reads \"audioclip \". It was read as a sound clip, as its path and its track give."},
         "V2 A2 A2",
         {}},
        {"second-list",
         [&](std::vector<ZipEntry>& entries, QStringList const&) {
             QByteArray& index = root(entries);
             int at = 0;
             int length = 0;
             nthEntryIn(index, 2, at, length);
             QByteArray const entry = index.mid(at, length);
             index.remove(at, length);
             replaceOnce(index, "</children>",
                         "</children>\n    <children>\n        " + entry + "\n    </children>");
         },
         {"Entry 4 of the bin \"Project\" (the clip Second) does not read whole: it stands in a list of "
          "entries "
          "after the first. It was read as a clip."},
         "V2 A2 A2",
         [](QString& saved) { moveLine(saved, "name=Second type=clip", " <child> type=sequence"); }},
        {"picture-start",
         [&](std::vector<ZipEntry>& entries, QStringList const& tracks) {
             replaceInEntry(track(entries, tracks[0]), 2, "start=\"100\"", "start=\"1OO\"");
         },
         {"Entry 2 of track 1 of the sequence \"Edit\" (edit), the clip Second, does not read whole: its "
          "\"start\" reads \"1OO\". It was placed at frame 100, where its end and its length put it."},
         "V2 A2 A2",
         {}},
        {"sound-mask",
         [&](std::vector<ZipEntry>& entries, QStringList const& tracks) {
             replaceInEntry(track(entries, tracks[1]), 1, "\" sluggroup=", ".\" sluggroup=");
         },
         {"Entry 1 of track 2 of the sequence \"Edit\" (edit), the clip S012_T003_ch1, does not read whole: "
          "its "
          "\"audiomask\" reads \"1.\". It plays every channel of its file."},
         "V2 A2 A2",
         [](QString& saved) {
             editLine(saved, "name=S012_T003_ch1 start=0 end=100", "audiomask=1 ", "audiomask=-1 ");
         }},
        {"clip-id",
         [&](std::vector<ZipEntry>& entries, QStringList const&) {
             replaceInEntry(root(entries), 2, "id=\"c2\"", "id=\"c1\"");
         },
         {"Entry 2 of the bin \"Project\" (the clip Second) has the id c1 of another item of its bin, and "
          "the "
          "project holds no sidecar of its own under it: it was loaded without one, with an id of its own "
          "now (",
          "); it takes the sidecar beside its media, if any."},
         "V2 A2 A2",
         [](QString& saved) {
             // Its own look is in the backup; the first clip's is not given to it.
             editLine(saved, "name=Second type=clip", "kelvin:7500.00000", "kelvin:5600.00000");
         }},
        {"slug-id",
         [&](std::vector<ZipEntry>& entries, QStringList const& tracks) {
             QByteArray& index = track(entries, tracks[2]);
             QStringList const ids = trackIdsIn(index);
             ASSERT_EQ(ids.size(), 2);
             replaceInEntry(index, 2, "id=\"" + ids[1].toUtf8() + "\"", "id=\"" + ids[0].toUtf8() + "\"");
         },
         {"The clip S012_T003_ch2 at frames 100 to 199 of track 3 of the sequence \"Edit\" (edit) has the "
          "id ",
          " of another slug of its track, and the project holds no sidecar of its own under it: it was "
          "loaded "
          "without one, with an id of its own now (",
          "); its source range and look went with it: it plays from the clip's first frame, as shot."},
         "V2 A2 A2",
         [](QString& saved) {
             editLine(saved, "name=S012_T003_ch2 start=100 end=200", "in:25 out:124", "in:0 out:99");
         }},
        {"slug-group-below-zero",
         [&](std::vector<ZipEntry>& entries, QStringList const& tracks) {
             replaceInEntry(track(entries, tracks[1]), 1, "sluggroup=\"1\"", "sluggroup=\"-1\"");
         },
         {"Entry 1 of track 2 of the sequence \"Edit\" (edit), the clip S012_T003_ch1, does not read whole: "
          "its "
          "\"sluggroup\" reads \"-1\". It is linked to no other slug."},
         "V2 A2 A2",
         [](QString& saved) {
             // A group of its own, as the box said; the damaged file keeps the one it had.
             editLine(saved, "name=S012_T003_ch1 start=0 end=100", "sluggroup=1 ", "sluggroup=3 ");
         }},
        {"slug-end-beyond-its-cut",
         [&](std::vector<ZipEntry>& entries, QStringList const& tracks) {
             replaceInEntry(track(entries, tracks[0]), 2, "end=\"200\"", "end=\"2147483647\"");
         },
         {"Entry 2 of track 1 of the sequence \"Edit\" (edit), the clip Second, does not read whole: its "
          "\"end\" "
          "reads \"2147483647\", where its cut plays 100 frames. It ends at frame 200, where its start and "
          "its "
          "length put it."},
         "V2 A2 A2",
         {}},
        {"track-locked-maybe",
         [&](std::vector<ZipEntry>& entries, QStringList const& tracks) {
             replaceOnce(track(entries, tracks[0]), "track_locked=\"false\"", "track_locked=\"maybe\"");
         },
         {"Track 1 of the sequence \"Edit\" (edit) does not read whole: its \"track_locked\" reads "
          "\"maybe\". It was "
          "left unlocked."},
         "V2 A2 A2",
         {}},
        {"sequence-rate-beyond-any",
         [&](std::vector<ZipEntry>& entries, QStringList const&) {
             replaceOnce(entryNamed(entries, QStringLiteral("project.plx/edit/index.xml")).bytes,
                         "<metadata audio_layout=", "<metadata frame_rate=\"4294967295/1\" audio_layout=");
         },
         {"The index of the sequence \"Edit\" (edit) does not read whole: its \"frame_rate\" reads "
          "\"4294967295/1\". It runs at the rate of its first clip."},
         "V2 A2 A2",
         {}},
        {"clip-sidecar-twice",
         [&](std::vector<ZipEntry>& entries, QStringList const&) {
             // As a zip tool writes an entry it updates: a second copy after the others.
             ZipEntry updated = entryNamed(entries, QStringLiteral("project.plx/c1.VMK"));
             ASSERT_TRUE(updated.bytes.contains("<kelvin type=\"float\" value=\"3200.00000\"/>"));
             updated.bytes.replace("<kelvin type=\"float\" value=\"3200.00000\"/>",
                                   "<kelvin type=\"float\" value=\"4100.00000\"/>");
             entries.push_back(updated);
         },
         {"The project holds the sidecar project.plx/c1.VMK 2 times for 1 entry of that id: the clip First "
          "was loaded with the last."},
         "V2 A2 A2",
         [](QString& saved) {
             editLine(saved, "name=First type=clip", "kelvin:3200.00000", "kelvin:4100.00000");
         }},
        {"slug-sidecar-twice",
         [&](std::vector<ZipEntry>& entries, QStringList const& tracks) {
             QStringList const ids = trackIdsIn(track(entries, tracks[0]));
             ASSERT_FALSE(ids.isEmpty());
             ZipEntry updated = entryNamed(entries, "project.plx/edit/" + tracks[0] + "/" + ids[0] + ".VMK");
             ASSERT_TRUE(updated.bytes.contains("<kelvin type=\"float\" value=\"3200.00000\"/>"));
             updated.bytes.replace("<kelvin type=\"float\" value=\"3200.00000\"/>",
                                   "<kelvin type=\"float\" value=\"4100.00000\"/>");
             entries.push_back(updated);
         },
         {" 2 times for 1 entry of that id: the clip First at frames 0 to 99 of track 1 of the sequence "
          "\"Edit\" (edit) was loaded with the last."},
         "V2 A2 A2",
         [](QString& saved) {
             editLine(saved, "name=First start=", "kelvin:3200.00000", "kelvin:4100.00000");
         }},
        {"nested-index-cut",
         [&](std::vector<ZipEntry>& entries, QStringList const&) {
             QByteArray& index = entryNamed(entries, QStringLiteral("project.plx/b1/index.xml")).bytes;
             int const at = index.indexOf("<child id=\"b2\"");
             ASSERT_GE(at, 0) << index.constData();
             index.truncate(at + 8);
         },
         {"The index file of the bin \"Dailies\" (its folder b1 in the bin \"Project\") is damaged: none of "
          "its "
          "entries reads before the damage, and the bins and sequences in its folder come back; what else it "
          "listed is lost.",
          "The bin \"Selects\" (its folder b2) was listed by no entry of the bin \"Dailies\": it was added "
          "at "
          "the bin's end."},
         "V2 A2 A2",
         {}},
    };
    for (EntryCase const& c : cases)
        runEntryCase(c);
}

// The damaged project named as a user names it on the command line, from another folder: relative, through
// "..", with "//", through a linked folder, and through a link and "..", which the kernel takes from the
// link's target.
// The box promises the backup, two Ctrl+S keep it, and a fresh process opening it by the same name keeps it
// through one more save.
TEST_F(MainWindowProjectDamageTest, ADamagedProjectKeepsItsBackupHoweverItIsNamed)
{
    if (std::getenv(kDamageChild))
        GTEST_SKIP() << "the child's own run";
    struct Naming
    {
        char const* name;
        // The folder it is opened from and the name given, from the project's folder.
        std::function<QPair<QString, QString>(QString const&)> given;
    };
    std::vector<Naming> const namings = {
        {"relative", [](QString const& folder) { return qMakePair(folder, QStringLiteral("project.plx")); }},
        {"parent",
         [](QString const& folder) {
             QDir().mkpath(folder + "/below");
             return qMakePair(folder + "/below", QStringLiteral("../project.plx"));
         }},
        {"dot-dot-in-full",
         [](QString const& folder) {
             QDir().mkpath(folder + "/below");
             return qMakePair(QDir::rootPath(), folder + "/below/../project.plx");
         }},
        {"double-slash",
         [](QString const& folder) {
             QString const parent = QFileInfo(folder).path();
             return qMakePair(parent, QFileInfo(folder).fileName() + "//project.plx");
         }},
        {"linked-folder",
         [](QString const& folder) {
             QString const parent = QFileInfo(folder).path();
             QFile::link(folder, parent + "/linked-folder-link");
             return qMakePair(parent, QStringLiteral("linked-folder-link/project.plx"));
         }},
        {"link-then-dot-dot",
         [](QString const& folder) {
             // "hop/.." is the parent of hop's target, the project's folder, not the folder hop is in.
             QDir().mkpath(folder + "/inner");
             QDir().mkpath(folder + "/elsewhere");
             QFile::link(folder + "/inner", folder + "/elsewhere/hop");
             return qMakePair(folder + "/elsewhere", QStringLiteral("hop/../project.plx"));
         }},
    };
    for (Naming const& naming : namings) {
        SCOPED_TRACE(naming.name);
        QString const folder =
            QString::fromStdString(dir.path()) + QStringLiteral("/named-") + QString::fromLatin1(naming.name);
        QString const file = folder + QStringLiteral("/project.plx");
        QString const sound = folder + QStringLiteral("/sound/S012_T003.WAV");
        pellix::test::writePipWav(sound, {5, 17, 40}, 25);
        ASSERT_TRUE(pellix::test::saveSyncedProject(file, folder + "/card", sound, 25, 25, 2140, true));
        std::vector<ZipEntry> entries = pellix::test::zipEntries(file);
        QStringList const tracks =
            trackIdsIn(entryNamed(entries, QStringLiteral("project.plx/edit/index.xml")).bytes);
        ASSERT_EQ(tracks.size(), 3);
        replaceOnce(entryNamed(entries, "project.plx/edit/" + tracks[2] + "/index.xml").bytes,
                    "track_type=\"1\"", "track_type=\"l\"");
        pellix::test::writeZipEntries(file, entries);
        QByteArray const damaged = fileBytes(file);
        QPair<QString, QString> const given = naming.given(folder);
        ASSERT_EQ(QFileInfo(QDir(given.first), given.second).canonicalFilePath(),
                  QFileInfo(file).canonicalFilePath());
        Damage const c{nullptr, nullptr, QString(), Cut};
        runStep(QStringLiteral("damaged"), file,
                {"its kind reads \"l\"",
                 "The first save keeps the file as it is now beside it, as \"project.plx.bak\""},
                "V1 A1 A1", given.second, given.first);
        expectSaved(file, damaged, c);
        runStep(QStringLiteral("reopen"), file, {}, "V1 A1 A1", given.second, given.first);
        expectSaved(file, damaged, c);
    }
}

namespace {

// The sequence "Edit" of a 144-frame clip and the 240-frame clip "Cut" after it (frames 144 to 383), each a
// K7Q clip in `card`, saved as the window saves a project.
void saveCutProject(QString const& file, QString const& card, std::uint64_t cutFrames)
{
    k7q::ClipSpec first = pellix::test::tinySpec();
    first.uuidSeed = 2441;
    k7q::ClipSpec second = pellix::test::tinySpec();
    second.clip = first.clip + 1;
    second.uuidSeed = 2442;
    auto const open = [&](k7q::ClipSpec const& spec, std::uint64_t frames, QString const& name) {
        boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clipWithoutVmk(
            QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), spec, frames)), 2);
        EXPECT_TRUE(clip && clip->is_loaded());
        clip->setName(name);
        return clip;
    };
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(
        TIMELINE::TimeLine_Core::ClipList{open(first, 144, "Lead"), open(second, cutFrames, "Cut")}, false);
    timeline->setId(QStringLiteral("edit"));
    timeline->setName(QStringLiteral("Edit"));
    auto const bin = ZarnProject::ProjectClipAccess::makeBin(QStringLiteral("Project"));
    bin->setId(QStringLiteral("root"));
    auto const root = ZarnProject::ProjectClipAccess::wrap(bin, 2);
    auto const settings = boost::make_shared<ZarnProject::ProjectSettings>();
    settings->timelineView.activeSequenceId = QStringLiteral("edit");
    settings->timelineView.openSequenceIds = QStringList{QStringLiteral("edit")};
    root->toBinClip()->setProjectSettings(settings);
    auto const sequence =
        ZarnProject::ProjectClipAccess::wrap(boost::make_shared<TOVA::SequenceClip>(timeline), 2);
    root->toBinClip()->appendClip(sequence);
    sequence->setParent(root);
    ZarnProject::ProjectSaver saver;
    saver.saveZip(file, root);
    EXPECT_FALSE(saver.foundError()) << saver.getErrorMessages().join('\n').toStdString();
}

// Of the picture slug named "Cut" in a saved project: its start and end in its track's index, and the in and
// out its sidecar holds, read from the file with the archive reader of the tests.
QString savedCut(QString const& file)
{
    std::vector<ZipEntry> const entries = pellix::test::zipEntries(file);
    for (ZipEntry const& index : entries) {
        if (!index.name.startsWith(QLatin1String("project.plx/edit/")) ||
            !index.name.endsWith(QLatin1String("/index.xml")) || index.name.count('/') != 3)
            continue;
        QXmlStreamReader reader(index.bytes);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement ||
                reader.name() != QLatin1String("child") ||
                reader.attributes().value(QLatin1String("name")) != QLatin1String("Cut"))
                continue;
            QXmlStreamAttributes const a = reader.attributes();
            QString const folder = index.name.section(QLatin1Char('/'), 0, -2);
            QXmlStreamReader sidecar(pellix::test::zipEntry(
                entries, folder + '/' + a.value(QLatin1String("id")).toString() + ".VMK"));
            QString in, out;
            while (!sidecar.atEnd())
                if (sidecar.readNext() == QXmlStreamReader::StartElement) {
                    QString& value = sidecar.name() == QLatin1String("in") ? in : out;
                    if ((sidecar.name() == QLatin1String("in") || sidecar.name() == QLatin1String("out")) &&
                        value.isEmpty())
                        value = sidecar.attributes().value(QLatin1String("value")).toString();
                }
            return QStringLiteral("start %1 end %2 in %3 out %4")
                .arg(a.value(QLatin1String("start")).toString(), a.value(QLatin1String("end")).toString(), in,
                     out);
        }
    }
    return QStringLiteral("no slug named Cut");
}

} // namespace

// The step of the case below in a fresh window: the project opened, what the window shows of the slug "Cut"
// checked, and one Ctrl+S.
TEST_F(MainWindowProjectDamageTest, OneShortClipStepInTheWindow)
{
    if (!std::getenv(kShortChild))
        GTEST_SKIP() << "a step of the case below";
    QString const file = damageVariable(kDamageFile);
    bool const shortNow = damageVariable(kShortStep) == QLatin1String("short");
    WiredWindow w;
    w.start();
    QString warning;
    ASSERT_NO_FATAL_FAILURE(openProjectInWindow(w, file, shortNow ? &warning : nullptr));
    if (shortNow) {
        EXPECT_TRUE(warning.contains(QStringLiteral(
            "The clip Cut at frames 144 to 383 of track 1 of the sequence \"Edit\" (edit) is shorter than "
            "its "
            "cut: its file holds frames 0 to 11 and the cut plays it to frame 239. The cut is kept")))
            << warning.toStdString();
        EXPECT_FALSE(warning.contains(QStringLiteral("The first save keeps"))) << warning.toStdString();
    }
    timeline_win* const timeline = Access::timelineWindow(*w.window);
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = timeline ? timeline->getTimeLine() : nullptr;
    ASSERT_TRUE(sequence);
    TIMELINE::SlugList const slugs = sequence->getTracks().front()->getSlugs();
    ASSERT_EQ(slugs.size(), 2);
    TIMELINE::SlugPtr const cut = slugs.back();
    EXPECT_EQ(cut->Start(), 144u);
    EXPECT_EQ(cut->End(), 384u);
    ASSERT_TRUE(cut->getClip());
    EXPECT_EQ(cut->getClip()->fileHoldsFrame(239), !shortNow);
    EXPECT_EQ(TOVA::lookFault(*cut->getClip())
                  .contains(QStringLiteral("cannot be rendered: its file holds frames 0 "
                                           "to 11 and the cut plays it to frame 239")),
              shortNow);
    ZarnTovaProjectPtr const project = w->getBrowserView()->getBinBrowserWidget()->getActiveProject();
    EXPECT_FALSE(project->isModified()) << "the open changed the project";
    saveAndQuit(w, file, 1);
}

// A slug of a 240-frame clip at frames 144 to 383, its clip's file replaced by a 12-frame clip of its name:
// the project opens with the box naming it, the slug keeps its place and length, a render of it is refused,
// and Ctrl+S writes the cut as it was; the whole clip put back, the project opens with the cut whole.
TEST_F(MainWindowProjectDamageTest, AClipFoundShorterThanItsCutKeepsTheCut)
{
    if (std::getenv(kShortChild) || std::getenv(kDamageChild))
        GTEST_SKIP() << "the child's own run";
    QString const folder = QString::fromStdString(dir.path()) + QStringLiteral("/short-clip");
    QString const file = folder + QStringLiteral("/project.plx");
    ASSERT_NO_FATAL_FAILURE(saveCutProject(file, folder + "/card", 240));
    QString const whole = savedCut(file);
    ASSERT_EQ(whole, QStringLiteral("start 144 end 384 in 0 out 239"));
    // The same clips again, the second one 12 frames long, in the first card's place.
    ASSERT_NO_FATAL_FAILURE(saveCutProject(folder + "/other.plx", folder + "/short-card", 12));
    ASSERT_TRUE(QDir(folder).rename("card", "whole-card"));
    ASSERT_TRUE(QDir(folder).rename("short-card", "card"));
    auto const step = [&](QString const& name) {
        pellix::test::ChildRun const run = pellix::test::runCaseInChild(
            kShortChild, QStringLiteral("MainWindowProjectDamageTest.OneShortClipStepInTheWindow"),
            {{QString::fromLatin1(kShortStep), name}, {QString::fromLatin1(kDamageFile), file}});
        ASSERT_TRUE(run.finished) << name.toStdString();
        EXPECT_EQ(run.exitCode, 0) << name.toStdString() << ":\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
    };
    step(QStringLiteral("short"));
    EXPECT_EQ(savedCut(file), whole);
    EXPECT_FALSE(QFileInfo::exists(file + ".bak"));
    ASSERT_TRUE(QDir(folder).rename("card", "short-card"));
    ASSERT_TRUE(QDir(folder).rename("whole-card", "card"));
    step(QStringLiteral("whole"));
    EXPECT_EQ(savedCut(file), whole);
}
