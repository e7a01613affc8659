// ClipApi: the clip handle entries of ZARNK7Q.so.
#include "ClipHandle.h"
#include "ClipTrimmer.h"
#include "FrameDecode.h"
#include "LibraryState.h"
#include "MetadataHandle.h"
#include "WhiteBalancePicker.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "k7q/ImageBlockDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using k7qlib::ClipHandle;

namespace {

// Gate for the entries that need an open clip: a missing clip object and a clip that is not open
// both come back as null, so one test covers them. Entries that must also answer for a closed or
// refused clip call ClipHandle::from instead.
ClipHandle* openClip(void* h)
{
    ClipHandle* c = ClipHandle::from(h);
    return c && c->isOpen() ? c : nullptr;
}

const k7q::MetadataItem* clipItem(void* h, const char* key)
{
    ClipHandle* c = openClip(h);
    return c && key ? c->reader().clipMetadata().find(std::string_view(key)) : nullptr;
}

// The result points into the clip's own list rather than to a copy, so the entries use it at once
// and do not keep it. An index equal to the item count is already out of range.
const k7q::MetadataItem* clipItemAt(void* h, unsigned long index)
{
    ClipHandle* c = openClip(h);
    if (!c)
        return nullptr;
    const auto& items = c->reader().clipMetadata().items();
    return index < items.size() ? &items[index] : nullptr;
}

bool storeText(K7QSDK::IStringTransfer* out, const std::string& text)
{
    if (!out)
        return false;
    out->Store(text.c_str());
    return true;
}

// Writes a whole file next to its final name, then renames it over, so readers never see half of it.
int writeFileAtomically(const std::string& path, const char* text)
{
    // The temporary file has to be in the same folder: rename replaces a file in one step only
    // within one filesystem. For "A001.VMK" it is "A001.VMK.part".
    const std::string tmp = path + ".part";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return K7QSDK::DecodeIOError;
    const size_t len = std::strlen(text);
    size_t done = 0;
    // write may take less than it was given. With 10000 bytes and a first write of 4096, the next
    // one asks for the remaining 5904; an empty text skips the loop and still yields an empty
    // file.
    while (done < len) {
        const ssize_t n = ::write(fd, text + done, len - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool ok = done == len && ::fsync(fd) == 0;
    ::close(fd);
    // On failure only the temporary file goes; a sidecar already there keeps its old content.
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return K7QSDK::DecodeIOError;
    }
    return K7QSDK::DecodeOK;
}

// Fills md only when the reader reports Ok; on another status md keeps what it held. The clip is
// checked first, because the range check already needs its reader.
int frameMetadataInto(ClipHandle* c, unsigned track, unsigned long frame, void* md)
{
    if (!c)
        return K7QSDK::DecodeClipNotOpen;
    if (!md)
        return K7QSDK::DecodeInvalidParameter;
    if (frame >= c->reader().frameCount())
        return K7QSDK::DecodeOutOfRange;
    k7q::MetadataSet items;
    const auto st = c->reader().frameMetadata(track, frame, items);
    if (st == k7q::DecodeStatus::Ok)
        k7qlib::MetadataHandle::from(md)->assign(items);
    // The reader's status leaves as a plain number, so k7q::DecodeStatus and the SDK's statuses
    // have to agree in value.
    return int(st);
}

} // namespace

extern "C" {

// Handle and open

void* K7Q_AAB(void)
{
    return new ClipHandle();
}

// The handle comes back even when the open fails, so the caller has to ask K7Q_AAD for the outcome
// and release the handle with K7Q_AAA either way.
void* K7Q_AAC(const char* path)
{
    auto* c = new ClipHandle();
    c->open(path);
    return c;
}

void K7Q_AAA(void* h)
{
    delete ClipHandle::from(h);
}

int K7Q_AAD(void* h)
{
    ClipHandle* c = ClipHandle::from(h);
    return c ? c->status() : int(k7q::LoadStatus::NotOpened);
}

int K7Q_AAE(void* h, const char* path)
{
    ClipHandle* c = ClipHandle::from(h);
    if (!c)
        return int(k7q::LoadStatus::UnknownError);
    // errno is part of the answer. It is cleared first and kept only for PathNotFound and
    // OpenFailed, where a system call's reason such as ENOENT can explain the status; with other
    // statuses the caller reads 0, not a leftover.
    errno = 0;
    const k7q::LoadStatus st = c->open(path);
    if (st != k7q::LoadStatus::PathNotFound && st != k7q::LoadStatus::OpenFailed)
        errno = 0;
    return int(st);
}

void K7Q_AAF(void* h)
{
    if (ClipHandle* c = ClipHandle::from(h))
        c->close();
}

// Closes the reader's files without ClipHandle::close, so the handle is not marked closed as it is
// by K7Q_AAF.
void K7Q_AAG(void* h)
{
    if (ClipHandle* c = openClip(h))
        c->reader().closeFiles();
}

// Sidecar

bool K7Q_ACK(void* h)
{
    ClipHandle* c = openClip(h);
    struct stat st
    {
    };
    return c && ::stat(k7qlib::sidecarPathOf(c->path()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const char* K7Q_AAH(void* h)
{
    ClipHandle* c = ClipHandle::from(h);
    if (!c)
        return "";
    return c->keepText(c->isOpen() ? k7qlib::sidecarPathOf(c->path()) : std::string());
}

int K7Q_AAI(void)
{
    return K7QSDK::DecodeUnsupported;
}

int K7Q_AAP(void*, const K7QSDK::ImageProcessingSettings*)
{
    return K7QSDK::DecodeUnsupported;
}

// Reports plain defaults and 0, with nothing read from the clip; a clip that is not open gives the
// same status as null settings.
int K7Q_AAQ(void* h, K7QSDK::HdrProcessingSettings* settings, unsigned long* value)
{
    if (!openClip(h) || !settings)
        return K7QSDK::DecodeInvalidParameter;
    *settings = K7QSDK::HdrProcessingSettings();
    if (value)
        *value = 0;
    return K7QSDK::DecodeOK;
}

int K7Q_AAR(void*, K7QSDK::HdrMode, const K7QSDK::HdrProcessingSettings*, unsigned long)
{
    return K7QSDK::DecodeUnsupported;
}

int K7Q_ABW(void* h, const char* text)
{
    ClipHandle* c = openClip(h);
    if (!c)
        return K7QSDK::DecodeClipNotOpen;
    if (!text)
        return K7QSDK::DecodeInvalidParameter;
    return writeFileAtomically(k7qlib::sidecarPathOf(c->path()), text);
}

bool K7Q_ABX(void*, K7QSDK::IStringTransfer*)
{
    return false;
}

// Frames

unsigned long K7Q_AAL(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? c->reader().imageTrackCount() : 0;
}

unsigned long K7Q_AAV(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? c->reader().width() : 0;
}

unsigned long K7Q_AAW(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? c->reader().height() : 0;
}

unsigned long K7Q_AAX(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? c->reader().frameCount() : 0;
}

// Only a missing clip object is refused here, not a closed clip; track, frame and job go to
// decodeFrame as they come.
int K7Q_AAM(void* h, unsigned long track, unsigned long frame, const K7QSDK::VideoDecodeJob* job)
{
    ClipHandle* c = ClipHandle::from(h);
    if (!c)
        return K7QSDK::DecodeClipNotOpen;
    return k7qlib::guardedDecode([&] { return k7qlib::decodeFrame(*c, track, frame, job); });
}

int K7Q_ABG(void* h, void* md, unsigned long frame)
{
    return frameMetadataInto(openClip(h), 0, frame, md);
}

int K7Q_ACF(void* h, void* md, unsigned long frame, void* md2, bool* hasSecond)
{
    ClipHandle* c = openClip(h);
    const int st = frameMetadataInto(c, 0, frame, md);
    // frameMetadataInto gives 0 only for an open clip, so st == 0 must stay the first test: it
    // keeps c from being used when null.
    const bool two = st == 0 && c->reader().imageTrackCount() > 1 && md2;
    // Trouble with the second track does not change the result: with track 0 read and track 1
    // failing, the entry returns 0 and *hasSecond is false.
    if (hasSecond)
        *hasSecond = two && frameMetadataInto(c, 1, frame, md2) == 0;
    return st;
}

unsigned long K7Q_ABS(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? c->reader().markers().size() : 0;
}

bool K7Q_ABT(void* h, unsigned long index, K7QSDK::Marker* marker)
{
    ClipHandle* c = openClip(h);
    if (!c || !marker || index >= c->reader().markers().size())
        return false;
    const k7q::MarkerInfo& m = c->reader().markers()[index];
    marker->type = m.kind;
    marker->frame = m.frame;
    marker->value = 0;
    return true;
}

// Audio

unsigned long K7Q_AAY(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? c->reader().audioChannels() : 0;
}

unsigned long long K7Q_ABA(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? c->reader().audioSampleFrames() : 0;
}

unsigned long K7Q_AAZ(void* h, unsigned long* maxDataBytes)
{
    ClipHandle* c = openClip(h);
    if (maxDataBytes)
        *maxDataBytes = c ? c->reader().maxAudioBlockDataBytes() : 0;
    return c ? c->reader().audioBlockCount() : 0;
}

int K7Q_AAJ(void* h, unsigned long block, void* buffer, unsigned long* size)
{
    ClipHandle* c = openClip(h);
    if (!c)
        return K7QSDK::DecodeClipNotOpen;
    if (!buffer || !size)
        return K7QSDK::DecodeInvalidBuffer;
    // *size holds the buffer's size on entry and the reader's figure afterwards, whatever the
    // status. It goes through a local because uint64_t need not be the same type as unsigned long.
    uint64_t bytes = *size;
    const auto st = c->reader().readAudioBlock(block, buffer, bytes);
    *size = bytes;
    return int(st);
}

int K7Q_AAK(void* h, unsigned long long first, unsigned long* count, void* buffer, unsigned long bufferBytes)
{
    ClipHandle* c = openClip(h);
    if (!c)
        return K7QSDK::DecodeClipNotOpen;
    if (!buffer || !count)
        return K7QSDK::DecodeInvalidBuffer;
    uint64_t n = *count;
    const auto st = c->reader().readAudio(first, n, buffer, bufferBytes);
    *count = n;
    return int(st);
}

// Time

float K7Q_ABB(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? float(c->reader().framerate()) : 0.0f;
}

float K7Q_ABC(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? float(c->reader().timecodeRate()) : 0.0f;
}

const char* K7Q_ABD(void* h, unsigned long frame)
{
    ClipHandle* c = openClip(h);
    // keepText holds one text per thread and handle, so a caller that wants two timecodes must
    // copy the first before asking for the second.
    return c ? c->keepText(c->reader().preferredTimecode(frame)) : "";
}

const char* K7Q_ABE(void* h, unsigned long frame)
{
    ClipHandle* c = openClip(h);
    return c ? c->keepText(c->reader().absoluteTimecode(frame)) : "";
}

const char* K7Q_ABF(void* h, unsigned long frame)
{
    ClipHandle* c = openClip(h);
    return c ? c->keepText(c->reader().edgeTimecode(frame)) : "";
}

// Clip metadata

unsigned long K7Q_ABH(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? c->reader().clipMetadata().size() : 0;
}

bool K7Q_ABI(void* h, const char* key)
{
    return clipItem(h, key) != nullptr;
}

bool K7Q_ABJ(void* h, unsigned long index, K7QSDK::IStringTransfer* out)
{
    const k7q::MetadataItem* it = clipItemAt(h, index);
    return it && storeText(out, it->key());
}

// 0 stands both for a missing item and for an item whose value is 0; K7Q_ABI tells the two apart.
// The other number getters behave alike.
unsigned int K7Q_ABK(void* h, const char* key)
{
    const k7q::MetadataItem* it = clipItem(h, key);
    return it ? it->asUInt() : 0;
}

unsigned int K7Q_ABL(void* h, unsigned long index)
{
    const k7q::MetadataItem* it = clipItemAt(h, index);
    return it ? it->asUInt() : 0;
}

bool K7Q_ABM(void* h, const char* key, K7QSDK::IStringTransfer* out)
{
    const k7q::MetadataItem* it = clipItem(h, key);
    return it && storeText(out, it->asString());
}

bool K7Q_ABN(void* h, unsigned long index, K7QSDK::IStringTransfer* out)
{
    const k7q::MetadataItem* it = clipItemAt(h, index);
    return it && storeText(out, it->asString());
}

float K7Q_ABO(void* h, const char* key)
{
    const k7q::MetadataItem* it = clipItem(h, key);
    return it ? it->asFloat() : 0.0f;
}

float K7Q_ABP(void* h, unsigned long index)
{
    const k7q::MetadataItem* it = clipItemAt(h, index);
    return it ? it->asFloat() : 0.0f;
}

int K7Q_ABQ(void* h, const char* key)
{
    const k7q::MetadataItem* it = clipItem(h, key);
    return it ? k7q::sdkItemType(it->type) : -1;
}

int K7Q_ABR(void* h, unsigned long index)
{
    const k7q::MetadataItem* it = clipItemAt(h, index);
    return it ? k7q::sdkItemType(it->type) : -1;
}

// Looks

int K7Q_AAN(void* h, K7QSDK::ImageProcessingSettings* settings)
{
    if (!settings)
        return K7QSDK::DecodeInvalidParameter;
    std::memset(static_cast<void*>(settings), 0, sizeof *settings);
    // The caller's memory may hold no settings object yet, so one is constructed in place instead
    // of being assigned to.
    new (settings) K7QSDK::ImageProcessingSettings();
    // The defaults are written before the clip is looked at, so they are there even with
    // DecodeClipNotOpen. K7Q_AAO, in contrast, leaves the settings alone then.
    return openClip(h) ? K7QSDK::DecodeOK : K7QSDK::DecodeClipNotOpen;
}

int K7Q_AAO(void* h, K7QSDK::ImageProcessingSettings* settings)
{
    ClipHandle* c = openClip(h);
    if (!settings)
        return K7QSDK::DecodeInvalidParameter;
    if (!c)
        return K7QSDK::DecodeClipNotOpen;
    k7qlib::asShotSettings(c->reader().clipMetadata(), c->folder(), *settings);
    return K7QSDK::DecodeOK;
}

// x and y are fractions of the image's width and height.
int K7Q_AAS(void* h, K7QSDK::ImageProcessingSettings* settings, unsigned long frame, float x, float y)
{
    ClipHandle* c = openClip(h);
    if (!c)
        return K7QSDK::DecodeClipNotOpen;
    if (!settings)
        return K7QSDK::DecodeInvalidParameter;
    return k7qlib::guardedDecode(
        [&] { return k7qlib::WhiteBalancePicker::pick(*c, *settings, frame, x, y); });
}

int K7Q_AAT(void*)
{
    return 1;
}

int K7Q_ACG(void* h)
{
    // 3 is the answer without the item or without an open clip; an item that is there wins even
    // when it reads 0.
    const k7q::MetadataItem* it = clipItem(h, "clip_default_color_version");
    return it ? int(it->asUInt()) : 3;
}

bool K7Q_ACH(void* h)
{
    ClipHandle* c = openClip(h);
    const k7q::MetadataItem* it = clipItem(h, "3d_lut");
    // The item must be a bare file name. "look.cube" is looked for directly in the clip's folder,
    // while "luts/look.cube" gives false without touching the disk.
    if (!c || !it || it->text.empty() || it->text.find('/') != std::string::npos)
        return false;
    struct stat st
    {
    };
    return ::stat((c->folder() + "/" + it->text).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void* K7Q_ACI(void* h, const char* path)
{
    ClipHandle* c = openClip(h);
    return c ? K7Q_HAA(path, c->folder().c_str()) : nullptr;
}

// Files

unsigned long K7Q_ABY(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? c->reader().segmentCount() : 0;
}

bool K7Q_ABZ(void* h, unsigned long file, unsigned long* videoFrames, unsigned long* audioBlocks)
{
    ClipHandle* c = openClip(h);
    if (!c || file >= c->reader().segmentCount())
        return false;
    const k7q::SegmentLayout& s = c->reader().segment(file);
    // Only the first image track is counted.
    if (videoFrames)
        *videoFrames = s.image[0].size();
    if (audioBlocks)
        *audioBlocks = s.audio.size();
    return true;
}

bool K7Q_ACA(void* h, unsigned long file, unsigned long track, unsigned long frame,
             unsigned long long* offset, unsigned long long* size)
{
    ClipHandle* c = openClip(h);
    k7q::BlockLocation where;
    // track is tested before the cast: unsigned long may be 64 bits wide, and 4294967296 would
    // otherwise shrink to track 0.
    if (!c || track > 1 || !c->reader().segmentFrameLocation(file, unsigned(track), frame, where))
        return false;
    if (offset)
        *offset = where.offset;
    if (size)
        *size = where.length;
    return true;
}

bool K7Q_ACC(void* h, unsigned long file, unsigned long block, unsigned long long* offset,
             unsigned long long* size)
{
    ClipHandle* c = openClip(h);
    uint64_t off = 0, bytes = 0;
    if (!c || !c->reader().segmentAudioDataLocation(file, block, off, bytes))
        return false;
    if (offset)
        *offset = off;
    if (size)
        *size = bytes;
    return true;
}

// Both figures are constants, written before the handle is looked at; only the result depends on
// the clip.
bool K7Q_ACJ(void* h, unsigned long* videoHeader, unsigned long* audioHeader)
{
    if (videoHeader)
        *videoHeader = 1024;
    if (audioHeader)
        *audioHeader = 128;
    return openClip(h) != nullptr;
}

unsigned long K7Q_ACL(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? c->reader().segmentPaths().size() : 0;
}

bool K7Q_ACM(void* h, unsigned long index, K7QSDK::IStringTransfer* out)
{
    ClipHandle* c = openClip(h);
    if (!c || index >= c->reader().segmentPaths().size())
        return false;
    return storeText(out, c->reader().segmentPaths()[index]);
}

bool K7Q_ADB(void* h, unsigned long index, K7QSDK::IStringTransfer* out)
{
    ClipHandle* c = ClipHandle::from(h);
    if (!c)
        return false;
    // A clip the reader refused keeps the notes that say why.
    std::vector<std::string> const notes = c->isOpen() ? c->reader().openNotes() : c->refusalNotes();
    // An index past the last note gives false, so a caller can step up from 0 until the first
    // false.
    return index < notes.size() && storeText(out, notes[index]);
}

bool K7Q_AAU(void* h, unsigned char* uuid16)
{
    ClipHandle* c = openClip(h);
    if (!c || !uuid16)
        return false;
    const k7q::Uuid u = c->reader().clipUuid();
    // The caller's buffer must have room for 16 bytes; no size is passed to check.
    std::memcpy(uuid16, u.data(), 16);
    return true;
}

// Queries

int K7Q_ACS(void* h, int selector)
{
    ClipHandle* c = openClip(h);
    if (!c)
        return 0;
    if (selector == K7QSDK::QueryMonochrome)
        return c->reader().imageTrack(0).cfa == uint8_t(k7q::Cfa::Mono);
    if (selector == K7QSDK::QueryColorMatch)
        return c->colourMatchActive();
    if (selector == K7QSDK::QueryDamaged)
        return c->reader().damaged();
    if (selector == K7QSDK::QueryMetadataDamaged)
        return c->reader().metadataDamaged();
    if (selector == K7QSDK::QuerySoundDamaged)
        return c->reader().soundDamaged();
    return 0;
}

int K7Q_ACT(void* h, int selector)
{
    if (selector == K7QSDK::QueryOLPFTargets) {
        // Only the value 1 counts. The 2 returned is the number of names K7Q_ACU can give, at
        // index 0 and 1, so the two entries must change together.
        const k7q::MetadataItem* it = clipItem(h, "sensor_olpf_interchangeable");
        return it && it->asUInt() == 1 ? 2 : 0;
    }
    return 0; // HLQ is not supported
}

const char* K7Q_ACU(void* h, unsigned int index, int* id)
{
    if (!openClip(h) || index > 1 || K7Q_ACT(h, K7QSDK::QueryOLPFTargets) == 0)
        return nullptr;
    if (id)
        *id = int(index);
    return index == 0 ? "Standard" : "Low Light";
}

// Colour match

int K7Q_ACY(void* h, int state)
{
    ClipHandle* c = openClip(h);
    if (!c)
        return K7QSDK::DecodeClipNotOpen;
    // Any non-zero state switches the match on, but gains take effect only once the clip also
    // holds match data tagged K7MD; see ClipHandle::matchGains.
    c->setColourMatchActive(state != 0);
    return K7QSDK::DecodeOK;
}

bool K7Q_ACZ(void* h, K7QSDK::ClipMatchData* data, int direction)
{
    ClipHandle* c = openClip(h);
    if (!c || !data)
        return false;
    // 1 stores, and any other value reads. Data is stored without a look at its tag; on reading,
    // *data is filled in either case and the result says whether the tag is K7MD.
    if (direction == 1) {
        c->setMatchData(*data);
        return true;
    }
    *data = c->matchData();
    return data->tag == k7q::fourcc("K7MD");
}

// Sample points are in image pixels; the value argument has no meaning for our clips.
int K7Q_SAG(K7QSDK::ClipMatchSettings* list, unsigned long count, int)
{
    return k7qlib::guardedDecode([&] { return k7qlib::WhiteBalancePicker::match(list, count); });
}

// Pixel masks

int K7Q_ADA(void* h, bool* enabled, int* count, K7QSDK::PixelLocation* locations, int direction)
{
    ClipHandle* c = openClip(h);
    if (!c)
        return K7QSDK::DecodeClipNotOpen;
    if (!count || *count < 0 || (*count > 0 && !locations))
        return K7QSDK::DecodeInvalidParameter;
    if (direction == 1) {
        // Replaces the whole set. A count of 0 is allowed with null locations and leaves the clip
        // without masked pixels.
        k7qlib::PixelMaskSet set;
        set.enabled = enabled ? *enabled : false;
        set.locations.assign(locations, locations + *count);
        c->setMasks(std::move(set));
        return K7QSDK::DecodeOK;
    }
    const auto masks = c->masks();
    if (enabled)
        *enabled = masks->enabled;
    // *count is the room on entry and the full number on return. With 10 locations and room for 4,
    // 4 are copied and *count becomes 10; a call with 0 therefore asks for the size needed.
    const int n = std::min<int>(*count, int(masks->locations.size()));
    std::copy(masks->locations.begin(), masks->locations.begin() + n, locations);
    *count = int(masks->locations.size());
    return K7QSDK::DecodeOK;
}

// Trim and snapshot

int K7Q_ABU(void* source, const char* folder, unsigned long first, unsigned long last, bool audio,
            void* privateData, K7QSDK::CreateCallback callback, K7QSDK::CreateFps, int)
{
    // The frame rate and the last argument are unnamed and have no effect. This entry and K7Q_ABV
    // refuse a bad source with a Create status, not a Decode one.
    ClipHandle* c = openClip(source);
    if (!c)
        return K7QSDK::CreateInvalidSourceClip;
    return k7qlib::ClipTrimmer::instance().startTrim(*c, folder, first, last, audio, privateData, callback);
}

int K7Q_ABV(void* source, const char* path, unsigned long frame)
{
    ClipHandle* c = openClip(source);
    if (!c)
        return K7QSDK::CreateInvalidSourceClip;
    return k7qlib::ClipTrimmer::instance().snapshot(*c, path, frame);
}

// Raw frames in memory

int K7Q_SAA(const void* frame, unsigned long size, void* metadata)
{
    if (!frame || !metadata)
        return K7QSDK::DecodeInvalidParameter;
    k7q::DecodedBlockInfo info;
    const auto st = k7q::inspectImageBlock(frame, size, info);
    if (st == k7q::DecodeStatus::Ok)
        k7qlib::MetadataHandle::from(metadata)->assign(info.header.items);
    return int(st);
}

int K7Q_SAE(const void* frame, unsigned long size, K7QSDK::ImageProcessingSettings* settings)
{
    if (!frame || !settings)
        return K7QSDK::DecodeInvalidParameter;
    k7q::DecodedBlockInfo info;
    const auto st = k7q::inspectImageBlock(frame, size, info);
    if (st == k7q::DecodeStatus::Ok)
        k7qlib::asShotSettings(info.header.items, std::string(), *settings); // no clip folder
    return int(st);
}

// width and height are written only on Ok, so after another status they hold what the caller put
// there.
int K7Q_SAF(const void* frame, unsigned long size, unsigned int* width, unsigned int* height)
{
    if (!frame || !width || !height)
        return K7QSDK::DecodeInvalidParameter;
    k7q::DecodedBlockInfo info;
    const auto st = k7q::inspectImageBlock(frame, size, info);
    if (st == k7q::DecodeStatus::Ok) {
        *width = info.geometry.width;
        *height = info.geometry.height;
    }
    return int(st);
}

int K7Q_SAB(const void* frame, unsigned long size, const K7QSDK::VideoDecodeJob* job)
{
    return k7qlib::guardedDecode([&] { return k7qlib::decodeBuffer(frame, size, job); });
}

// Not in our clips

bool K7Q_ACN(void*)
{
    return false;
}

unsigned long K7Q_ACO(void*)
{
    return 0;
}

const void* K7Q_ACP(void*, unsigned long)
{
    return nullptr;
}

int K7Q_ACV(void*, unsigned int* count)
{
    if (count)
        *count = 0;
    return 0;
}

int K7Q_ACW(void*, unsigned long* size)
{
    if (size)
        *size = 0;
    return 0;
}

bool K7Q_ACX(void*, unsigned long, void*, unsigned long*)
{
    return false;
}

unsigned long K7Q_ACQ(void* h)
{
    ClipHandle* c = openClip(h);
    return c ? c->reader().imuSampleCount() : 0;
}

unsigned long K7Q_ACR(void* h, K7QSDK::IMUSample* samples, unsigned long first, unsigned long count)
{
    ClipHandle* c = openClip(h);
    if (!c || !samples)
        return 0;
    const uint64_t total = c->reader().imuSampleCount();
    // Clamps the request to what is there, without letting total - first wrap below zero. With
    // 1000 samples, first 990 and count 50 give 10, and first 1200 gives 0. It comes before the
    // vector, whose size would otherwise be the caller's raw count.
    count = std::min<uint64_t>(count, total > first ? total - first : 0);
    std::vector<k7q::AuxRecord> records(count);
    const uint64_t n = c->reader().readImuSamples(records.data(), first, count);
    // The reader may deliver fewer than asked for; only the n delivered records are copied, and
    // later samples stay untouched.
    for (uint64_t i = 0; i < n; ++i) {
        samples[i].timestampUs = records[i].timeUs;
        std::memcpy(samples[i].accel, records[i].accel, sizeof samples[i].accel);
        std::memcpy(samples[i].gyro, records[i].gyro, sizeof samples[i].gyro);
    }
    return n;
}

} // extern "C"
