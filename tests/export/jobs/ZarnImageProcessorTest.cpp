/*
 * Checks the naming, folder, removal and error-text code that ZarnImageProcessor gives its
 * exporters, and how a MediaFrame is made and copied. NamingProcessor adds just a suffix, so the
 * names under test come from the base class. A typical test builds settings with groupWith, puts
 * files into its own temporary folder, asks for a name and compares both the text and what is on
 * disk. Unique naming keeps state between calls: preProcessing starts a run, and the first
 * constructFilename after it settles the suffix that later frames reuse.
 */
#include "ExporterTestClip.h"

#include "clip/ClipMetadataStore.h"
#include "clip/kinds/Clip3d.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/MediaFrame.h"
#include "export/jobs/ZarnImageProcessor.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// An exporter of ".jpg" files that uses the base's naming unchanged.
class NamingProcessor : public ZarnImageProcessor
{
public:
    QString getOutputFileSuffix() override { return QStringLiteral(".jpg"); }
};

// Options and metadata store both exist before the callback runs, so a test sets what it cares
// about and leaves the other options at their defaults.
SettingsGroup groupWith(std::function<void(ExportOutputOptions&)> const& set)
{
    SettingsGroup group;
    group.outputOptions = boost::make_shared<ExportOutputOptions>();
    group.clipMetadata = boost::make_shared<ClipMetadataStore>();
    set(*group.outputOptions);
    return group;
}

// Needs a group whose clipMetadata is set, as groupWith leaves it; the pointer is not checked
// here.
void setItem(SettingsGroup& group, ClipMetadata::Key key, QVariant const& value)
{
    group.clipMetadata->items.insert(key, MetadataStoreItem{QStringLiteral("item"), value});
}

// A failed assertion leaves this helper but not the calling test, which runs on with the failure
// recorded.
void touch(QString const& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

class ZarnImageProcessorTest : public ::testing::Test
{
protected:
    // The closing slash matters: tests append file names straight to this path.
    QString root() const { return QString::fromStdString(temp.path()) + '/'; }

    // Declared before the processor and so destroyed after it, which keeps the folder in place
    // while the processor is torn down.
    pellix::test::TempDir temp;
    NamingProcessor processor;
};

} // namespace

TEST_F(ZarnImageProcessorTest, FrameTextsFollowWidthRenumberingAndTimeCodes)
{
    struct Case
    {
        bool renumber;
        // Zero and above is added to the renumbered count. The negative values -1, -2 and -3
        // choose a time code form instead.
        int offset;
        int width;
        int clipIn;
        std::int64_t frame;
        char const* expected;
    };
    // Without renumbering the frame itself is padded to the width. With it the number is frame -
    // clipIn + offset: 12 - 10 + 100 = 102, padded to four digits as ".0102". The width is a
    // minimum, so longer numbers are not cut. The last form is a time code with no leading dot: 49
    // frames at 24 per second are two seconds and one frame.
    Case const cases[] = {
        {false, 0, 4, 0, 7, ".0007"},
        {false, 0, 0, 0, 7, ".7"},
        {true, 1, 1, 1000, 1000, ".1"},
        {true, 1, 4, 1000, 1000, ".0001"},
        {true, 100, 4, 10, 12, ".0102"},
        // Below the in point the count wraps as an unsigned 64-bit number.
        {true, 0, 1, 10, 9, ".18446744073709551615"},
        // One hour at 24 frames per second from the first frame's time code.
        {true, -1, 6, 0, 5, ".086405"},
        {true, -2, 1, 0, 5, ".172805"},
        {true, -3, 0, 0, 49, "00;00;02;01"},
    };
    for (Case const& c : cases) {
        SettingsGroup group = groupWith([&](ExportOutputOptions& o) {
            o.renumberEnabled = c.renumber;
            o.renumberOffset = c.offset;
            o.frameNumberWidth = c.width;
            o.clipIn = c.clipIn;
        });
        // The rate turns a start time code into a frame count: 3600 seconds at 24 give 86400, and
        // frame 5 makes 86405.
        setItem(group, ClipMetadata::Framerate, 24.0f);
        // The two starts are an hour apart, so a mix-up of the absolute and edge codes would show:
        // 86405 against 172805.
        setItem(group, ClipMetadata::AbsoluteTimecodeStart, QStringLiteral("01:00:00:00"));
        setItem(group, ClipMetadata::EdgeTimecodeStart, QStringLiteral("02:00:00:00"));
        EXPECT_EQ(processor.frameNumToString(group, c.frame).toStdString(), c.expected)
            << c.offset << " " << c.frame;
    }
}

TEST_F(ZarnImageProcessorTest, RawNamesReplaceTheFiveCharactersAndLeaveOutTheFrameOfAMovie)
{
    SettingsGroup const group = groupWith([](ExportOutputOptions& o) { o.frameNumberWidth = 2; });
    // The space is kept; just the five characters | : < > and " are replaced, one underscore for
    // one character.
    EXPECT_EQ(processor.constructRawFilename(group, "/o/", "a|b:c<d>e\"f g", 3, false),
              QStringLiteral("/o/a_b_c_d_e_f g.03.jpg"));
    // A frame of -1 leaves out the number and its dot, and in the next check the movie flag does
    // the same although a frame is given.
    EXPECT_EQ(processor.constructRawFilename(group, "/o/", "clip", -1, false), QStringLiteral("/o/clip.jpg"));
    EXPECT_EQ(processor.constructRawFilename(group, "/o/", "clip", 3, true), QStringLiteral("/o/clip.jpg"));
}

// A clip named with a newline, a tab or a right-to-left override would put it in every output name, where
// a listing shows another name ("A001\u202eKCOLB.exe" shows as "A001exe.BLOCK"): each becomes '_', in the
// file's name and in the clip's folder.
TEST_F(ZarnImageProcessorTest, ControlCharactersAndDirectionMarksInNamesBecomeUnderscores)
{
    struct Case
    {
        char16_t const* name;
        char const* cleaned;
    };
    // Neighbouring marks are not merged: the two between b and c give two underscores. The last
    // row shows that accented and Japanese letters pass unchanged, so the filter must not be
    // narrowed to ASCII.
    Case const cases[] = {
        {u"A001\nC001", "A001_C001"},         {u"A001\tC001\r", "A001_C001_"},
        {u"A001\u202eKCOLB.exe", "A001_KCOLB.exe"}, {u"a\u2066b\u2069\u200fc\u061c", "a_b__c_"},
        {u"bell\u0007del\u007fnel\u0085", "bell_del_nel_"}, {u"R\u00e9el \u65e5\u672c", "R\u00e9el \u65e5\u672c"},
    };
    SettingsGroup const plain = groupWith([](ExportOutputOptions& o) { o.frameNumberWidth = 2; });
    for (Case const& c : cases) {
        QString const name = QString::fromUtf16(c.name);
        QString const cleaned = QString::fromUtf8(c.cleaned);
        SCOPED_TRACE(cleaned.toStdString());
        EXPECT_EQ(processor.constructRawFilename(plain, "/o/", name, 0, false), "/o/" + cleaned + ".00.jpg");
        // Here the clip's name is used for the folder and "f" for the file, so the same cleaning
        // is checked on the second path. Overwrite mode keeps a unique suffix out of the result.
        SettingsGroup const perClip = groupWith([](ExportOutputOptions& o) {
            o.outputFolderSelMode = 1;
            o.subFolderCreationMode = 1;
            o.frameNumberWidth = 1;
            o.fileCreationMode = 1;
        });
        bool skipped = false;
        // The doubled slash is part of the expected text: the root already ends in one and another
        // precedes the clip's folder. The comparison is by characters, so tidying the path would
        // fail here.
        EXPECT_EQ(processor.constructFilename(perClip, root(), "f", name, skipped, 3, false),
                  root() + "/" + cleaned + "/f.3.jpg");
        EXPECT_TRUE(QFileInfo(root() + cleaned).isDir());
    }
}

TEST_F(ZarnImageProcessorTest, UniqueModeChoosesTheSuffixAtTheFirstFrameAndKeepsItForTheRun)
{
    SettingsGroup group = groupWith([](ExportOutputOptions& o) { o.frameNumberWidth = 4; });
    touch(root() + "clip.0001.jpg");
    // Starts as true so that the check below proves the call resets it.
    bool skipped = true;
    // Begins a new run and drops the suffix kept from an earlier one. Without this call the next
    // first frame would be named as a later frame of the old run.
    ASSERT_TRUE(processor.preProcessing(group));
    EXPECT_EQ(processor.constructFilename(group, root(), "clip", "", skipped, 1, false),
              root() + "clip_S000.0001.jpg");
    EXPECT_FALSE(skipped);
    // Frame 2 exists under neither name, and still keeps the run's suffix.
    EXPECT_EQ(processor.constructFilename(group, root(), "clip", "", skipped, 2, false),
              root() + "clip_S000.0002.jpg");

    // A new run with that name taken too moves on to _S001.
    touch(root() + "clip_S000.0001.jpg");
    ASSERT_TRUE(processor.preProcessing(group));
    // "clip" and "clip_S000" are both taken for frame 1, so the search ends at _S001.
    EXPECT_EQ(processor.constructFilename(group, root(), "clip", "", skipped, 1, false),
              root() + "clip_S001.0001.jpg");
    // A later frame whose kept name is taken moves on rather than overwrite it.
    touch(root() + "clip_S001.0002.jpg");
    // clip.0002.jpg is free, but the search goes upward from the kept suffix and does not fall
    // back to the plain name.
    EXPECT_EQ(processor.constructFilename(group, root(), "clip", "", skipped, 2, false),
              root() + "clip_S002.0002.jpg");
}

// A sequence name as long as the file system takes still gets its run's claim: a second run of the same
// frames at once moves on to another name instead of writing the same files.
TEST_F(ZarnImageProcessorTest, TwoRunsOfALongSequenceNameAtOnceChooseNamesOfTheirOwn)
{
    int const max = int(::pathconf(QFile::encodeName(root()).constData(), _PC_NAME_MAX));
    // pathconf answers -1 when there is no limit or the call fails, so this also stops the test
    // before a negative length is used below.
    ASSERT_GT(max, 20);
    SettingsGroup const group = groupWith([](ExportOutputOptions& o) { o.frameNumberWidth = 4; });
    MediaFrame const frame = make_mediaframe(exporterClip("/media/A001_C001.K7Q"), group, {}, 0, 3, {});
    // With a limit of 255 the names are 246, 241 and 226 letters long. The suffix _S000 adds five:
    // at 5 the second name just fits, at 0 it is five over the limit. No frame is written, so the
    // text alone is compared.
    for (int shorter : {0, 5, 20}) {
        SCOPED_TRACE(shorter);
        // The name with ".0003.jpg" after it is `shorter` bytes below the longest name.
        QString const name = QString(max - shorter - 9, QLatin1Char('s'));
        // Both runs must be alive together. No output file exists yet, so the second can learn
        // that the name is taken only from the claim the first still holds.
        NamingProcessor first, second;
        for (NamingProcessor* run : {&first, &second}) {
            // preProcessing takes the group by non-const reference, so both runs get a copy of
            // their own.
            SettingsGroup copy = group;
            ASSERT_TRUE(run->preProcessing(copy));
            run->setInAndOut(0, 23);
        }
        bool skipped = false;
        QString const one = first.constructFilename(frame, root(), name, skipped, 3);
        EXPECT_EQ(one, root() + name + ".0003.jpg");
        QString const two = second.constructFilename(frame, root(), name, skipped, 3);
        EXPECT_EQ(two, root() + name + "_S000.0003.jpg");
    }
    // Both processors of each round have been destroyed by now, and no file may remain of their
    // claims, not even a hidden one.
    EXPECT_EQ(QDir(root()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ZarnImageProcessorTest, SkipAndOverwriteModesAndRefusedPaths)
{
    touch(root() + "clip.0001.jpg");
    bool skipped = false;
    SettingsGroup const skip = groupWith([](ExportOutputOptions& o) {
        o.frameNumberWidth = 4;
        o.fileCreationMode = 2;
    });
    // An empty name alone does not mean failure: a skipped frame sets the flag and leaves the
    // error at NoError.
    EXPECT_TRUE(processor.constructFilename(skip, root(), "clip", "", skipped, 1, false).isEmpty());
    EXPECT_TRUE(skipped);
    EXPECT_EQ(processor.getLastError(), ZarnImageProcessor::NoError);
    EXPECT_EQ(processor.constructFilename(skip, root(), "clip", "", skipped, 2, false),
              root() + "clip.0002.jpg");
    EXPECT_FALSE(skipped);

    SettingsGroup const overwrite = groupWith([](ExportOutputOptions& o) {
        o.frameNumberWidth = 4;
        o.fileCreationMode = 1;
    });
    // The name is taken and returned all the same; this mode adds no suffix.
    EXPECT_EQ(processor.constructFilename(overwrite, root(), "clip", "", skipped, 1, false),
              root() + "clip.0001.jpg");

    // A name that climbs out of the output folder gives no name, and nothing is made outside it.
    QString const inner = root() + "inner/";
    // Empty with the flag left false is how a refused path differs from a skipped frame, so
    // callers have to look at both.
    EXPECT_TRUE(
        processor.constructFilename(overwrite, inner, "../../escape", "", skipped, 1, false).isEmpty());
    EXPECT_FALSE(skipped);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(root()).dir().absolutePath() + "/escape.0001.jpg"));
}

TEST_F(ZarnImageProcessorTest, SubFolderPerClipOnlyInSelectionModeOneAndForAPairTheLeftEye)
{
    auto const left = exporterClip("/media/A001_C001_L.K7Q");
    auto const right = exporterClip("/media/A001_C001_R.K7Q");
    auto const pair = boost::make_shared<TOVA::Clip3d>(left, right, 0);
    // The sub-folder setting is on in both rounds, yet it takes effect in selection mode 1 and is
    // ignored in mode 2.
    for (int selection : {1, 2}) {
        SettingsGroup const group = groupWith([&](ExportOutputOptions& o) {
            o.outputFolderSelMode = selection;
            o.subFolderCreationMode = 1;
            o.frameNumberWidth = 1;
            o.fileCreationMode = 1;
        });
        MediaFrame const frame = make_mediaframe(pair, group, {}, 0, 3, {});
        bool skipped = false;
        QString const name = processor.constructFilename(frame, root(), QStringLiteral("f"), skipped, 3);
        EXPECT_EQ(name, selection == 1 ? root() + "/A001_C001_L/f.3.jpg" : root() + "f.3.jpg");
    }
    // constructFilename makes the clip's folder itself while it builds the name; nothing in this
    // test creates it.
    EXPECT_TRUE(QFileInfo(root() + "A001_C001_L").isDir());
}

TEST_F(ZarnImageProcessorTest, FoldersAreMadeUniqueAndRemovalKeepsToTheFolder)
{
    QDir().mkpath(root() + "reel");
    QString used;
    // The plain name is taken, so the folder becomes reel_S000 and is created at once. That is why
    // the same request below moves on to reel_S001. The last argument receives the chosen name
    // without its path.
    EXPECT_EQ(processor.constructFolder(root(), "reel", used), root() + "reel_S000");
    EXPECT_EQ(used, QStringLiteral("reel_S000"));
    EXPECT_TRUE(QFileInfo(root() + "reel_S000").isDir());
    EXPECT_EQ(processor.constructFolder(root(), "reel", used), root() + "reel_S001");

    // removeDirectory removes plain files only, then fails on the folder that still holds a sub-folder.
    QDir().mkpath(root() + "flat/sub");
    touch(root() + "flat/a.jpg");
    // A false answer does not mean nothing happened: a.jpg is gone although the folder stays.
    EXPECT_FALSE(processor.removeDirectory(root() + "flat"));
    EXPECT_FALSE(QFileInfo::exists(root() + "flat/a.jpg"));
    // A folder that does not exist counts as removed.
    EXPECT_TRUE(processor.removeDirectory(root() + "missing"));

    // A link inside the tree goes, what it points to stays.
    QDir().mkpath(root() + "kept");
    touch(root() + "kept/precious.dpx");
    QDir().mkpath(root() + "tree/deeper");
    // A hidden entry has to be found and removed too, or its folder would not be empty and could
    // not go.
    touch(root() + "tree/deeper/.hidden");
    ASSERT_TRUE(QFile::link(root() + "kept", root() + "tree/deeper/folderLink"));
    ASSERT_TRUE(QFile::link(root() + "kept/precious.dpx", root() + "tree/fileLink"));
    EXPECT_TRUE(processor.removeDirectoryTree(root() + "tree"));
    EXPECT_FALSE(QFileInfo::exists(root() + "tree"));
    EXPECT_TRUE(QFileInfo::exists(root() + "kept/precious.dpx"));
    // Given a link itself, only the link goes.
    ASSERT_TRUE(QFile::link(root() + "kept", root() + "topLink"));
    EXPECT_TRUE(processor.removeDirectoryTree(root() + "topLink"));
    EXPECT_TRUE(QFileInfo::exists(root() + "kept/precious.dpx"));
    // As with folders, removing a file that is not there succeeds.
    EXPECT_TRUE(processor.removeFile(root() + "nothing-here"));
}

// Checks both ends of the range, 0 and 16, and the codes just outside it, -1 and 17, which give an
// empty text instead of failing.
TEST(ZarnImageProcessorErrors, EveryCodeHasItsMessageAndOthersNone)
{
    EXPECT_EQ(ZarnImageProcessor::getErrorString(0), QStringLiteral("No Error"));
    EXPECT_EQ(ZarnImageProcessor::getErrorString(2), QStringLiteral("Disk Full"));
    EXPECT_EQ(ZarnImageProcessor::getErrorString(10), QStringLiteral("Invalid output path"));
    EXPECT_EQ(ZarnImageProcessor::getErrorString(16), QStringLiteral("Unable to negotiate media type."));
    EXPECT_TRUE(ZarnImageProcessor::getErrorString(17).isEmpty());
    EXPECT_TRUE(ZarnImageProcessor::getErrorString(-1).isEmpty());
}

TEST(MediaFrame, TimeCodeFollowsTheEdgeChoiceAndCopiesShareTheHeavyParts)
{
    auto const clip = exporterClip("/media/A001_C001.K7Q");
    // Only a value above zero picks the edge code; 0 and -1 both give the absolute one. Frame 25
    // is one second and one frame past either start.
    for (int edge : {1, 0, -1}) {
        SettingsGroup group;
        group.outputOptions = boost::make_shared<ExportOutputOptions>();
        group.outputOptions->useEdgeCode = edge;
        MediaFrame const frame = make_mediaframe(clip, group, {}, 0, 25, {});
        EXPECT_EQ(frame.timecode, edge > 0 ? QStringLiteral("01:00:01:01") : QStringLiteral("10:00:01:01"));
    }

    SettingsGroup group;
    group.outputOptions = boost::make_shared<ExportOutputOptions>();
    group.clipMetadata = boost::make_shared<ClipMetadataStore>();
    group.extraSettings["key"] = "value";
    MediaFrame const frame = make_mediaframe(clip, group, {}, 4, 5, {});
    MediaFrame copy = frame;
    // The extra settings are copied by value, so this change stays in the copy.
    copy.settings.extraSettings["key"] = "changed";
    EXPECT_EQ(frame.settings.extraSettings.at("key"), QByteArray("value"));
    // Pointers are compared here, not contents: options, metadata and clip are the same objects,
    // so a change made through one frame is seen by the others.
    EXPECT_EQ(copy.settings.outputOptions, frame.settings.outputOptions);
    EXPECT_EQ(copy.settings.clipMetadata, frame.settings.clipMetadata);
    EXPECT_EQ(copy.clip, frame.clip);
    EXPECT_FALSE(copy.image);
    EXPECT_TRUE(MediaFrame().timecode.isEmpty());
}
