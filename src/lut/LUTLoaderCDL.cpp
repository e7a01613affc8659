#include "core/Logger.h"
#include "imaging/core/CDLColorCorrection.h"
#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"
#include "lut/LutFileSupport.h"

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>
#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace LUTLoader {

namespace {

using tinyxml2::XMLElement;
using ZarnImageProcessing::CDLCacheStore;
using ZarnImageProcessing::CDLColorCorrection;

// Guarded by lutGuard; never reset, so every load gets new ids.
unsigned long generatedIdCounter = 0;

enum class Triple
{
    Read,
    Malformed,
    NotFinite,
    OutOfRange,
};

// What a whole token that reads as a number says beyond what a float holds: not finite ("nan", "inf") or a
// written number too large for it ("1e60", "1e308", "1e309"); Read for anything else.
Triple beyondFloat(std::string_view token)
{
    const std::string text(token);
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return Triple::Read;
    char* stop = nullptr;
    const double number = std::strtod(text.c_str(), &stop);
    if (stop != text.c_str() + text.size())
        return Triple::Read;
    // A written number beyond a double reads as infinity too; the digits tell it from the word.
    const bool written = std::any_of(text.begin(), text.end(),
                                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (std::isnan(number) || (std::isinf(number) && !written))
        return Triple::NotFinite;
    return std::fabs(number) > std::numeric_limits<float>::max() ? Triple::OutOfRange : Triple::Read;
}

// Three numbers split at single spaces, R G B. An absent element or one without text leaves the values as
// they are, its defaults; anything else that is not three numbers is told apart, as are numbers that are
// not finite, as a grade that cannot be applied.
Triple parseSOPNode(const XMLElement* element, float values[3])
{
    const char* text = element ? element->GetText() : nullptr;
    if (!text)
        return Triple::Read;
    std::string_view rest(text);
    float parsed[3];
    Triple beyond = Triple::Read;
    for (int i = 0; i < 3; ++i) {
        const std::size_t space = rest.find(' ');
        if ((space == std::string_view::npos) != (i == 2))
            return Triple::Malformed;
        const std::string_view token = rest.substr(0, space);
        if (const Triple kind = beyondFloat(token); kind != Triple::Read) {
            if (beyond == Triple::Read)
                beyond = kind;
        } else if (!support::parseFullNumber(token, parsed[i]))
            return Triple::Malformed;
        if (space != std::string_view::npos)
            rest.remove_prefix(space + 1);
    }
    if (beyond != Triple::Read)
        return beyond;
    std::copy(parsed, parsed + 3, values);
    return Triple::Read;
}

// The grade's values as the decision defines them: slope and saturation not below 0, power above 0.
bool inRange(const float values[3], bool zeroAllowed)
{
    return std::all_of(values, values + 3, [&](float v) { return zeroAllowed ? v >= 0.0f : v > 0.0f; });
}

// Why a value cannot be used, naming the field and the value as the file holds it.
std::string refusalOf(const char* field, const char* text, const char* why)
{
    return std::string(field) + " \"" + text + "\": " + why;
}

// Reads one triple of the SOP node into `values`; false with `refusal` set when it cannot be used.
bool readTriple(const XMLElement* sop, const char* field, float values[3], const char* rangeRule,
                bool zeroAllowed, std::string& refusal)
{
    const XMLElement* element = sop->FirstChildElement(field);
    const Triple read = parseSOPNode(element, values);
    const char* text = element ? element->GetText() : nullptr;
    if (read == Triple::Malformed)
        refusal = refusalOf(field, text, "three numbers separated by spaces are needed");
    else if (read == Triple::NotFinite)
        refusal = refusalOf(field, text, "the numbers must be finite");
    else if (read == Triple::OutOfRange)
        refusal = refusalOf(field, text, "the numbers are out of range");
    else if (rangeRule && !inRange(values, zeroAllowed))
        refusal = refusalOf(field, text, rangeRule);
    return refusal.empty();
}

// The correction, with why its first value that cannot be used is refused in `refusal`: a grade made
// neutral in silence would look loaded while it changes nothing.
CDLColorCorrection LoadColorCorrection(const XMLElement* element, std::string& refusal)
{
    CDLColorCorrection correction;
    const char* id = element->Attribute("id");
    correction.id = id ? id : generate_random_string();
    if (const XMLElement* sop = element->FirstChildElement("SOPNode")) {
        if (readTriple(sop, "Slope", correction.slope, "the numbers must not be below 0", true, refusal) &&
            readTriple(sop, "Offset", correction.offset, nullptr, true, refusal))
            readTriple(sop, "Power", correction.power, "the numbers must be above 0", false, refusal);
        const XMLElement* description = sop->FirstChildElement("Description");
        if (description && description->GetText())
            correction.description = description->GetText();
    }
    // Editors write the node either way; a grade read without its saturation would be plainly wrong.
    const XMLElement* sat = element->FirstChildElement("SATNode");
    if (!sat)
        sat = element->FirstChildElement("SatNode");
    if (sat && refusal.empty()) {
        const XMLElement* saturation = sat->FirstChildElement("Saturation");
        float value = 1.0f;
        const char* text = saturation ? saturation->GetText() : nullptr;
        const Triple beyond = text ? beyondFloat(text) : Triple::Read;
        if (beyond == Triple::NotFinite)
            refusal = refusalOf("Saturation", text, "the number must be finite");
        else if (beyond == Triple::OutOfRange)
            refusal = refusalOf("Saturation", text, "the number is out of range");
        else if (text && !support::parseFullNumber(text, value))
            refusal = refusalOf("Saturation", text, "a number is needed");
        else if (text && value < 0.0f)
            refusal = refusalOf("Saturation", text, "the number must not be below 0");
        else if (text)
            correction.saturation = value;
    }
    return correction;
}

// kind is "cdl" or "ccc", as the messages name the file.
LUTLoaderError addCorrection(CDLCacheStore& store, const XMLElement* element, const char* kind,
                             std::string& reason)
{
    std::string refusal;
    CDLColorCorrection correction = LoadColorCorrection(element, refusal);
    if (!refusal.empty()) {
        reason = refusal + " (ColorCorrection \"" + correction.id + "\")";
        Logger::Instance().log(1, "Error loading %s xml. ColorCorrection '%s': %s.", kind,
                               correction.id.c_str(), refusal.c_str());
        return LUTLoaderErrorInvalidFile;
    }
    if (correction.id.empty()) {
        Logger::Instance().log(
            1, "Error loading %s xml, All ASC ColorCorrections must specify an 'id' value.", kind);
        return LUTLoaderErrorInvalidFile;
    }
    if (store.corrections.count(correction.id)) {
        Logger::Instance().log(1,
                               "Error loading %s xml. All ASC ColorCorrections must specify a unique 'id' "
                               "value. Duplicate elements with '%s' found.",
                               kind, correction.id.c_str());
        return LUTLoaderErrorInvalidFile;
    }
    const std::string id = correction.id;
    store.corrections.emplace(id, std::move(correction));
    return LUTLoaderErrorNone;
}

LUTLoaderError LoadCCC(CDLCacheStore& store, const XMLElement* collection, std::string& reason)
{
    for (auto* correction = collection->FirstChildElement("ColorCorrection"); correction;
         correction = correction->NextSiblingElement("ColorCorrection")) {
        if (const LUTLoaderError code = addCorrection(store, correction, "ccc", reason))
            return code;
    }
    return LUTLoaderErrorNone;
}

LUTLoaderError LoadCDL(CDLCacheStore& store, const XMLElement* list, std::string& reason)
{
    for (auto* decision = list->FirstChildElement("ColorDecision"); decision;
         decision = decision->NextSiblingElement("ColorDecision")) {
        for (auto* correction = decision->FirstChildElement("ColorCorrection"); correction;
             correction = correction->NextSiblingElement("ColorCorrection")) {
            if (const LUTLoaderError code = addCorrection(store, correction, "cdl", reason))
                return code;
        }
    }
    return LUTLoaderErrorNone;
}

LUTLoaderError LoadCDL(CDLCacheStore& store, const std::string& path, std::string& reason)
{
    std::string bytes;
    if (const LUTLoaderError read = support::readWholeFile(path, bytes, &reason))
        return read;
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (!support::parseXml(document, bytes, path, "CDL", 1))
        return LUTLoaderErrorInvalidFile;
    const XMLElement* root = document.FirstChildElement();
    if (std::strcmp(root->Name(), "ColorDecisionList") == 0)
        return LoadCDL(store, root, reason);
    if (std::strcmp(root->Name(), "ColorCorrectionCollection") == 0)
        return LoadCCC(store, root, reason);
    Logger::Instance().log(1, "Error loading CDL xml from file '%s'. Unrecognized top level element %s",
                           path.c_str(), root->Name());
    return LUTLoaderErrorInvalidFile;
}

} // namespace

std::string generate_random_string()
{
    char text[32];
    std::snprintf(text, sizeof text, "cc%04lu", generatedIdCounter++);
    return text;
}

LUTLoaderError loadCDL(boost::shared_ptr<CDLCacheStore>& out, const std::string& path)
{
    std::string ignored;
    return loadCDL(out, path, ignored);
}

LUTLoaderError loadCDL(boost::shared_ptr<CDLCacheStore>& out, const std::string& path, std::string& reason)
{
    reason.clear();
    boost::lock_guard<boost::mutex> lock(lutGuard());
    auto store = boost::make_shared<CDLCacheStore>();
    std::string extension;
    if (const LUTLoaderError examined = support::examinePath(path, extension))
        return examined;
    if (extension != ".cdl" && extension != ".ccc")
        return LUTLoaderErrorUnsupportedFileType;
    if (const LUTLoaderError code = LoadCDL(*store, path, reason))
        return code;
    store->loaded.store(true, std::memory_order_release);
    out = store;
    return LUTLoaderErrorNone;
}

} // namespace LUTLoader
