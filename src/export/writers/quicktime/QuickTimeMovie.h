// The atoms at file and movie level: file type, the media data header, skip, the movie atom with its
// header, user data, reference movies and tracks, and each track's header, reference and edits.
#pragma once

#include "export/writers/quicktime/QuickTimeMedia.h"

#include <cstdint>
#include <memory>
#include <string>

class QuickTimeMetadata;

struct qt_user_data_entry_t
{
    std::uint8_t bytes[12];
};

class QuickTimeFileType : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 16 + mBrands.Size(); }
    int Compose(std::uint8_t*& p) override;
    int InsertCompatibleBrand(char const* code);
    // Fill bytes (as a remote payload) that would end the file type atom and an extended media data
    // header on a multiple of `alignment`.
    int Align(void* buffer, std::uint32_t alignment);

private:
    BaseList mBrands;
};

// The 16-byte header of the media data; the samples follow it in the file.
class QuickTimeMediaData : public QuickTimeAtomExtended
{
public:
    int Compose(std::uint8_t*& p) override;
};

class QuickTimeSkip : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 8 + mFill; }
    int Compose(std::uint8_t*& p) override;
    void SetFill(std::uint32_t fill) { mFill = fill; }

private:
    std::uint32_t mFill = 0;
};

class QuickTimeMovieHeader : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 108; }
    int Compose(std::uint8_t*& p) override;
    void SetTimescale(std::uint32_t timeScale) { mTimeScale = timeScale; }
    void SetDuration(std::uint32_t d) { mDuration = d; }
    void UpdateDuration(std::uint32_t d) { mDuration += d; }
    std::uint32_t GetDuration() const { return mDuration; }
    void SetNextTrackID(std::uint32_t id) { mNextTrackId = id; }
    std::uint32_t GetNextTrackID() const { return mNextTrackId; }
    void SetCreationTime(std::uint32_t time) { mCreationTime = time; }

private:
    std::uint32_t mCreationTime = 0;
    std::uint32_t mTimeScale = 0;
    std::uint32_t mDuration = 0;
    std::uint32_t mNextTrackId = 0;
};

class QuickTimeUserData : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 8 + mEntries.Size(); }
    int Compose(std::uint8_t*& p) override;
    int AddUserDataEntry(qt_user_data_entry_t const& entry);

private:
    BaseList mEntries;
};

class QuickTimeReferenceMovieDataReference : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 21 + std::uint32_t(mUrl.size()); }
    int Compose(std::uint8_t*& p) override;
    void SetURL(std::string const& path) { mUrl = "file:///" + path; }

private:
    std::string mUrl;
};

class QuickTimeReferenceMovieDescriptor : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 8 + mReference.Size(); }
    int Compose(std::uint8_t*& p) override;
    void SetReferenceAsURL(std::string const& path) { mReference.SetURL(path); }

private:
    QuickTimeReferenceMovieDataReference mReference;
};

// Lists that own their atoms and compose them in order, failing at the first absent or failing one.
class QuickTimeAtomList : public BaseList
{
public:
    explicit QuickTimeAtomList(std::int32_t type) : mType(type) {}
    std::uint32_t Size() const override;
    int Compose(std::uint8_t*& p) const;
    // Takes the atom; false, destroying it, when it cannot be added.
    bool Append(QuickTimeAtom* atom);

private:
    std::int32_t mType;
};

class QuickTimeReferenceMovieDescriptorList : public QuickTimeAtomList
{
public:
    QuickTimeReferenceMovieDescriptorList() : QuickTimeAtomList(BaseListReferenceMovieDescriptor) {}
};

class QuickTimeReferenceMovie : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 8 + mDescriptors.Size(); }
    int Compose(std::uint8_t*& p) override;
    int AddReferenceMovieDescriptor(std::string const& path);

private:
    QuickTimeReferenceMovieDescriptorList mDescriptors;
};

class QuickTimeTrackHeader : public QuickTimeAtom
{
public:
    explicit QuickTimeTrackHeader(qt_media_type_t type) : mType(type) {}
    std::uint32_t Size() const override { return 92; }
    int Compose(std::uint8_t*& p) override;
    std::uint32_t GetTrackID() const { return mTrackId; }
    void SetTrackID(std::uint32_t id) { mTrackId = id; }
    void SetDuration(std::uint32_t d) { mDuration = d; }
    void UpdateDuration(std::uint32_t d) { mDuration += d; }
    std::uint32_t GetDuration() const { return mDuration; }
    void SetTrackWidth(std::uint32_t width) { mWidth = width << 16; }
    void SetTrackHeight(std::uint32_t height) { mHeight = height << 16; }
    void SetCreationTime(std::uint32_t time) { mCreationTime = time; }

private:
    qt_media_type_t mType;
    std::uint32_t mCreationTime = 0;
    std::uint32_t mTrackId = 0;
    std::uint32_t mDuration = 0;
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
};

// "tref" naming the timecode track; nothing at all until set.
class QuickTimeTrackReference : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return mTrackId ? 20 : 0; }
    int Compose(std::uint8_t*& p) override;
    int AddTrackReference(QuickTimeTrackHeader const* header);

private:
    std::uint32_t mTrackId = 0;
};

class QuickTimeEditList : public QuickTimeAtom
{
public:
    // Room for the one entry composing adds when there is none.
    std::uint32_t Size() const override
    {
        return 16 + 12 * (mEntries.EntryCount() ? mEntries.EntryCount() : 1);
    }
    int Compose(std::uint8_t*& p) override;
    int AddUnityEntry(std::uint32_t duration);
    std::uint32_t EntryCount() const { return mEntries.EntryCount(); }

private:
    BaseList mEntries;
};

// "edts": one edit over the accumulated duration; nothing at all while that is 0.
class QuickTimeEdits : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return mDuration ? 8 + mEditList.Size() : 0; }
    int Compose(std::uint8_t*& p) override;
    void UpdateDuration(std::uint32_t d) { mDuration += d; }
    std::uint32_t GetDuration() const { return mDuration; }

private:
    std::uint32_t mDuration = 0;
    QuickTimeEditList mEditList;
};

class QuickTimeTrack : public QuickTimeAtom
{
public:
    explicit QuickTimeTrack(qt_media_type_t type) : header(type), media(type) {}
    std::uint32_t Size() const override
    {
        return 8 + header.Size() + reference.Size() + edits.Size() + media.Size();
    }
    int Compose(std::uint8_t*& p) override;

    int AddTimeToSampleEntry(std::uint32_t count, std::uint32_t duration)
    {
        return media.AddTimeToSampleEntry(count, duration);
    }
    int AddSampleToChunkEntry(qt_sample_to_chunk_entry_t const& entry)
    {
        return media.AddSampleToChunkEntry(entry);
    }
    int AddSampleSizeEntry(std::uint32_t value) { return media.AddSampleSizeEntry(value); }
    int AddChunkOffset64Entry(std::uint64_t offset) { return media.AddChunkOffset64Entry(offset); }

    QuickTimeTrackHeader header;
    QuickTimeTrackReference reference;
    QuickTimeMedia media;
    QuickTimeEdits edits;
};

class QuickTimeTrackList : public QuickTimeAtomList
{
public:
    QuickTimeTrackList() : QuickTimeAtomList(BaseListTrack) {}
};

class QuickTimeMovie : public QuickTimeAtom
{
public:
    QuickTimeMovie();
    ~QuickTimeMovie() override;
    std::uint32_t Size() const override;
    int Compose(std::uint8_t*& p) override;

    int CreateUserData();
    int CreateMovieHeader(QuickTimeMovieHeader*& header, std::uint32_t timeScale, std::uint32_t creationTime);
    int AddTrack(QuickTimeTrack*& track, qt_media_type_t type, std::uint32_t creationTime);
    std::uint32_t GetCurrentTrackID() const { return mNextTrackId; }
    int CreateReferenceMovie();
    int AddReference(std::string const& path);
    // The metadata atom with every camera key; -1 when there is one already.
    int CreateMetadata(QuickTimeMetadata*& metadata);
    // A skip atom that ends the movie atom, placed at `offset`, on a multiple of `alignment`.
    int Align(void* buffer, std::uint32_t alignment, std::uint64_t offset);

private:
    std::unique_ptr<QuickTimeUserData> mUserData;
    std::unique_ptr<QuickTimeReferenceMovie> mReferenceMovie;
    std::unique_ptr<QuickTimeMovieHeader> mHeader;
    std::unique_ptr<QuickTimeMetadata> mMetadata;
    std::unique_ptr<QuickTimeSkip> mSkip;
    QuickTimeTrackList mTracks;
    std::uint32_t mNextTrackId = 1;
};
