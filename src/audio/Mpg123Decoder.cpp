/*
 * Decodes MPEG audio through libmpg123, from a whole file or from a byte range inside another
 * file. Both ways of opening create a handle, attach the input and end in finishOpen, which pins
 * the output format, records the stream's properties and turns down a length the bytes cannot
 * hold. After that, readAt serves one request at a time by seeking and then decoding. The handle
 * and the window belong to this object, and close() releases them in that order.
 */
#include "audio/Mpg123Decoder.h"

#include "core/Logger.h"
#include "platform/os/VOSFile.h"

#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

// Shows a byte range of a file to libmpg123 as if it were a complete stream. `position` counts
// from `begin`, not from the start of the file, and stays between 0 and `size`. The window owns
// `file`.
struct Mpg123Decoder::Window
{
    FILE* file = nullptr;
    int64_t begin = 0;
    int64_t size = 0;
    int64_t position = 0;

    // Read callback for the library. The request is cut to what is left of the window: with size
    // 1000 and position 900, a request for 4096 bytes reads 100. At the end it returns 0, which
    // the library takes as end of stream.
    static ssize_t read(void* handle, void* buffer, size_t bytes)
    {
        auto* w = static_cast<Window*>(handle);
        const int64_t left = std::max<int64_t>(0, w->size - w->position);
        const size_t wanted = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(bytes)));
        if (wanted == 0)
            return 0;
        // seek() only changes `position`, so the file itself has to be placed before each read.
        if (fseeko(w->file, w->begin + w->position, SEEK_SET) != 0)
            return -1;
        const size_t got = fread(buffer, 1, wanted, w->file);
        w->position += static_cast<int64_t>(got);
        return static_cast<ssize_t>(got);
    }

    // Seek callback for the library. It works in window offsets: with size 1000, an offset of -128
    // from SEEK_END gives 872.
    static off_t seek(void* handle, off_t offset, int whence)
    {
        auto* w = static_cast<Window*>(handle);
        int64_t target = offset;
        if (whence == SEEK_CUR)
            target += w->position;
        else if (whence == SEEK_END)
            target += w->size;
        // A target equal to `size` is accepted, and the next read there returns 0. A refused
        // target leaves `position` as it was.
        if (target < 0 || target > w->size) {
            errno = EINVAL;
            return -1;
        }
        w->position = target;
        return static_cast<off_t>(target);
    }

    ~Window()
    {
        if (file)
            fclose(file);
    }
};

void Mpg123Decoder::initialiseLibrary()
{
    // Threads that arrive during the first call wait until the initialisation has finished.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

Mpg123Decoder::~Mpg123Decoder()
{
    close();
}

// Closes the previous stream first, so a decoder can be opened again without leaking its handle or
// window. After a false return `m_handle` is null.
bool Mpg123Decoder::createHandle()
{
    close();
    initialiseLibrary();
    int error = MPG123_OK;
    m_handle = mpg123_new(nullptr, &error);
    if (!m_handle)
        return false;
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    return true;
}

bool Mpg123Decoder::open(QString const& path)
{
    if (!createHandle()) {
        Logger::Instance().log(Logger::LevelInfo, "Mp3Reader - Failed to open file %s for reading: %s",
                               path.toLocal8Bit().constData(), "no decoder");
        return false;
    }
    // This second handle on the file serves just to measure it. The size stays 0 if the file
    // cannot be opened, and a negative result from ftello is raised to 0 in finishOpen.
    FILE* const sized = VOS::fopen(path, QStringLiteral("rb"));
    int64_t bytes = 0;
    if (sized) {
        if (fseeko(sized, 0, SEEK_END) == 0)
            bytes = ftello(sized);
        fclose(sized);
    }
    return finishOpen(path, mpg123_open(m_handle, path.toUtf8().constData()), bytes);
}

bool Mpg123Decoder::openWindow(QString const& path, int64_t begin, int64_t size)
{
    FILE* file = VOS::fopen(path, QStringLiteral("rb"));
    // No Window owns the file yet, so a failure here has to close it by hand.
    if (!file || !createHandle()) {
        if (file)
            fclose(file);
        Logger::Instance().log(Logger::LevelInfo, "Mp3Reader - Failed to open file %s for reading: %s",
                               path.toLocal8Bit().constData(), "cannot open");
        return false;
    }
    // The window (and its file) is ours, released in close() after the library let go of it.
    m_window = new Window{file, begin, size, 0};
    // The callbacks must be installed before mpg123_open_handle, which starts using them. The
    // cleanup callback is null because the window is deleted in close(), not by the library.
    int result = mpg123_replace_reader_handle(m_handle, &Window::read, &Window::seek, nullptr);
    if (result == MPG123_OK)
        result = mpg123_open_handle(m_handle, m_window);
    return finishOpen(path, result, size);
}

// Shared end of both open paths. `openResult` is tested before the format is asked for, so a
// failed open goes straight to the log and to close().
bool Mpg123Decoder::finishOpen(QString const& path, int openResult, int64_t streamBytes)
{
    m_streamBytes = std::max<int64_t>(streamBytes, 0);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (openResult != MPG123_OK || mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK ||
        channels <= 0) {
        Logger::Instance().log(Logger::LevelInfo, "Mp3Reader - Failed to open file %s for reading: %s",
                               path.toLocal8Bit().constData(), mpg123_strerror(m_handle));
        close();
        return false;
    }
    // Clearing the accepted formats and allowing one keeps the output in the format found at open.
    // The frame size that readAt computes from the fields below depends on this.
    mpg123_format_none(m_handle);
    mpg123_format(m_handle, rate, channels, encoding);
    m_rate = rate;
    m_channels = channels;
    m_encoding = encoding;
    // mpg123_encsize gives bytes per sample, so a 16-bit encoding yields 2 * 8 = 16.
    m_bitsPerSample = static_cast<unsigned long>(mpg123_encsize(encoding)) * 8;
    m_outputBlockSize = mpg123_outblock(m_handle);
    mpg123_frameinfo info{};
    m_layer = mpg123_info(m_handle, &info) == MPG123_OK ? info.layer : 0;
    // The frame count of a VBR header sizes the length that lists, views and reads use: one its bytes
    // cannot hold is damage, and the frames themselves are counted instead.
    if (const int64_t claimed = length(); claimed > mostSamplesHeld()) {
        // The scan walks through the whole stream, which is slow for long files, so it runs only
        // when the claimed length is impossible. Later calls of length() then return the counted
        // value.
        const int scanned = mpg123_scan(m_handle);
        Logger::Instance().log(Logger::LevelWarning,
                               "Mp3Reader - %s: its header says it holds %lld samples, more than its %lld bytes "
                               "can hold; its length is counted from its frames (%lld samples).",
                               path.toLocal8Bit().constData(), static_cast<long long>(claimed),
                               static_cast<long long>(m_streamBytes),
                               static_cast<long long>(scanned == MPG123_OK ? length() : 0));
        // The counted length has to pass the same limit; otherwise the open fails and the decoder
        // is closed.
        if (scanned != MPG123_OK || length() > mostSamplesHeld()) {
            close();
            return false;
        }
    }
    return true;
}

// Bits divided by the lowest bit rate give the longest possible playing time, and the sample rate
// turns that into frames. For 1000 bytes at 44100 Hz: 8000 bits / 8000 = 1 second, so 44100 + 1152
// = 45252. Multiplying first keeps fractions of a second.
int64_t Mpg123Decoder::mostSamplesHeld() const
{
    // 8 kbit/s is the lowest bit rate MPEG audio codes; one frame more for the last one begun.
    constexpr int64_t lowestBitsPerSecond = 8000;
    constexpr int64_t longestFrame = 1152;
    return m_streamBytes * 8 * int64_t(m_rate) / lowestBitsPerSecond + longestFrame;
}

// The library holds a pointer to the window, so its handle goes first and the window after it.
// Repeated calls find null pointers and only reset the fields.
void Mpg123Decoder::close()
{
    if (m_handle) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
        m_handle = nullptr;
    }
    delete m_window;
    m_window = nullptr;
    m_rate = 0;
    m_channels = 0;
    m_encoding = 0;
    m_bitsPerSample = 0;
    m_outputBlockSize = 0;
    m_layer = 0;
    m_streamBytes = 0;
}

int64_t Mpg123Decoder::length() const
{
    if (!m_handle)
        return 0;
    // The library reports an unknown length as a negative value, which becomes 0 here.
    const off_t samples = mpg123_length(m_handle);
    return samples > 0 ? static_cast<int64_t>(samples) : 0;
}

bool Mpg123Decoder::readAt(unsigned long start, unsigned long count, unsigned char* destination,
                           unsigned long* amount, char const* seekFailureFormat)
{
    if (!m_handle)
        return false;
    // A position past the end of the stream is a missed seek too; it is refused before the library would
    // decode its way towards it.
    const int64_t streamLength = length();
    // An unknown or zero length counts as past the end, so such a stream yields no samples through
    // readAt.
    const bool pastTheEnd =
        streamLength <= 0 || static_cast<uint64_t>(start) >= static_cast<uint64_t>(streamLength);
    const off_t position =
        pastTheEnd ? off_t(-1) : mpg123_seek(m_handle, static_cast<off_t>(start), SEEK_SET);
    // The library returns the position it actually reached; anything but the requested frame is a
    // miss.
    if (position < 0 || static_cast<uint64_t>(position) != static_cast<uint64_t>(start)) {
        Logger::Instance().log(Logger::LevelInfo, seekFailureFormat, mpg123_strerror(m_handle));
        return false;
    }
    const unsigned long frameBytes = (m_bitsPerSample / 8) * static_cast<unsigned long>(m_channels);
    // On entry `*amount` is the room in `destination`. For 16-bit stereo a frame is 4 bytes, so
    // 1000 frames need 4000 bytes, and with `*amount` at 2048 only 512 frames are decoded.
    const unsigned long wanted = std::min<unsigned long>(*amount, count * frameBytes);
    size_t done = 0;
    // A short or empty decode still returns true, so callers have to look at `*amount`.
    mpg123_read(m_handle, destination, wanted, &done);
    *amount = static_cast<unsigned long>(done);
    return true;
}
