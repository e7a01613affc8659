/*
 * Ties clips to audio files through one process-wide table that maps a path to a reader and the
 * number of AudioClipData objects using it. The constructor finds or loads the reader and copies
 * the file's figures into the object; the destructor counts down and drops the entry at zero.
 * Questions about the file itself go to the reader, while time code and sample positions are
 * worked out here from the copied figures. GetSamples() turns a position into a range of the file,
 * leaves silence outside it and widens 8-bit sound.
 */
#include "audio/AudioClipData.h"

#include "audio/AudioRounding.h"
#include "audio/BWFReader.h"
#include "audio/Mp3Reader.h"
#include "core/Logger.h"
#include "core/ZarnUuid.h"
#include "time/FrameSampleRule.h"
#include "time/TimeCode.h"

#include <boost/make_shared.hpp>

#include <cstring>
#include <map>
#include <mutex>

namespace {

// A table entry; count is the number of live AudioClipData objects on the path, 1 when the entry
// is made.
struct AudioFile
{
    boost::shared_ptr<BaseAudioReader> reader;
    int count = 0;
};

// The shared-reader table: one reader per path, as long as any AudioClipData of that path exists.
struct LoadedFiles
{
    std::mutex mutex;
    std::map<QString, AudioFile> files;
};

// Built on first use, so a static AudioClipData in another source file finds it whatever the order
// of initialisation.
LoadedFiles& sLoadedFiles()
{
    static LoadedFiles* table = new LoadedFiles; // outlives every static AudioClipData at exit
    return *table;
}

} // namespace

AudioClipData::AudioClipData(QString const& fileName, QString const& id)
    : m_id(id.isEmpty() ? ZarnUuid::generateUuid() : id), m_fileName(fileName)
{
    LoadedFiles& table = sLoadedFiles();
    {
        // The lock is held through load(), so two threads asking for the same path cannot both
        // parse it; the second waits and then attaches.
        std::lock_guard<std::mutex> guard(table.mutex);
        auto found = table.files.find(fileName);
        if (found == table.files.end()) {
            Logger::Instance().log(Logger::LevelVerbose, "Loading BWF file %s",
                                   fileName.toLocal8Bit().constData());
            boost::shared_ptr<BaseAudioReader> reader;
            if (fileName.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive))
                reader = boost::make_shared<Mp3Reader>();
            else
                reader = boost::make_shared<bwf::BWFReader>();
            reader->load(fileName);
            // A file the reader refuses gets an entry too; isValid() and refusal() then answer
            // from that reader.
            table.files.emplace(fileName, AudioFile{reader, 1});
            m_reader = reader;
        } else {
            ++found->second.count;
            m_reader = found->second.reader;
            Logger::Instance().log(Logger::LevelVerbose,
                                   "Attaching to previously loaded BWF file %s (count %d)",
                                   fileName.toLocal8Bit().constData(), found->second.count);
        }
    }
    // A refused file leaves these figures at 0, which cutShort() and GetTimeCode() test before
    // dividing by the sample rate.
    if (m_reader->is_valid()) {
        m_sampleRate = m_reader->get_sample_rate();
        m_timeCodeLow = m_reader->get_time_reference_low();
        m_timeCodeHigh = m_reader->get_time_reference_high();
        m_bitsPerSample = m_reader->get_bits_per_sample();
        m_channels = m_reader->get_number_of_channels();
        m_numberOfSamples = m_reader->get_number_of_samples();
    }
}

AudioClipData::~AudioClipData()
{
    LoadedFiles& table = sLoadedFiles();
    // Declared ahead of the locked block so that it outlives the lock: erasing the entry cannot
    // then close a file while other threads wait for the table.
    boost::shared_ptr<BaseAudioReader> last;
    {
        std::lock_guard<std::mutex> guard(table.mutex);
        auto found = table.files.find(m_fileName);
        if (found != table.files.end()) {
            --found->second.count;
            Logger::Instance().log(Logger::LevelVerbose, "Releasing BWF file %s (count %d)",
                                   m_fileName.toLocal8Bit().constData(), found->second.count);
            if (found->second.count <= 0) {
                Logger::Instance().log(Logger::LevelVerbose, "Destroying BWF file %s",
                                       m_fileName.toLocal8Bit().constData());
                last = found->second.reader;
                table.files.erase(found);
            }
        }
    }
    // The reader (and its open file) goes with the last reference, outside the table's lock.
}

int AudioClipData::loadedFileCount()
{
    LoadedFiles& table = sLoadedFiles();
    std::lock_guard<std::mutex> guard(table.mutex);
    return static_cast<int>(table.files.size());
}

bool AudioClipData::isValid() const
{
    return m_reader->is_valid();
}

QString AudioClipData::refusal() const
{
    return m_reader->refusal();
}

QString AudioClipData::cutShort() const
{
    if (!m_reader->is_valid() || m_sampleRate == 0)
        return {};
    // At 48000 Hz, 480000 declared and 240000 held samples are reported as 10.00 s against 5.00 s.
    uint64_t const declared = m_reader->get_declared_number_of_samples();
    if (declared <= m_numberOfSamples)
        return {};
    auto const seconds = [this](uint64_t samples) {
        return QString::number(double(samples) / double(m_sampleRate), 'f', 2);
    };
    return QStringLiteral("it is cut short: its header holds %1 s of sound and the file %2 s")
        .arg(seconds(declared), seconds(m_numberOfSamples));
}

bool AudioClipData::isBWF() const
{
    return m_reader->isBWF();
}

unsigned short AudioClipData::getAudioEncoding() const
{
    return m_reader->getAudioEncoding();
}

boost::shared_ptr<AudioClipData> AudioClipData::copy() const
{
    // The constructor raises the path's count and takes the file's figures from the reader, so
    // values changed through setters such as SetSampleRate() are not carried over.
    auto other = boost::make_shared<AudioClipData>(m_fileName, m_id);
    other->m_slatePosition = m_slatePosition;
    other->m_offset = m_offset;
    other->m_videoFrameRate = m_videoFrameRate;
    return other;
}

boost::shared_ptr<bwf::ixml> AudioClipData::GetiXml() const
{
    return m_reader->get_ixml();
}

QString AudioClipData::GetOriginationDate() const
{
    return m_reader->get_origination_date();
}

bool AudioClipData::GetTimeCode(long& hours, long& minutes, long& seconds, long& frames,
                                int sampleRateOverride, float frameRate) const
{
    if (m_sampleRate == 0) {
        Logger::Instance().log(
            Logger::LevelWarning,
            "Sample rate is zero in AudioClipData::GetTimeCode() -- aborting timecode calculation!");
        return false;
    }
    if (frameRate <= 0) {
        Logger::Instance().log(
            Logger::LevelWarning,
            "Frame rate is zero in AudioClipData::GetTimeCode() -- aborting timecode calculation!");
        return false;
    }
    const uint64_t rate = sampleRateOverride > 0 ? static_cast<uint64_t>(sampleRateOverride) : m_sampleRate;
    // Two 32-bit words make one sample count: a day at 96000 Hz is 8294400000 samples, more than
    // the low word can hold.
    const uint64_t reference = (m_timeCodeHigh << 32) | (m_timeCodeLow & 0xFFFFFFFFu);
    uint64_t totalSeconds = reference / rate;
    const uint64_t remainder = reference % rate;
    // At 48000 Hz and 24 fps a frame spans 2000 samples, so a remainder of 24000 is frame 12,
    // while 47900 gives 23.95, which rounds to 24 and needs the carry below.
    frames = AudioRounding::nearest(static_cast<float>(remainder) / (static_cast<float>(rate) / frameRate));
    // Rounding up the last frame of a second carries into the next second instead of showing frame = rate.
    if (frames >= TimeCode::roundedRate(frameRate)) {
        frames = 0;
        ++totalSeconds;
    }
    hours = static_cast<long>(totalSeconds / 3600);
    minutes = static_cast<long>((totalSeconds / 60) % 60);
    seconds = static_cast<long>(totalSeconds % 60);
    return true;
}

uint64_t AudioClipData::deliveredSampleBytes(uint64_t bitsPerSample)
{
    // Rounds up to whole bytes: 12 bits give 2, 20 and 24 bits give 3.
    return bitsPerSample == 8 ? 2 : (bitsPerSample + 7) / 8;
}

namespace {

// Unsigned 8-bit samples (silence at 0x80) as signed 16-bit little-endian ones, in place: the 8-bit
// samples fill the first `count` bytes, the result the first 2 x `count`.
void widenUnsigned8(unsigned char* samples, uint64_t count)
{
    // Runs from the last sample down, because the bytes written for sample i lie at 2i and 2i + 1
    // and would overwrite samples not yet read if it ran upwards. Flipping the top bit moves
    // silence to 0: 0x80 becomes 0x0000, 0xFF becomes 0x7F00 and 0x00 becomes 0x8000.
    for (uint64_t i = count; i-- > 0;) {
        uint16_t const wide = uint16_t(uint16_t(samples[i] ^ 0x80) << 8);
        samples[2 * i] = static_cast<unsigned char>(wide & 0xFF);
        samples[2 * i + 1] = static_cast<unsigned char>(wide >> 8);
    }
}

} // namespace

long AudioClipData::GetSamples(long sampleOffset, long frameOffset, float frameRate, long position,
                               unsigned long count, unsigned char* buffer, unsigned long bufferSize)
{
    // Cleared first, so that the early returns and the parts no read fills leave silence.
    if (buffer && bufferSize)
        std::memset(buffer, 0, bufferSize);
    const int64_t frameSamples =
        TIMELINE::sampleOfFrame(frameOffset, m_sampleRate, TIMELINE::FrameRate::fromFloat(frameRate));
    int64_t start = int64_t(position) + sampleOffset - frameSamples;
    uint64_t frames = count;
    unsigned char* destination = buffer;
    unsigned long capacity = bufferSize;
    const uint64_t frameBytes = m_channels * deliveredSampleBytes(m_bitsPerSample);
    if (start <= 0) {
        if (start + int64_t(frames) <= 0) {
            Logger::Instance().log(
                Logger::LevelWarning,
                "AudioClipData: GetSamples -- Samples out of range (< ) returning 0s ... \n");
            return 0;
        }
        // The stretch before the file's start stays silent: with start -100, 480 frames wanted and
        // 4-byte frames, 400 bytes are skipped and 380 frames are read from sample 0.
        const uint64_t skip = uint64_t(-start);
        const uint64_t skipBytes = skip * frameBytes;
        if (skipBytes >= capacity)
            return 0;
        frames -= skip;
        destination += skipBytes;
        capacity -= static_cast<unsigned long>(skipBytes);
        start = 0;
    }
    if (uint64_t(start) + frames > m_numberOfSamples) {
        if (uint64_t(start) >= m_numberOfSamples) {
            Logger::Instance().log(
                Logger::LevelWarning,
                "AudioClipData: GetSamples -- Samples out of range (> ) returning 0s ... \n");
            return 0;
        }
        frames = m_numberOfSamples - uint64_t(start);
    }
    // 8-bit samples are read into the first half of the space and widened there.
    const bool widen = m_bitsPerSample == 8;
    unsigned long amount = widen ? capacity / 2 : capacity;
    if (!m_reader->get_samples(static_cast<unsigned long>(start), static_cast<unsigned long>(frames),
                               destination, &amount))
        return -1;
    // The amount now counts sample frames, so the channel count turns it into single samples.
    if (widen)
        widenUnsigned8(destination, uint64_t(amount) * m_channels);
    return static_cast<long>(amount);
}
