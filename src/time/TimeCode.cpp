/*
 * Reads, counts and writes time codes, with the frame number as the common form between labels.
 * Parsing fills the fields and decides whether frames are counted in pairs; the counting and text
 * methods then rely on that choice, so they need the rate the fields were made with. Two channel
 * mask helpers follow at the end.
 */
#include "time/TimeCode.h"

#include <QRegularExpression>
#include <QStringList>

#include <bit>
#include <cmath>

namespace {

QString twoDigits(int32_t value)
{
    return QString("%1").arg(value, 2, 10, QChar('0'));
}

} // namespace

TimeCode::TimeCode(QString const& text, float rate, int32_t offset, bool swapSeparators)
{
    // The parse result is ignored on purpose of the range step below: at 24 frames per second
    // "10:75:00:00" counts as 972000 frames and comes back as 11:15:00:00.
    parse(rate, text, swapSeparators);
    setFromFrameNum(rate, getFrameNum(rate) + offset);
}

int32_t TimeCode::roundedRate(float rate)
{
    return static_cast<int32_t>(std::floor(rate + 0.5f));
}

bool TimeCode::parse(float rate, QString const& text, bool swapSeparators)
{
    const int32_t r = roundedRate(rate);
    doubleRate = false;
    // The fields are filled one by one from here on, so a false return can leave some of them
    // changed.
    field = 0;
    // Above 30 frames per second labels count frame pairs: up to 120 (and 119.88), as cameras record.
    if (r == 0 || r > 120 || (r > 30 && r % 2 != 0))
        return false;
    if (r > 30)
        doubleRate = true;
    if (!text.contains(QChar('.'))) {
        if (swapSeparators) {
            separators[0] = QChar(':');
            separators[1] = QChar('.');
        }
        // Matches toString with the default separators, which writes ":" for field 1 and "." for
        // field 0.
        if (doubleRate)
            field = 1;
    }
    static const QRegularExpression separatorPattern("[:;.]");
    // Empty parts are kept so that later fields hold their places: "01::10:05" still has four
    // parts, with minutes read as 0.
    const QStringList parts = text.split(separatorPattern, Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    hours = parts[0].toInt();
    if (hours < 0 || hours > 23)
        return false;
    minutes = parts[1].toInt();
    if (minutes < 0 || minutes > 59)
        return false;
    seconds = parts[2].toInt();
    if (seconds < 0 || seconds > 59)
        return false;
    frames = parts[3].toInt();
    // A negative field is out of range too: an edit list's "-2147483648" would overflow every count.
    return frames >= 0 && frames < r;
}

bool TimeCode::parseListLabel(float rate, QString const& text, bool swapSeparators)
{
    if (!parse(rate, text, swapSeparators))
        return false;
    if (doubleRate) {
        static const QRegularExpression marked("\\.\\d+$");
        // Replaces the field that parse chose, since list labels use the opposite marking:
        // "01:00:00.12" is the second frame of pair 12.
        field = marked.match(text).hasMatch() ? 1 : 0;
    }
    return true;
}

bool TimeCode::listLabelDropsFrames(QString const& label, bool framePairs, bool listDefault)
{
    // The scan runs from the right, so the separator nearest the frames decides. In "01;00;00.12"
    // counted in pairs the "." is passed over and the ";" answers true.
    for (int i = label.size() - 1; i >= 0; --i) {
        QChar const c = label.at(i);
        if (c == QChar(';') || (c == QChar('.') && !framePairs))
            return true;
        if (c == QChar(':'))
            return false;
    }
    return listDefault;
}

int32_t TimeCode::getFrameNum(float rate) const
{
    const int32_t r = roundedRate(rate);
    const int32_t s = hours * 3600 + minutes * 60 + seconds;
    // At 60 frames per second 00:00:01 with pair 5 and field 1 gives (5 + 30) * 2 + 1 = 71.
    if (doubleRate)
        return (frames + s * (r / 2)) * 2 + field;
    int32_t n = s * r + frames;
    if (n > r * 86400)
        n -= r * 86400;
    return n;
}

bool TimeCode::isDropFrameRate(float rate)
{
    const int32_t r = roundedRate(rate);
    // The tolerance tells 29.97 from a true 30, whose labels are never dropped.
    return (r == 30 || r == 60) && std::fabs(rate - float(r)) > 0.001f;
}

int32_t TimeCode::getDropFrameNum(float rate) const
{
    if (!isDropFrameRate(rate))
        return getFrameNum(rate);
    const int32_t r = roundedRate(rate);
    const int32_t s = hours * 3600 + minutes * 60 + seconds;
    const int32_t totalMinutes = hours * 60 + minutes;
    // Two labels a minute, in frame pairs above 30 frames per second as the fields count them.
    const int32_t dropped = 2 * (totalMinutes - totalMinutes / 10);
    if (doubleRate)
        return (frames + s * (r / 2) - dropped) * 2 + field;
    return s * r + frames - dropped;
}

int32_t TimeCode::getFrameLabelNum(float rate, bool dropFrame) const
{
    const int32_t r = roundedRate(rate);
    const int32_t s = hours * 3600 + minutes * 60 + seconds;
    const int32_t totalMinutes = hours * 60 + minutes;
    // r / 15 is 2 labels at 30 and 4 at 60, because single frames are counted here.
    const int32_t dropped =
        dropFrame && isDropFrameRate(rate) ? (r / 15) * (totalMinutes - totalMinutes / 10) : 0;
    return s * r + frames - dropped;
}

void TimeCode::setFromFrameNum(float rate, int32_t frameNumber)
{
    int32_t c = roundedRate(rate);
    if (c == 0)
        c = 24;
    int32_t n = frameNumber;
    field = 0;
    doubleRate = false;
    if (c > 30) {
        doubleRate = true;
        // The odd frame of a pair goes into the field before halving: 71 at 60 becomes pair 35
        // with field 1, so one second and 5 pairs.
        field = (n % 2 == 1) ? 1 : 0;
        n /= 2;
        c /= 2;
    }
    if (n >= c * 86400)
        n %= c * 86400;
    hours = n / (c * 3600);
    const int32_t r1 = n - hours * 3600 * c;
    minutes = r1 / (c * 60);
    const int32_t r2 = r1 - minutes * 60 * c;
    seconds = r2 / c;
    frames = r2 - seconds * c;
}

QString TimeCode::toString() const
{
    if (!doubleRate)
        return twoDigits(hours) + ':' + twoDigits(minutes) + ':' + twoDigits(seconds) + ':' +
               twoDigits(frames);
    const QChar separator = field == 1 ? separators[1] : separators[0];
    return twoDigits(hours) + separator + twoDigits(minutes) + separator + twoDigits(seconds) + separator +
           twoDigits(frames);
}

QString TimeCode::toLabelString(bool dropFrame) const
{
    // Pair 12 with field 1 is written as 25.
    int32_t const label = doubleRate ? frames * 2 + field : frames;
    return twoDigits(hours) + ':' + twoDigits(minutes) + ':' + twoDigits(seconds) + (dropFrame ? ';' : ':') +
           twoDigits(label);
}

QString TimeCode::toFileCompatibleString() const
{
    return toString().replace(QChar(':'), QChar(';'));
}

namespace TIMELINE {

uint64_t ChannelIndexByMask(uint64_t mask)
{
    const uint32_t low = static_cast<uint32_t>(mask & 0xFFFFFFFFu);
    // Bits 2 and 3 set give 2 + 1 = 3. Without the zero test an empty mask would answer 33.
    return low == 0 ? 0 : static_cast<uint64_t>(std::countr_zero(low)) + 1;
}

uint64_t CountChannelsByMask(uint64_t mask, uint64_t count)
{
    if (count == 0)
        return 0;
    // Shifting a 64-bit value by 64 is undefined, so a full count takes the all-ones mask
    // directly.
    const uint64_t bits = count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    return static_cast<uint64_t>(std::popcount(mask & bits));
}

} // namespace TIMELINE
