#pragma once

#include "clip/Clip.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypeConversions.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <string>

// Stand-in until the export formats are built: the token engine with the grammar of its patterns and
// the colour words of the look (tokens 50 to 53). Every other name expands to empty text, as an unknown
// token does.
class MetadataStringBuilder
{
public:
    MetadataStringBuilder() = delete;

    // The number of the token named exactly `name` (no delimiters), or -1.
    static int getTokenNumber2(std::string const& name)
    {
        for (auto const& token : colourTokens())
            if (name == token.name)
                return token.number;
        return -1;
    }

    static std::string getMetadataString2(boost::shared_ptr<TOVA::Clip> clip, unsigned long, unsigned long,
                                          unsigned long, int token)
    {
        if (!clip || token < 50 || token > 53)
            return {};
        boost::shared_ptr<ClipLookSettings> const look = clip->getLookSettings();
        if (!look)
            return {};
        QString text;
        switch (token) {
        case 50:
            text = ClipLookTypeConversions::getColorSpaceText(
                ClipLookTypes::ColorSpaceType(look->ColorSpace().getAsLong()));
            break;
        case 51:
            text = ClipLookTypeConversions::getGammaSpaceText(
                ClipLookTypes::GammaCurveType(look->GammaCurve().getAsLong()));
            break;
        case 52:
            text = ClipLookTypeConversions::getColorSpaceText(
                ClipLookTypes::ColorSpaceType(look->ImageColorSpace().getAsLong()));
            break;
        default:
            text = ClipLookTypeConversions::getGammaSpaceText(
                ClipLookTypes::GammaCurveType(look->ImageGammaCurve().getAsLong()));
            break;
        }
        return text.toUtf8().toStdString();
    }

    // Appends one literal run or one token's value; false once the pattern is used up.
    static bool getNextSegment2(boost::shared_ptr<TOVA::Clip> clip, unsigned long frameNumber,
                                unsigned long batchStartFrame, unsigned long batchFrameCount,
                                std::string const& pattern, unsigned long* position, std::string& out)
    {
        std::size_t const at = *position;
        if (at >= pattern.size())
            return false;
        if (pattern[at] != '|') {
            std::size_t const bar = pattern.find('|', at);
            out.append(pattern, at, bar == std::string::npos ? std::string::npos : bar - at);
            *position = bar == std::string::npos ? pattern.size() : bar;
            return bar != std::string::npos;
        }
        std::size_t const close = pattern.find('|', at + 1);
        std::size_t const end = close == std::string::npos ? pattern.size() : close;
        std::string const name = pattern.substr(at + 1, end - at - 1);
        out += getMetadataString2(clip, frameNumber, batchStartFrame, batchFrameCount, getTokenNumber2(name));
        *position = end + 1;
        return true;
    }

    // The pattern with each token between vertical bars replaced by the clip's value; empty for no clip.
    static std::string expandString2(std::string const& pattern, boost::shared_ptr<TOVA::Clip> clip,
                                     unsigned long frameNumber, unsigned long batchStartFrame,
                                     unsigned long batchFrameCount)
    {
        std::string out;
        if (!clip)
            return out;
        unsigned long position = 0;
        while (
            getNextSegment2(clip, frameNumber, batchStartFrame, batchFrameCount, pattern, &position, out)) {
        }
        return out;
    }

private:
    struct Token
    {
        int number;
        char const* name;
    };
    static Token const (&colourTokens())[4]
    {
        static Token const tokens[4] = {
            {50, "color space"}, {51, "gamma space"}, {52, "image color space"}, {53, "image gamma space"}};
        return tokens;
    }
};
