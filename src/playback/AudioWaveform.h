#pragma once

#include <QVector>

#include <cstdint>

// A peak of a waveform block: where it lies (sample number in the analysed buffer) and its value.
struct AudioWaveformPeak
{
    int64_t offset = -1;
    int32_t value = 0;

    bool isInvalid() const { return offset == -1; }
};

// The samples of one channel reduced to a low and a high peak per block (pixel column).
class AudioWaveform
{
public:
    // `buffer` holds `sampleCount` 32-bit big-endian samples (`length` bytes); false when it is short,
    // empty or there are no blocks.
    bool calculate(unsigned char const* buffer, uint64_t length, int64_t sampleCount, int32_t blockCount);

    int32_t getLowPeak(int32_t block) const;
    int32_t getHighPeak(int32_t block) const;
    int32_t getLowPeakOffset(int32_t block) const;
    int32_t getHighPeakOffset(int32_t block) const;
    AudioWaveformPeak getPeak(int32_t block) const;
    int32_t getBlockCount() const { return m_blockCount; }

private:
    bool inRange(int32_t block) const { return block >= 0 && block < m_low.size(); }

    QVector<int32_t> m_low;
    QVector<int32_t> m_high;
    QVector<int64_t> m_lowOffset;
    QVector<int64_t> m_highOffset;
    int32_t m_blockCount = 0;
};
