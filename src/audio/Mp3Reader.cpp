/*
 * Reads MP3 sound through a decoder member, with one mutex around opening, closing and reading so
 * that these cannot overlap. A load fills in the format fields that describe the output.
 */
#include "audio/Mp3Reader.h"

#include <QMutexLocker>

Mp3Reader::Mp3Reader()
{
    setAudioEncoding(EncodingMp3);
}

Mp3Reader::~Mp3Reader()
{
    // close takes the mutex itself, so it is not locked here.
    close();
}

bool Mp3Reader::close()
{
    QMutexLocker locker(&m_mutex);
    m_decoder.close();
    m_valid = false;
    return true;
}

bool Mp3Reader::load(QString const& path)
{
    QMutexLocker locker(&m_mutex);
    // Cleared first, so a failed load leaves no sample count from an earlier file.
    m_numberOfSamples = 0;
    m_valid = m_decoder.open(path);
    if (!m_valid)
        return false;
    m_sampleRate = m_decoder.sampleRate();
    m_channels = m_decoder.channels();
    m_outputBitsPerSample = m_decoder.bitsPerSample();
    m_outputBlockSize = m_decoder.outputBlockSize();
    m_numberOfSamples = m_decoder.length();
    return true;
}

bool Mp3Reader::get_samples(unsigned long start, unsigned long count, unsigned char* destination,
                            unsigned long* amount)
{
    // Rejected requests leave the amount unwritten.
    if (count == 0 || !destination || !amount)
        return false;
    QMutexLocker locker(&m_mutex);
    return m_decoder.readAt(start, count, destination, amount,
                            "Mp3Reader::get_samples() - Failed to seek in file: %s");
}
