/*
 * Builds the media branch of a track in memory and writes it out as nested atoms. One of the three
 * calls that add media information creates the sample description and four empty tables, then
 * attaches the data handler and data reference; it has to come before any row is added. Rows
 * travel from the media through its information and sample table down to a single table, which
 * stores them at once in big-endian form. Composing walks the same tree with one shared cursor: an
 * atom writes its size and type, then its fields and children. Since the size goes out before the
 * contents, any change to what a Compose writes needs the same change in the matching Size.
 */
#include "export/writers/quicktime/QuickTimeMedia.h"

#include "core/Logger.h"

#include <cstring>

namespace {

// A null code leaves the four bytes as they were. Exactly four bytes are read and no terminator is
// stored, so the code must have at least four characters.
void copyCode(char (&to)[4], char const* code)
{
    if (code)
        std::memcpy(to, code, 4);
}

// The pointer is taken by value, so the caller's row pointer stays at the start of the row
// whatever the read does to this copy.
std::uint32_t readBigEndian(std::uint8_t const* p)
{
    std::uint32_t value = 0;
    QuickTimeQuark::GetQT(p, value);
    return value;
}

// Overwrites a word inside a stored row. The row keeps its length, so the list's byte total stays
// right.
void writeBigEndian(std::uint8_t* p, std::uint32_t value)
{
    QuickTimeQuark::WriteQT(p, value);
}

// A handler reference of the codes and name; null for a name longer than 254 characters.
std::unique_ptr<QuickTimeHandlerReference> handlerFor(char const* type, char const* subType,
                                                      std::string const& name)
{
    auto handler = std::make_unique<QuickTimeHandlerReference>();
    handler->SetComponentType(type);
    handler->SetComponentSubType(subType);
    // SetComponentName also fails when its buffer cannot be allocated, so a null result does not
    // prove that the name was too long.
    if (handler->SetComponentName(name) != 0)
        return nullptr;
    return handler;
}

} // namespace

int QuickTimeMediaHeader::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    // The qualified name is needed: the Compose declared in this class hides the base's
    // three-argument version, which writes the 8-byte header.
    if (QuickTimeAtom::Compose(p, Size(), "mdhd") != 0)
        return -1;
    WriteTimes(p, mCreationTime, mTimeScale, mDuration);
    // Each letter is its place in the alphabet in five bits: u is 21, n is 14, d is 4, and 21 *
    // 1024 + 14 * 32 + 4 is 0x55C4.
    WriteQT(p, std::uint16_t(0x55C4)); // "und"
    WriteQT(p, std::uint16_t(0));
    return Verify("qt media header", start, p, Size());
}

void QuickTimeHandlerReference::SetComponentType(char const* code)
{
    copyCode(mType, code);
}

void QuickTimeHandlerReference::SetComponentSubType(char const* code)
{
    copyCode(mSubType, code);
}

void QuickTimeHandlerReference::SetComponentManufacturer(char const* code)
{
    copyCode(mManufacturer, code);
}

int QuickTimeHandlerReference::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "hdlr") != 0)
        return -1;
    WriteQT(p, std::uint32_t(0));
    WriteAtomTypeQT(p, mType);
    WriteAtomTypeQT(p, mSubType);
    WriteAtomTypeQT(p, mManufacturer);
    WriteQT(p, mFlags);
    WriteQT(p, mFlagsMask);
    // An unset name still takes one byte, a zero length, because Size() counts 1 for it. Skipping
    // that byte would make the check below fail.
    if (mName.Get())
        WriteQT(p, mName);
    else
        WriteQT(p, std::uint8_t(0));
    return Verify("qt handler reference", start, p, Size());
}

// Stores a row in its file form, so composing can write the list out without knowing the width of
// its rows.
bool QuickTimeTableAtom::appendRow(std::uint32_t const* words, std::uint32_t count)
{
    auto* row = static_cast<std::uint8_t*>(mRows.AddEntry(std::uint64_t(4) * count));
    if (!row)
        return false;
    // The last argument is a length in bytes, equal to the size allocated above: two words make 8.
    WriteQT(row, words, 4 * count);
    return true;
}

int QuickTimeTableAtom::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), mType) != 0)
        return -1;
    WriteQT(p, std::uint32_t(0));
    // A virtual step, because the sample size table puts two words here where the other tables put
    // only their row count.
    composeCount(p);
    WriteQT(p, mRows);
    return Verify(mCheckName, start, p, Size());
}

// Compares the new duration with the last row only, since rows must stay in sample order. Adding
// (1, 1001) twice leaves one row (2, 1001); a following (1, 1000) starts a second row, and a later
// 1001 would start a third.
int QuickTimeTimeToSample::AddTimeToSampleEntry(std::uint32_t count, std::uint32_t duration)
{
    if (BaseList::Node* const last = mRows.Current()) {
        auto* const row = static_cast<std::uint8_t*>(last->entry);
        if (!row)
            Logger::Instance().log(3, "empty time to sample entry in list!\n");
        else if (readBigEndian(row + 4) == duration) {
            // The row is changed in place, so neither the row count nor the atom's size grows.
            writeBigEndian(row, readBigEndian(row) + count);
            return 0;
        }
    }
    std::uint32_t const words[2] = {count, duration};
    return appendRow(words, 2) ? 0 : -1;
}

int QuickTimeSampleToChunk::AddSampleToChunkEntry(qt_sample_to_chunk_entry_t const& entry)
{
    // A row stands for its first chunk and those after it until the next row begins, so a chunk
    // with the same number of samples needs none. Chunks 1, 2 and 3 holding 10, 10 and 4 samples
    // give the rows (1, 10) and (3, 4).
    if (entry.samplesPerChunk == mLastSamples)
        return 0;
    BaseList::Node* const last = mRows.Current();
    auto* const row = last ? static_cast<std::uint8_t*>(last->entry) : nullptr;
    if (last && !row)
        Logger::Instance().log(3, "empty sample to chunk entry in list!\n");
    if (row && readBigEndian(row) == entry.firstChunk) {
        // A second entry for the chunk that began the last row is added to that row: 10 samples
        // and then 4 for chunk 1 make 14.
        writeBigEndian(row + 4, readBigEndian(row + 4) + entry.samplesPerChunk);
        writeBigEndian(row + 8, entry.descriptionId);
    } else {
        std::uint32_t const words[3] = {entry.firstChunk, entry.samplesPerChunk, entry.descriptionId};
        if (!appendRow(words, 3))
            return -1;
    }
    mLastSamples = entry.samplesPerChunk;
    mLastId = entry.descriptionId;
    return 0;
}

int QuickTimeSampleSize::AddSampleSizeEntry(std::uint32_t value)
{
    // With a constant size the value is a number of samples and no row is stored, so the atom
    // keeps its 20 bytes however many samples are added. Otherwise the value is the byte size of
    // one sample and becomes a row.
    if (mConstantSize != 0) {
        mSampleCount += value;
        return 0;
    }
    if (!appendRow(&value, 1))
        return -1;
    // Counted only after the row is stored, so the count written to the file matches the rows when
    // an append fails.
    ++mSampleCount;
    return 0;
}

int QuickTimeChunkOffset64::AddChunkOffset64Entry(std::uint64_t offset)
{
    // The high word goes first, which makes the two words one big-endian 64-bit number:
    // 0x100000010 becomes 1 and 0x10.
    std::uint32_t const words[2] = {std::uint32_t(offset >> 32), std::uint32_t(offset)};
    return appendRow(words, 2) ? 0 : -1;
}

std::uint32_t QuickTimeSampleTable::Size() const
{
    // A table that was not made counts 0 bytes here and is skipped in ComposeEnd; the two must
    // agree on this.
    return 8 + description().Size() + (mTimeToSample ? mTimeToSample->Size() : 0) +
           (mSampleToChunk ? mSampleToChunk->Size() : 0) + (mSampleSize ? mSampleSize->Size() : 0) +
           (mChunkOffset ? mChunkOffset->Size() : 0);
}

int QuickTimeSampleTable::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    std::uint32_t const size = Size();
    // Stops at the first part that fails. The cursor may then stand in the middle of the atom, so
    // the buffer's contents are incomplete after -1.
    if (ComposeBegin(p, size) != 0 || description().Compose(p) != 0 || ComposeEnd(p) != 0)
        return -1;
    return checksItsSize() ? CheckWritten(start, p, size) : 0;
}

int QuickTimeSampleTable::ComposeEnd(std::uint8_t*& p)
{
    // The casts give the list one element type. Its order is the order in the file: durations,
    // chunk runs, sample sizes, chunk offsets.
    for (QuickTimeAtom* table :
         {static_cast<QuickTimeAtom*>(mTimeToSample.get()), static_cast<QuickTimeAtom*>(mSampleToChunk.get()),
          static_cast<QuickTimeAtom*>(mSampleSize.get()), static_cast<QuickTimeAtom*>(mChunkOffset.get())})
        if (table && table->Compose(p) != 0)
            return -1;
    return 0;
}

int QuickTimeSampleTable::AddTimeToSample()
{
    // A second call is refused, since replacing the table would drop the rows gathered so far. The
    // three operations below keep the same rule.
    if (mTimeToSample)
        return -1;
    mTimeToSample = std::make_unique<QuickTimeTimeToSample>();
    return 0;
}

int QuickTimeSampleTable::AddSampleToChunk()
{
    if (mSampleToChunk)
        return -1;
    mSampleToChunk = std::make_unique<QuickTimeSampleToChunk>();
    return 0;
}

int QuickTimeSampleTable::AddSampleSize(std::uint32_t constantSize)
{
    if (mSampleSize)
        return -1;
    mSampleSize = std::make_unique<QuickTimeSampleSize>(constantSize);
    return 0;
}

int QuickTimeSampleTable::AddChunkOffset64()
{
    if (mChunkOffset)
        return -1;
    mChunkOffset = std::make_unique<QuickTimeChunkOffset64>();
    return 0;
}

int QuickTimeSampleTable::AddTimeToSampleEntry(std::uint32_t count, std::uint32_t duration)
{
    return mTimeToSample ? mTimeToSample->AddTimeToSampleEntry(count, duration) : 0;
}

int QuickTimeSampleTable::AddSampleToChunkEntry(qt_sample_to_chunk_entry_t const& entry)
{
    return mSampleToChunk ? mSampleToChunk->AddSampleToChunkEntry(entry) : 0;
}

int QuickTimeSampleTable::AddSampleSizeEntry(std::uint32_t value)
{
    return mSampleSize ? mSampleSize->AddSampleSizeEntry(value) : 0;
}

int QuickTimeSampleTable::AddChunkOffset64Entry(std::uint64_t offset)
{
    return mChunkOffset ? mChunkOffset->AddChunkOffset64Entry(offset) : 0;
}

// Because each step refuses an existing table, this succeeds at most once per sample table. Tables
// made before a failing step stay in place.
int QuickTimeSampleTable::addTables(std::uint32_t constantSize)
{
    if (AddTimeToSample() != 0 || AddSampleToChunk() != 0 || AddSampleSize(constantSize) != 0 ||
        AddChunkOffset64() != 0)
        return -1;
    return 0;
}

// The unnamed parameter, the depth, is accepted but not passed on to the description; colour space
// and gamma reach it as colour tags.
int QuickTimeVideoSampleTable::AddSampleDescription(qt_format_descriptor_t const* format, std::uint16_t width,
                                                    std::uint16_t height, std::uint16_t,
                                                    OutputTransformSettings::OtsColorSpace space,
                                                    OutputTransformSettings::OtsGamma gamma)
{
    return mDescription.AddSampleDescriptionEntry(format, width, height,
                                                  QuickTimeSampleDescription::colorTags(space, gamma));
}

int QuickTimeVideoSampleTable::AddSampleTable(qt_format_descriptor_t const* format, std::uint16_t width,
                                              std::uint16_t height, std::uint16_t depth,
                                              OutputTransformSettings::OtsColorSpace space,
                                              OutputTransformSettings::OtsGamma gamma)
{
    if (AddSampleDescription(format, width, height, depth, space, gamma) != 0)
        return -1;
    // A constant size of 0 makes the size table keep one row for each frame, as frames may differ
    // in length.
    return addTables(0);
}

int QuickTimeSoundSampleTable::AddSampleTable(std::uint32_t channels, double sampleRate, bool forceMono)
{
    if (AddSampleDescription(channels, sampleRate, forceMono) != 0)
        return -1;
    // One sample here covers all channels at four bytes each, so stereo gives a constant size of 8
    // and the size table needs no rows.
    return addTables(4 * channels);
}

int QuickTimeTimecodeSampleTable::AddSampleDescription(std::uint32_t flags, std::uint32_t timeScale,
                                                       std::uint32_t frameDuration,
                                                       std::string const& reelName,
                                                       std::uint8_t framesPerSecond)
{
    QuickTimeTimecodeSourceReference name(reelName);
    return mDescription.AddSampleDescriptionEntry(flags, timeScale, frameDuration, framesPerSecond, name);
}

int QuickTimeTimecodeSampleTable::AddSampleTable(std::uint32_t flags, std::uint32_t timeScale,
                                                 std::uint32_t frameDuration, std::string const& reelName,
                                                 std::uint8_t framesPerSecond)
{
    if (AddSampleDescription(flags, timeScale, frameDuration, reelName, framesPerSecond) != 0)
        return -1;
    // Timecode samples are four bytes each, so only their number is counted.
    return addTables(4);
}

int QuickTimeDataReference::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "dref") != 0)
        return -1;
    WriteQT(p, std::uint32_t(0));
    WriteQT(p, mEntries.EntryCount());
    WriteQT(p, mEntries);
    return Verify("qt data reference", start, p, Size());
}

int QuickTimeDataReference::AddDataReferenceEntry(qt_data_reference_t const& record)
{
    // The entry holds 4 bytes of length, 4 of type, 1 of version and 3 of flags, 12 in all; the
    // writes below must fill exactly that.
    auto* p = static_cast<std::uint8_t*>(mEntries.AddEntry(std::uint64_t(12)));
    if (!p)
        return -1;
    // The length written is the constant that was allocated, not record.size, so a record with
    // another size cannot upset the atom.
    WriteQT(p, std::uint32_t(12));
    WriteAtomTypeQT(p, record.type);
    WriteQT(p, record.version);
    WriteQT(p, static_cast<void const*>(record.flags), 3);
    return 0;
}

int QuickTimeDataInfo::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "dinf") != 0 || (mReference && mReference->Compose(p) != 0))
        return -1;
    return Verify("qt data info", start, p, Size());
}

int QuickTimeDataInfo::AddDataReference(qt_data_reference_t const& record)
{
    // Takes a single record: the first call makes the reference and later calls are refused.
    if (mReference)
        return -1;
    mReference = std::make_unique<QuickTimeDataReference>();
    return mReference->AddDataReferenceEntry(record);
}

int QuickTimeVideoMediaInfoHeader::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "vmhd") != 0)
        return -1;
    // A version byte of 0 and flags of 1, the value the format prescribes for a video media
    // header.
    WriteQT(p, std::uint32_t(0x00000001));
    ZeroQT(p, 8); // graphics mode and opcolor
    return Verify("qt video media infor header", start, p, Size());
}

int QuickTimeSoundMediaInfoHeader::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "smhd") != 0)
        return -1;
    WriteQT(p, std::uint32_t(0));
    WriteQT(p, std::uint32_t(0)); // balance, reserved
    return CheckWritten(start, p, Size());
}

QuickTimeTimecodeMediaInfoHeader::QuickTimeTimecodeMediaInfoHeader()
{
    // If the font name cannot be set, mFont stays empty and Compose writes a zero length byte in
    // its place, so the atom is still well formed.
    if (!mFont.Set("System"))
        Logger::Instance().log(3, "failed to set pascal string\n");
}

int QuickTimeTimecodeMediaInfoHeader::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    // The qualified call matters. QuickTimeTimecodeAtom derives from this class and runs this
    // method for its inner part; a virtual Size() would then return the outer size, 8 bytes too
    // many, and both the header and the check would be wrong.
    std::uint32_t const size = QuickTimeTimecodeMediaInfoHeader::Size();
    if (QuickTimeAtom::Compose(p, size, "tcmi") != 0)
        return -1;
    WriteQT(p, std::uint32_t(0));
    WriteQT(p, std::uint16_t(0));  // text font
    WriteQT(p, std::uint16_t(0));  // text face
    WriteQT(p, std::uint16_t(12)); // text size
    WriteQT(p, std::uint16_t(0));
    ZeroQT(p, 12); // text and background colours
    if (mFont.Get())
        WriteQT(p, mFont);
    else
        WriteQT(p, std::uint8_t(0));
    return Verify("qt timecode media info header", start, p, size);
}

int QuickTimeTimecodeAtom::Compose(std::uint8_t*& p)
{
    // Here Size() is the outer atom's. With the font "System" the outer header says 47 and the
    // inner one 39.
    if (QuickTimeAtom::Compose(p, Size(), "tmcd") != 0)
        return -1;
    // The base class writes the inner atom and checks it; the outer header has no check of its
    // own.
    return QuickTimeTimecodeMediaInfoHeader::Compose(p);
}

int QuickTimeBaseMediaInfoHeader::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    // Two headers in a row: the outer one covers everything written here, the inner one only its
    // own 24 bytes, made of 8 for the header, 4, 2, three times 2, and 4.
    if (QuickTimeAtom::Compose(p, Size(), "gmhd") != 0 || QuickTimeAtom::Compose(p, 24, "gmin") != 0)
        return -1;
    WriteQT(p, std::uint32_t(0));
    WriteQT(p, std::uint16_t(0x0040));
    for (int c = 0; c < 3; ++c)
        WriteQT(p, std::uint16_t(0x8000));
    WriteQT(p, std::uint32_t(0)); // balance, reserved
    if (mTimecode.Compose(p) != 0)
        return -1;
    return CheckWritten(start, p, Size());
}

std::uint32_t QuickTimeMediaInfo::baseSize() const
{
    // Missing children count 0, matching ComposeCommon, which skips them.
    return 8 + (mHandler ? mHandler->Size() : 0) + (mDataInfo ? mDataInfo->Size() : 0);
}

std::uint32_t QuickTimeMediaInfo::Size() const
{
    return baseSize() + mediaHeader().Size() + table().Size();
}

int QuickTimeMediaInfo::AddHandlerReference(char const* type, char const* subType, std::string const& name)
{
    if (mHandler)
        return -1;
    // When the handler cannot be made, mHandler stays null, so the call may be repeated with a
    // shorter name.
    mHandler = handlerFor(type, subType, name);
    return mHandler ? 0 : -1;
}

int QuickTimeMediaInfo::AddDataInfo(qt_data_reference_t const& record)
{
    if (mDataInfo)
        return -1;
    // Built aside and moved in only once its record is stored; after a failure this object still
    // has no data information and the size is unchanged.
    auto info = std::make_unique<QuickTimeDataInfo>();
    if (info->AddDataReference(record) != 0)
        return -1;
    mDataInfo = std::move(info);
    return 0;
}

int QuickTimeMediaInfo::ComposeCommon(std::uint8_t*& p)
{
    if (mHandler && mHandler->Compose(p) != 0)
        return -1;
    if (mDataInfo && mDataInfo->Compose(p) != 0)
        return -1;
    return 0;
}

// Writes the children in the order a reader expects: media header, data handler, data information,
// sample table. The size is taken once, before the cursor moves, and used for both the header and
// the final comparison.
int QuickTimeMediaInfo::composeKind(std::uint8_t*& p, bool checked)
{
    std::uint8_t const* const start = p;
    std::uint32_t const size = Size();
    if (ComposeBegin(p, size) != 0 || mediaHeader().Compose(p) != 0 || ComposeCommon(p) != 0 ||
        table().Compose(p) != 0)
        return -1;
    // Unchecked kinds return 0 here even if the byte count differs; the enclosing media atom
    // compares its own total and would still notice.
    return checked ? CheckWritten(start, p, size) : 0;
}

std::uint32_t QuickTimeMedia::Size() const
{
    return 8 + header.Size() + (mHandler ? mHandler->Size() : 0) + SizeMediaInfo();
}

int QuickTimeMedia::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    // The test for media information comes first, so without it nothing is written and the cursor
    // does not move.
    if (!mInfo || QuickTimeAtom::Compose(p, Size(), "mdia") != 0 || header.Compose(p) != 0)
        return -1;
    if ((mHandler && mHandler->Compose(p) != 0) || ComposeMediaInfo(p) != 0)
        return -1;
    // The outermost check in this branch, covering the bytes of all the children, including the
    // video parts that do not check themselves.
    return Verify("qt media", start, p, Size());
}

// Leaves the duration alone; that is gathered separately through the header's UpdateDuration.
void QuickTimeMedia::SetMediaHeader(std::uint32_t timeScale, std::uint32_t creationTime)
{
    header.SetTimescale(timeScale);
    header.SetCreationTime(creationTime);
}

int QuickTimeMedia::AddHandlerReference(char const* type, char const* subType, std::string const& name)
{
    // This handler says what kind of media the track holds. It is separate from the data handler
    // that adopt puts inside the media information.
    if (mHandler)
        return -1;
    mHandler = handlerFor(type, subType, name);
    return mHandler ? 0 : -1;
}

int QuickTimeMedia::adopt(std::unique_ptr<QuickTimeMediaInfo> info)
{
    // The information is kept only when both additions succeed; otherwise it is destroyed on
    // return and the media still has none. The pointer must not be null.
    if (info->AddHandlerReference("dhlr", "alis", "DataHandler") != 0 ||
        info->AddDataInfo(qt_data_reference_t()) != 0)
        return -1;
    mInfo = std::move(info);
    return 0;
}

int QuickTimeMedia::AddTimecodeMediaInfo(std::uint32_t flags, std::uint32_t timeScale,
                                         std::uint32_t frameDuration, std::string const& reelName,
                                         std::uint8_t framesPerSecond)
{
    // A media atom takes one kind of information, once. The same test guards the video and sound
    // versions.
    if (mInfo)
        return -1;
    auto info = std::make_unique<QuickTimeTimecodeMediaInfo>();
    // The sample table is completed before adopt, so a failing description or table leaves the
    // media without information and another attempt is possible.
    if (info->sampleTable.AddSampleTable(flags, timeScale, frameDuration, reelName, framesPerSecond) != 0)
        return -1;
    return adopt(std::move(info));
}

int QuickTimeMedia::AddVideoMediaInfo(qt_format_descriptor_t const* format, std::uint16_t width,
                                      std::uint16_t height, std::uint16_t depth,
                                      OutputTransformSettings::OtsColorSpace space,
                                      OutputTransformSettings::OtsGamma gamma)
{
    if (mInfo)
        return -1;
    auto info = std::make_unique<QuickTimeVideoMediaInfo>();
    if (info->sampleTable.AddSampleTable(format, width, height, depth, space, gamma) != 0)
        return -1;
    return adopt(std::move(info));
}

int QuickTimeMedia::AddSoundMediaInfo(std::uint32_t channels, double sampleRate, bool forceMono)
{
    if (mInfo)
        return -1;
    auto info = std::make_unique<QuickTimeSoundMediaInfo>();
    if (info->sampleTable.AddSampleTable(channels, sampleRate, forceMono) != 0)
        return -1;
    return adopt(std::move(info));
}

int QuickTimeMedia::AddTimeToSampleEntry(std::uint32_t count, std::uint32_t duration)
{
    // Missing information is an error here, while a missing table further down is silently
    // accepted with 0.
    return mInfo ? mInfo->AddTimeToSampleEntry(count, duration) : -1;
}

int QuickTimeMedia::AddSampleToChunkEntry(qt_sample_to_chunk_entry_t const& entry)
{
    return mInfo ? mInfo->AddSampleToChunkEntry(entry) : -1;
}

int QuickTimeMedia::AddSampleSizeEntry(std::uint32_t value)
{
    return mInfo ? mInfo->AddSampleSizeEntry(value) : -1;
}

int QuickTimeMedia::AddChunkOffset64Entry(std::uint64_t offset)
{
    return mInfo ? mInfo->AddChunkOffset64Entry(offset) : -1;
}
