#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// An SMPTE-style time code. It carries no rate: every conversion is given the rate by its caller. Above
// 30 frames per second frames are counted in pairs, and `field` says which frame of the pair is meant.
class TimeCode
{
public:
    TimeCode() = default;
    // Reads `text` at `rate`, then moves the result by `offset` frames (the read result is not checked:
    // whatever numbers were read are brought back into range).
    TimeCode(QString const& text, float rate, int32_t offset = 0, bool swapSeparators = false);

    bool parse(float rate, QString const& text, bool swapSeparators = false);
    // Reads an edit list's label. Counted in frame pairs above 30 frames per second, a "." before the frames
    // marks the second frame of its pair and a label without it is the first; the camera's own labels, which
    // `parse` reads, mark the first frame so.
    bool parseListLabel(float rate, QString const& text, bool swapSeparators = false);
    // Whether an edit list's label drops frames: the separator before its frames says (";" drop-frame, ":"
    // non-drop). A "." marks drop-frame too, except in a label counted in frame pairs, where it only marks
    // the pair's second frame and the other separators say. A label without any follows the list's mode.
    static bool listLabelDropsFrames(QString const& label, bool framePairs, bool listDefault);
    int32_t getFrameNum(float rate) const;
    // The frame number of the fields read as a drop-frame label: at 29.97 and 59.94 frames per second the
    // labels of the first two frames (frame pairs above 30) of every minute not divisible by ten are
    // skipped. Any other rate counts as `getFrameNum` does.
    int32_t getDropFrameNum(float rate) const;
    // The frame number of a label that counts single frames above 30 frames per second (";50" is frame 50
    // of its second), not frame pairs; a drop-frame label skips the first rate/15 labels of every minute not
    // divisible by ten.
    int32_t getFrameLabelNum(float rate, bool dropFrame) const;
    void setFromFrameNum(float rate, int32_t frameNumber);

    QString toString() const;
    // "hh:mm:ss:ff" counting single frames above 30 frames per second (";ff" for a drop-frame label), as
    // media writers read it whatever the display form.
    QString toLabelString(bool dropFrame = false) const;
    // The display text with every ":" replaced by ";", for file names.
    QString toFileCompatibleString() const;

    // The rate rounded to a whole number, halves upward.
    static int32_t roundedRate(float rate);
    // 29.97 or 59.94 frames per second: the rates whose time codes may drop labels.
    static bool isDropFrameRate(float rate);

    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
    int32_t field = 0;
    bool doubleRate = false;
    QChar separators[2] = {QChar('.'), QChar(':')};
};

namespace TIMELINE {

// The 1-based number of the lowest set bit among bits 0 to 31; 0 when none of them is set.
uint64_t ChannelIndexByMask(uint64_t mask);
// The number of set bits among the lowest `count` bits (count at most 64).
uint64_t CountChannelsByMask(uint64_t mask, uint64_t count);

} // namespace TIMELINE
