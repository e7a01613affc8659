// Project files and folders on disk: what outside zip and XML tools read, round trips, and saves that
// fail or are killed halfway.
#include "ProjectTestTree.h"

#include "core/FileStamp.h"
#include "project/FileBackupUtilities.h"
#include "project/ProjectBundleFactory.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "project/ProjectZipBundle.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace projecttest;

namespace {

QByteArray run(QString const& program, QStringList const& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(600000);
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

QByteArray sidecarOf(LazyClipPtr const& entry)
{
    QByteArray bytes;
    ProjectClipAccess::heldSidecar(*entry, bytes);
    return bytes;
}

// The reloaded example tree: ids, names, paths, starts, sidecar bytes and groups.
void expectExampleTree(Loaded const& loaded, QString const& rootId)
{
    ASSERT_TRUE(loaded.root) << loaded.errors.join("\n").toStdString();
    EXPECT_TRUE(loaded.errors.isEmpty());
    auto const root = loaded.root->toBinClip();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "Project");
    EXPECT_EQ(root->getId(), rootId);
    EXPECT_EQ(root->getRating(), 4);
    TOVA::BinClip::BinViewSettings const& view = root->getViewSettings();
    EXPECT_EQ(view.tableColumns, (QStringList{"Name", "Duration"}));
    EXPECT_EQ(view.viewType, "list");
    EXPECT_TRUE(view.expanded);
    EXPECT_EQ(loaded.settings->timelineView.openSequenceIds, (QStringList{"seq", "other"}));
    EXPECT_EQ(loaded.settings->colorScienceVersion, 2);
    EXPECT_EQ(loaded.settings->binCounter, 1);
    EXPECT_EQ(loaded.settings->sequenceCounter, 1);
    KeyStoreStruct key;
    ASSERT_TRUE(loaded.settings->keyStore.getKey("zeta", key));
    EXPECT_EQ(key.privateKey, "priv-z");

    QList<LazyClipPtr> const contents = root->getContents();
    ASSERT_EQ(contents.size(), 3);
    EXPECT_EQ(contents[0]->getId(), "clipA");
    EXPECT_EQ(contents[0]->getPath(), "/media/A001.K7Q");
    EXPECT_EQ(contents[0]->getName(), "A001");
    EXPECT_FALSE(contents[0]->isClipLoaded());
    EXPECT_EQ(sidecarOf(contents[0]), "<sidecar version='2.0' a='1'/>");
    auto const sub = contents[1]->toBinClip();
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->getId(), "sub");
    EXPECT_EQ(sub->name(), "Sub bin");
    ASSERT_EQ(sub->getContents().size(), 1);
    EXPECT_EQ(sidecarOf(sub->getContents().first()), "<sidecar version='2.0' b='2'/>");
    EXPECT_EQ(contents[1]->getParent(), loaded.root);
    auto const sequenceClip = contents[2]->toSequenceClip();
    ASSERT_TRUE(sequenceClip);
    EXPECT_EQ(contents[2]->getId(), "seq");
    SequenceRecord const sequence = ProjectTimelineAccess::read(*sequenceClip);
    EXPECT_EQ(sequence.id, "seq");
    EXPECT_EQ(sequence.name, "Edit 1");
    EXPECT_EQ(sequence.audioLayout, 3);
    ASSERT_EQ(sequence.tracks.size(), 2); // an audio track is added to a sequence without one
    TrackRecord const& video = sequence.tracks.first();
    EXPECT_EQ(video.id, "trackV");
    EXPECT_TRUE(video.locked);
    EXPECT_EQ(sequence.tracks.at(1).type, 1);
    ASSERT_EQ(video.slugs.size(), 2);
    EXPECT_EQ(video.slugs[0].id, "slugC");
    ASSERT_TRUE(video.slugs[0].clip);
    EXPECT_EQ(video.slugs[0].clip->path(), "/media/C001.K7Q");
    EXPECT_EQ(video.slugs[0].clip->name(), "C001");
    EXPECT_EQ(video.slugs[0].start, 10);
    EXPECT_FALSE(video.slugs[1].clip);
    EXPECT_EQ(video.slugs[1].start, 100);
    // The gap keeps its length: 48 frames.
    EXPECT_EQ(video.slugs[1].end, 148);
    EXPECT_NE(video.slugs[0].group, video.slugs[1].group);
    EXPECT_EQ(sequenceClip->getSequence()->getSlugGroupManager()->getSlugGroups().size(), 2);
}

class ProjectFileTest : public ::testing::Test
{
protected:
    QString path(QString const& name) const { return m_dir.filePath(name); }

    void save(ExampleTree& tree, QString const& file, QStringList* errors = nullptr)
    {
        ProjectSaver saver;
        saver.saveZip(file, tree.root);
        if (errors)
            *errors = saver.getErrorMessages();
        else
            EXPECT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
    }

    QTemporaryDir m_dir;
};

TEST_F(ProjectFileTest, ZipToolsReadTheExampleProjectAndItReloads)
{
    ExampleTree tree;
    QString const file = path("Example.plx");
    save(tree, file);

    QStringList const names = QString::fromUtf8(run("zipinfo", {"-1", file})).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(names,
              (QStringList{"Example.plx/clipA.VMK", "Example.plx/sub/clipB.VMK", "Example.plx/sub/index.xml",
                           "Example.plx/seq/trackV/slugC.VMK", "Example.plx/seq/trackV/index.xml",
                           "Example.plx/seq/index.xml", "Example.plx/index.xml"}));
    QString const today = QLocale::c().toString(QDate::currentDate(), "yy-MMM-dd");
    QStringList const lines = QString::fromUtf8(run("zipinfo", {file})).split('\n', Qt::SkipEmptyParts);
    int entries = 0;
    for (QString const& line : lines) {
        if (!line.contains("Example.plx/"))
            continue;
        ++entries;
        EXPECT_TRUE(line.contains(" stor ")) << line.toStdString();
        EXPECT_TRUE(line.contains(today)) << line.toStdString();
    }
    EXPECT_EQ(entries, 7);
    int code = -1;
    run("unzip", {"-t", file}, &code);
    EXPECT_EQ(code, 0);
    for (QString const& name : names) {
        if (!name.endsWith("index.xml"))
            continue;
        QString const extracted = path(QString(name).replace('/', '_'));
        QFile out(extracted);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(run("unzip", {"-p", file, name}));
        out.close();
        run("xmllint", {"--noout", extracted}, &code);
        EXPECT_EQ(code, 0) << name.toStdString();
    }
    expectExampleTree(loadProject(file, true), "Example.plx");
}

// Names outside ASCII carry the UTF-8 flag, so other tools read them as written; ASCII names stay as they
// were.
TEST_F(ProjectFileTest, EntryNamesOutsideAsciiReadBackInOtherTools)
{
    ExampleTree tree;
    QString const file = path(QStringLiteral("D\u00EDa.plx"));
    save(tree, file);
    QString const script = QStringLiteral("import sys,zipfile\n"
                                          "z=zipfile.ZipFile(sys.argv[1])\n"
                                          "for i in z.infolist(): print(i.filename, i.flag_bits & 0x800)\n");
    int code = -1;
    QStringList const lines =
        QString::fromUtf8(run("python3", {"-c", script, file}, &code)).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines.contains(QStringLiteral("D\u00EDa.plx/index.xml 2048")))
        << lines.join('|').toStdString();
    for (QString const& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("D\u00EDa.plx/")) && line.endsWith(" 2048"))
            << line.toStdString();
    Loaded const loaded = loadProject(file, true);
    ASSERT_TRUE(loaded.root) << loaded.errors.join("\n").toStdString();
    EXPECT_EQ(loaded.root->toBinClip()->getContents().size(), 3);

    save(tree, path("Ascii.plx"));
    QString const ascii = QString::fromUtf8(run("python3", {"-c", script, path("Ascii.plx")}));
    EXPECT_TRUE(ascii.contains("Ascii.plx/index.xml 0\n")) << ascii.toStdString();
}

// Each slug as a text of its track, id, kind, path, name and start, and the group it is in, numbered by
// first appearance.
QStringList describeTimeline(boost::shared_ptr<TOVA::SequenceClip> const& sequence)
{
    QStringList lines;
    QList<void const*> groups;
    SequenceRecord const record = ProjectTimelineAccess::read(*sequence);
    lines << record.id + " " + record.name + " " + QString::number(record.audioLayout);
    for (TrackRecord const& track : record.tracks)
        for (SlugRecord const& slug : track.slugs) {
            if (!groups.contains(slug.group))
                groups << slug.group;
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 group %8")
                         .arg(track.id, QString::number(track.type), track.locked ? "locked" : "open",
                              slug.id,
                              slug.clip ? slug.clip->path() + " " + slug.clip->name() : QString("gap"))
                         .arg(slug.start)
                         .arg(slug.clip ? QString::number(slug.clip->getClipType())
                                        : QString::number(slug.end))
                         .arg(groups.indexOf(slug.group));
        }
    return lines;
}

// Every entry of a project file by its name below the root folder. A sidecar gets a new edit id each time
// it is written; that id is blanked.
QMap<QString, QString> entriesOf(QString const& file)
{
    static QRegularExpression const editId(
        QStringLiteral("(<edits>\\s*<primary type=\"guid\" value=\"|<edit id=\")[^\"]*"));
    QMap<QString, QString> entries;
    for (QString const& name :
         QString::fromUtf8(run("zipinfo", {"-1", file})).split('\n', Qt::SkipEmptyParts))
        entries.insert(name.section('/', 1),
                       QString::fromUtf8(run("unzip", {"-p", file, name})).replace(editId, "\\1"));
    return entries;
}

TEST_F(ProjectFileTest, TimelinesRoundTripWithTheirGroups)
{
    ExampleTree tree;
    tree.addLinkedAudio();
    save(tree, path("Linked.plx"));
    Loaded const loaded = loadProject(path("Linked.plx"), true);
    ASSERT_TRUE(loaded.root) << loaded.errors.join("\n").toStdString();
    boost::shared_ptr<TOVA::SequenceClip> const sequence =
        loaded.root->toBinClip()->getContentAt(2)->toSequenceClip();
    ASSERT_TRUE(sequence);
    QStringList const before = describeTimeline(tree.sequence);
    EXPECT_EQ(describeTimeline(sequence), before);
    EXPECT_EQ(before.size(), 5);
    // slugC and slugD are linked, the gap and slugE stand alone.
    EXPECT_TRUE(before.at(1).endsWith("group 0") && before.at(3).endsWith("group 0"))
        << before.join("\n").toStdString();
    EXPECT_EQ(sequence->getSequence()->getSlugGroupManager()->getSlugGroups().size(), 3);

    // Saving what was loaded and loading it again changes nothing more.
    ASSERT_TRUE(QDir().mkpath(path("again")) && QDir().mkpath(path("third")));
    ExampleTree again;
    again.root = loaded.root;
    save(again, path("again/Linked.plx"));
    Loaded const reloaded = loadProject(path("again/Linked.plx"), true);
    ASSERT_TRUE(reloaded.root);
    EXPECT_EQ(describeTimeline(reloaded.root->toBinClip()->getContentAt(2)->toSequenceClip()), before);
    ExampleTree third;
    third.root = reloaded.root;
    save(third, path("third/Linked.plx"));
    QMap<QString, QString> const second = entriesOf(path("again/Linked.plx"));
    EXPECT_EQ(second.size(), 10);
    EXPECT_EQ(second.value("clipA.VMK"), "<sidecar version='2.0' a='1'/>");
    QMap<QString, QString> const thirdEntries = entriesOf(path("third/Linked.plx"));
    EXPECT_EQ(thirdEntries.keys(), second.keys());
    for (auto entry = second.cbegin(); entry != second.cend(); ++entry)
        EXPECT_EQ(thirdEntries.value(entry.key()).toStdString(), entry.value().toStdString())
            << entry.key().toStdString();
}

// Every slug shape an import can make: what the saver writes the loader takes, and what a project cannot
// keep (a clip whose out is before its in, frames past 32 bits) is named at the save, not dropped at the
// next opening.
TEST_F(ProjectFileTest, WhatTheSaverWritesTheLoaderTakes)
{
    struct Shape
    {
        char const* id;
        bool clip;
        unsigned long start;
        long in;
        long out;
        bool kept;
    } const shapes[] = {
        {"clipAtZero", true, 0, 0, 23, true},
        {"oneFrameClip", true, 30, 5, 5, true},
        {"outBeforeIn", true, 40, 20, 10, false},
        {"clipPast32Bits", true, 1ul << 40, 0, 23, false},
        {"clipEndingPast32Bits", true, 0x7fffffe0ul, 0, 99, false},
        {"oneFrameGap", false, 200, 0, 0, true},
        {"gap", false, 300, 0, 47, true},
        {"gapPast32Bits", false, 1ul << 33, 0, 47, false},
    };
    ExampleTree tree;
    TIMELINE::TrackPtr const track = tree.timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
    track->setId("shapes");
    QStringList expected;
    QStringList named;
    for (Shape const& shape : shapes) {
        ClipPtr clip;
        if (shape.clip) {
            clip = testClip(shape.id, QStringLiteral("/media/%1.K7Q").arg(shape.id), shape.id, "<sidecar/>");
            // As an import left them, unchecked.
            clip->setIn((unsigned long)shape.in);
            clip->setOut((unsigned long)shape.out);
        }
        TIMELINE::SlugPtr const slug(new TIMELINE::Slug(clip, shape.start, 0, (unsigned long)shape.out));
        slug->setId(shape.id);
        track->Add(TIMELINE::SlugList() << slug, boost::shared_ptr<TIMELINE::TrackUndoState>());
        if (shape.kept)
            expected << QString::fromLatin1(shape.id);
        else
            named << QString::fromLatin1(shape.id);
    }
    ProjectSaver saver;
    saver.saveZip(path("Shapes.plx"), tree.root);
    EXPECT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
    QStringList const warnings = saver.getWarningMessages();
    ASSERT_EQ(warnings.size(), named.size()) << warnings.join("\n").toStdString();
    for (QString const& id : named)
        EXPECT_EQ(
            warnings
                .filter(QRegularExpression(QStringLiteral("^The (clip|gap) %1 from frame -?\\d+ to -?\\d+ "
                                                          "cannot be kept in a project; it is left out\\.$")
                                               .arg(id)))
                .size(),
            1)
            << id.toStdString() << ": " << warnings.join("\n").toStdString();

    Loaded const loaded = loadProject(path("Shapes.plx"), true);
    ASSERT_TRUE(loaded.root) << loaded.errors.join("\n").toStdString();
    // (The test clips' sidecars are not real ones; the loader says so, and that is all it says.)
    EXPECT_EQ(loaded.warnings.filter(QStringLiteral("Skipped")), QStringList());
    SequenceRecord const sequence =
        ProjectTimelineAccess::read(*loaded.root->toBinClip()->getContentAt(2)->toSequenceClip());
    QStringList ids;
    for (TrackRecord const& kept : sequence.tracks)
        if (kept.id == "shapes")
            for (SlugRecord const& slug : kept.slugs)
                ids << slug.id;
    ids.sort();
    expected.sort();
    EXPECT_EQ(ids, expected);
}

// A name the file system takes saves, twice over (the second save backs the first up), and reads back; its
// temporary file's name is cut to fit. A name too long for the file system says so.
TEST_F(ProjectFileTest, LongNamesSaveWhileTheFileSystemTakesThem)
{
    QString const stem = QString(115, QChar(0xe9)) + QString(6, QLatin1Char('x')); // 236 bytes in UTF-8
    QString const name = stem + ".plx";
    ASSERT_EQ(QFile::encodeName(name).size(), 240);
    ExampleTree tree;
    save(tree, path(name));
    save(tree, path(name));
    expectExampleTree(loadProject(path(name), true), name);
    QStringList const left =
        QDir(m_dir.path()).entryList(QStringList{".*saving*"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(",").toStdString();

    QString const tooLong = QString(252, QLatin1Char('n')) + ".plx";
    QStringList errors;
    save(tree, path(tooLong), &errors);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("Can't create the project file: File name too long"))
        << errors[0].toStdString();
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name})
        << "nothing but the saved file";
}

TEST_F(ProjectFileTest, FolderProjectsRoundTrip)
{
    ExampleTree tree;
    ProjectSaver saver;
    saver.save(ProjectBundleFactory::makeDirectoryBundle(), path("Folder"), tree.root);
    ASSERT_FALSE(saver.foundError());
    EXPECT_TRUE(QFileInfo(path("Folder/seq/trackV/slugC.VMK")).isFile());
    expectExampleTree(loadProject(path("Folder"), false), "Folder");
}

TEST_F(ProjectFileTest, AnEmptyRootIsOneIndexFile)
{
    LazyClipPtr const root = makeBinEntry("r", "Empty", 2);
    root->toBinClip()->setProjectSettings(ProjectSettingsPtr(new ProjectSettings));
    ProjectSaver saver;
    saver.saveZip(path("e.plx"), root);
    ASSERT_FALSE(saver.foundError());
    EXPECT_EQ(run("zipinfo", {"-1", path("e.plx")}), "e.plx/index.xml\n");
    EXPECT_EQ(run("unzip", {"-p", path("e.plx"), "e.plx/index.xml"}),
              "<index type=\"bin\" name=\"Empty\">\n"
              "    <metadata timeline_version=\"2\" view_type=\"\" expanded=\"false\" label=\"none\" "
              "rating=\"0\">\n"
              "        <project_settings>\n"
              "            <timeline_view active_sequence_id=\"\" open_sequence_ids=\"\" />\n"
              "            <color_science_version color_science_id=\"2\" />\n"
              "        </project_settings>\n"
              "        <visible_table_columns count=\"0\" />\n"
              "        <visible_table_columns_restricted count=\"0\" />\n"
              "    </metadata>\n"
              "</index>\n");
}

// A save over a link writes the file the link leads to, beside it (its temporary file and its backup), and
// leaves the link a link; the file keeps its mode, and a new file takes the mode it is told to keep (an
// autosave of a private project). Each road by which a save reaches a file, for both kinds of bundle on
// disk; each file read back by a fresh loader.
TEST_F(ProjectFileTest, ASaveWritesWhereALinkLeadsAndKeepsTheFilesMode)
{
    enum class Target
    {
        Plain,    // the file itself
        Link,     // an absolute link to a file in another folder
        Relative, // a relative link
        Chain,    // a link to a link to the file
        Dangling  // a link to a file not there yet
    };
    struct Case
    {
        char const* name;
        bool zip;
        Target target;
        mode_t mode;          // of the file before the save, or of the file named by keepModeOf for a new one
        bool retainBackup;    // a damaged project's save, which keeps the file it replaces
        bool keepModeOfOther; // a new file told to keep another file's mode
    };
    Case const cases[] = {
        {"zip, plain file of mode 600", true, Target::Plain, 0600, false, false},
        {"zip, plain file of mode 640", true, Target::Plain, 0640, false, false},
        {"zip, link", true, Target::Link, 0600, false, false},
        {"zip, link, backup kept", true, Target::Link, 0640, true, false},
        {"zip, relative link", true, Target::Relative, 0600, false, false},
        {"zip, chain of links", true, Target::Chain, 0660, false, false},
        {"zip, link to no file yet", true, Target::Dangling, 0, false, false},
        {"zip, new file keeping another's mode", true, Target::Plain, 0600, false, true},
        {"folder, index as a link", false, Target::Link, 0600, false, false},
        {"folder, index of mode 600", false, Target::Plain, 0600, false, false},
    };
    mode_t const newFileMask = ::umask(0);
    ::umask(newFileMask);
    int run = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const here = path(QStringLiteral("case%1").arg(++run));
        QString const real = here + QStringLiteral("/real");
        ASSERT_TRUE(QDir().mkpath(real));
        ASSERT_TRUE(QDir().mkpath(here + QStringLiteral("/links")));
        // The name the save is given, and the file that is to hold the project.
        QString const named =
            c.zip ? here + QStringLiteral("/links/P.plx") : here + QStringLiteral("/F/index.xml");
        QString const file = c.target == Target::Plain ? named : real + QStringLiteral("/T.plx");
        QString const folderProject = here + QStringLiteral("/F");
        ExampleTree tree;
        if (c.target != Target::Dangling && !c.keepModeOfOther) {
            if (c.zip) {
                save(tree, file);
            } else {
                ProjectSaver first;
                first.save(ProjectBundleFactory::makeDirectoryBundle(), folderProject, tree.root);
                ASSERT_FALSE(first.foundError());
                if (c.target != Target::Plain) {
                    ASSERT_TRUE(QFile::rename(named, file));
                }
            }
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        }
        QString modeOf;
        if (c.keepModeOfOther) {
            modeOf = real + QStringLiteral("/private.plx");
            ASSERT_TRUE(writeFile(modeOf, "the project"));
            ASSERT_EQ(::chmod(QFile::encodeName(modeOf).constData(), c.mode), 0);
        }
        QByteArray link;
        if (c.target == Target::Link || c.target == Target::Dangling)
            link = QFile::encodeName(file);
        else if (c.target == Target::Relative)
            link = "../real/T.plx";
        else if (c.target == Target::Chain) {
            ASSERT_EQ(
                ::symlink(QFile::encodeName(file).constData(), QFile::encodeName(real + "/step").constData()),
                0);
            link = QFile::encodeName(real + "/step");
        }
        if (!link.isEmpty()) {
            ASSERT_EQ(::symlink(link.constData(), QFile::encodeName(named).constData()), 0);
        }
        QByteArray const before = readFile(file);

        // The save through the name the project holds.
        tree.sub->toBinClip()->setName(QStringLiteral("Renamed"));
        tree.root->toBinClip()->setRating(1);
        ProjectSaver saver;
        if (c.retainBackup)
            saver.retainBackup();
        if (!modeOf.isEmpty())
            saver.keepModeOf(modeOf);
        if (c.zip)
            saver.saveZip(named, tree.root);
        else
            saver.save(ProjectBundleFactory::makeDirectoryBundle(), folderProject, tree.root);
        ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join('\n').toStdString();

        struct stat own
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(named).constData(), &own), 0);
        if (!link.isEmpty()) {
            char text[4096] = {};
            ssize_t const length = ::readlink(QFile::encodeName(named).constData(), text, sizeof text - 1);
            EXPECT_TRUE(S_ISLNK(own.st_mode) && length > 0 && QByteArray(text, int(length)) == link)
                << "the link was replaced by a file";
        }
        struct stat held
        {
        };
        if (::stat(QFile::encodeName(file).constData(), &held) != 0) {
            ADD_FAILURE() << "no file where the link leads";
            continue;
        }
        EXPECT_TRUE(S_ISREG(held.st_mode));
        // A file made anew has the mode every new file gets.
        mode_t const expected = c.target == Target::Dangling ? 0666 & ~newFileMask : c.mode;
        EXPECT_EQ(held.st_mode & 07777, expected) << std::oct << (held.st_mode & 07777);
        EXPECT_NE(readFile(file), before);
        // Read back from either name: the new project.
        if (c.zip) {
            for (QString const& name : {named, file}) {
                Loaded const loaded = loadProject(name, true);
                ASSERT_TRUE(loaded.root) << loaded.errors.join('\n').toStdString();
                EXPECT_EQ(loaded.root->toBinClip()->getContents().value(1)->getName(),
                          QStringLiteral("Renamed"));
            }
        } else {
            Loaded const loaded = loadProject(folderProject, false);
            ASSERT_TRUE(loaded.root) << loaded.errors.join('\n').toStdString();
            EXPECT_EQ(loaded.root->toBinClip()->getRating(), 1);
        }
        // Nothing beside the link; beside the file only what a save keeps on purpose.
        if (!link.isEmpty()) {
            QStringList besideLink =
                QDir(here + "/links").entryList(QDir::Files | QDir::Hidden | QDir::System);
            if (!c.zip)
                besideLink =
                    QDir(folderProject).entryList({"*index*"}, QDir::Files | QDir::Hidden | QDir::System);
            EXPECT_EQ(besideLink, QStringList{QFileInfo(named).fileName()});
        }
        if (c.zip) {
            QStringList beside = QDir(QFileInfo(file).absolutePath())
                                     .entryList({QStringLiteral("*T.plx*"), QStringLiteral("*P.plx*")},
                                                QDir::Files | QDir::Hidden);
            beside.removeAll(QFileInfo(file).fileName());
            EXPECT_EQ(beside, c.retainBackup ? QStringList{QStringLiteral("T.plx.bak")} : QStringList())
                << beside.join(' ').toStdString();
            if (c.retainBackup) {
                EXPECT_EQ(readFile(file + QStringLiteral(".bak")), before);
            }
        }
    }
}

// Saves that can't be made report an error and keep the old file as it was.
TEST_F(ProjectFileTest, SavesThatFailKeepTheOldFile)
{
    ExampleTree tree;
    QString const file = path("Old.plx");
    save(tree, file);
    QByteArray const old = readFile(file);

    QFile regular(path("plain"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    QDir().mkpath(path("folder.plx"));
    for (QString const& target : {path("plain/p.plx"), path("folder.plx"), path("missing/dir/p.plx")}) {
        QStringList errors;
        save(tree, target, &errors);
        EXPECT_FALSE(errors.isEmpty()) << target.toStdString();
        EXPECT_TRUE(QFileInfo(path("folder.plx")).isDir());
    }

    // A file-size limit below the project: writing fails, the old file stays, and nothing beside it.
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{rlim_t(old.size() + 200), rlim_t(old.size() + 200)};
        setrlimit(RLIMIT_FSIZE, &limit);
        ExampleTree big;
        append(big.root, ProjectClipAccess::makeEntry("/media/big.K7Q", "big", 2, QByteArray(100000, 'x')));
        bool failed = false;
        {
            ProjectSaver saver;
            saver.saveZip(file, big.root);
            failed = saver.foundError();
        }
        _exit(failed ? 3 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(readFile(file), old);
    QStringList const left =
        QDir(m_dir.path()).entryList(QStringList{"Old.plx*", ".Old.plx*"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{"Old.plx"});
}

// A bundle that kills its own process at one step of the save.
class KilledZipBundle : public ProjectZipBundle
{
public:
    enum Stage
    {
        BeforeItems,
        BeforeClose,
        // A save that keeps the file it replaces, killed once the file has its backup name.
        KeptBeforeRename,
        AfterRename
    };
    KilledZipBundle(QString const& path, Stage stage)
        : ProjectZipBundle(path, false), m_target(path), m_stage(stage)
    {
    }
    bool AddFile(QByteArray const& data, QString const& path) override
    {
        if (m_stage == BeforeItems)
            raise(SIGKILL);
        return ProjectZipBundle::AddFile(data, path);
    }
    bool PostSave() override
    {
        if (m_stage == BeforeClose)
            raise(SIGKILL);
        if (m_stage == KeptBeforeRename) {
            closeArchive();
            FileBackupUtilities::keepBeforeReplacing(m_target);
            raise(SIGKILL);
        }
        commitArchive();
        raise(SIGKILL);
        return false;
    }

private:
    QString m_target;
    Stage m_stage;
};

// A save killed at any step leaves the old file or the new one, and no copy of the file beside it: the file
// is never written in place. The second name a killed save gave the file it was to keep goes with the next
// save; a copy of the same bytes that is a file of its own stays.
TEST_F(ProjectFileTest, AKilledSaveLeavesTheOldTreeOrTheNewOne)
{
    ExampleTree tree;
    QString const file = path("Killed.plx");
    save(tree, file);
    QByteArray old = readFile(file);
    auto const temporaries = [&] {
        return QDir(m_dir.path()).entryList(QStringList{".Killed.plx.saving*"}, QDir::Files | QDir::Hidden);
    };

    for (auto stage : {KilledZipBundle::BeforeItems, KilledZipBundle::BeforeClose,
                       KilledZipBundle::KeptBeforeRename, KilledZipBundle::AfterRename}) {
        SCOPED_TRACE(int(stage));
        pid_t const child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ExampleTree changed;
            changed.root->toBinClip()->setRating(1);
            ProjectSaver saver;
            saver.save(ProjectBundlePtr(new KilledZipBundle(file, stage)), "Killed.plx", changed.root);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        Loaded const loaded = loadProject(file, true);
        ASSERT_TRUE(loaded.root) << loaded.errors.join("\n").toStdString();
        int const rating = loaded.root->toBinClip()->getRating();
        EXPECT_EQ(rating, stage == KilledZipBundle::AfterRename ? 1 : 4);
        if (stage != KilledZipBundle::AfterRename) {
            EXPECT_EQ(readFile(file), old);
        }
        QStringList const backups = QDir(m_dir.path()).entryList(QStringList{"Killed.plx.bak*"}, QDir::Files);
        if (stage == KilledZipBundle::KeptBeforeRename) {
            ASSERT_EQ(backups, QStringList{"Killed.plx.bak"});
            EXPECT_EQ(FileStamp::of(path(backups[0])).inode, FileStamp::of(file).inode);
            ASSERT_TRUE(QFile::copy(file, path("Killed.plx.bak7")));
        } else {
            EXPECT_TRUE(backups.isEmpty()) << backups.join(",").toStdString();
        }
        EXPECT_EQ(temporaries().size(), stage == KilledZipBundle::AfterRename ? 0 : 1);
        // A temporary of another target stays.
        writeFile(path(".Other.plx.saving-0000beef"), "other");
        // The archive stamps its entries with the time of saving: the tree saved again is the new "old".
        // The next save removes what the killed one left.
        QByteArray const replaced = readFile(file);
        save(tree, file);
        old = readFile(file);
        EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(",").toStdString();
        EXPECT_EQ(readFile(path(".Other.plx.saving-0000beef")), "other");
        QStringList const kept = QDir(m_dir.path()).entryList(QStringList{"Killed.plx.bak*"}, QDir::Files);
        if (stage == KilledZipBundle::KeptBeforeRename) {
            EXPECT_EQ(kept, QStringList{"Killed.plx.bak7"});
            EXPECT_EQ(readFile(path("Killed.plx.bak7")), replaced);
            QFile::remove(path("Killed.plx.bak7"));
        } else {
            EXPECT_TRUE(kept.isEmpty()) << kept.join(",").toStdString();
        }
    }
    // A save under way keeps its temporary while another save of the same target starts and ends.
    {
        ProjectZipBundle running(file, false);
        ASSERT_TRUE(running.PreSave());
        ASSERT_TRUE(QFileInfo::exists(running.temporaryPath()));
        save(tree, file);
        EXPECT_TRUE(QFileInfo::exists(running.temporaryPath()));
        EXPECT_TRUE(running.AddFile("<index/>", "Killed.plx/index.xml"));
        EXPECT_TRUE(running.PostSave());
    }
    EXPECT_TRUE(temporaries().isEmpty());
}

} // namespace
