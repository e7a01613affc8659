/*
 * Serializes the file-level and movie-level atoms into a caller's buffer, depth first. An atom's
 * Compose writes a header carrying its Size(), then its fields or children, and moves the shared
 * cursor p forward as it goes. Because sizes are written ahead of content, Size() and Compose have
 * to agree on every optional part. A movie is assembled before it is composed: the movie header
 * must exist before tracks are added, and Align belongs after everything else that changes the
 * size. The pointers handed out for header, tracks and metadata stay owned by the movie.
 */
#include "export/writers/quicktime/QuickTimeMovie.h"

#include "export/writers/quicktime/QuickTimeMetadata.h"

#include <cstring>

namespace {

// The identity transform in fixed point: the first two columns are 16.16, where 1.0 is 0x00010000,
// and the last column is 2.30, where 1.0 is 0x40000000.
constexpr std::uint32_t kUnityMatrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};

} // namespace

int QuickTimeFileType::Compose(std::uint8_t*& p)
{
    if (QuickTimeAtom::Compose(p, Size(), "ftyp") != 0)
        return -1;
    // The two spaces are part of the brand, which has to be four characters long.
    WriteAtomTypeQT(p, "qt  ");
    WriteQT(p, std::uint32_t(0x20070900));
    WriteQT(p, mBrands);
    return 0;
}

// Exactly four bytes are copied from `code`, with no check for null or length, so the caller must
// pass a full four-character code.
int QuickTimeFileType::InsertCompatibleBrand(char const* code)
{
    void* const brand = mBrands.AddEntry(std::uint64_t(4));
    if (!brand)
        return -1;
    std::memcpy(brand, code, 4);
    return 0;
}

int QuickTimeFileType::Align(void* buffer, std::uint32_t alignment)
{
    // The 16 is the media data header that follows. With one brand the atom is 20 bytes, so b is
    // 36, and an alignment of 512 leaves 476 bytes to fill. Brands have to be inserted first,
    // since each one moves b by 4.
    std::uint64_t const b = std::uint64_t(Size()) + 16;
    std::uint64_t const t = AlignedSize(b, alignment);
    if (b < t)
        AssignPayloadRemote(buffer, std::uint32_t(t - b));
    return 0;
}

int QuickTimeMediaData::Compose(std::uint8_t*& p)
{
    if (QuickTimeAtom::Compose(p, Size(), "mdat") != 0)
        return -1;
    // The 64-bit size comes after the type and completes the 16-byte header. No samples are
    // written here.
    WriteQT(p, ExtendedSize());
    return 0;
}

int QuickTimeSkip::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "skip") != 0)
        return -1;
    ZeroQT(p, mFill);
    return Verify("qt skip", start, p, Size());
}

// The fields after WriteTimes take 80 bytes and the atom header 8, which leaves 20 of the fixed
// 108 for WriteTimes itself.
int QuickTimeMovieHeader::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "mvhd") != 0)
        return -1;
    WriteTimes(p, mCreationTime, mTimeScale, mDuration);
    // Preferred rate 1.0 as 16.16, followed by preferred volume 1.0 as 8.8.
    WriteQT(p, std::uint32_t(0x00010000));
    WriteQT(p, std::uint16_t(0x0100));
    ZeroQT(p, 10);
    WriteQT(p, kUnityMatrix, sizeof kUnityMatrix);
    ZeroQT(p, 24);
    WriteQT(p, mNextTrackId);
    return Verify("qt movie header", start, p, Size());
}

int QuickTimeUserData::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "udta") != 0)
        return -1;
    WriteQT(p, mEntries);
    return Verify("qt user data", start, p, Size());
}

// The 12 bytes are copied unchanged, so the entry must already hold its own big-endian size and
// type.
int QuickTimeUserData::AddUserDataEntry(qt_user_data_entry_t const& entry)
{
    void* const bytes = mEntries.AddEntry(std::uint64_t(sizeof entry.bytes));
    if (!bytes)
        return -1;
    std::memcpy(bytes, entry.bytes, sizeof entry.bytes);
    return 0;
}

int QuickTimeReferenceMovieDataReference::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "rdrf") != 0)
        return -1;
    WriteQT(p, std::uint32_t(0));
    WriteAtomTypeQT(p, "url ");
    // The length includes the terminating zero. For the path "a.mov" the URL has 13 characters, so
    // 14 is written here and the whole atom is 34 bytes.
    WriteQT(p, std::uint32_t(mUrl.size() + 1));
    WriteQT(p, mUrl.c_str());
    return Verify("qt reference movie descriptor data reference", start, p, Size());
}

int QuickTimeReferenceMovieDescriptor::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "rmda") != 0 || mReference.Compose(p) != 0)
        return -1;
    return Verify("qt reference movie descriptor", start, p, Size());
}

std::uint32_t QuickTimeAtomList::Size() const
{
    std::uint32_t total = 0;
    for (Node const* node = Base(); node; node = node->next)
        if (node->entry)
            total +=
                static_cast<QuickTimeAtom const*>(static_cast<QuickTimeQuark const*>(node->entry))->Size();
    return total;
}

int QuickTimeAtomList::Compose(std::uint8_t*& p) const
{
    for (Node const* node = Base(); node; node = node->next) {
        // The entry was stored as a quark pointer, so it has to be cast back to that type before
        // going down to the atom; a direct cast could give a wrong address.
        auto* const atom = static_cast<QuickTimeAtom*>(static_cast<QuickTimeQuark*>(node->entry));
        if (!atom || atom->Compose(p) != 0)
            return -1;
    }
    return 0;
}

bool QuickTimeAtomList::Append(QuickTimeAtom* atom)
{
    // Entries of the atom types are held as quarks, which is what the list deletes.
    if (AddEntry(static_cast<QuickTimeQuark*>(atom), 0, mType))
        return true;
    delete atom;
    return false;
}

int QuickTimeReferenceMovie::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "rmra") != 0 || mDescriptors.Compose(p) != 0)
        return -1;
    return Verify("qt reference movie", start, p, Size());
}

int QuickTimeReferenceMovie::AddReferenceMovieDescriptor(std::string const& path)
{
    auto* const descriptor = new QuickTimeReferenceMovieDescriptor;
    descriptor->SetReferenceAsURL(path);
    // No cleanup is needed on failure, because Append has already destroyed the descriptor.
    return mDescriptors.Append(descriptor) ? 0 : -1;
}

int QuickTimeTrackHeader::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "tkhd") != 0)
        return -1;
    WriteQT(p, std::uint32_t(0x0000000F)); // enabled, in movie, in preview, in poster
    // Creation time and modification time, both given the same value.
    WriteQT(p, mCreationTime);
    WriteQT(p, mCreationTime);
    WriteQT(p, mTrackId);
    WriteQT(p, std::uint32_t(0));
    WriteQT(p, mDuration);
    ZeroQT(p, 8);
    WriteQT(p, std::uint16_t(0)); // layer
    WriteQT(p, std::uint16_t(0)); // alternate group
    // Volume 1.0 as 8.8 for sound tracks and silence for the others.
    WriteQT(p, std::uint16_t(mType == QtMediaSound ? 0x0100 : 0));
    WriteQT(p, std::uint16_t(0));
    WriteQT(p, kUnityMatrix, sizeof kUnityMatrix);
    // Width and height were already shifted to 16.16 by their setters: 1920 is held as 0x07800000.
    WriteQT(p, mWidth);
    WriteQT(p, mHeight);
    return Verify("qt track header", start, p, Size());
}

int QuickTimeTrackReference::Compose(std::uint8_t*& p)
{
    // Without a track id Size() is 0, so writing nothing is a success and keeps the parent's size
    // right; only a null cursor fails.
    if (!mTrackId)
        return p ? 0 : -1;
    std::uint8_t const* const start = p;
    // Two nested headers: the 8 bytes of "tref" around a 12-byte "tmcd" atom that holds the id, 20
    // in all.
    if (QuickTimeAtom::Compose(p, Size(), "tref") != 0 || QuickTimeAtom::Compose(p, 12, "tmcd") != 0)
        return -1;
    WriteQT(p, mTrackId);
    return Verify("qt timecode reference", start, p, Size());
}

int QuickTimeTrackReference::AddTrackReference(QuickTimeTrackHeader const* header)
{
    if (!header)
        return -1;
    // The id is copied, so the header must have its number by now. A later call replaces the
    // reference, and an id of 0 counts as none.
    mTrackId = header->GetTrackID();
    return 0;
}

int QuickTimeEditList::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    std::uint32_t const size = Size();
    if (QuickTimeAtom::Compose(p, size, "elst") != 0)
        return -1;
    WriteQT(p, std::uint32_t(0));
    WriteQT(p, mEntries.EntryCount());
    if (mEntries.EntryCount())
        WriteQT(p, mEntries);
    else
        ZeroQT(p, 12);
    return Verify("qt edit list", start, p, size);
}

int QuickTimeEditList::AddUnityEntry(std::uint32_t duration)
{
    // WriteQT advances this pointer through the 12 bytes of the new entry.
    auto* entry = static_cast<std::uint8_t*>(mEntries.AddEntry(std::uint64_t(12)));
    if (!entry)
        return -1;
    WriteQT(entry, duration);
    WriteQT(entry, std::uint32_t(0));
    WriteQT(entry, std::uint16_t(1)); // rate 1.0 as two 16-bit halves
    WriteQT(entry, std::uint16_t(0));
    return 0;
}

int QuickTimeEdits::Compose(std::uint8_t*& p)
{
    if (!mDuration)
        return p ? 0 : -1;
    // Checked before the edit list is touched, so a call with a null cursor adds no entry.
    if (!p)
        return -1;
    std::uint8_t const* const start = p;
    // The size asked for before composing counted the edit list with room for this one entry.
    if (mEditList.EntryCount() == 0 && mEditList.AddUnityEntry(mDuration) != 0)
        return -1;
    // The entry just added does not change the size: an empty list and a list of one both count
    // 28, which makes 36 here. The entry keeps the duration it was made with, so all durations
    // must be accumulated before the first compose.
    std::uint32_t const size = Size();
    if (QuickTimeAtom::Compose(p, size, "edts") != 0 || mEditList.Compose(p) != 0)
        return -1;
    return Verify("qt edits", start, p, size);
}

int QuickTimeTrack::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    std::uint32_t const size = Size();
    // The children follow the order header, reference, edits, media, which differs from the order
    // the members are declared in.
    if (QuickTimeAtom::Compose(p, size, "trak") != 0 || header.Compose(p) != 0 || reference.Compose(p) != 0 ||
        edits.Compose(p) != 0 || media.Compose(p) != 0)
        return -1;
    return Verify("qt track", start, p, size);
}

// Both are defined here because the class header only forward-declares QuickTimeMetadata, and
// destroying its unique_ptr needs the complete type.
QuickTimeMovie::QuickTimeMovie() = default;
QuickTimeMovie::~QuickTimeMovie() = default;

std::uint32_t QuickTimeMovie::Size() const
{
    return 8 + (mUserData ? mUserData->Size() : 0) + (mReferenceMovie ? mReferenceMovie->Size() : 0) +
           (mHeader ? mHeader->Size() : 0) + mTracks.Size() + (mMetadata ? mMetadata->Size() : 0) +
           (mSkip ? mSkip->Size() : 0);
}

int QuickTimeMovie::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    std::uint32_t const size = Size();
    if (QuickTimeAtom::Compose(p, size, "moov") != 0)
        return -1;
    for (QuickTimeAtom* child :
         {static_cast<QuickTimeAtom*>(mUserData.get()), static_cast<QuickTimeAtom*>(mReferenceMovie.get()),
          static_cast<QuickTimeAtom*>(mHeader.get())})
        if (child && child->Compose(p) != 0)
            return -1;
    if (mTracks.Compose(p) != 0)
        return -1;
    // The skip atom goes last so that its fill decides where the movie atom ends.
    for (QuickTimeAtom* child :
         {static_cast<QuickTimeAtom*>(mMetadata.get()), static_cast<QuickTimeAtom*>(mSkip.get())})
        if (child && child->Compose(p) != 0)
            return -1;
    return Verify("qt movie", start, p, size);
}

int QuickTimeMovie::CreateUserData()
{
    if (mUserData)
        return -1;
    auto userData = std::make_unique<QuickTimeUserData>();
    // The first four bytes are the entry's own size, 12, in big-endian order.
    qt_user_data_entry_t const entry{{0, 0, 0, 12, 'z', 'r', 'n', 'm', 0, 0, 0, 0}};
    if (userData->AddUserDataEntry(entry) != 0)
        return -1;
    // Stored only once the entry is in, so a failure leaves no user data behind and the call can
    // be repeated.
    mUserData = std::move(userData);
    return 0;
}

int QuickTimeMovie::CreateMovieHeader(QuickTimeMovieHeader*& header, std::uint32_t timeScale,
                                      std::uint32_t creationTime)
{
    if (mHeader)
        return -1;
    mHeader = std::make_unique<QuickTimeMovieHeader>();
    mHeader->SetTimescale(timeScale);
    mHeader->SetNextTrackID(mNextTrackId);
    mHeader->SetCreationTime(creationTime);
    header = mHeader.get();
    return 0;
}

int QuickTimeMovie::AddTrack(QuickTimeTrack*& track, qt_media_type_t type, std::uint32_t creationTime)
{
    // The header records the next free track id, so it has to exist before any track.
    if (!mHeader)
        return -1;
    auto* const made = new QuickTimeTrack(type);
    if (!mTracks.Append(made))
        return -1;
    // Numbering waits until the list has accepted the track, so a failed call uses up no id. The
    // first track gets 1 and the movie header then says 2.
    made->header.SetTrackID(mNextTrackId);
    made->header.SetCreationTime(creationTime);
    mHeader->SetNextTrackID(mNextTrackId + 1);
    ++mNextTrackId;
    track = made;
    return 0;
}

int QuickTimeMovie::CreateReferenceMovie()
{
    if (mReferenceMovie)
        return -1;
    mReferenceMovie = std::make_unique<QuickTimeReferenceMovie>();
    return 0;
}

int QuickTimeMovie::AddReference(std::string const& path)
{
    return mReferenceMovie ? mReferenceMovie->AddReferenceMovieDescriptor(path) : -1;
}

int QuickTimeMovie::CreateMetadata(QuickTimeMetadata*& metadata)
{
    if (mMetadata)
        return -1;
    auto made = std::make_unique<QuickTimeMetadata>();
    // Adding the keys in row order is what makes an item's index, row + 1, point at its own key.
    for (int row = 0; row < GetKeyCount(); ++row) {
        std::string name;
        if (!GetKeyName(row, name) || made->AddItemKey("mdta", name) != 0)
            return -1;
    }
    // A failure above drops the partly filled atom and leaves the movie without metadata.
    mMetadata = std::move(made);
    metadata = mMetadata.get();
    return 0;
}

// The end is computed from the current Size(), so anything added later moves the movie atom off
// the boundary.
int QuickTimeMovie::Align(void*, std::uint32_t alignment, std::uint64_t offset)
{
    std::uint64_t const end = offset + Size();
    if (alignment == 0 || end % alignment == 0)
        return 0;
    if (!mSkip)
        mSkip = std::make_unique<QuickTimeSkip>();
    // The skip atom is t - end bytes, so the movie atom ends on the boundary t.
    std::uint64_t const target = AlignedSize(end + 8, alignment);
    // The 8 is the skip atom's header, added before rounding so that a narrow gap still has room
    // for it. With no skip atom yet and alignment 512, an end of 1000 gives target 1024 and fill
    // 16; an end of 1020 is only 4 bytes short, so the target becomes 1536 and the fill 508.
    mSkip->SetFill(std::uint32_t(target - end - 8));
    return 0;
}
