// The camera metadata keys and the metadata atom: the key table's rows, the bytes of keys and items, and
// a movie carrying the atom whose tags ffprobe reads back.
#include "export/writers/quicktime/QuickTimeMetadata.h"

#include "export/writers/WritersTestSupport.h"
#include "export/writers/quicktime/QuickTimeMovie.h"
#include "export/writers/quicktime/QuickTimeWriter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <thread>

using writertest::readAll;
using writertest::runTool;

namespace {

// The atom composed into a buffer of the size it states.
std::vector<std::uint8_t> composed(QuickTimeMetadata& metadata)
{
    std::vector<std::uint8_t> out(metadata.Size());
    std::uint8_t* p = out.data();
    EXPECT_EQ(metadata.Compose(p), 0);
    // The cursor must end at the buffer's end, which shows that Size and Compose agree.
    EXPECT_EQ(p, out.data() + out.size());
    return out;
}

std::uint32_t be32(std::vector<std::uint8_t> const& b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
           b[at + 3];
}

} // namespace

TEST(QuickTimeMetadata, KeyTableRowsFollowTheirIds)
{
    EXPECT_EQ(QuickTimeQuark::GetKeyCount(), 102);
    std::string name;
    ASSERT_TRUE(QuickTimeQuark::GetKeyName(0, name));
    EXPECT_EQ(name, "com.zarn.camera.EdgeTimecode");
    ASSERT_TRUE(QuickTimeQuark::GetKeyName(101, name));
    EXPECT_EQ(name, "com.zarn.camera.HLQEnable");
    EXPECT_FALSE(QuickTimeQuark::GetKeyName(102, name));

    // Lookups in any order find the same rows, whatever the last lookup left behind.
    struct Case
    {
        std::uint32_t id;
        // -1 leaves the row unchecked; for those ids the test asks just for success and the type.
        // Ids have gaps, so rows fall behind them: id 6 is row 2 and id 154 is row 101.
        int row;
        std::uint32_t type;
    };
    // The ids jump forwards and backwards and return to 0, so a search that depends on where the
    // last one stopped would miss a row.
    for (Case const& c :
         {Case{0, 0, 1}, Case{1, 1, 1}, Case{6, 2, 1}, Case{8, 3, 23}, Case{154, 101, 75}, Case{59, 31, 76},
          Case{26, 12, 1}, Case{0, 0, 1}, Case{117, -1, 77}, Case{44, -1, 77}}) {
        int row = -2;
        std::uint32_t type = 0;
        // Start at 9 so that the checks for 0 prove the call wrote them.
        std::uint16_t country = 9, language = 9;
        ASSERT_TRUE(QuickTimeQuark::GetItemTypeAndLocale(c.id, row, type, country, language)) << c.id;
        if (c.row >= 0) {
            EXPECT_EQ(row, c.row) << c.id;
        }
        EXPECT_EQ(type, c.type) << c.id;
        EXPECT_EQ(country, 0);
        EXPECT_EQ(language, 0);
    }
    int row = 0;
    // Id 2 lies in a gap between keys, and 155 is one past the last id.
    EXPECT_FALSE(QuickTimeQuark::GetIndexFromKey(2, row));
    EXPECT_FALSE(QuickTimeQuark::GetIndexFromKey(155, row));

    // Every row's id is above the previous one's, so the rows are in key id order.
    std::uint32_t previous = 0;
    for (std::uint32_t id = 0, rows = 0; id <= 200; ++id)
        if (QuickTimeQuark::GetIndexFromKey(id, row)) {
            // Counts the ids found so far, so a skipped or repeated row shows up at the first id
            // where it happens.
            EXPECT_EQ(row, int(rows));
            ++rows;
            EXPECT_GE(id, previous);
            previous = id;
        }
}

TEST(QuickTimeMetadata, KeysAndItemsHaveTheirBytes)
{
    QuickTimeMetadata empty;
    std::vector<std::uint8_t> const bare = composed(empty);
    // 8 bytes of header, 33 of handler, 16 of empty key list and 8 of empty item list make 65.
    ASSERT_EQ(bare.size(), 65u);
    EXPECT_EQ(std::string(bare.begin() + 4, bare.begin() + 8), "meta");
    EXPECT_EQ(be32(bare, 8), 33u);
    EXPECT_EQ(std::string(bare.begin() + 12, bare.begin() + 16), "hdlr");
    EXPECT_EQ(std::string(bare.begin() + 24, bare.begin() + 28), "mdta");

    QuickTimeMovie movie;
    QuickTimeMetadata* all = nullptr;
    ASSERT_EQ(movie.CreateMetadata(all), 0);
    ASSERT_TRUE(all);
    EXPECT_EQ(movie.CreateMetadata(all), -1) << "a second metadata atom";
    // An atom made through the movie arrives with the whole key table, while one constructed
    // directly, like the empty one above, has no keys.
    EXPECT_EQ(all->keys.KeyCount(), 102u);
    std::vector<std::uint8_t> const keys = composed(*all);
    std::size_t const firstKey = 8 + 33 + 16;
    EXPECT_EQ(be32(keys, 8 + 33 + 12), 102u) << "the key count";
    // Key 5 (row 4) is Kelvin: 30 bytes.
    std::size_t at = firstKey;
    // Key entries start with their own size, so adding four sizes passes rows 0 to 3 and lands on
    // row 4.
    for (int k = 0; k < 4; ++k)
        at += be32(keys, at);
    // A size and a namespace of 4 bytes each, then the 22 characters of the name.
    EXPECT_EQ(be32(keys, at), 30u);
    EXPECT_EQ(std::string(keys.begin() + long(at) + 4, keys.begin() + long(at) + 30),
              "mdtacom.zarn.camera.Kelvin");

    // ISO 800: 26 bytes, key index 32, type 76; reel "A001": 28 bytes, key index 13, type 1.
    QuickTimeMetadata items;
    // Items refer to keys by row plus one: id 59 is row 31 and so index 32, id 26 is row 12 and so
    // index 13.
    ASSERT_EQ(items.AddItem(59, std::uint16_t(800)), 0);
    ASSERT_EQ(items.AddItem(26, std::string("A001")), 0);
    std::vector<std::uint8_t> const bytes = composed(items);
    std::size_t const list = 8 + 33 + 16;
    EXPECT_EQ(std::string(bytes.begin() + long(list) + 4, bytes.begin() + long(list) + 8), "ilst");
    std::vector<std::uint8_t> const iso(bytes.begin() + long(list) + 8, bytes.begin() + long(list) + 34);
    // 8 bytes of item header and an 18-byte data atom, whose last two bytes are the value: 800 is
    // 0x0320.
    EXPECT_EQ(iso, (std::vector<std::uint8_t>{0,   0,   0,   26, 0, 0, 0,  32, 0, 0, 0, 18,   'd',
                                              'a', 't', 'a', 0,  0, 0, 76, 0,  0, 0, 0, 0x03, 0x20}));
    std::size_t const reel = list + 8 + 26;
    EXPECT_EQ(be32(bytes, reel), 28u);
    EXPECT_EQ(be32(bytes, reel + 4), 13u);
    EXPECT_EQ(be32(bytes, reel + 8), 20u);
    EXPECT_EQ(be32(bytes, reel + 12 + 4), 1u);

    // Keys outside the table and missing arrays add nothing.
    EXPECT_EQ(items.AddItem(2, std::uint8_t(1)), -1);
    EXPECT_EQ(items.AddItem(8, static_cast<float const*>(nullptr), 8), -1);
    // Still the size after the two good items, so the refused ones left nothing behind.
    EXPECT_EQ(items.items.Size(), 8u + 26 + 28);
    float const gains[3] = {1.0f, 0.5f, 2.0f};
    // The length is in bytes, three floats of 4. The item takes 8 + 16 + 12 = 36.
    ASSERT_EQ(items.AddItem(21, gains, 12), 0);
    EXPECT_EQ(items.items.Size(), 8u + 26 + 28 + 36);
}

TEST(QuickTimeMetadata, AMovieCarryingTheAtomShowsItsTagsInFfprobe)
{
    pellix::test::TempDir dir;
    proxy_rec_info_t info;
    info.outputPath = dir.file("tagged.mov");
    info.width = 16;
    info.height = 16;
    QuickTimeWriter writer;
    ASSERT_EQ(writer.initialize(info), 0);
    ASSERT_EQ(writer.close(), 0);

    QuickTimeMovie movie;
    QuickTimeMetadata* metadata = nullptr;
    // Created through a movie so that it carries the keys; the items hold bare indices, and the
    // tag names come from the key list.
    ASSERT_EQ(movie.CreateMetadata(metadata), 0);
    ASSERT_EQ(metadata->AddItem(26, std::string("A001")), 0);
    ASSERT_EQ(metadata->AddItem(13, 5600.0f), 0);
    std::vector<std::uint8_t> const atom = composed(*metadata);

    // The movie atom is the file's last: the metadata atom goes at its end and its size grows.
    QByteArray file = readAll(QString::fromStdString(info.outputPath));
    // The search finds the type, and the atom's size field stands 4 bytes before it. When nothing
    // is found the result is negative and the check below stops the test.
    int const moov = file.lastIndexOf("moov") - 4;
    ASSERT_GT(moov, 0);
    // As the last atom, the movie reaches to the end of the file, so its old size is the distance
    // to there. Growing it moves no media data, and the chunk offsets stay right.
    std::uint32_t const size = std::uint32_t(file.size() - moov) + std::uint32_t(atom.size());
    for (int b = 0; b < 4; ++b)
        file[moov + b] = char(size >> (24 - 8 * b));
    file.append(reinterpret_cast<char const*>(atom.data()), int(atom.size()));
    QFile out(QString::fromStdString(info.outputPath));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(file);
    // Closed before ffprobe runs, so that it reads the complete file.
    out.close();

    QJsonObject const tags =
        QJsonDocument::fromJson(runTool("ffprobe", {"-v", "error", "-show_format", "-of", "json",
                                                    QString::fromStdString(info.outputPath)}))
            .object()["format"]
            .toObject()["tags"]
            .toObject();
    EXPECT_EQ(tags["com.zarn.camera.ReelNumber"].toString(), "A001");
    EXPECT_DOUBLE_EQ(tags["com.zarn.camera.Kelvin"].toString().toDouble(), 5600.0);
}

TEST(QuickTimeMetadata, LookupsFromSeveralThreadsShareTheCursorAndStillFindTheirRows)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&wrong, t] {
            for (int pass = 0; pass < 200; ++pass) {
                int row = 0;
                // Odd threads walk the ids down from 154 and even ones up from 0, so lookups
                // running side by side pull in opposite directions. 200 passes cover all 155 ids
                // at least once.
                std::uint32_t const id = t % 2 ? 154 - std::uint32_t(pass % 155) : std::uint32_t(pass % 155);
                bool const found = QuickTimeQuark::GetIndexFromKey(id, row);
                std::string name;
                if (found && (!QuickTimeQuark::GetKeyName(row, name) || row < 0 || row > 101))
                    ++wrong;
                // Three known answers: ids 154 and 59 have fixed rows and id 2 has none. They
                // catch a lookup that returns a valid row belonging to another key.
                if ((id == 154 && (!found || row != 101)) || (id == 59 && (!found || row != 31)) ||
                    (id == 2 && found))
                    ++wrong;
            }
        });
    // The threads write to a local counter by reference, so they must all end before it is read
    // and goes out of scope.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
