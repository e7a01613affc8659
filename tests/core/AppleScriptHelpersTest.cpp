/*
 * Pins the exact script text that AppleScriptHelpers builds to hand files, bins and timelines to
 * other applications. The builders that walk clips and timelines are templates, so the fakes below
 * only have to offer the member names those builders call. Small factories make the inputs, and
 * the tests mostly compare whole strings, so a changed space or line break fails. Values end up in
 * AppleScript text, and for imports in a second literal nested inside it, so escaping is checked
 * at both levels.
 */
#include "core/AppleScriptHelpers.h"

#include <QSize>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

using namespace AppleScriptHelpers;

// Small stand-ins for the lazy clips, bins, slugs and timelines the builders walk.
struct FakeBin;
// Bins and sequences are told apart by flags, not by the ending of the path. binClip is set only
// for bins; FakeBin is declared ahead because each type holds pointers to the other.
struct FakeLazyClip
{
    QString path;
    bool bin = false;
    bool sequence = false;
    boost::shared_ptr<FakeBin> binClip;
    bool isBinClip() const { return bin; }
    bool isSequenceClip() const { return sequence; }
    QString getPath() const { return path; }
    boost::shared_ptr<FakeBin> toBinClip() const { return binClip; }
};
struct FakeBin
{
    QString binName;
    QList<boost::shared_ptr<FakeLazyClip>> contents;
    QString name() const { return binName; }
    QList<boost::shared_ptr<FakeLazyClip>> getContents() const { return contents; }
};
using ClipPtr = boost::shared_ptr<FakeLazyClip>;

ClipPtr file(QString const& path)
{
    auto c = boost::make_shared<FakeLazyClip>();
    c->path = path;
    return c;
}
ClipPtr bin(QString const& name, QList<ClipPtr> contents)
{
    auto c = boost::make_shared<FakeLazyClip>();
    c->bin = true;
    // The bin gets a path too, so collecting paths has to skip it by its flag and not because the
    // path is empty.
    c->path = name + ".binclip";
    c->binClip = boost::make_shared<FakeBin>();
    c->binClip->binName = name;
    c->binClip->contents = contents;
    return c;
}
ClipPtr sequence(QString const& path)
{
    auto c = file(path);
    c->sequence = true;
    return c;
}

// The head leaves its last tell and its ignoring block open and kOpenTail closes both, so the two
// make a valid script only together, with the file lines between them.
QString const kPhotoshopHead = "tell application \"Finder\" to set appName to name of application file id "
                               "\"com.adobe.Photoshop\" as string\n"
                               "tell application appName\n"
                               "    if it is not running then\n"
                               "        launch\n"
                               "    end if\n"
                               "    ignoring application responses\n";
QString const kOpenTail = "    end ignoring\n"
                          "    activate\n"
                          "end tell\n";

TEST(AppleScriptHelpersTest, OpenFilesScriptListsEachFileInOrder)
{
    EXPECT_EQ(openInPhotoshop({}), kPhotoshopHead + kOpenTail);
    EXPECT_EQ(openInPhotoshop({"/a/one.tif", "/b/two.tif"}),
              kPhotoshopHead +
                  "       set newFile to POSIX file \"/a/one.tif\" as text\n"
                  "       open file newFile\n"
                  "       set newFile to POSIX file \"/b/two.tif\" as text\n"
                  "       open file newFile\n" +
                  kOpenTail);
}

TEST(AppleScriptHelpersTest, ExistenceTestAndLightroomFallbackOrder)
{
    // The test for version 5 is spelled out to fix its form; those for versions 4 and 3 below come
    // from the function itself.
    QString const test5 =
        "try\n"
        "    tell application \"Finder\" to get application file id \"com.adobe.Lightroom5\"\n"
        "    set appExists to true\n"
        "on error\n"
        "    set appExists to false\n"
        "end try\n";
    EXPECT_EQ(testForApplicationExistence("com.adobe.Lightroom5"), test5);

    QStringList const files{"/x.dng"};
    QString expected = "set appExists to false\n";
    expected += test5 + "if appExists then\n" + openFilesWithAppleScript("com.adobe.Lightroom5", files);
    expected += "else\n" + testForApplicationExistence("com.adobe.Lightroom4") + "if appExists then\n" +
                openFilesWithAppleScript("com.adobe.Lightroom4", files);
    expected += "else\n" + testForApplicationExistence("com.adobe.Lightroom3") + "if appExists then\n" +
                openFilesWithAppleScript("com.adobe.Lightroom3", files);
    // Versions are tried from 5 down to 3, each inside the else of the one before, so three blocks
    // are open here.
    expected += "end if\nend if\nend if\n";
    EXPECT_EQ(openInLightroom(files), expected);
}

TEST(AppleScriptHelpersTest, FlatImportPutsStatementsBackToBackInOneDoScript)
{
    // Plain paths need no folder statements, and only a semicolon separates the imports.
    EXPECT_EQ(openInAfterEffects(QStringList{"/m/a.mov", "/m/b.mov"}),
              "tell application id \"com.adobe.AfterEffects\"\n"
              "   if it is running then\n"
              "      DoScript \"app.project.importFile(new ImportOptions(File('/m/a.mov')));"
              "app.project.importFile(new ImportOptions(File('/m/b.mov')));\"\n"
              "       activate\n"
              "   end if\n"
              "end tell\n");
}

TEST(AppleScriptHelpersTest, InsertedValuesCannotEndTheirLiterals)
{
    struct Case
    {
        QString value, appleScript, engine;
    };
    // The engine literal is a single-quoted string inside an AppleScript string, so it is escaped
    // for the inner one first. A backslash becomes two for the engine and then four for
    // AppleScript. A double quote needs just one backslash, and a line feed becomes two
    // backslashes and the letter n, which AppleScript reduces to one backslash and n.
    Case const cases[] = {
        {"plain", "plain", "plain"},
        {"a\"b", "a\\\"b", "a\\\"b"},
        {"a\\b", "a\\\\b", "a\\\\\\\\b"},
        {"it's", "it's", "it\\\\'s"},
        {"l1\nl2\r", "l1\nl2\r", "l1\\\\nl2\\\\r"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(escapeForAppleScript(c.value), c.appleScript) << c.value.toStdString();
        EXPECT_EQ(escapeForEngineLiteral(c.value), c.engine) << c.value.toStdString();
    }
    EXPECT_TRUE(
        openInPremiere(QStringList{"/q\"uote.mov"}).contains("POSIX file \"/q\\\"uote.mov\" as text\n"));
}

TEST(AppleScriptHelpersTest, FolderImportMirrorsTheBinTree)
{
    // The sequence is left out of the script, while empty bins still get a folder. Each level down
    // appends one more folderItem and collection to the script's names, so Empty hangs under Day's
    // 1. Day 2 then reuses the top-level names, which works because the first bin is finished by
    // then.
    QList<ClipPtr> const clips{file("/c/top.k7q"), bin("Day's 1", {file("/c/in1.k7q"), bin("Empty", {})}),
                               sequence("/c/s.sequence"), bin("Day 2", {})};
    EXPECT_EQ(openInPremiere(clips),
              "tell application id \"com.adobe.AdobePremierePro\"\n"
              "   if it is running then\n"
              "      DoScript \"var collectionRoot = app.project.items;\n"
              "var folderRoot = app.project.rootFolder;\n"
              "var footageItem = app.project.importFile(new ImportOptions(File('/c/top.k7q')));\n"
              "footageItem.parentFolder = folderRoot;\n"
              "folderRoot.folderItem = collectionRoot.addFolder('Day\\\\'s 1');\n"
              "collectionRoot.collection = folderRoot.folderItem.items;\n"
              "var footageItem = app.project.importFile(new ImportOptions(File('/c/in1.k7q')));\n"
              "footageItem.parentFolder = folderRoot.folderItem;\n"
              "folderRoot.folderItem.folderItem = collectionRoot.collection.addFolder('Empty');\n"
              "collectionRoot.collection.collection = folderRoot.folderItem.folderItem.items;\n"
              "folderRoot.folderItem = collectionRoot.addFolder('Day 2');\n"
              "collectionRoot.collection = folderRoot.folderItem.items;\n"
              "\"\n"
              "       activate\n"
              "   end if\n"
              "end tell\n");
    // Paths for the open-files targets skip bins and sequences and do not open them up.
    EXPECT_EQ(clipPaths(clips), QStringList{"/c/top.k7q"});
    EXPECT_TRUE(clipPaths(QList<ClipPtr>{bin("B", {file("/c/x")}), sequence("/s.sequence")}).isEmpty());
}

// The fixed size and rate let the expected numbers be worked out by hand: at 24 frames a second,
// 12 frames are 0.5 seconds.
struct FakeClip
{
    QString clipPath;
    QString path() const { return clipPath; }
    QSize source_size() const { return {4096, 2160}; }
    float frame_rate() const { return 24.0f; }
};
// A slug with no clip is a gap; start and duration are in frames.
struct FakeSlug
{
    unsigned start = 0, duration = 0;
    boost::shared_ptr<FakeClip> clip;
    unsigned Start() const { return start; }
    unsigned Duration() const { return duration; }
    bool isEmpty() const { return !clip; }
    boost::shared_ptr<FakeClip> getClip() const { return clip; }
};
struct FakeTrack
{
    QList<boost::shared_ptr<FakeSlug>> slugs;
    QList<boost::shared_ptr<FakeSlug>> getSlugs() const { return slugs; }
    unsigned Total() const
    {
        unsigned total = 0;
        // The length is the furthest end of a slug, so their order does not matter: a start of 12
        // and a duration of 36 give 48 frames, or 2 seconds. A track without slugs has length 0.
        for (auto const& s : slugs)
            total = std::max(total, s->start + s->duration);
        return total;
    }
};
struct FakeTimeline
{
    QList<boost::shared_ptr<FakeTrack>> tracks;
    QList<boost::shared_ptr<FakeTrack>> getTracks() const { return tracks; }
    // Shared pointers compare by address, so each track must be an object of its own to get its
    // own index.
    int indexOfTrack(boost::shared_ptr<FakeTrack> const& t) const { return tracks.indexOf(t); }
};

boost::shared_ptr<FakeSlug> slug(unsigned start, unsigned duration, QString const& path = {})
{
    auto s = boost::make_shared<FakeSlug>();
    s->start = start;
    s->duration = duration;
    if (!path.isEmpty()) {
        s->clip = boost::make_shared<FakeClip>();
        s->clip->clipPath = path;
    }
    return s;
}

TEST(AppleScriptHelpersTest, TimelineCompositionsKeepTheirTrackIndices)
{
    auto timeline = boost::make_shared<FakeTimeline>();
    for (int i = 0; i < 3; ++i)
        timeline->tracks << boost::make_shared<FakeTrack>();
    timeline->tracks[0]->slugs << slug(0, 12) << slug(12, 36, "/v/a.k7q");
    timeline->tracks[1]->slugs << slug(0, 10);
    timeline->tracks[2]->slugs << slug(0, 1, "/v/b.k7q");

    // A track of gaps alone gives a null pointer, while a gap before a clip is skipped.
    EXPECT_FALSE(getFirstClip(timeline->tracks[1]->slugs));
    EXPECT_EQ(getFirstClip(timeline->tracks[0]->slugs)->path(), "/v/a.k7q");

    QString script;
    prepareTimeline(timeline, script, "collectionRoot", "unused");
    // The gap becomes a null layer from 0 to 0.5 and the clip runs from 0.5 to 2. Track 1 has no
    // clip and gets no composition, yet the next one is still called V2 after its index. Its
    // single frame lasts 1/24 of a second, written with six digits as 0.0416667.
    EXPECT_EQ(script, "var compItem = collectionRoot.addComp('V0',4096,2160,1.0,2,24);\n"
                      "compItem.displayStartTime = 0.0;\n"
                      "var compLayers = compItem.layers;\n"
                      "var layer = compLayers.addNull(0.5);\n"
                      "layer.inPoint = 0;\n"
                      "layer.outPoint = 0.5;\n"
                      "layer.startTime = 0.0;\n"
                      "layer.moveToEnd();\n"
                      "var footageItem = app.project.importFile(new ImportOptions(File('/v/a.k7q')));\n"
                      "var layer = compLayers.add(footageItem);\n"
                      "layer.inPoint = 0.5;\n"
                      "layer.outPoint = 2;\n"
                      "layer.startTime = 0.0;\n"
                      "layer.moveToEnd();\n"
                      "var compItem = collectionRoot.addComp('V2',4096,2160,1.0,0.0416667,24);\n"
                      "compItem.displayStartTime = 0.0;\n"
                      "var compLayers = compItem.layers;\n"
                      "var footageItem = app.project.importFile(new ImportOptions(File('/v/b.k7q')));\n"
                      "var layer = compLayers.add(footageItem);\n"
                      "layer.inPoint = 0;\n"
                      "layer.outPoint = 0.0416667;\n"
                      "layer.startTime = 0.0;\n"
                      "layer.moveToEnd();\n");
}

} // namespace
