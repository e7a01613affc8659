/*
 * Translates the framing's crop, aspect and fit codes to sidecar texts and back. A code is the
 * index of its text in a table, and two templates do the lookup in each direction for all three
 * tables. Values outside a table do not survive a round trip, as the writer replaces them with a
 * fallback text.
 */
#include "sidecar/VmkFramingCodes.h"

namespace {

// The position is the stored code, "CenterCrop" being 2. Inserting or reordering entries would
// change the meaning of existing values.
char const* const cropSettingTexts[] = {"NoCrop",     "LeftCrop",  "CenterCrop", "RightCrop",
                                        "CustomCrop", "UserTitle", "UserAction", "FrameGuide"};
char const* const aspectTexts[] = {"AspectFourToThree",
                                   "AspectThreeToTwo",
                                   "AspectTwoToOne",
                                   "AspectSixteenByNine",
                                   "AspectOnePointEightFiveToOne",
                                   "AspectOnePointNineToOne",
                                   "AspectTwoPointThreeNineToOne"};
// Sixteen texts for the codes 0 to 15. Spelling and spaces are part of the format, ".9x" without a
// leading zero included.
char const* const fitTypeTexts[] = {"Fit Width",       "Fit Height",      "Stretch W/H",    "Fit Width 2x",
                                    "Fit Width 1.46x", "Fit Width 1.09x", "Fit Width .9x",  "Fit Height .9x",
                                    "Fit Width .5x",   "Fit Height .5x",  "Fit Width 1.3x", "Fit Height 1.3x",
                                    "Fit Width 1.25x", "Fit Width 1.6x",  "Fit Width 1.8x", "Fit Width 1.5x"};

// N is taken from the array itself, so a longer table needs no change here. The match is exact and
// case-sensitive.
template <std::size_t N> int framingTextIndex(char const* const (&texts)[N], QString const& text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (text == QLatin1String(texts[i]))
            return int(i);
    return -1;
}

template <std::size_t N> QString framingText(char const* const (&texts)[N], int value, char const* fallback)
{
    // Checked before indexing; a negative value takes the fallback as well.
    if (value < 0 || value >= int(N))
        return QString::fromLatin1(fallback);
    return QString::fromLatin1(texts[value]);
}

} // namespace

namespace VmkFramingCodes {

QString cropSettingToString(int value)
{
    return framingText(cropSettingTexts, value, cropSettingTexts[0]);
}

QString aspectToString(int value)
{
    return framingText(aspectTexts, value, aspectTexts[0]);
}

QString fitTypeToString(int value)
{
    // Code 16 is written as "Unknown" and read back by stringToFitType as 2, so it does not come
    // back as 16.
    return framingText(fitTypeTexts, value, "Unknown");
}

int toCropSetting(QString const& text)
{
    int const index = framingTextIndex(cropSettingTexts, text);
    if (index >= 0)
        return index;
    bool ok = false;
    int const number = text.toInt(&ok, 10);
    // Without ok a word would pass as 0, which is "NoCrop", since toInt returns 0 on failure. "9"
    // gives 9 although the table ends at 7; "10" and "abc" give -1.
    return ok && number >= 0 && number <= 9 ? number : -1;
}

int toAspectSetting(QString const& text)
{
    return framingTextIndex(aspectTexts, text);
}

int stringToFitType(QString const& text)
{
    // Has to come before the lookup, which would give -1 because "Unknown" is not in the table.
    if (text == QLatin1String("Unknown"))
        return 2;
    return framingTextIndex(fitTypeTexts, text);
}

} // namespace VmkFramingCodes
