/*
 * Exercises the plain data types that importers fill, with no file read: default values, the
 * project built around a flat list, ownership of link groups, the wording of import errors and the
 * defaults of the importer base class. Each test builds its own objects and shares no state with
 * the others, so they can run in any order.
 */
#include "interchange/EditEntry.h"

#include "interchange/FileImporter.h"
#include "interchange/FileImporterException.h"
#include "timeline/SlugGroup.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

namespace {

TEST(EditEntryTest, NewEntryPlacesItselfAfterThePreviousEdit)
{
    const import::EditEntry entry;
    // The start defaults to -1 rather than 0, so an entry without a record position differs from
    // one placed at frame 0.
    EXPECT_EQ(entry.recordIn, -1);
    EXPECT_EQ(entry.recordOut, 0);
    EXPECT_EQ(entry.rating, -1);
    EXPECT_EQ(entry.sourceIn, 0);
    EXPECT_EQ(entry.sourceOut, 0);
    EXPECT_EQ(entry.sourceTrack, 0);
    EXPECT_FALSE(entry.isSlug || entry.isTransition || entry.is3d || entry.useTimecodes);
    EXPECT_FALSE(entry.file);
    EXPECT_TRUE(entry.name.isEmpty() && entry.editId.isEmpty() && entry.clipId.isEmpty());
    const import::ImporterFileResource resource;
    EXPECT_FALSE(resource.linked || resource.sizeMismatch);
    // A size of -1 keeps a resource with no known size apart from an empty file of 0 bytes.
    EXPECT_EQ(resource.getFileSize(), -1);
}

TEST(EditEntryTest, FlatListProjectIsOneSequenceWithOneVideoTrack)
{
    // With 0 entries the sequence and its video track must still exist; with 2 they must carry the
    // list unchanged.
    for (int count : {0, 2}) {
        import::EditEntryList entries;
        for (int i = 0; i < count; ++i)
            entries.append(boost::make_shared<import::EditEntry>());
        const import::EditEntryProject project =
            import::makeFlatListProject(QStringLiteral("Reel 1"), entries);
        ASSERT_TRUE(project.root);
        EXPECT_TRUE(project.root->name.isEmpty() && project.root->id.isEmpty());
        ASSERT_EQ(project.root->items.size(), 1);
        auto sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(project.root->items[0]);
        ASSERT_TRUE(sequence);
        EXPECT_EQ(sequence->name, QStringLiteral("Reel 1"));
        ASSERT_EQ(sequence->tracks.size(), 1);
        EXPECT_TRUE(sequence->tracks[0]->isVideo);
        EXPECT_FALSE(sequence->tracks[0]->disabled);
        // Shared pointers compare by address, so this demands the same entry objects in the same
        // order, not equal copies.
        EXPECT_EQ(sequence->tracks[0]->entries, entries);
    }
}

TEST(EditEntryTest, SequenceFreesEachLinkGroupOnceThoughItStandsUnderSeveralKeys)
{
    // Declared outside the block so they outlive the sequence and can still be asked about its
    // groups.
    boost::signals2::connection first;
    boost::signals2::connection second;
    {
        import::EditEntrySequence sequence;
        // The sequence takes ownership of these raw pointers, so the test never deletes them.
        auto* shared = new SlugGroup;
        auto* single = new SlugGroup;
        sequence.linkGroups[QStringLiteral("c1")] = shared;
        sequence.linkGroups[QStringLiteral("c2")] = shared;
        sequence.linkGroups[QStringLiteral("c3")] = shared;
        sequence.linkGroups[QStringLiteral("c4")] = single;
        // A null group under a key must be tolerated by the destructor too.
        sequence.linkGroups[QStringLiteral("c5")] = nullptr;
        first = shared->addSlug.connect([](SlugGroup::SlugPtr) {});
        second = single->addSlug.connect([](SlugGroup::SlugPtr) {});
        EXPECT_TRUE(first.connected() && second.connected());
    }
    // A group's signals disconnect when it is destroyed; a second delete would abort under the checks.
    EXPECT_FALSE(first.connected());
    EXPECT_FALSE(second.connected());
}

TEST(EditEntryTest, ExceptionTextsCarryPathAndPlainLineNumber)
{
    // The path holds "%1" to prove that inserted text is not itself treated as a placeholder.
    const import::FileImporterOpenException open(QStringLiteral("/tmp/a %1 b.edl"));
    EXPECT_EQ(open.message(), QStringLiteral("File Importer Error: failed to open file /tmp/a %1 b.edl"));
    EXPECT_EQ(open.subject(), QStringLiteral("File Importer Open Error"));
    // Chained arg() calls on "%1 at line %2" would also replace the "%2" inside the message with
    // the line number. Seven digits show that no group separators appear, as in 1,234,567.
    const import::FileImporterParseException parse(QStringLiteral("Invalid edit number %2"), 1234567);
    EXPECT_EQ(parse.message(), QStringLiteral("File Importer Error: Invalid edit number %2 at line 1234567"));
    EXPECT_EQ(parse.subject(), QStringLiteral("File Importer Parse Error"));
    // A line of -1 means no known line, and the " at line" part is left out.
    EXPECT_EQ(import::FileImporterParseException(QStringLiteral("x"), -1).message(),
              QStringLiteral("File Importer Error: x"));
    const import::FileImporterFileException file(QStringLiteral("a.xml"), QStringLiteral("bad"), 7);
    EXPECT_EQ(file.message(), QStringLiteral("File Importer Error: a.xml bad at line 7"));
    EXPECT_EQ(file.subject(), QStringLiteral("File Importer File Exception"));
}

TEST(EditEntryTest, ImporterDefaultsAreSequenceOnlyWithoutProjectNames)
{
    // Overrides just what is needed to create an importer, so the two calls below reach the base
    // class.
    struct Minimal : import::FileImporter
    {
        void load(QString const&, QString const&) override {}
        import::EditEntryList getEditEntryList() const override { return {};
    } import::EditEntryProject getEditEntryProject() const override
    {
        return {};
    }
};
const Minimal importer;
EXPECT_TRUE(importer.isSequenceOnly());
EXPECT_TRUE(importer.GetProjectNames(QStringLiteral("/any")).isEmpty());
} // namespace

} // namespace
