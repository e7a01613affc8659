/*
 * Reduces 32-bit big-endian samples to the lowest and highest value of each block and answers
 * queries per block. calculate() has to succeed first; the getters then read the four parallel
 * vectors it filled, indexed by block. Offsets count samples from the start of the analysed
 * buffer, and a block out of range yields -1.
 */
#include "playback/AudioWaveform.h"

#include <limits>

bool AudioWaveform::calculate(unsigned char const* buffer, uint64_t length, int64_t sampleCount,
                              int32_t blockCount)
{
    if (!buffer || sampleCount <= 0 || blockCount <= 0)
        return false;
    m_low.fill(std::numeric_limits<int32_t>::max(), blockCount);
    m_high.fill(std::numeric_limits<int32_t>::min(), blockCount);
    m_lowOffset.fill(0, blockCount);
    m_highOffset.fill(0, blockCount);
    // The remainder is dropped: 1003 samples in 100 blocks give 10 per block, and the last 3
    // samples are not looked at.
    int64_t const perBlock = sampleCount / blockCount;
    if (perBlock > 0) {
        for (int32_t block = 0; block < blockCount; ++block) {
            int64_t const first = int64_t(block) * perBlock;
            int32_t low = std::numeric_limits<int32_t>::max();
            int32_t high = std::numeric_limits<int32_t>::min();
            int64_t lowAt = first, highAt = first;
            for (int64_t i = first; i < first + perBlock; ++i) {
                if (uint64_t(i + 1) * 4 > length)
                    return false;
                unsigned char const* s = buffer + i * 4;
                int32_t const v =
                    int32_t(uint32_t(s[0]) << 24 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 8 | s[3]);
                // With <= and >= the last of several equal extremes gives the offset, and the
                // start values let the block's first sample set both peaks.
                if (v <= low) {
                    low = v;
                    lowAt = i;
                }
                if (v >= high) {
                    high = v;
                    highAt = i;
                }
            }
            m_low[block] = low;
            m_high[block] = high;
            m_lowOffset[block] = lowAt;
            m_highOffset[block] = highAt;
        }
    }
    m_blockCount = blockCount;
    return true;
}

int32_t AudioWaveform::getLowPeak(int32_t block) const
{
    return inRange(block) ? m_low[block] : -1;
}

int32_t AudioWaveform::getHighPeak(int32_t block) const
{
    return inRange(block) ? m_high[block] : -1;
}

int32_t AudioWaveform::getLowPeakOffset(int32_t block) const
{
    return inRange(block) ? int32_t(m_lowOffset[block]) : -1;
}

int32_t AudioWaveform::getHighPeakOffset(int32_t block) const
{
    return inRange(block) ? int32_t(m_highOffset[block]) : -1;
}

// An offset of -1 marks the result as invalid; the value alone could not, since a sample can
// itself be -1.
AudioWaveformPeak AudioWaveform::getPeak(int32_t block) const
{
    AudioWaveformPeak peak;
    peak.offset = inRange(block) ? m_highOffset[block] : -1;
    peak.value = inRange(block) ? m_high[block] : -1;
    return peak;
}
