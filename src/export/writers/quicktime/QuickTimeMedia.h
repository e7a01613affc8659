// The media atom every track carries and everything below it: media header, handler references, the
// media information of each kind with its header, data information, and the sample tables whose rows are
// kept in file form.
#pragma once

#include "export/writers/quicktime/QuickTimeSampleDescription.h"

#include <cstdint>
#include <memory>
#include <string>

// The kind of a track's media. Which atoms get written follows from the add call made on
// QuickTimeMedia, so the two must be chosen to match.
enum qt_media_type_t : std::int32_t
{
    QtMediaTimecode = 0,
    QtMediaVideo = 1,
    QtMediaSound = 2
};

// One record of the data reference table. The default values are what QuickTimeMedia uses for its
// media information.
struct qt_data_reference_t
{
    std::uint32_t size = 12;
    char type[4] = {'a', 'l', 'i', 's'};
    std::uint8_t version = 0;
    // Stored in file order, so 0, 0, 1 is the number 1, which in this format says that the media
    // data is in the same file as the movie.
    std::uint8_t flags[3] = {0, 0, 1};
};

// A row of the chunk table in the machine's own byte order; it becomes big-endian when the row is
// stored. The file format counts both chunks and descriptions from 1.
struct qt_sample_to_chunk_entry_t
{
    std::uint32_t firstChunk;
    std::uint32_t samplesPerChunk;
    std::uint32_t descriptionId;
};

class QuickTimeMediaHeader : public QuickTimeAtom
{
public:
    // 8 for the header, 20 for version, times, scale and duration, and 2 each for language and
    // quality.
    std::uint32_t Size() const override { return 32; }
    int Compose(std::uint8_t*& p) override;
    void SetTimescale(std::uint32_t timeScale) { mTimeScale = timeScale; }
    void SetCreationTime(std::uint32_t time) { mCreationTime = time; }
    // Adds to the duration instead of replacing it: calls with 100 and 50 give 150. The unit is
    // one tick of the time scale.
    void UpdateDuration(std::uint32_t d) { mDuration += d; }
    std::uint32_t GetDuration() const { return mDuration; }

private:
    std::uint32_t mCreationTime = 0;
    std::uint32_t mTimeScale = 0;
    std::uint32_t mDuration = 0;
};

// Names a component by its codes and a readable name. The media atom and its media information
// each hold one, with different codes.
class QuickTimeHandlerReference : public QuickTimeAtom
{
public:
    // 32 fixed bytes and the name with its length byte; an unset name counts 1 for a zero length.
    // "DataHandler" has 11 characters, so that atom takes 44 bytes.
    std::uint32_t Size() const override { return 32 + std::uint32_t(mName.Size() ? mName.Size() : 1); }
    int Compose(std::uint8_t*& p) override;
    void SetComponentType(char const* code);
    void SetComponentSubType(char const* code);
    void SetComponentManufacturer(char const* code);
    void SetComponentFlags(std::uint32_t flags) { mFlags = flags; }
    void SetComponentFlagsMask(std::uint32_t mask) { mFlagsMask = mask; }
    // -1 for a name longer than 254 characters.
    int SetComponentName(std::string const& name) { return mName.Set(name) ? 0 : -1; }

private:
    // Four characters without a terminator, so these must not be treated as C strings. Codes never
    // set are written as four zero bytes.
    char mType[4] = {};
    char mSubType[4] = {};
    char mManufacturer[4] = {};
    std::uint32_t mFlags = 0;
    std::uint32_t mFlagsMask = 0;
    PascalString mName;
};

// A table atom ("stts", "stsc", "stsz", "co64"): version, flags, a count and rows of fixed width.
class QuickTimeTableAtom : public QuickTimeAtom
{
public:
    // 8 for the header, 4 for version and flags and 4 for the count, followed by the rows. A
    // subclass that writes more before its rows must override this.
    std::uint32_t Size() const override { return 16 + mRows.Size(); }
    int Compose(std::uint8_t*& p) override;

protected:
    // Both pointers are kept without copying the text, so they must outlive the atom; the
    // subclasses here pass literals.
    QuickTimeTableAtom(char const* type, char const* checkName) : mType(type), mCheckName(checkName) {}
    // The big-endian words of a new row; false when the list cannot grow.
    bool appendRow(std::uint32_t const* words, std::uint32_t count);
    // Must write as many bytes as the subclass's Size() allows for between the flags and the rows.
    virtual void composeCount(std::uint8_t*& p) const { WriteQT(p, mRows.EntryCount()); }

    // Rows are already big-endian, so a subclass that reads one back has to convert it first.
    BaseList mRows;

private:
    char const* mType;
    char const* mCheckName;
};

// Run-length list of sample durations, with rows of two words: number of samples, then duration.
class QuickTimeTimeToSample : public QuickTimeTableAtom
{
public:
    QuickTimeTimeToSample() : QuickTimeTableAtom("stts", "qt time to sample") {}
    // A run of one duration stays one row.
    int AddTimeToSampleEntry(std::uint32_t count, std::uint32_t duration);
};

// Maps chunks to samples with rows of three words: first chunk, samples per chunk, description.
class QuickTimeSampleToChunk : public QuickTimeTableAtom
{
public:
    QuickTimeSampleToChunk() : QuickTimeTableAtom("stsc", "qt sample to chunk") {}
    int AddSampleToChunkEntry(qt_sample_to_chunk_entry_t const& entry);

private:
    // The sample count of the latest entry taken in; 0 until then.
    std::uint32_t mLastSamples = 0;
    std::uint32_t mLastId = 0;
};

// Sizes of the samples, either one shared value or one row for each. The constructor's argument
// settles which, and it cannot change later.
class QuickTimeSampleSize : public QuickTimeTableAtom
{
public:
    explicit QuickTimeSampleSize(std::uint32_t constantSize)
        : QuickTimeTableAtom("stsz", "qt sample size"), mConstantSize(constantSize)
    {
    }
    // Four bytes more than the other tables, for the constant size written before the count.
    std::uint32_t Size() const override { return 20 + mRows.Size(); }
    // A number of samples with a constant size, else the size of one sample.
    int AddSampleSizeEntry(std::uint32_t value);
    std::uint32_t SampleCount() const { return mSampleCount; }

protected:
    void composeCount(std::uint8_t*& p) const override
    {
        // A non-zero value here tells a reader that no rows follow; 0 announces one size for each
        // sample.
        WriteQT(p, mConstantSize);
        WriteQT(p, mSampleCount);
    }

private:
    std::uint32_t mConstantSize;
    // Kept apart from the row count, because with a constant size samples are counted without
    // rows.
    std::uint32_t mSampleCount = 0;
};

// Positions of the chunks in the file, 8 bytes each, which allows offsets beyond 4 GB.
class QuickTimeChunkOffset64 : public QuickTimeTableAtom
{
public:
    QuickTimeChunkOffset64() : QuickTimeTableAtom("co64", "qt chunk offset 64") {}
    int AddChunkOffset64Entry(std::uint64_t offset);
};

// The four tables (each made by its adding operation) after the kind's sample description.
class QuickTimeSampleTable : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override;
    int Compose(std::uint8_t*& p) override;

    int AddTimeToSample();
    int AddSampleToChunk();
    int AddSampleSize(std::uint32_t constantSize);
    int AddChunkOffset64();
    // Without the table they do nothing and answer 0.
    int AddTimeToSampleEntry(std::uint32_t count, std::uint32_t duration);
    int AddSampleToChunkEntry(qt_sample_to_chunk_entry_t const& entry);
    int AddSampleSizeEntry(std::uint32_t value);
    int AddChunkOffset64Entry(std::uint64_t offset);

    // Writes only the header. The description goes between this and ComposeEnd, and the size
    // passed must cover all of it.
    int ComposeBegin(std::uint8_t*& p, std::uint32_t size) { return QuickTimeAtom::Compose(p, size, "stbl"); }
    int ComposeEnd(std::uint8_t*& p);

protected:
    // The tables every kind builds after its description.
    int addTables(std::uint32_t constantSize);
    // Lets the shared code size and write a description whose type only the subclass knows. The
    // const version is needed by Size().
    virtual QuickTimeSampleDescription& description() = 0;
    virtual QuickTimeSampleDescription const& description() const = 0;
    // The video table has no size check of its own.
    virtual bool checksItsSize() const { return true; }

private:
    // Null until the matching add call; an absent table adds no bytes to the atom.
    std::unique_ptr<QuickTimeTimeToSample> mTimeToSample;
    std::unique_ptr<QuickTimeSampleToChunk> mSampleToChunk;
    std::unique_ptr<QuickTimeSampleSize> mSampleSize;
    std::unique_ptr<QuickTimeChunkOffset64> mChunkOffset;
};

// A kind of sample table with its own sample description.
template <typename Description> class QuickTimeSampleTableOf : public QuickTimeSampleTable
{
protected:
    QuickTimeSampleDescription& description() override { return mDescription; }
    QuickTimeSampleDescription const& description() const override { return mDescription; }

    // Held by value, so a sample table has a description object from the start, even before an
    // entry is added to it.
    Description mDescription;
};

class QuickTimeVideoSampleTable : public QuickTimeSampleTableOf<QuickTimeVideoSampleDescription>
{
public:
    int AddSampleDescription(qt_format_descriptor_t const* format, std::uint16_t width, std::uint16_t height,
                             std::uint16_t depth, OutputTransformSettings::OtsColorSpace space,
                             OutputTransformSettings::OtsGamma gamma);
    // Adds the description first and the tables after it, stopping if the description fails; no
    // tables exist then.
    int AddSampleTable(qt_format_descriptor_t const* format, std::uint16_t width, std::uint16_t height,
                       std::uint16_t depth, OutputTransformSettings::OtsColorSpace space,
                       OutputTransformSettings::OtsGamma gamma);

protected:
    bool checksItsSize() const override { return false; }
};

class QuickTimeSoundSampleTable : public QuickTimeSampleTableOf<QuickTimeSoundSampleDescription>
{
public:
    int AddSampleDescription(std::uint32_t channels, double sampleRate, bool forceMono)
    {
        return mDescription.AddSampleDescriptionEntry(channels, sampleRate, forceMono);
    }
    // Makes the description and the tables in one step. The size table is created with a constant
    // size, so later sample size entries are counts of samples.
    int AddSampleTable(std::uint32_t channels, double sampleRate, bool forceMono);
};

class QuickTimeTimecodeSampleTable : public QuickTimeSampleTableOf<QuickTimeTimecodeSampleDescription>
{
public:
    int AddSampleDescription(std::uint32_t flags, std::uint32_t timeScale, std::uint32_t frameDuration,
                             std::string const& reelName, std::uint8_t framesPerSecond);
    // As with sound, sample size entries made after this are counts of samples.
    int AddSampleTable(std::uint32_t flags, std::uint32_t timeScale, std::uint32_t frameDuration,
                       std::string const& reelName, std::uint8_t framesPerSecond);
};

class QuickTimeDataReference : public QuickTimeAtom
{
public:
    // 8 for the header, 4 for version and flags and 4 for the entry count; one default record
    // brings it to 28.
    std::uint32_t Size() const override { return 16 + mEntries.Size(); }
    int Compose(std::uint8_t*& p) override;
    int AddDataReferenceEntry(qt_data_reference_t const& record);

private:
    BaseList mEntries;
};

class QuickTimeDataInfo : public QuickTimeAtom
{
public:
    // With one 12-byte record in the reference this is 8 + 28, or 36 bytes.
    std::uint32_t Size() const override { return 8 + (mReference ? mReference->Size() : 0); }
    int Compose(std::uint8_t*& p) override;
    int AddDataReference(qt_data_reference_t const& record);

private:
    std::unique_ptr<QuickTimeDataReference> mReference;
};

class QuickTimeVideoMediaInfoHeader : public QuickTimeAtom
{
public:
    // 8 for the header, 4 for version and flags and 8 for graphics mode and colour.
    std::uint32_t Size() const override { return 20; }
    int Compose(std::uint8_t*& p) override;
};

class QuickTimeSoundMediaInfoHeader : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 16; }
    int Compose(std::uint8_t*& p) override;
};

// "tcmi": the font the timecode is shown in.
class QuickTimeTimecodeMediaInfoHeader : public QuickTimeAtom
{
public:
    QuickTimeTimecodeMediaInfoHeader();
    // The fixed part is 8 for the header, 4 for version and flags, four 2-byte fields and 12 bytes
    // of colours. "System" adds 7, giving 39; an unset font adds 1.
    std::uint32_t Size() const override { return 32 + (mFont.Size() ? mFont.Size() : 1); }
    int Compose(std::uint8_t*& p) override;

private:
    PascalString mFont;
};

// "tmcd" holding the timecode media information.
class QuickTimeTimecodeAtom : public QuickTimeTimecodeMediaInfoHeader
{
public:
    // The inner atom is this object's own base part, not a separate child, so its size is asked
    // for by qualified name; a plain Size() would call itself without end.
    std::uint32_t Size() const override { return 8 + QuickTimeTimecodeMediaInfoHeader::Size(); }
    int Compose(std::uint8_t*& p) override;
};

// "gmhd": the base media information and the timecode child.
class QuickTimeBaseMediaInfoHeader : public QuickTimeAtom
{
public:
    // 8 for its own header and 24 for the first child. With the 47 bytes of the timecode child the
    // total is 79.
    std::uint32_t Size() const override { return 32 + mTimecode.Size(); }
    int Compose(std::uint8_t*& p) override;

private:
    QuickTimeTimecodeAtom mTimecode;
};

// "minf": the kind's media header, the data handler, the data information and the sample table.
class QuickTimeMediaInfo : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override;
    // The kinds compose; the base alone writes nothing.
    int Compose(std::uint8_t*&) override { return 0; }

    int AddHandlerReference(char const* type, char const* subType, std::string const& name);
    int AddDataInfo(qt_data_reference_t const& record);
    int ComposeBegin(std::uint8_t*& p, std::uint32_t size) { return QuickTimeAtom::Compose(p, size, "minf"); }
    // Writes the two parts that all kinds share. Either may be missing, in which case it is
    // skipped without an error.
    int ComposeCommon(std::uint8_t*& p);

    int AddTimeToSampleEntry(std::uint32_t count, std::uint32_t duration)
    {
        return table().AddTimeToSampleEntry(count, duration);
    }
    int AddSampleToChunkEntry(qt_sample_to_chunk_entry_t const& entry)
    {
        return table().AddSampleToChunkEntry(entry);
    }
    int AddSampleSizeEntry(std::uint32_t value) { return table().AddSampleSizeEntry(value); }
    int AddChunkOffset64Entry(std::uint64_t offset) { return table().AddChunkOffset64Entry(offset); }

protected:
    // Size, "minf", media header, handler, data information, sample table; the size checked when `checked`.
    int composeKind(std::uint8_t*& p, bool checked);
    // These four hooks give the shared code the parts each kind holds as members. Size() calls the
    // const pair, so it cannot be used from this class's constructor, where they are still pure.
    virtual QuickTimeAtom& mediaHeader() = 0;
    virtual QuickTimeAtom const& mediaHeader() const = 0;
    virtual QuickTimeSampleTable& table() = 0;
    virtual QuickTimeSampleTable const& table() const = 0;

private:
    std::uint32_t baseSize() const;

    // The data handler, not the handler that names the track's media kind.
    std::unique_ptr<QuickTimeHandlerReference> mHandler;
    std::unique_ptr<QuickTimeDataInfo> mDataInfo;
};

// A kind of media information: its media header, its sample table, and whether it checks its size.
template <typename Header, typename Table, bool Checked>
class QuickTimeMediaInfoOf : public QuickTimeMediaInfo
{
public:
    // Whether the size is compared is fixed at compile time by the template argument.
    int Compose(std::uint8_t*& p) override { return composeKind(p, Checked); }
    // Public because the calls that build the description differ between kinds, and the base
    // type's table() does not offer them.
    Table sampleTable;

protected:
    QuickTimeAtom& mediaHeader() override { return mHeader; }
    QuickTimeAtom const& mediaHeader() const override { return mHeader; }
    QuickTimeSampleTable& table() override { return sampleTable; }
    QuickTimeSampleTable const& table() const override { return sampleTable; }

private:
    Header mHeader;
};

// False here matches the video sample table, which skips its own comparison too.
class QuickTimeVideoMediaInfo
    : public QuickTimeMediaInfoOf<QuickTimeVideoMediaInfoHeader, QuickTimeVideoSampleTable, false>
{
};

class QuickTimeSoundMediaInfo
    : public QuickTimeMediaInfoOf<QuickTimeSoundMediaInfoHeader, QuickTimeSoundSampleTable, true>
{
};

// Uses the base media header, which carries the timecode font, where video and sound have headers
// of their own.
class QuickTimeTimecodeMediaInfo
    : public QuickTimeMediaInfoOf<QuickTimeBaseMediaInfoHeader, QuickTimeTimecodeSampleTable, true>
{
};

// "mdia" of one track.
class QuickTimeMedia : public QuickTimeAtom
{
public:
    explicit QuickTimeMedia(qt_media_type_t type) : mType(type) {}
    std::uint32_t Size() const override;
    // -1 without media information.
    int Compose(std::uint8_t*& p) override;

    void SetMediaHeader(std::uint32_t timeScale, std::uint32_t creationTime);
    int AddHandlerReference(char const* type, char const* subType, std::string const& name);
    int AddTimecodeMediaInfo(std::uint32_t flags, std::uint32_t timeScale, std::uint32_t frameDuration,
                             std::string const& reelName, std::uint8_t framesPerSecond);
    int AddVideoMediaInfo(qt_format_descriptor_t const* format, std::uint16_t width, std::uint16_t height,
                          std::uint16_t depth, OutputTransformSettings::OtsColorSpace space,
                          OutputTransformSettings::OtsGamma gamma);
    // Like the other two add calls, this works once per media atom and returns -1 if information
    // is already present.
    int AddSoundMediaInfo(std::uint32_t channels, double sampleRate, bool forceMono);

    // -1 without media information.
    int AddTimeToSampleEntry(std::uint32_t count, std::uint32_t duration);
    // A caller that goes on after a -1 from these calls would leave the tables describing
    // different sets of samples.
    int AddSampleToChunkEntry(qt_sample_to_chunk_entry_t const& entry);
    int AddSampleSizeEntry(std::uint32_t value);
    int AddChunkOffset64Entry(std::uint64_t offset);

    // Reports 0 without information, whereas composing the same state fails; a usable size
    // therefore does not mean the atom can be written.
    std::uint32_t SizeMediaInfo() const { return mInfo ? mInfo->Size() : 0; }
    int ComposeMediaInfo(std::uint8_t*& p) { return mInfo ? mInfo->Compose(p) : -1; }

    // Public and held by value, so the duration can be advanced directly while samples are added.
    QuickTimeMediaHeader header;

private:
    // Gives new media information its data handler and data reference.
    int adopt(std::unique_ptr<QuickTimeMediaInfo> info);

    qt_media_type_t mType;
    // Optional: when it is null, both the size and the written atom leave it out.
    std::unique_ptr<QuickTimeHandlerReference> mHandler;
    // Null until one of the three add calls has fully succeeded; half-built information is not
    // stored here.
    std::unique_ptr<QuickTimeMediaInfo> mInfo;
};
