/*
 * Holds the separately recorded sound files of a clip, keeps one of them current, and ties it to
 * the picture by a slate position in samples and a time-code frequency. A file becomes current by
 * path through setExternalAudioFile or by time-code overlap through checkAudioFileForMatch, and
 * both then emit audioChanged. Readers take their own shared reference from getAudioClip and use
 * it after the lock is released, so a swap on another thread cannot free the file under them. The
 * mutex is not recursive: getAudioClip, setCurrent and setFiles must be called without holding it.
 */
#include "audio/ClipExternalAudio.h"

#include "audio/AudioClipData.h"
#include "core/Logger.h"
#include "time/FrameSampleRule.h"

#include <QFileInfo>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>

namespace {

// "%.2lu:%.2lu:%.2lu:%.2lu" of a time of day.
QString externalTimeOfDayText(long hours, long minutes, long seconds, long frames)
{
    return QString::asprintf("%.2lu:%.2lu:%.2lu:%.2lu", static_cast<unsigned long>(hours),
                             static_cast<unsigned long>(minutes), static_cast<unsigned long>(seconds),
                             static_cast<unsigned long>(frames));
}

// The rate for frame counts made with matchFps. A count of zero or less becomes 1, so the rate
// itself is never zero.
TIMELINE::FrameRate wholeRate(long fps)
{
    return TIMELINE::FrameRate{static_cast<std::uint32_t>(std::max(fps, 1l)), 1};
}

// The sample rate a recorded time-code frequency was taken from: the rate itself, or the rate a 1001 clip
// counts at 1.001 times (48000 for 48048); 0 when it names no sample rate a recorder writes.
std::int64_t sampleRateOfFrequency(std::int64_t frequency)
{
    for (std::int64_t const rate :
         {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000, 176400, 192000}) {
        // Repeats the float arithmetic of timeCodeFrequency, cut-off included, so that a frequency
        // made there is found again: 44100 gives 44144.1, cut to 44144, and 44144 leads back to
        // 44100.
        float const pulled = float(double(rate) * 0.001);
        if (frequency == rate || frequency == std::int64_t(float(rate) + pulled))
            return rate;
    }
    return 0;
}

// Two rates of one family: a pull-up or pull-down (0.1 %) is a time-code choice, not a file at another rate.
bool sameRateFamily(double a, double b)
{
    // 48048 against 48000 differs by 0.001 and passes; 44100 against 48000 differs by about 0.08
    // and fails. A rate of zero or less matches nothing, which also rules out a division by zero.
    return a > 0 && b > 0 && std::fabs(a / b - 1.0) < 0.01;
}

} // namespace

boost::shared_ptr<AudioClipData> ClipExternalAudio::getAudioClip() const
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    return m_audioClip;
}

QList<boost::shared_ptr<AudioClipData>> ClipExternalAudio::getAudioClips() const
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    return m_audioClips;
}

// Leaves the list alone, so the current file may for a moment be missing from m_audioClips; copy
// and setFrom allow for that.
void ClipExternalAudio::setCurrent(boost::shared_ptr<AudioClipData> const& file)
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    m_audioClip = file;
}

void ClipExternalAudio::setFiles(QList<boost::shared_ptr<AudioClipData>> files,
                                 boost::shared_ptr<AudioClipData> const& current)
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    m_audioClips = std::move(files);
    m_audioClip = current;
}

unsigned long ClipExternalAudio::audio_channel_count() const
{
    auto const file = getAudioClip();
    return file ? static_cast<unsigned long>(file->GetChannels()) : 0;
}

unsigned long ClipExternalAudio::audio_sample_rate() const
{
    auto const file = getAudioClip();
    return file ? static_cast<unsigned long>(file->GetSampleRate()) : 0;
}

// One bit for each channel, from bit 0 up: 2 channels give 3, and no current file gives 0.
unsigned long ClipExternalAudio::audio_channel_mask() const
{
    unsigned long const channels = audio_channel_count();
    return channels >= 64 ? ~0ul : (1ul << channels) - 1;
}

unsigned long long ClipExternalAudio::audio_num_samples() const
{
    auto const file = getAudioClip();
    return file ? file->GetNumberOfSamples() : 0;
}

unsigned long ClipExternalAudio::audio_bits_per_sample() const
{
    auto const file = getAudioClip();
    return file ? static_cast<unsigned long>(file->GetBitsPerSample()) : 0;
}

float ClipExternalAudio::getVideoFrameRate()
{
    auto const file = getAudioClip();
    return file ? file->GetVideoFrameRate() : 0.0f;
}

QString ClipExternalAudio::lastRefusal() const
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    return m_lastRefusal;
}

void ClipExternalAudio::keepOffline(OfflineFile const& file)
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    m_offline = file;
}

std::optional<ClipExternalAudio::OfflineFile> ClipExternalAudio::offlineFile() const
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    return m_offline;
}

bool ClipExternalAudio::attachOrKeepOffline(OfflineFile const& file)
{
    // setExternalAudioFile returns nothing, so success is read from the current file having
    // changed: a good load makes a new AudioClipData, a refused one leaves the old in place.
    // Holding the old reference also keeps its address from being reused by the new object.
    auto const before = getAudioClip();
    setExternalAudioFile(file.path, file.id, int(file.slatePosition), int(file.offset), file.frequency);
    if (auto const opened = getAudioClip(); opened != before) {
        // The file's real rate is known only once it is open, so the sync is first set as recorded
        // and set again here if the conversion changed it.
        std::int64_t slate = file.slatePosition;
        std::int32_t frequency = file.frequency;
        keepSyncAtFileRate(slate, frequency);
        if (slate != file.slatePosition || frequency != file.frequency) {
            opened->SetSlatePosition(slate);
            setAudioTCFrequencyOverride(static_cast<unsigned long>(std::max(frequency, 0)));
        }
        return true;
    }
    keepOffline(file);
    return false;
}

// Works on the current file, which must therefore be set first. Both arguments are rewritten in
// place only when a conversion is made. The note is replaced on each call, so a sync that agrees
// clears the note of an earlier one.
void ClipExternalAudio::keepSyncAtFileRate(std::int64_t& slatePosition, std::int32_t& frequency)
{
    auto const file = getAudioClip();
    QString note;
    std::int64_t const fileRate = file ? std::int64_t(file->GetSampleRate()) : 0;
    // A sidecar of a file matched or synced at its own rate records that rate, or 1.001 times it.
    if (file && frequency > 0 && fileRate > 0 && !sameRateFamily(double(fileRate), double(frequency))) {
        std::int64_t const recorded = sampleRateOfFrequency(frequency);
        if (recorded > 0 && !sameRateFamily(double(fileRate), double(recorded))) {
            // Scaling keeps the slate at the same moment in seconds: sample 480000 recorded at
            // 48000 Hz becomes 960000 in a 96000 Hz file, 10 seconds in both.
            std::int64_t const slate =
                std::llround(double(slatePosition) * double(fileRate) / double(recorded));
            note = QStringLiteral("The synced sound %1 is at %2 Hz where its sync was recorded at %3 Hz: its "
                                  "slate was converted to the file's rate (sample %4 is now %5), so that it "
                                  "plays in sync.")
                       .arg(file->GetFileName())
                       .arg(fileRate)
                       .arg(recorded)
                       .arg(slatePosition)
                       .arg(slate);
            // Scaled by the same ratio instead of being set to the file's rate, so that a factor
            // of 1.001 survives: 48048 becomes 96096 for a 96000 Hz file.
            frequency = std::int32_t(std::llround(double(frequency) * double(fileRate) / double(recorded)));
            slatePosition = slate;
        } else if (recorded == 0) {
            note =
                QStringLiteral("The synced sound %1 is at %2 Hz where its sync was recorded at %3 Hz, which "
                               "names no file rate: its sync is kept as recorded and may be off.")
                    .arg(file->GetFileName())
                    .arg(fileRate)
                    .arg(frequency);
        }
    }
    if (!note.isEmpty())
        Logger::Instance().log(4, "%s", note.toLocal8Bit().constData());
    std::lock_guard<std::mutex> lock(m_fileLock);
    m_rateNote = note;
}

QString ClipExternalAudio::rateNote() const
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    return m_rateNote;
}

bool ClipExternalAudio::relinkOffline(QString const& path)
{
    std::optional<OfflineFile> moved = offlineFile();
    if (!moved)
        return false;
    moved->path = path;
    // A failed attempt has already stored the record under the new path, so a later save or retry
    // starts from there.
    if (!attachOrKeepOffline(*moved))
        return false;
    std::lock_guard<std::mutex> lock(m_fileLock);
    m_offline.reset();
    return true;
}

bool ClipExternalAudio::resync(std::int64_t slatePosition, std::int64_t offset, std::int32_t frequency)
{
    auto const file = getAudioClip();
    if (!file)
        return false;
    // Converts the local copies of the arguments; the caller's values stay as they are.
    keepSyncAtFileRate(slatePosition, frequency);
    // Offset and slate are set before the frequency override, because that call emits audioChanged
    // and listeners may then read them.
    file->SetOffset(offset);
    file->SetSlatePosition(slatePosition);
    setAudioTCFrequencyOverride(static_cast<unsigned long>(std::max(frequency, 0)));
    audioSlateChanged();
    return true;
}

ClipExternalAudio::UnreadFile ClipExternalAudio::unreadFile() const
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    return m_unread;
}

void ClipExternalAudio::noteUnreadFile(QString const& path, QString const& reason)
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    m_unread = {path, reason};
}

bool ClipExternalAudio::audioDataExists()
{
    return static_cast<bool>(getAudioClip());
}

bool ClipExternalAudio::isBWF()
{
    auto const file = getAudioClip();
    return file && file->isBWF();
}

unsigned short ClipExternalAudio::getAudioEncoding()
{
    auto const file = getAudioClip();
    return file ? file->getAudioEncoding() : 0;
}

QString ClipExternalAudio::getFileName()
{
    auto const file = getAudioClip();
    return file ? file->GetFileName() : QString();
}

QString ClipExternalAudio::getId()
{
    auto const file = getAudioClip();
    return file ? file->GetId() : QString();
}

boost::shared_ptr<bwf::ixml> ClipExternalAudio::getiXml() const
{
    auto const file = getAudioClip();
    return file ? file->GetiXml() : boost::shared_ptr<bwf::ixml>();
}

// Puts clip and file on one scale, frames since midnight at the whole frame rate, and adopts the
// file if its overlap is at least the best so far. The best overlap lasts between calls, so trying
// several files in turn ends on the longest one; a new search needs the match record emptied
// first. A file that is not adopted changes neither this object nor itself here.
int ClipExternalAudio::checkAudioFileForMatch(boost::shared_ptr<AudioClipData> const& file, int frequency)
{
    long const fps = matchFps();
    if (!file)
        return 0;
    if (!file->isValid()) {
        Logger::Instance().log(1, "BWF file %s is not valid.", file->GetFileName().toLocal8Bit().constData());
        return 0;
    }
    TimeCode const& start = m_startAbsTimeCode;
    // For a 23.976 clip without a given frequency, 48000 Hz is read as 48048. Counted at 24 whole
    // frames a second that is 2002 samples a frame, the same as 48000 at 23.976.
    int const rate = timeCodeFrequency(frequency, static_cast<unsigned long>(file->GetSampleRate()));
    long hours = 0;
    long minutes = 0;
    long seconds = 0;
    long frames = 0;
    if (fps <= 0 || rate <= 0 ||
        !file->GetTimeCode(hours, minutes, seconds, frames, rate, static_cast<float>(fps)))
        return 0;
    QString const audioTimeCode = externalTimeOfDayText(hours, minutes, seconds, frames);

    // At 24 fps a clip of 240 frames from 01:00:00:00 covers 86400 to 86640, and 20 seconds of
    // sound from 00:59:55:00 cover 86280 to 86760.
    long const clipStart = (start.hours * 3600l + start.minutes * 60l + start.seconds) * fps + start.frames;
    long const clipEnd = clipStart + m_totalFrameCount;
    long const audioStart = (hours * 3600 + minutes * 60 + seconds) * fps + frames;
    long const audioEnd =
        audioStart +
        static_cast<long>(TIMELINE::frameOfSample(static_cast<std::int64_t>(file->GetNumberOfSamples()),
                                                  static_cast<std::uint64_t>(rate), wholeRate(fps)));
    // The ends are exclusive, so ranges that merely touch do not overlap.
    if (clipEnd <= audioStart || audioEnd <= clipStart)
        return -1;
    long const overlapStart = std::max(clipStart, audioStart);
    long const overlapEnd = std::min(clipEnd, audioEnd);
    long const overlap = overlapEnd - overlapStart;
    // The file does overlap, hence 1, but a longer match stands. An equal overlap goes on and
    // replaces the earlier file.
    if (overlap < m_overlappingFrames)
        return 1;

    m_audioTCFrequencyOverride = rate;
    m_overlappingFrames = static_cast<std::int32_t>(overlap);
    m_matchedStartTimeCode = static_cast<std::int32_t>(overlapStart);
    m_matchedEndTimeCode = static_cast<std::int32_t>(overlapEnd);
    m_audioTimeCode = audioTimeCode;
    // In the example above the clip starts 120 frames into the sound. With video slate frame 10
    // and 2000 samples a frame, the slate position becomes 20000 + 240000 = 260000, the sample
    // that belongs to the slate frame.
    long const offset = clipStart - audioStart;
    file->SetOffset(offset);
    file->SetSlatePosition(
        TIMELINE::sampleOfFrame(m_videoSlateFrame, static_cast<std::uint64_t>(rate), wholeRate(fps)) +
        TIMELINE::sampleOfFrame(offset, static_cast<std::uint64_t>(rate), wholeRate(fps)));
    file->SetVideoFrameRate(frame_rate());
    // A match replaces the whole list, whereas setExternalAudioFile adds to it.
    setFiles({file}, file);
    {
        // The lock ends with this block, before audioChanged: a listener that called getAudioClip
        // while it was held would deadlock.
        std::lock_guard<std::mutex> lock(m_fileLock);
        m_offline.reset();
    }
    audioChanged();
    return 1;
}

// A refused file changes only the refusal and the unread note; the current file, the list and the
// sync stay, and no signal is sent.
void ClipExternalAudio::setExternalAudioFile(QString const& path, QString const& id, int slatePosition,
                                             int offset, int frequency)
{
    Logger::Instance().log(11, "Clip()::setExternalAudioFile(%s, %s, %d, %d, %d)",
                           path.toLocal8Bit().constData(), id.toLocal8Bit().constData(), slatePosition,
                           offset, frequency);
    auto const file = boost::make_shared<AudioClipData>(path, id);
    if (!file->isValid()) {
        QString const why = file->refusal();
        {
            std::lock_guard<std::mutex> lock(m_fileLock);
            m_lastRefusal = why;
            // The file's own reason comes first; without one, the path is checked to tell an
            // unreadable file from an absent one.
            m_unread = {path, !why.isEmpty()             ? why
                              : QFileInfo::exists(path) ? QStringLiteral("it is not a sound file that can be read")
                                                        : QStringLiteral("the file does not exist")};
        }
        if (why.isEmpty())
            Logger::Instance().log(1, "Error loading external audio file %s", path.toLocal8Bit().constData());
        else
            Logger::Instance().log(1, "Error loading external audio file %s: %s", path.toLocal8Bit().constData(),
                                   why.toLocal8Bit().constData());
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_fileLock);
        m_lastRefusal.clear();
        m_unread = {};
    }
    file->SetOffset(offset);
    file->SetSlatePosition(slatePosition);
    file->SetVideoFrameRate(frame_rate());
    // Must come before the frequency override, which looks up the current file and does nothing
    // without one.
    setCurrent(file);
    // A negative frequency becomes 0, which selects the file's own rate; cast directly it would
    // turn into a huge unsigned number.
    setAudioTCFrequencyOverride(static_cast<unsigned long>(std::max(frequency, 0)));
    {
        std::lock_guard<std::mutex> lock(m_fileLock);
        m_audioClips.append(file);
    }
    audioChanged();
}

// Takes 0 to mean the file's own rate, with the 1.001 factor where the clip needs it, and stores
// the resulting rate instead of the 0. The time-code text is rebuilt at once because it is read at
// that rate.
void ClipExternalAudio::setAudioTCFrequencyOverride(unsigned long frequency)
{
    auto const file = getAudioClip();
    if (!file)
        return;
    int const rate = frequency == 0 ? timeCodeFrequency(0, static_cast<unsigned long>(file->GetSampleRate()))
                                    : static_cast<int>(frequency);
    m_audioTCFrequencyOverride = rate;
    long hours = 0;
    long minutes = 0;
    long seconds = 0;
    long frames = 0;
    // A file that yields no time code is shown as 00:00:00:00.
    if (!file->GetTimeCode(hours, minutes, seconds, frames, rate, frame_rate()))
        hours = minutes = seconds = frames = 0;
    m_audioTimeCode = externalTimeOfDayText(hours, minutes, seconds, frames);
    audioChanged();
}

// Gives the time code of the sound at its slate position: the start time code as a frame count,
// plus the slate samples as frames. From 00:59:55:00 at 24 fps, slate sample 260000 at 48000 Hz
// adds 130 frames and gives 01:00:00:10.
QString ClipExternalAudio::getMatchedAudioTimeCode() const
{
    float const fps = static_cast<float>(matchFps());
    TimeCode timeCode;
    timeCode.parse(fps, m_audioTimeCode, true);
    std::int32_t const n = timeCode.getFrameNum(fps);
    std::int64_t slateFrames = 0;
    auto const file = getAudioClip();
    if (file && m_audioTCFrequencyOverride > 0)
        slateFrames = TIMELINE::frameOfSample(file->GetSlatePosition(),
                                              static_cast<std::uint64_t>(m_audioTCFrequencyOverride),
                                              wholeRate(matchFps()));
    return timeCodeText(fps, n + static_cast<std::int32_t>(slateFrames));
}

QString ClipExternalAudio::getFrameAudioTimeCode(long frame) const
{
    // Without a matched file there is no audio time code, not midnight.
    if (!getAudioClip())
        return {};
    float const rate = frame_rate();
    TimeCode timeCode;
    timeCode.parse(rate, getMatchedAudioTimeCode(), true);
    // The matched time code belongs to the video slate frame, so other frames are counted from
    // there: with slate frame 10, frame 34 lies 24 frames later, and a frame before the slate
    // steps back.
    return timeCodeText(rate,
                        timeCode.getFrameNum(rate) + static_cast<std::int32_t>(frame - m_videoSlateFrame));
}

int ClipExternalAudio::getVideoSlatePosition() const
{
    auto const file = getAudioClip();
    if (!file)
        return 0;
    // Uses the clip's real frame rate, not the whole rate of matching: frame 10 at 24 fps and
    // 48000 Hz is sample 20000.
    return static_cast<int>(TIMELINE::sampleOfFrame(m_videoSlateFrame, file->GetSampleRate(),
                                                    TIMELINE::FrameRate::fromFloat(frame_rate())));
}

int ClipExternalAudio::getAudioSlatePosition()
{
    auto const file = getAudioClip();
    if (!file) {
        Logger::Instance().log(4, "ClipExternalAudio::getAudioSlatePosition() - no primary audio clip!");
        return 0;
    }
    return static_cast<int>(file->GetSlatePosition());
}

void ClipExternalAudio::setAudioSlatePosition(int samples)
{
    auto const file = getAudioClip();
    if (!file) {
        Logger::Instance().log(4, "ClipExternalAudio::setAudioSlatePosition() - no primary audio clip!");
        return;
    }
    file->SetSlatePosition(samples);
    audioSlateChanged();
    audioChanged();
}

int ClipExternalAudio::getAudioSyncFrameOffset()
{
    auto const file = getAudioClip();
    if (!file)
        return 0;
    long const samples = getAudioSlatePosition();
    // Above zero when the sound begins before the clip's first frame, below zero when it begins
    // after it.
    long offset = calculateOffset(samples, static_cast<long>(m_videoSlateFrame));
    // Sound that starts after the clip's first frame, within a frame: its slug starts on the frame that
    // holds its first sample, not the next one, which would cut up to a frame of its start.
    if (offset < 0) {
        TIMELINE::FrameRate const rate = TIMELINE::FrameRate::fromFloat(frame_rate());
        std::int64_t const frame = TIMELINE::frameOfSample(samples, file->GetSampleRate(), rate);
        // At 24 fps and 48000 Hz, audio slate sample 1000 against video slate frame 10 gives -10.
        // Frame 0 starts at sample 0, not 1000, so the result becomes -9: the sound begins halfway
        // through frame 9. A slate exactly on a frame boundary needs no step.
        if (TIMELINE::sampleOfFrame(frame, file->GetSampleRate(), rate) != samples)
            ++offset;
    }
    return static_cast<int>(offset);
}

long ClipExternalAudio::calculateOffset(long samples, long frames)
{
    auto const file = getAudioClip();
    if (!file)
        return 0;
    return static_cast<long>(TIMELINE::frameOfSample(samples, file->GetSampleRate(),
                                                     TIMELINE::FrameRate::fromFloat(frame_rate()))) -
           frames;
}

void ClipExternalAudio::initAudioData()
{
    Logger::Instance().log(11, "ClipExternalAudio::initAudioData()");
    // setFiles takes the lock itself, so it has to run before the lock below. No signal is sent,
    // and the base fields keep their values.
    setFiles({}, {});
    std::lock_guard<std::mutex> lock(m_fileLock);
    m_offline.reset();
    m_unread = {};
    m_rateNote.clear();
}

boost::shared_ptr<ClipBaseAudio> ClipExternalAudio::copy() const
{
    auto result = boost::make_shared<ClipExternalAudio>();
    result->copyBaseFrom(*this);
    QList<boost::shared_ptr<AudioClipData>> files;
    boost::shared_ptr<AudioClipData> current;
    {
        std::lock_guard<std::mutex> lock(m_fileLock);
        for (auto const& file : m_audioClips) {
            files.append(file->copy());
            // Compared by pointer, so that the copy's current file is the same object as its list
            // entry and a later slate change reaches both.
            if (file == m_audioClip)
                current = files.back();
        }
        // Covers a current file that is not in the list, which would otherwise be lost.
        if (m_audioClip && !current)
            current = m_audioClip->copy();
        // No other thread can reach the result yet, so its members are written without its own
        // lock.
        result->m_offline = m_offline;
        result->m_unread = m_unread;
        result->m_rateNote = m_rateNote;
    }
    result->setFiles(std::move(files), current);
    return result;
}

// Adds copies of the source's files after those already here and takes over its current file, or
// none if it has none. Called with a ClipBaseAudio pointer, the inherited overload runs instead
// and copies the base fields alone.
void ClipExternalAudio::setFrom(boost::shared_ptr<ClipExternalAudio> const& other)
{
    if (!other || other.get() == this)
        return;
    ClipBaseAudio::setFrom(other);
    // Reads the source through its locking getters, so the two clips' locks are never held
    // together and clips copying from each other cannot deadlock.
    QList<boost::shared_ptr<AudioClipData>> const sourceFiles = other->getAudioClips();
    boost::shared_ptr<AudioClipData> const sourceCurrent = other->getAudioClip();
    QList<boost::shared_ptr<AudioClipData>> files = getAudioClips();
    boost::shared_ptr<AudioClipData> current;
    for (auto const& file : sourceFiles) {
        files.append(file->copy());
        if (file == sourceCurrent)
            current = files.back();
    }
    // The list and the current file were read under separate locks, so the current one may not be
    // in the list.
    if (sourceCurrent && !current)
        current = sourceCurrent->copy();
    setFiles(std::move(files), current);
    // The offline and unread records are replaced only when the source has one; otherwise this
    // clip keeps its own.
    if (std::optional<OfflineFile> const offline = other->offlineFile())
        keepOffline(*offline);
    UnreadFile const unread = other->unreadFile();
    if (!unread.path.isEmpty())
        noteUnreadFile(unread.path, unread.reason);
}
