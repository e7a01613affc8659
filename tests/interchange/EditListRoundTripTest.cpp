// Documents our writers produce, read back through our readers.
#include "clip/ClipFactory.h"
#include "decode/sdk/Sdk.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/FcpXmlFileImporter.h"
#include "interchange/XMLFileExporter.h"
#include "interchange/XMLFileImporter.h"
#include "support/K7QFixture.h"

#include "ExportTestSupport.h"
#include "InterchangeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pellix::test;

namespace {

// Video: a raw clip from its frame 100 at 0, a 48-frame gap, the clip again; audio: a sound linked to the
// first video slug.
class EditListRoundTripTest : public testing::Test
{
protected:
    // A fatal failure here makes the test framework skip the test body, so the tests can use the
    // clip and the timeline without checking them again.
    void SetUp() override
    {
        // A function-local static is initialised once per process, so the SDK starts with the
        // first test and later ones reuse its result. getenv returns null for an unset variable,
        // hence the fallback.
        static const int sdk = [] {
            char const* folder = std::getenv("K7QSDKPATH");
            return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        }();
        ASSERT_EQ(sdk, 0);
        const std::string raw = makeK7QClip(tree.folder("media").toStdString(), tinySpec(), 150);
        clip = ClipFactory::clip(QString::fromStdString(raw), 0);
        ASSERT_TRUE(clip && clip->is_loaded()) << raw;
        // In and out are both inclusive: 100 to 139 is 40 frames, which is why the gap starts at
        // 40. Starting at 100 rather than 0 reveals a document that loses the source offset.
        clip->setInAndOut(100, 139);
        sound = exportClip(tree.make("media/sound_01.wav", 64), 150, 4);
        sound->in = 100;
        sound->out = 139;
        timeline = exportTimeline("Round trip", 1, 1);
        video = place(*timeline, 0, clip, 0);
        // The gap covers 40 up to 88, where the second use of the clip starts.
        gap = placeGap(*timeline, 0, 40, 48);
        place(*timeline, 0, clip, 88);
        audio = place(*timeline, 1, sound, 0);
        // Only the first video slug and the sound are linked; the second video slug stays outside
        // the group.
        group.addSlugToGroup(video);
        group.addSlugToGroup(audio);
    }

    // Members are destroyed in reverse order, so the folder tree goes last, after the clip opened
    // from a file inside it.
    FileTree tree;
    boost::shared_ptr<TOVA::Clip> clip;
    ExportClipPtr sound;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    TIMELINE::SlugPtr video, gap, audio;
    SlugGroup group;
};

// Holds the numbers of an entry that must survive the round trip. The equality operator lets whole
// tracks be compared in one expectation, and the stream operator makes a mismatch readable.
struct EntrySpan
{
    std::int64_t recordIn, recordOut, sourceIn, sourceOut;
    bool isSlug;
    bool operator==(EntrySpan const& o) const
    {
        return recordIn == o.recordIn && recordOut == o.recordOut && sourceIn == o.sourceIn &&
               sourceOut == o.sourceOut && isSlug == o.isSlug;
    }
};

std::ostream& operator<<(std::ostream& out, EntrySpan const& s)
{
    return out << "{" << s.recordIn << ", " << s.recordOut << ", " << s.sourceIn << ", " << s.sourceOut
               << ", " << s.isSlug << "}";
}

// Keeps the order of the track, so entries that come back swapped fail the comparison as well.
std::vector<EntrySpan> entrySpans(import::EditEntrySequenceTrack const& track)
{
    std::vector<EntrySpan> result;
    for (auto const& entry : track.entries)
        result.push_back(
            {entry->recordIn, entry->recordOut, entry->sourceIn, entry->sourceOut, entry->isSlug});
    return result;
}

TEST_F(EditListRoundTripTest, FinalCut7DocumentKeepsPositionsPointsGapsAndLinks)
{
    const QString path = tree.path("round.xml");
    fileexport::XMLFileExporter exporter({timeline}, {});
    ASSERT_TRUE(exporter.save(path));
    // Validity is checked apart from the import, since our reader could accept a document that
    // xmllint rejects.
    EXPECT_EQ(xmllintErrors(path), QString());

    // Declared before the importer that is given its progress object, so it is destroyed after it.
    TestProgress progress;
    import::XMLFileImporter importer(QStringList(), progress.progress);
    importer.load(path, QString());
    const auto root = importer.getEditEntryProject().root;
    ASSERT_TRUE(root);
    // value(0) gives a null pointer for an empty list, so a missing sequence fails the assertion
    // below instead of reading out of range.
    auto sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(root->items.value(0));
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->name, "Round trip");
    ASSERT_EQ(sequence->tracks.size(), 2);
    EXPECT_TRUE(sequence->tracks[0]->isVideo);
    // Record out is exclusive while source out is inclusive: 40 - 0 and 139 - 100 + 1 both give 40
    // frames. The gap comes back as a slug entry with source 0 to 47, which is 48 frames.
    EXPECT_EQ(entrySpans(*sequence->tracks[0]),
              (std::vector<EntrySpan>{
                  {0, 40, 100, 139, false}, {40, 88, 0, 47, true}, {88, 128, 100, 139, false}}));
    EXPECT_FALSE(sequence->tracks[1]->isVideo);
    EXPECT_EQ(entrySpans(*sequence->tracks[1]), (std::vector<EntrySpan>{{0, 40, 100, 139, false}}));

    // The media is found by its recorded path, and its time code is that of its first frame.
    auto const& first = *sequence->tracks[0]->entries[0];
    EXPECT_TRUE(first.file->linked);
    EXPECT_EQ(first.file->getPath(), clip->path());
    EXPECT_EQ(first.file->startTimecode, "10:00:00:00");

    // The video item and its sound share one link group.
    auto const& sound = *sequence->tracks[1]->entries[0];
    // The keys are asserted first because at() throws on a missing one. Groups are then compared
    // by pointer, so two separate groups would not pass.
    ASSERT_EQ(sequence->linkGroups.count(first.editId), 1u);
    ASSERT_EQ(sequence->linkGroups.count(sound.editId), 1u);
    EXPECT_EQ(sequence->linkGroups.at(first.editId), sequence->linkGroups.at(sound.editId));
}

TEST_F(EditListRoundTripTest, FinalCutXDocumentKeepsPositionsPointsAndLanes)
{
    const QString path = tree.path("round.fcpxml");
    fileexport::FcpXmlFileExporter exporter;
    // This exporter gets its timeline through a setter, which has to run before save().
    exporter.setSequence(timeline);
    ASSERT_TRUE(exporter.save(path));
    EXPECT_EQ(xmllintErrors(path), QString());

    TestProgress progress;
    import::FcpXmlFileImporter importer;
    importer.setProgress(&progress.progress);
    importer.load(path, QString());
    const auto root = importer.getEditEntryProject().root;
    ASSERT_TRUE(root);
    // Here the sequence sits one level deeper than in the other format, inside a bin.
    auto bin = boost::dynamic_pointer_cast<import::EditEntryBin>(root->items.value(0));
    ASSERT_TRUE(bin);
    auto sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(bin->items.value(0));
    ASSERT_TRUE(sequence);
    // Lane 0 holds the main video, and the linked sound comes back in audio lane -1.
    ASSERT_EQ(sequence->videoLanes.count(0), 1u);
    ASSERT_EQ(sequence->audioLanes.count(-1), 1u);
    // The reader leaves the record out points to the builders (0 here).
    EXPECT_EQ(entrySpans(*sequence->videoLanes.at(0)),
              (std::vector<EntrySpan>{{0, 0, 100, 139, false}, {88, 0, 100, 139, false}}));
    // The gap has no entry of its own in this format. It shows only in the second video entry
    // starting at 88, which is 40 + 48.
    EXPECT_EQ(entrySpans(*sequence->audioLanes.at(-1)), (std::vector<EntrySpan>{{0, 0, 100, 139, false}}));
    EXPECT_EQ(sequence->videoLanes.at(0)->entries[0]->file->getPath(), clip->path());
}

} // namespace
