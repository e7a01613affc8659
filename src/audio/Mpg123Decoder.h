#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>

struct mpg123_handle_struct;

// One libmpg123 decoder with its output fixed to the stream's own format, as both the MP3 reader and
// the WAV reader (MPEG audio inside WAV) use it. The library is initialised once per process and never
// ended while the process runs. Not thread-safe: the owning reader serialises its calls.
class Mpg123Decoder
{
public:
    Mpg123Decoder() = default;
    Mpg123Decoder(const Mpg123Decoder&) = delete;
    Mpg123Decoder& operator=(const Mpg123Decoder&) = delete;
    ~Mpg123Decoder();

    // Opens a whole MPEG file. Logs "Mp3Reader - Failed to open file ..." on failure.
    bool open(QString const& path);
    // Opens the MPEG stream that lies in bytes [begin, begin + size) of a file (the data chunk of a WAV
    // file): the decoder never reads outside that window.
    bool openWindow(QString const& path, int64_t begin, int64_t size);
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    // Seeks to sample frame `start` and decodes up to `count` frames, never more than `*amount` bytes;
    // `*amount` receives the bytes decoded. A seek that misses logs `seekFailureFormat` (one %s).
    bool readAt(unsigned long start, unsigned long count, unsigned char* destination, unsigned long* amount,
                char const* seekFailureFormat);

    // The stream length in sample frames as the library reports it (0 when unknown). A length its header
    // claims that the stream's bytes cannot hold is counted from the frames at open instead.
    int64_t length() const;
    // The most sample frames the stream's bytes can hold, at the lowest bit rate MPEG audio has.
    int64_t mostSamplesHeld() const;

    long sampleRate() const { return m_rate; }
    int channels() const { return m_channels; }
    int encoding() const { return m_encoding; }
    unsigned long bitsPerSample() const { return m_bitsPerSample; }
    size_t outputBlockSize() const { return m_outputBlockSize; }
    // The MPEG layer (1 to 3) of the first frame; 0 when unknown.
    int layer() const { return m_layer; }

    static void initialiseLibrary();

private:
    struct Window;

    bool createHandle();
    bool finishOpen(QString const& path, int openResult, int64_t streamBytes);

    mpg123_handle_struct* m_handle = nullptr;
    Window* m_window = nullptr;
    long m_rate = 0;
    int m_channels = 0;
    int m_encoding = 0;
    unsigned long m_bitsPerSample = 0;
    size_t m_outputBlockSize = 0;
    int m_layer = 0;
    int64_t m_streamBytes = 0;
};
