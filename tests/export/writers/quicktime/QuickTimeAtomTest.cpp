// The atom layer of the movie writer: write primitives, the base atoms, lists and Pascal strings, and the
// movie, media and sample-table atoms composed alone, byte for byte.
#include "export/writers/quicktime/QuickTimeMovie.h"

#include "export/writers/WritersTestSupport.h"

#include <string>
#include <vector>

namespace {

using AtomBytes = std::vector<std::uint8_t>;

// The atom composed into a buffer of the size it states; the cursor must end at its end. (A spare byte
// keeps the cursor valid for atoms that state 0 and write nothing.)
AtomBytes composedAtom(QuickTimeAtom& atom, std::uint32_t size = 0)
{
    // A size is passed for atoms whose Size() is not the number of bytes they write. The extended
    // media data atom, for one, states 1 but writes a 16-byte header.
    size = size ? size : atom.Size();
    AtomBytes out(size + 1);
    std::uint8_t* p = out.data();
    EXPECT_EQ(atom.Compose(p), 0);
    EXPECT_EQ(p, out.data() + size);
    out.resize(size);
    return out;
}

// Reads four bytes, high byte first, without a bounds check, so at + 4 must not exceed the
// buffer's size.
std::uint32_t atomWord(AtomBytes const& b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
           b[at + 3];
}

// Built from a range rather than a C string, so zero bytes inside the text are kept and can be
// compared.
std::string atomText(AtomBytes const& b, std::size_t at, std::size_t n)
{
    return std::string(b.begin() + long(at), b.begin() + long(at + n));
}

// The offset of the first child of `type` inside [from, to), walking atom headers.
long atomChildAt(AtomBytes const& b, std::size_t from, std::size_t to, char const* type)
{
    // Steps from sibling to sibling and does not look inside them. The start must therefore be the
    // first child's header, which is 8 past the start of a plain container.
    for (std::size_t at = from; at + 8 <= to;) {
        if (atomText(b, at + 4, 4) == type)
            return long(at);
        std::uint32_t const size = atomWord(b, at);
        // A header alone takes 8 bytes, so a smaller size cannot be stepped over; a size of 0
        // would loop for ever.
        if (size < 8)
            return -1;
        at += size;
    }
    return -1;
}

// A quark that counts its destructions, for the list's ownership.
struct CountedQuark : QuickTimeQuark
{
    // Holds a reference, so the counter has to outlive the quark.
    explicit CountedQuark(int& gone) : gone(gone) {}
    ~CountedQuark() override { ++gone; }
    int& gone;
};

using QuickTimeAtomTest = writertest::WritersTest;

} // namespace

TEST_F(QuickTimeAtomTest, PrimitivesWriteBigEndianAndNothingThroughANullCursor)
{
    AtomBytes out(64, 0xEE);
    std::uint8_t* p = out.data();
    std::uint32_t const words[9] = {1, 2, 3, 4, 5, 6, 7, 8, 0x01020304};
    // The last argument counts bytes, not elements: nine words are 36 bytes, which puts the ninth
    // at offset 32.
    QuickTimeQuark::WriteQT(p, words, 36);
    EXPECT_EQ(p - out.data(), 36);
    EXPECT_EQ(atomWord(out, 32), 0x01020304u);
    std::uint16_t const halves[3] = {0x0102, 0x0304, 0x0506};
    // Bytes are swapped within each 16-bit value and the values keep their order, which gives 01
    // 02 03 04 05 06.
    QuickTimeQuark::WriteQT(p, halves, 6);
    EXPECT_EQ(AtomBytes(out.begin() + 36, out.begin() + 42), (AtomBytes{1, 2, 3, 4, 5, 6}));
    float const none[1] = {1.0f};
    // A length of zero writes nothing, so the double after it starts at offset 42 and ends at 50.
    QuickTimeQuark::WriteQT(p, none, 0);
    QuickTimeQuark::WriteQT(p, 1.0); // 3F F0 00 ...
    EXPECT_EQ(AtomBytes(out.begin() + 42, out.begin() + 44), (AtomBytes{0x3F, 0xF0}));
    EXPECT_EQ(p - out.data(), 50);

    std::uint8_t* null = nullptr;
    // Primitives ignore a null cursor and leave it null, while Compose reports it with -1.
    QuickTimeQuark::WriteQT(null, std::uint32_t(7));
    QuickTimeQuark::ZeroQT(null, 4);
    EXPECT_EQ(null, nullptr);
    QuickTimeAtom plain;
    EXPECT_EQ(plain.Compose(null), -1);
    QuickTimeMovieHeader header;
    EXPECT_EQ(header.Compose(null), -1);

    // A size already on the boundary still gains a full step: 32 becomes 48, the same as 33.
    EXPECT_EQ(QuickTimeAtom::AlignedSize(32, 16), 48u);
    EXPECT_EQ(QuickTimeAtom::AlignedSize(33, 16), 48u);
}

TEST_F(QuickTimeAtomTest, BaseAtomsPayloadsAndTheSizeCheck)
{
    QuickTimeAtom plain;
    EXPECT_EQ(composedAtom(plain), (AtomBytes{0, 0, 0, 8, 0, 0, 0, 0}));
    QuickTimeAtomExtended extended;
    // In a QuickTime atom a 32-bit size of 1 means that the real size follows the type as 64 bits,
    // which makes the header 16 bytes long.
    EXPECT_EQ(extended.Size(), 1u);
    EXPECT_EQ(extended.ExtendedSize(), 16u);
    QuickTimeMediaData mediaData;
    // The stated size covers header and payload, 16 + 2204 = 2220 = 0x08AC, yet Compose writes
    // just the header.
    mediaData.AddToPayloadSize(2204);
    EXPECT_EQ(composedAtom(mediaData, 16),
              (AtomBytes{0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0x08, 0xAC}));

    EXPECT_NE(plain.AllocatePayloadLocal(4), nullptr);
    EXPECT_EQ(plain.AllocatePayloadLocal(4), nullptr) << "a second local payload";
    std::uint8_t remote[10] = {};
    plain.AssignPayloadRemote(remote, 10);
    EXPECT_EQ(plain.RemoteSize(), 10u);
    // 4 local and 10 remote bytes; the 8 header bytes are not part of this sum.
    EXPECT_EQ(plain.AtomSize(), 14u);
    // The remote bytes count in the check though the atom never writes them.
    std::uint8_t const bytes[6] = {};
    // 6 bytes written plus 10 remote make the expected 16. One byte less gives the 15 in the
    // messages below.
    EXPECT_EQ(plain.Verify("probe", bytes, bytes + 6, 16), 0);
    EXPECT_EQ(plain.Verify("probe", bytes, bytes + 5, 16), -1);
    EXPECT_TRUE(logged("probe 15 != 16"));
    EXPECT_EQ(plain.Verify(nullptr, bytes, bytes + 5, 16), -1);
    EXPECT_TRUE(logged("unknown atom 15 != 16"));
}

TEST_F(QuickTimeAtomTest, ListsOwnTheirEntriesAndPascalStringsKeepTo254Characters)
{
    int gone = 0;
    {
        BaseList list;
        ASSERT_NE(list.AddEntry(std::uint32_t(0x11223344), 8), nullptr);
        // The second argument is the entry's size in bytes, so the three entries add up to 8 + 4 +
        // 4 = 16. The kind tells the list how to delete the entry.
        list.AddEntry(static_cast<QuickTimeQuark*>(new CountedQuark(gone)), 4, BaseListObject);
        list.AddEntry(static_cast<QuickTimeQuark*>(new CountedQuark(gone)), 4, BaseListTrack);
        EXPECT_EQ(list.EntryCount(), 3u);
        EXPECT_EQ(list.Size(), 16u);
        // Removes the first entry, the 8-byte number, and leaves the two quarks with 8 bytes
        // between them.
        list.FreeBase();
        EXPECT_EQ(list.EntryCount(), 2u);
        EXPECT_EQ(list.Size(), 8u);
        list.Clear();
        EXPECT_EQ(list.EntryCount(), 0u);
        EXPECT_EQ(list.Size(), 0u);
        EXPECT_EQ(gone, 2);
        EXPECT_EQ(list.Base(), nullptr);
        EXPECT_EQ(list.Current(), nullptr);
        // The list can be filled again after Clear. This entry is left in it so that the
        // destructor has something to delete.
        list.AddEntry(static_cast<QuickTimeQuark*>(new CountedQuark(gone)), 4, BaseListObject);
    }
    EXPECT_EQ(gone, 3) << "the destructor clears";
    // Lives on the stack, so deleting it would be undefined behaviour. The unknown kind 9 must be
    // logged and the object left alone.
    CountedQuark stays(gone);
    BaseList::DeleteObject(static_cast<QuickTimeQuark*>(&stays), 9);
    EXPECT_TRUE(logged("unknown object 9!"));

    PascalString name;
    // An unset string takes no bytes, not even a length byte. Once set it takes its characters and
    // the length byte, so 254 characters give 255.
    EXPECT_EQ(name.Size(), 0u);
    EXPECT_TRUE(name.Set(std::string(254, 'x')));
    EXPECT_EQ(name.Size(), 255u);
    EXPECT_FALSE(name.Set(std::string(255, 'y')));
    EXPECT_EQ(name.Get()[1], 'x') << "the previous text stays";
    ASSERT_TRUE(name.Set("Apple ProRes 422"));
    AtomBytes field(32, 0xEE);
    // Fills the whole field: one length byte, 16 characters and 15 zeros make 32.
    name.WriteToString(field.data(), 32);
    EXPECT_EQ(field[0], 16);
    EXPECT_EQ(atomText(field, 1, 16), "Apple ProRes 422");
    EXPECT_EQ(AtomBytes(field.begin() + 17, field.end()), AtomBytes(15, 0));
}

TEST_F(QuickTimeAtomTest, MovieFileTypeAndReferenceAtomsHaveTheirBytes)
{
    QuickTimeFileType fileType;
    ASSERT_EQ(fileType.InsertCompatibleBrand("qt  "), 0);
    // 0x14 is 20: the 8-byte header, then brand, version and one compatible brand of 4 bytes each.
    EXPECT_EQ(composedAtom(fileType), (AtomBytes{0,   0,   0,    0x14, 'f',  't',  'y', 'p', 'q', 't',
                                                 ' ', ' ', 0x20, 0x07, 0x09, 0x00, 'q', 't', ' ', ' '}));

    QuickTimeMovie movie;
    QuickTimeMovieHeader* header = nullptr;
    ASSERT_EQ(movie.CreateUserData(), 0);
    EXPECT_EQ(movie.CreateUserData(), -1);
    ASSERT_EQ(movie.CreateMovieHeader(header, 24000, 7), 0);
    EXPECT_EQ(movie.CreateMovieHeader(header, 24000, 7), -1);
    // 8 bytes of movie atom header, 20 of user data and 108 (0x6c) of movie header make 136.
    AtomBytes const bare = composedAtom(movie);
    ASSERT_EQ(bare.size(), 136u);
    // The explicit length is needed because the expected text contains zero bytes, at which a
    // plain C string would end.
    EXPECT_EQ(atomText(bare, 8, 28), std::string("\0\0\0\x14udta\0\0\0\x0czrnm\0\0\0\0\0\0\0\x6cmvhd", 28));

    QuickTimeTrack* track = nullptr;
    // Ids are handed out from 1 in the order of adding, whatever the media type. The current id is
    // the next free one, 4 after three tracks.
    for (std::uint32_t id : {1u, 2u, 3u}) {
        ASSERT_EQ(movie.AddTrack(track, id == 3 ? QtMediaSound : QtMediaVideo, 7), 0);
        EXPECT_EQ(track->header.GetTrackID(), id);
    }
    EXPECT_EQ(movie.GetCurrentTrackID(), 4u);
    AtomBytes const movieHeader = composedAtom(*header);
    EXPECT_EQ(atomWord(movieHeader, 104), 4u) << "the next track id";

    QuickTimeReferenceMovieDataReference reference;
    reference.SetURL("/a.mov");
    AtomBytes const rdrf = composedAtom(reference);
    ASSERT_EQ(rdrf.size(), 35u);
    EXPECT_EQ(atomText(rdrf, 12, 4), "url ");
    EXPECT_EQ(atomWord(rdrf, 16), 15u);
    EXPECT_EQ(atomText(rdrf, 20, 15), std::string("file:////a.mov\0", 15));
    EXPECT_EQ(movie.AddReference("/a.mov"), -1) << "without a reference movie";
    ASSERT_EQ(movie.CreateReferenceMovie(), 0);
    ASSERT_EQ(movie.AddReference("/a.mov"), 0);

    // A skip atom ends the movie on the boundary.
    QuickTimeMovie aligned;
    ASSERT_EQ(aligned.CreateUserData(), 0);
    ASSERT_EQ(aligned.CreateMovieHeader(header, 600, 7), 0);
    // 864 bytes come before this movie, whose own 136 bring the total to 1000. The skip atom takes
    // the remaining 3096 bytes up to 4096.
    ASSERT_EQ(aligned.Align(nullptr, 4096, 1000 - 136), 0);
    AtomBytes const skipped = composedAtom(aligned);
    ASSERT_EQ(skipped.size(), 4096u - 1000 + 136);
    EXPECT_EQ(atomWord(skipped, 136), 3096u);
    EXPECT_EQ(atomText(skipped, 140, 4), "skip");
}

TEST_F(QuickTimeAtomTest, TrackHeadersReferencesAndEdits)
{
    struct Case
    {
        qt_media_type_t type;
        std::uint32_t editDuration;
        std::uint16_t volume;
    };
    for (Case const c :
         {Case{QtMediaSound, 0, 0x0100}, Case{QtMediaVideo, 2002, 0}, Case{QtMediaTimecode, 1001, 0}}) {
        QuickTimeTrack track(c.type);
        track.header.SetTrackWidth(1920);
        track.header.SetTrackHeight(1080);
        // A duration of 0, as in the sound case, makes the edit atom vanish: it composes to no
        // bytes at all.
        track.edits.UpdateDuration(c.editDuration);
        QuickTimeTrackHeader timecode(QtMediaTimecode);
        timecode.SetTrackID(1);
        if (c.type == QtMediaVideo) {
            ASSERT_EQ(track.reference.AddTrackReference(&timecode), 0);
        }
        EXPECT_EQ(track.reference.AddTrackReference(nullptr), -1);
        AtomBytes const header = composedAtom(track.header);
        ASSERT_EQ(header.size(), 92u);
        // The volume is the upper half of this word, in 8.8 fixed point: 0x0100 is 1.0 for sound,
        // and the other tracks have 0.
        EXPECT_EQ(atomWord(header, 44) >> 16, c.volume);
        // Width in 16.16 fixed point: 1920 is 0x0780 in the upper half.
        EXPECT_EQ(atomWord(header, 84), 0x07800000u);
        // Two 8-byte headers and one 4-byte track id make 20; a track without references writes no
        // atom.
        EXPECT_EQ(composedAtom(track.reference).size(), c.type == QtMediaVideo ? 20u : 0u);
        AtomBytes const edits = composedAtom(track.edits);
        if (c.editDuration == 0) {
            EXPECT_TRUE(edits.empty());
            continue;
        }
        // 8 bytes of outer header and a 28-byte edit list: 16 up to the entry count, then one
        // entry of 12.
        ASSERT_EQ(edits.size(), 36u);
        EXPECT_EQ(atomText(edits, 12, 4), "elst");
        EXPECT_EQ(atomWord(edits, 20), 1u) << "one edit";
        EXPECT_EQ(atomWord(edits, 24), c.editDuration);
        EXPECT_EQ(atomWord(edits, 28), 0u);
        // The edit's rate, 1.0 in 16.16 fixed point.
        EXPECT_EQ(atomWord(edits, 32), 0x00010000u);
    }
}

TEST_F(QuickTimeAtomTest, SampleTablesMergeRunsAndCountConstantSizes)
{
    QuickTimeTimeToSample times;
    // A thousand frames of equal duration collapse into a single run of count and duration, so the
    // table stays at 16 + 8 = 24 bytes.
    for (int f = 0; f < 1000; ++f)
        ASSERT_EQ(times.AddTimeToSampleEntry(1, 1001), 0);
    AtomBytes const stts = composedAtom(times);
    ASSERT_EQ(stts.size(), 24u);
    EXPECT_EQ(atomWord(stts, 16), 1000u);
    EXPECT_EQ(atomWord(stts, 20), 1001u);

    QuickTimeSampleToChunk chunks;
    std::uint32_t chunk = 0;
    // Chunks are numbered from 1. The first three share 12 samples and become one entry; chunk 4
    // with 7 samples opens the second, which gives 16 + 2 x 12 = 40 bytes.
    for (std::uint32_t samples : {12u, 12u, 12u, 7u})
        ASSERT_EQ(chunks.AddSampleToChunkEntry({++chunk, samples, 1}), 0);
    AtomBytes const stsc = composedAtom(chunks);
    ASSERT_EQ(stsc.size(), 40u);
    EXPECT_EQ(atomWord(stsc, 12), 2u);
    EXPECT_EQ((std::vector<std::uint32_t>{atomWord(stsc, 16), atomWord(stsc, 20), atomWord(stsc, 24),
                                          atomWord(stsc, 28), atomWord(stsc, 32), atomWord(stsc, 36)}),
              (std::vector<std::uint32_t>{1, 12, 1, 4, 7, 1}));

    // With a constant sample size the argument of each call is a number of samples. The counts add
    // up to 48000 and no table is written.
    QuickTimeSampleSize sound(8);
    sound.AddSampleSizeEntry(24000);
    sound.AddSampleSizeEntry(24000);
    AtomBytes const constant = composedAtom(sound);
    ASSERT_EQ(constant.size(), 20u);
    EXPECT_EQ(atomWord(constant, 16), 48000u);
    // A constant size of 0 means that sizes vary. Each call then adds one sample with its own
    // size, so three sizes take 20 + 3 x 4 = 32 bytes.
    QuickTimeSampleSize video(0);
    for (std::uint32_t size : {1000u, 1200u, 900u})
        video.AddSampleSizeEntry(size);
    AtomBytes const sizes = composedAtom(video);
    ASSERT_EQ(sizes.size(), 32u);
    EXPECT_EQ(atomWord(sizes, 16), 3u);
    EXPECT_EQ(atomWord(sizes, 28), 900u);

    QuickTimeChunkOffset64 offsets;
    // Wider than 32 bits, so that both halves of the stored offset are visible: 0x12 and
    // 0x3456789A.
    offsets.AddChunkOffset64Entry(0x123456789Aull);
    AtomBytes const co64 = composedAtom(offsets);
    ASSERT_EQ(co64.size(), 24u);
    EXPECT_EQ(atomWord(co64, 16), 0x12u);
    EXPECT_EQ(atomWord(co64, 20), 0x3456789Au);
}

TEST_F(QuickTimeAtomTest, MediaAtomsAndTheirSizes)
{
    QuickTimeDataInfo dataInfo;
    ASSERT_EQ(dataInfo.AddDataReference(qt_data_reference_t()), 0);
    EXPECT_EQ(dataInfo.AddDataReference(qt_data_reference_t()), -1);
    AtomBytes const dinf = composedAtom(dataInfo);
    ASSERT_EQ(dinf.size(), 36u);
    // The last byte is flag 1, which in a QuickTime data reference says that the media is in the
    // same file.
    EXPECT_EQ(atomText(dinf, 28, 8), std::string("alis\0\0\0\x01", 8));

    QuickTimeHandlerReference handler;
    ASSERT_EQ(handler.SetComponentName("VideoHandler"), 0);
    // Refused for its length, and the earlier name stays: 32 fixed bytes, a length byte and 12
    // characters are the 45 below.
    EXPECT_EQ(handler.SetComponentName(std::string(255, 'n')), -1);
    EXPECT_EQ(composedAtom(handler).size(), 45u);

    qt_format_descriptor_t const proRes{"apcn", "Apple ProRes 422"};
    QuickTimeMedia video(QtMediaVideo);
    std::uint8_t* none = nullptr;
    AtomBytes scratch(64);
    std::uint8_t* p = scratch.data();
    EXPECT_EQ(video.Compose(p), -1) << "a media without media information";
    EXPECT_EQ(video.ComposeMediaInfo(none), -1);
    ASSERT_EQ(video.AddVideoMediaInfo(&proRes, 1920, 1080, 12, 1, 1005), 0);
    EXPECT_EQ(video.AddVideoMediaInfo(&proRes, 1920, 1080, 12, 1, 1005), -1);
    QuickTimeMedia unnamed(QtMediaVideo);
    EXPECT_EQ(unnamed.AddVideoMediaInfo(nullptr, 1920, 1080, 12, 1, 1005), -1) << "without a descriptor";
    AtomBytes info(video.SizeMediaInfo());
    p = info.data();
    ASSERT_EQ(video.ComposeMediaInfo(p), 0);
    long const stbl = atomChildAt(info, 8, info.size(), "stbl");
    ASSERT_GT(stbl, 0);
    EXPECT_EQ(stbl, 8 + 20 + 44 + 36) << "vmhd, the data handler and dinf before the sample table";
    long const stsd = atomChildAt(info, std::size_t(stbl) + 8, info.size(), "stsd");
    ASSERT_GT(stsd, 0);
    // 16 bytes of header and entry count, then one sample entry of 134. Offsets below therefore
    // add 16 to reach the entry.
    EXPECT_EQ(atomWord(info, std::size_t(stsd)), 150u);
    EXPECT_EQ(info[std::size_t(stsd) + 16 + 50], 16) << "the compressor name's length byte";
    EXPECT_EQ(atomText(info, std::size_t(stsd) + 16 + 51, 16), "Apple ProRes 422");

    // Timecode media: gmhd 79 (gmin 24, tmcd 47, tcmi 39) and an empty reel name's 46-byte entry.
    QuickTimeMedia timecode(QtMediaTimecode);
    ASSERT_EQ(timecode.AddTimecodeMediaInfo(10, 24000, 1001, std::string(), 24), 0);
    AtomBytes tc(timecode.SizeMediaInfo());
    p = tc.data();
    ASSERT_EQ(timecode.ComposeMediaInfo(p), 0);
    ASSERT_EQ(atomChildAt(tc, 8, tc.size(), "gmhd"), 8);
    EXPECT_EQ(atomWord(tc, 8), 79u);
    // The gmin atom takes 24 bytes after the 8-byte gmhd header, so tmcd starts at 8 + 32. Its
    // child tcmi follows 8 bytes later, hence 47 = 8 + 39 and 79 = 8 + 24 + 47.
    EXPECT_EQ(atomWord(tc, 8 + 32), 47u);
    EXPECT_EQ(atomWord(tc, 8 + 40), 39u);
    long const tcStbl = atomChildAt(tc, 8, tc.size(), "stbl");
    ASSERT_GT(tcStbl, 0);
    // The sample description is the table's first child, directly after its 8-byte header.
    EXPECT_EQ(atomWord(tc, std::size_t(tcStbl) + 8), 16u + 46u);
    EXPECT_EQ(atomWord(tc, std::size_t(tcStbl) + 8 + 16), 46u);
}
