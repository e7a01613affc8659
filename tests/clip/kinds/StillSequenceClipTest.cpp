/*
 * Opens small sequences written to a temporary folder and checks the clip from outside: which
 * files it finds and in what order, what rate and time code it reports, and how edits, looks,
 * frame requests and copies behave. A file's position in the sequence, counted from 0, is the
 * clip's frame number, so many expectations map a position back to a file name. Opening happens in
 * the constructor, and a failure shows in is_loaded() and error_text(). The tests share no folder,
 * clip or other state.
 */
#include "clip/kinds/StillSequenceClip.h"

#include "clip/ClipMetadataStore.h"
#include "clip/kinds/StillSequenceClipLookSettings.h"
#include "decode/ClipFramingSettings.h"
#include "frames/TovaZarnImage.h"
#include "support/StillSequenceFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <filesystem>

namespace {

using TOVA::StillSequenceClip;

constexpr int ClipWidth = 12;
constexpr int ClipHeight = 6;

boost::shared_ptr<StillSequenceClip> openClip(std::string const& path)
{
    return boost::make_shared<StillSequenceClip>(QString::fromStdString(path));
}

// The shot_0001, shot_0002, shot_0005 sequence with a file of another sequence beside it.
struct GappedSequence
{
    GappedSequence()
    {
        // The frame number also goes into the pattern, so the pixels tell which file was read:
        // frame 5 is written as shot_0005.tif with pattern 5.
        for (int frame : {1, 2, 5})
            pellix::test::writeStill(
                dir.file(QStringLiteral("shot_%1.tif").arg(frame, 4, 10, QChar('0')).toStdString()),
                ClipWidth, ClipHeight, frame);
        pellix::test::writeStill(dir.file("take_0003.tif"), ClipWidth, ClipHeight, 3);
    }
    pellix::test::TempDir dir;
};

// Keeps every inserted image with no limit and records how it was used, so a test can tell a frame
// served from the cache from one decoded again.
class CountingCache : public TOVA::IImageCache
{
public:
    bool insert(std::uintptr_t tag, long, TOVA::FrameKey const& key,
                boost::shared_ptr<TOVA::TovaZarnImage> const& image) override
    {
        lastTag = tag;
        images[key] = image;
        return true;
    }
    boost::shared_ptr<TOVA::TovaZarnImage> find(TOVA::FrameKey const& key) override
    {
        // Lookups count whether or not they hit, which lets a test prove that a request did not
        // ask the cache at all.
        ++finds;
        // value() returns a null pointer for an unknown key and adds no entry, so the size of the
        // map counts stored keys and not lookups.
        return images.value(key);
    }
    QMap<QByteArray, boost::shared_ptr<TOVA::TovaZarnImage>> images;
    std::uintptr_t lastTag = 0;
    int finds = 0;
};

CLIP::frame_t frameRequest(boost::shared_ptr<StillSequenceClip> const& clip, long frame,
                           TOVA::FrameRequestType type,
                           boost::shared_ptr<TOVA::IImageCache> const& cache = {})
{
    CLIP::frame_t request;
    request.source = clip;
    request.clipFrame = frame;
    request.frame = std::uint64_t(frame);
    request.requestType = type;
    request.imageCache = cache;
    return request;
}

} // namespace

TEST(StillSequenceClipTest, SequencePathsByEnding)
{
    // Case does not matter and neither does a dot: "/d/atif" is accepted, so the ending is matched
    // as bare letters.
    for (char const* path : {"/d/a.TIF", "/d/a.tiff", "/d/a.Dpx", "/d/atif"})
        EXPECT_TRUE(StillSequenceClip::isStillSequencePath(QString::fromLatin1(path))) << path;
    EXPECT_FALSE(StillSequenceClip::isStillSequencePath(QStringLiteral("/d/a.tga")));
    EXPECT_EQ(StillSequenceClip::getHostImageCacheKey("/d/a.tif", 1380070985u), "/d/a.tif:1380070985");
}

TEST(StillSequenceClipTest, OpensTheSequenceWithGapsClosed)
{
    GappedSequence sequence;
    // Opened from a middle file: every file of the sequence is found, in frame order.
    auto clip = openClip(sequence.dir.file("shot_0002.tif"));
    ASSERT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
    EXPECT_EQ(clip->getClipType(), 10);
    EXPECT_EQ(clip->frame_count(), 3);
    // Out is inclusive: three frames have the positions 0, 1 and 2, so out is 2 while the count is
    // 3.
    EXPECT_EQ(clip->getOut(), 2);
    EXPECT_EQ(clip->getLastFrame(), 2);
    EXPECT_EQ(clip->source_size(), QSize(ClipWidth, ClipHeight));
    EXPECT_EQ(clip->getFilenameForFrame(0).toStdString(), sequence.dir.file("shot_0001.tif"));
    EXPECT_EQ(clip->getFilenameForFrame(2).toStdString(), sequence.dir.file("shot_0005.tif"));
    EXPECT_TRUE(clip->getFilenameForFrame(3).isEmpty());
    EXPECT_EQ(clip->getMetadata()->getItem(ClipMetadata::Key(114)).value.toLongLong(), 3);
    EXPECT_EQ(clip->getMetadata()->getItem(ClipMetadata::Key(36)).value.toInt(), 2);
    EXPECT_EQ(clip->getFramingSettings()->getCropWidth(), ClipWidth);
    EXPECT_EQ(clip->frame_rate().numerator, 24000u);
    EXPECT_EQ(clip->frame_rate().denominator, 1001u);

    // An in point past the end is clamped: 100 becomes 2, the last frame.
    clip->setIn(100);
    EXPECT_EQ(clip->getIn(), 2);
    // With out before in, out gives way: (2, 0) becomes 2 to 2, a cut of one frame.
    clip->setInAndOut(2, 0);
    EXPECT_EQ(clip->getIn(), 2);
    EXPECT_EQ(clip->getOut(), 2);
}

TEST(StillSequenceClipTest, FrameNumbersLongerThanAnyIntegerKeepTheirOrder)
{
    pellix::test::TempDir dir;
    // Written out of order; each is beyond a 64-bit integer, and one has more digits.
    char const* const numbers[] = {"99999999999999999999", "10000000000000000001", "100000000000000000002"};
    for (int i = 0; i < 3; ++i)
        pellix::test::writeStill(dir.file("big_" + std::string(numbers[i]) + ".tif"), ClipWidth, ClipHeight,
                                 i);
    auto clip = openClip(dir.file("big_99999999999999999999.tif"));
    ASSERT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
    ASSERT_EQ(clip->frame_count(), 3);
    // Numeric size decides, not text order: as plain text the 21-digit number would come before
    // 99999999999999999999, yet it is the largest and must be last. The file used for opening ends
    // up at position 1, in the middle.
    EXPECT_EQ(clip->getFilenameForFrame(0).toStdString(), dir.file("big_10000000000000000001.tif"));
    EXPECT_EQ(clip->getFilenameForFrame(1).toStdString(), dir.file("big_99999999999999999999.tif"));
    EXPECT_EQ(clip->getFilenameForFrame(2).toStdString(), dir.file("big_100000000000000000002.tif"));
}

TEST(StillSequenceClipTest, SequencesThatDoNotOpen)
{
    pellix::test::TempDir dir;
    // No frame number and no such file; a name that does not parse; an unreadable file.
    EXPECT_FALSE(openClip(dir.file("gone.tif"))->is_loaded());
    EXPECT_FALSE(openClip(dir.file("a_0001.tif.bak.tif2"))->is_loaded());
    std::filesystem::path const broken = dir.file("b_0001.tif");
    {
        std::FILE* file = std::fopen(broken.c_str(), "w");
        std::fputs("not a tiff", file);
        std::fclose(file);
    }
    auto clip = openClip(broken);
    EXPECT_FALSE(clip->is_loaded());
    EXPECT_FALSE(clip->error_text().isEmpty());
    EXPECT_FALSE(clip->getFrame(frameRequest(clip, 0, TOVA::FrameRequestType(5))));
    EXPECT_FALSE(clip->getFittedFrame(frameRequest(clip, 0, TOVA::FrameRequestType(5))).image);

    // A folder that cannot be walked gives a clip that is not loaded, with the reason, not an exception.
    if (::geteuid() != 0) {
        std::filesystem::create_directory(dir.file("locked"));
        pellix::test::writeStill(dir.file("locked/c_0001.tif"), 4, 2, 0);
        // Write permission alone lets the owner neither list nor enter the folder. Root passes
        // such checks, which is why the block is skipped for it.
        std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_write);
        boost::shared_ptr<StillSequenceClip> locked;
        EXPECT_NO_THROW(locked = openClip(dir.file("locked/c_0001.tif")));
        EXPECT_FALSE(locked->is_loaded());
        EXPECT_FALSE(locked->error_text().isEmpty());
        std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_all);
    }
}

// The rate and time code of a DPX sequence come from its first frame's header; each frame is stamped by its
// place from there. Above 30 frames a second headers count frame pairs with the second frame marked (the top
// bit of the seconds, of the hours at 50), as we write them, or single frames, as other programs do; a last
// frame whose header says otherwise (a gap in the numbering) and a time code that is none are named in the
// clip's warning.
TEST(StillSequenceClipTest, DpxHeaderGivesRateAndTimeCode)
{
    // One row describes a sequence to write and what the clip must report for it; numbers and
    // words run in parallel, one entry per file.
    struct Case
    {
        char const* name;
        char const* rate;
        std::vector<int> numbers;         // the files' frame numbers
        // Each field takes two hex digits, hours first: 0x10000004 reads 10:00:00:04. In
        // 0x01008000 the 8 is the mark on the seconds, so it is the second frame of pair
        // 01:00:00:00; 0x81000000 carries the mark on the hours in the same way.
        std::vector<std::uint32_t> words; // their header time codes
        // The denominator is 1001 in all rows, so whole rates are scaled by it: 25 becomes
        // 25025/1001 and 50 becomes 50050/1001, while 59.94 is 60000/1001.
        std::uint64_t numerator;
        char const* first;  // metadata 85, the first frame's time code as the clip shows it
        char const* last;   // metadata 87
        char const* warned; // in the warning; empty for none
    } const cases[] = {
        {"25 a second",
         "25",
         {0, 1, 2},
         {0x01000000, 0x01000001, 0x01000002},
         25025,
         "01:00:00:00",
         "01:00:00:02",
         ""},
        {"59.94 in marked pairs",
         "59.94",
         {0, 1, 2},
         {0x01000000, 0x01008000, 0x01000001},
         60000,
         "01.00.00.00",
         "01.00.00.01",
         ""},
        {"59.94 in single frames",
         "59.94",
         {0, 1, 2},
         {0x01000000, 0x01000001, 0x01000002},
         60000,
         "01.00.00.00",
         "01.00.00.01",
         ""},
        {"50 from a second frame",
         "50",
         {0, 1, 2},
         {0x81000000, 0x01000001, 0x81000001},
         50050,
         "01:00:00:00",
         "01:00:00:01",
         ""},
        {"a gap in the numbering",
         "24",
         {0, 1, 2, 4},
         {0x10000000, 0x10000001, 0x10000002, 0x10000004},
         24024,
         "10:00:00:00",
         "10:00:00:03",
         "the header of d_4.dpx reads 10:00:00:04 where its place counts 10:00:00:03"},
        {"no time code",
         "24",
         {0, 1},
         {0x29000000, 0x29000001},
         24024,
         "",
         "",
         "the time code of d_0.dpx's header, 29:00:00:00, is no time code at 24 frames a second"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per row, because the file names repeat: a d_4.dpx left by one row would
        // join the sequence of the next.
        pellix::test::TempDir dir;
        for (std::size_t i = 0; i < c.numbers.size(); ++i) {
            std::string const path = dir.file(QStringLiteral("d_%1.dpx").arg(c.numbers[i]).toStdString());
            pellix::test::writeStill(path, 8, 4, int(i), {{"DPX:mp.frame.rate", c.rate}});
            ASSERT_TRUE(pellix::test::stampDpxTimeCode(path, c.words[i]));
        }
        // Opened at its last file, read from its first.
        auto clip = openClip(dir.file(QStringLiteral("d_%1.dpx").arg(c.numbers.back()).toStdString()));
        ASSERT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
        EXPECT_EQ(clip->frame_rate().numerator, c.numerator);
        EXPECT_EQ(clip->frame_rate().denominator, 1001u);
        auto const metadata = clip->getMetadata();
        EXPECT_EQ(metadata->getItem(ClipMetadata::Key(85)).value.toString(), QLatin1String(c.first));
        EXPECT_EQ(metadata->getItem(ClipMetadata::Key(87)).value.toString(), QLatin1String(c.last));
        EXPECT_EQ(metadata->getItem(ClipMetadata::Key(70)).value.toULongLong(), c.numerator);
        if (*c.warned)
            EXPECT_TRUE(clip->getWarningText().contains(QLatin1String(c.warned)))
                << clip->getWarningText().toStdString();
        else
            EXPECT_TRUE(clip->getWarningText().isEmpty()) << clip->getWarningText().toStdString();
    }
}

TEST(StillSequenceClipTest, TransactionsRevertAndCommitsMoveTheFrameCount)
{
    GappedSequence sequence;
    auto clip = openClip(sequence.dir.file("shot_0001.tif"));
    ASSERT_TRUE(clip->is_loaded());
    std::vector<TOVA::StillSequenceChange> changes;
    clip->fileMapSignal.connect([&](TOVA::StillSequenceChange const& change) { changes.push_back(change); });
    // auto makes this a copy of the map, which the edits that follow cannot alter.
    auto const saved = clip->fileMap();
    clip->getFileMapTransaction();
    // Ranges exclude their end: {0, 2} takes out positions 0 and 1.
    ASSERT_TRUE(clip->applyCmd(TOVA::DeleteCmd{0, 2}));
    clip->revertFileMapTransaction();
    EXPECT_TRUE(clip->fileMap() == saved);
    // A revert is signalled as one change over the whole restored list, 0 up to but not including
    // 3. boost::get throws if the last change is of another type.
    auto const reverted = boost::get<TOVA::StillSequenceChanged>(changes.back());
    EXPECT_EQ(std::make_pair(reverted.first, reverted.last), std::make_pair(0, 3));
    EXPECT_FALSE(clip->isFileMapTransactionOpen());

    clip->getFileMapTransaction();
    // The same file may be listed twice, and the position given here does not matter: the insert
    // at 1 puts the entries at 1 and 2, ahead of shot_0002.tif.
    std::vector<TOVA::StillSequenceFile> const two{
        TOVA::StillSequenceFile(0, QString::fromStdString(sequence.dir.file("take_0003.tif"))),
        TOVA::StillSequenceFile(0, QString::fromStdString(sequence.dir.file("take_0003.tif")))};
    ASSERT_TRUE(clip->applyCmd(TOVA::InsertCmd{1, two, true}));
    // Inside the transaction the clip keeps its length until the editor commits.
    EXPECT_EQ(clip->frame_count(), 3);
    // Commit is the point at which the clip takes over the new length: the count goes from 3 to 5
    // and out moves from 2 to 4.
    clip->commitFileMapTransaction();
    EXPECT_EQ(clip->getOut(), 4);
    EXPECT_EQ(clip->frame_count(), 5);
    EXPECT_EQ(clip->getLastFrame(), 4);
    EXPECT_EQ(clip->getFilenameForFrame(2).toStdString(), sequence.dir.file("take_0003.tif"));
}

TEST(StillSequenceClipTest, LooksOfOtherKindsAreRefused)
{
    GappedSequence sequence;
    auto clip = openClip(sequence.dir.file("shot_0001.tif"));
    auto const active = clip->getLookSettings();
    ASSERT_TRUE(boost::dynamic_pointer_cast<StillSequenceClipLookSettings>(active));
    EXPECT_NE(clip->getMetaLookSettings(), active);
    // An empty list keeps the active look.
    clip->setLooks({});
    EXPECT_EQ(clip->getLookSettings(), active);
    EXPECT_TRUE(clip->getLooks().isEmpty());
    clip->setLooks({active});
    clip->setLookSettings({});
    clip->setActiveLook({});
    clip->addLook({});
    EXPECT_EQ(clip->getLookSettings(), active);
    EXPECT_EQ(clip->getLooks().size(), 1);

    auto const added = clip->addNewLook(true);
    EXPECT_EQ(clip->getLooks().size(), 2);
    EXPECT_EQ(clip->getLookSettings(), active);
    auto const replacement = active->copy();
    // Replacing the active look also replaces its entry in the list, so the first entry is the new
    // object.
    clip->setLookSettings(replacement);
    EXPECT_EQ(clip->getLooks().first(), replacement);
    EXPECT_EQ(clip->getLookSettings(), replacement);

    // The clip's setters write to the active look, which by now is the replacement; gamma curve 2
    // arrives in its ImageGammaCurve.
    clip->setColorSpace(ClipLookTypes::ColorSpaceType(3));
    clip->setGammaCurve(ClipLookTypes::GammaCurveType(2));
    EXPECT_EQ(int(clip->colorSpace()), 3);
    EXPECT_EQ(int(replacement->ImageGammaCurve().get()), 2);
    // The id is set after the look joined the list, so the lookup has to read the look's present
    // id.
    added->Id().setFromString({QStringLiteral("look-b")});
    EXPECT_EQ(clip->getLookById(QStringLiteral("look-b")), added);
    EXPECT_FALSE(clip->getLookById(QStringLiteral("look-c")));
}

TEST(StillSequenceClipTest, FramesOnRequestHoldTheFilesPixels)
{
    GappedSequence sequence;
    auto clip = openClip(sequence.dir.file("shot_0001.tif"));
    ASSERT_TRUE(clip->is_loaded());
    clip->setPixelType(ZarnImage::RGB16I);
    auto const cache = boost::make_shared<CountingCache>();

    // Frame 2 is shot_0005.tif.
    CLIP::frame_t request = frameRequest(clip, 2, TOVA::FrameRequestType(5), cache);
    request.cacheTag = 42;
    TOVA::Frame const frame = clip->getFittedFrame(request);
    ASSERT_TRUE(frame.image);
    EXPECT_TRUE(frame.image->isDecodeOk()) << frame.image->getErrorText().toStdString();
    unsigned long size = 0;
    auto const* pixels = frame.image->getDecodeBuffer(size);
    // size is in bytes, the index below in 16-bit samples: 12 * 6 * 3 * 2 = 432 bytes hold 216
    // samples, and the largest index is (5 * 12 + 11) * 3 + 2 = 215.
    ASSERT_GE(size, std::size_t(ClipWidth * ClipHeight * 3 * 2));
    for (int y = 0; y < ClipHeight; ++y)
        for (int x = 0; x < ClipWidth; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(pixels[(y * ClipWidth + x) * 3 + c], pellix::test::stillSample(5, x, y, c));
    EXPECT_EQ(cache->images.size(), 1);
    EXPECT_EQ(cache->lastTag, 42u);
    // The second request is served from the cache.
    EXPECT_EQ(clip->getFrame(request), frame.image);

    // Requests that ask for no caching neither look up nor insert.
    int const finds = cache->finds;
    // The cache is passed along on purpose; request type 7 is what keeps it out of use, as the
    // unchanged counts show.
    auto const uncached = clip->getFrame(frameRequest(clip, 1, TOVA::FrameRequestType(7), cache));
    ASSERT_TRUE(uncached);
    EXPECT_NE(uncached, frame.image);
    EXPECT_EQ(cache->finds, finds);
    EXPECT_EQ(cache->images.size(), 1);
    uncached->waitForAsync(-1);

    // A frame outside the map ends its decode state with failure: no waiter hangs.
    TOVA::Frame const missing = clip->getFittedFrame(frameRequest(clip, 9, TOVA::FrameRequestType(7)));
    // An image object comes back even though position 9 does not exist, unlike the null image of a
    // clip that did not load; the failure is in its state.
    ASSERT_TRUE(missing.image);
    EXPECT_FALSE(missing.image->isDecodeOk());
    EXPECT_FALSE(missing.image->isDecoding());
}

TEST(StillSequenceClipTest, CopiesKeepEditsLooksAndTheKeysTail)
{
    GappedSequence sequence;
    auto clip = openClip(sequence.dir.file("shot_0001.tif"));
    // Traced through: 1 2 5 is reversed to 5 2 1, then the delete drops 5 and leaves 2 1, so the
    // copy must have two frames and two commands.
    ASSERT_TRUE(clip->applyCmd(TOVA::ReverseCmd{0, 3}));
    ASSERT_TRUE(clip->applyCmd(TOVA::DeleteCmd{0, 1}));
    clip->setInAndOut(1, 1);
    clip->setName(QStringLiteral("My stills"));
    clip->setGammaCurve(ClipLookTypes::GammaCurveType(2));

    auto const copied = boost::dynamic_pointer_cast<StillSequenceClip>(clip->copy(false, false));
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->fileMap() == clip->fileMap());
    EXPECT_EQ(copied->frame_count(), 2);
    EXPECT_EQ(copied->getIn(), 1);
    EXPECT_EQ(copied->commandHistory().size(), 2u);
    EXPECT_EQ(copied->name(), QStringLiteral("My stills"));
    EXPECT_NE(copied->getLookSettings(), clip->getLookSettings());
    EXPECT_EQ(int(copied->gammaCurve()), 2);
    // A sequence goes by its own name, whichever of its files opened it.
    EXPECT_EQ(openClip(sequence.dir.file("shot_0002.tif"))->name(), QStringLiteral("shot_"));

    std::string const key = clip->getKey(0, clip->getLookSettings(), {}, clip->getFramingSettings());
    // The expected tail is 2, a colon and the color space as a number; what stands before it in
    // the key is left open.
    std::string const tail = QStringLiteral("%1:%2").arg(2).arg(int(clip->colorSpace())).toStdString();
    ASSERT_GE(key.size(), tail.size());
    EXPECT_EQ(key.substr(key.size() - tail.size()), tail);
}
