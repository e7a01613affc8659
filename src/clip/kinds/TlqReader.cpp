/*
 * Turns an XML property list into decoder settings. Inside a dict, each key is an element and its
 * value is the element after it, so every lookup finds the key by text and steps to a sibling.
 * readTlqFile descends from plist to currentSidecar, then reads the frames and ISO, the metadata
 * grades and curve, and the preferences in turn. A missing structural node ends the read with
 * false, while a missing single value is logged and reads as 0.
 */
#include "clip/kinds/TlqReader.h"

#include "core/Logger.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace TlqReader {

namespace {

using tinyxml2::XMLElement;

// The element of a dictionary whose text is the key, walking from its first "key" child.
XMLElement const* findTlqKey(XMLElement const* dict, char const* key)
{
    // A null dict skips the loop and gives null, so callers may pass the result of a failed
    // lookup.
    for (XMLElement const* e = dict ? dict->FirstChildElement("key") : nullptr; e;
         e = e->NextSiblingElement()) {
        char const* text = e->GetText();
        if (text && std::strcmp(text, key) == 0)
            return e;
    }
    return nullptr;
}

// The value may be an element of any type; both ways of failing are logged here, so callers only
// test for null.
XMLElement const* findTlqValue(XMLElement const* dict, char const* key)
{
    XMLElement const* k = findTlqKey(dict, key);
    if (!k) {
        Logger::Instance().log(4, "Error loading value from TLQ Key \"%s\" not found", key);
        return nullptr;
    }
    XMLElement const* value = k->NextSiblingElement();
    if (!value)
        Logger::Instance().log(4, "Error loading value from TLQ Key \"%s\" value not found", key);
    return value;
}

// The dictionary following a section's key.
XMLElement const* findTlqSection(XMLElement const* dict, char const* key)
{
    // Siblings that are not a dict are passed over, and a missing key gives null without a log
    // line.
    XMLElement const* k = findTlqKey(dict, key);
    return k ? k->NextSiblingElement("dict") : nullptr;
}

int getTLQKeyValueAsInt(XMLElement const* dict, char const* key)
{
    XMLElement const* value = findTlqValue(dict, key);
    if (!value)
        return 0;
    if (!value->GetText()) {
        Logger::Instance().log(4, "Error loading value from TLQ as int. Key: \"%s\"", key);
        return 0;
    }
    // Parsing stops at the first character that is not a digit, so "24.5" gives 24 and text
    // without a leading number gives 0.
    return int(std::strtol(value->GetText(), nullptr, 10));
}

float getTLQKeyValueAsFloat(XMLElement const* dict, char const* key)
{
    XMLElement const* value = findTlqValue(dict, key);
    if (!value)
        return 0.0f;
    if (!value->GetText()) {
        Logger::Instance().log(4, "Error loading value from TLQ as float. Key: \"%s\"", key);
        return 0.0f;
    }
    // strtod also accepts "nan" and "inf", which is why results pass a finite check before they
    // are stored.
    return float(std::strtod(value->GetText(), nullptr));
}

// A value that is not a finite number leaves the target as it was.
void storeTlqFloat(float& target, float value)
{
    if (std::isfinite(value))
        target = value;
}

// Several legacy numbers share one decoder value: 3 and 14 both give 3. An unlisted number,
// including the 0 of a missing key, gives 2.
K7QSDK::ImageColorSpace tlqColorSpace(int legacy)
{
    switch (legacy) {
    case 3:
    case 14:
        return K7QSDK::ImageColorSpace(3);
    case 5:
    case 16:
        return K7QSDK::ImageColorSpace(4);
    case 12:
        return K7QSDK::ImageColorSpace(0);
    case 13:
        return K7QSDK::ImageColorSpace(1);
    case 17:
        return K7QSDK::ImageColorSpace(6);
    case 18:
        return K7QSDK::ImageColorSpace(8);
    default:
        return K7QSDK::ImageColorSpace(2);
    }
}

// The two numberings cross, so a legacy number cannot be passed straight through: 4 becomes 5 and
// 5 becomes 4. Unlisted numbers give 0.
K7QSDK::ImageGammaCurve tlqGammaCurve(int legacy)
{
    switch (legacy) {
    case 1:
        return K7QSDK::ImageGammaCurve(1);
    case 3:
        return K7QSDK::ImageGammaCurve(3);
    case 4:
        return K7QSDK::ImageGammaCurve(5);
    case 5:
        return K7QSDK::ImageGammaCurve(4);
    case 7:
    case 15:
        return K7QSDK::ImageGammaCurve(7);
    case 14:
        return K7QSDK::ImageGammaCurve(2);
    case 26:
        return K7QSDK::ImageGammaCurve(9);
    case 28:
        return K7QSDK::ImageGammaCurve(10);
    case 29:
        return K7QSDK::ImageGammaCurve(11);
    default:
        return K7QSDK::ImageGammaCurve(0);
    }
}

// Returns false so that a failed check can log and leave in one statement.
bool tlqInvalid(char const* what)
{
    Logger::Instance().log(3, "Invalid TLQ file: Error retrieving %s from TLQ file.", what);
    return false;
}

} // namespace

bool readTlqFile(const char* path, K7QSDK::ImageProcessingSettings* settings, unsigned long& inFrame,
                 unsigned long& outFrame)
{
    if (!path || !settings)
        return false;
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path) != tinyxml2::XML_SUCCESS) {
        Logger::Instance().log(1, "Unable to load TLQ file: \"%s\"", path);
        return false;
    }
    XMLElement const* root = document.RootElement();
    if (!root)
        return tlqInvalid("root node");
    XMLElement const* plist = document.FirstChildElement("plist");
    if (!plist)
        return tlqInvalid("list root node");
    XMLElement const* rootDict = plist->FirstChildElement("dict");
    if (!rootDict)
        return tlqInvalid("list root dict node");
    // The key is tested apart from its dict so that the log tells a missing identifier from
    // missing content.
    if (!findTlqKey(rootDict, "currentSidecar"))
        return tlqInvalid("TLQ identifier node");
    XMLElement const* content = findTlqSection(rootDict, "currentSidecar");
    if (!content)
        return tlqInvalid("TLQ content root node");

    // Everything is read into a copy, so a file that fails half-way leaves the grade as it was.
    K7QSDK::ImageProcessingSettings read = *settings;
    const long in = getTLQKeyValueAsInt(content, "inFrameNumber");
    const long out = getTLQKeyValueAsInt(content, "outFrameNumber");
    const int iso = getTLQKeyValueAsInt(content, "ISO");
    // A missing, zero or negative ISO keeps the caller's value.
    if (iso > 0)
        read.ISO = std::uint64_t(iso);

    if (!findTlqKey(content, "metadata"))
        return tlqInvalid("metadata label");
    XMLElement const* metadata = findTlqSection(content, "metadata");
    if (!metadata)
        return tlqInvalid("metadata content node");
    // The pointers aim into the working copy, not the caller's block. A missing key yields 0,
    // which is finite and is therefore stored.
    const std::pair<char const*, float*> grades[] = {
        {"brightness", &read.Brightness}, {"Quarn", &read.Quarn}, {"Shadow", &read.Shadow},
        {"contrast", &read.Contrast},     {"HLQ", &read.HLQ},     {"red", &read.GainR},
        {"green", &read.GainG},           {"blue", &read.GainB},  {"exposure", &read.ExposureCompensation},
        {"kelvin", &read.Kelvin},         {"tint", &read.Tint},   {"saturation", &read.Saturation},
    };
    for (auto const& grade : grades)
        storeTlqFloat(*grade.second, getTLQKeyValueAsFloat(metadata, grade.first));

    XMLElement const* curveKey = findTlqKey(metadata, "curveActive");
    XMLElement const* curveFlag = curveKey ? curveKey->NextSiblingElement() : nullptr;
    if (!curveKey)
        Logger::Instance().log(4, "Error loading value from TLQ Key \"curveActive\" not found");
    else if (!curveFlag)
        Logger::Instance().log(4, "Error loading value from TLQ Key \"curveActive\" value not found");
    // A property list writes a boolean as an empty element named true or false, so the element's
    // name is compared, not its text.
    if (curveFlag && std::strcmp(curveFlag->Name(), "true") == 0) {
        static char const* const points[10] = {"blackX", "blackY", "toeX",  "toeY",   "midX",
                                               "midY",   "kneeX",  "kneeY", "whiteX", "whiteY"};
        float curve[10];
        bool finite = true;
        for (int i = 0; i < 10; ++i) {
            curve[i] = getTLQKeyValueAsFloat(metadata, points[i]);
            finite = finite && std::isfinite(curve[i]);
        }
        const float black = getTLQKeyValueAsFloat(metadata, "inputBlackX");
        const float white = getTLQKeyValueAsFloat(metadata, "inputWhiteX");
        // Even slots are the X coordinates, which are scaled to the input range and shifted by
        // black; Y values stay as read. With black 0.2 and white 0.8, an X of 0.25 becomes 0.25 *
        // 0.6 + 0.2 = 0.35.
        for (int i = 0; i < 10; i += 2)
            curve[i] = curve[i] * std::fabs(white - black) + black;
        // Checked again because black or white may themselves not be finite and spoil the scaled X
        // values.
        for (float v : curve)
            finite = finite && std::isfinite(v);
        // The curve is replaced as a whole or not at all; the ten floats go in as X, Y pairs from
        // black to white.
        if (finite)
            std::memcpy(read.UserCurve, curve, sizeof curve);
    }

    if (!findTlqKey(content, "preferences"))
        return tlqInvalid("preferences label");
    XMLElement const* preferences = findTlqSection(content, "preferences");
    if (!preferences)
        return tlqInvalid("metadata content node");
    read.ColorSpace = tlqColorSpace(getTLQKeyValueAsInt(preferences, "colourSpace"));
    read.GammaCurve = tlqGammaCurve(getTLQKeyValueAsInt(preferences, "gammaType"));

    // Bounds are applied to the copy before it is handed over, and nothing after this point can
    // return false.
    read.CheckBounds();
    *settings = read;
    inFrame = (unsigned long)in;
    outFrame = (unsigned long)out;
    return true;
}

} // namespace TlqReader
