#include "core/Logger.h"
#include "imaging/core/CDLColorCorrection.h"
#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"
#include "lut/LutFileSupport.h"

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace LUTLoader {

namespace {

using tinyxml2::XMLElement;
using ZarnImageProcessing::CDLCacheStore;
using ZarnImageProcessing::CDLColorCorrection;

// Guarded by lutGuard; never reset, so every load gets new ids.
unsigned long generatedIdCounter = 0;

// Three numbers split at single spaces, R G B. Anything else leaves the values as they are, the defaults
// of an absent element.
void parseSOPNode(const XMLElement* element, float values[3])
{
    const char* text = element ? element->GetText() : nullptr;
    if (!text)
        return;
    std::string_view rest(text);
    float parsed[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t space = rest.find(' ');
        if ((space == std::string_view::npos) != (i == 2) ||
            !support::parseFullNumber(rest.substr(0, space), parsed[i]))
            return;
        if (space != std::string_view::npos)
            rest.remove_prefix(space + 1);
    }
    std::copy(parsed, parsed + 3, values);
}

CDLColorCorrection LoadColorCorrection(const XMLElement* element)
{
    CDLColorCorrection correction;
    const char* id = element->Attribute("id");
    correction.id = id ? id : generate_random_string();
    if (const XMLElement* sop = element->FirstChildElement("SOPNode")) {
        parseSOPNode(sop->FirstChildElement("Slope"), correction.slope);
        parseSOPNode(sop->FirstChildElement("Offset"), correction.offset);
        parseSOPNode(sop->FirstChildElement("Power"), correction.power);
        const XMLElement* description = sop->FirstChildElement("Description");
        if (description && description->GetText())
            correction.description = description->GetText();
    }
    // Editors write the node either way; a grade read without its saturation would be plainly wrong.
    const XMLElement* sat = element->FirstChildElement("SATNode");
    if (!sat)
        sat = element->FirstChildElement("SatNode");
    if (sat) {
        const XMLElement* saturation = sat->FirstChildElement("Saturation");
        float value = 1.0f;
        if (saturation && saturation->GetText() && support::parseFullNumber(saturation->GetText(), value))
            correction.saturation = value;
    }
    return correction;
}

// kind is "cdl" or "ccc", as the messages name the file.
LUTLoaderError addCorrection(CDLCacheStore& store, const XMLElement* element, const char* kind)
{
    CDLColorCorrection correction = LoadColorCorrection(element);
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

LUTLoaderError LoadCCC(CDLCacheStore& store, const XMLElement* collection)
{
    for (auto* correction = collection->FirstChildElement("ColorCorrection"); correction;
         correction = correction->NextSiblingElement("ColorCorrection")) {
        if (const LUTLoaderError code = addCorrection(store, correction, "ccc"))
            return code;
    }
    return LUTLoaderErrorNone;
}

LUTLoaderError LoadCDL(CDLCacheStore& store, const XMLElement* list)
{
    for (auto* decision = list->FirstChildElement("ColorDecision"); decision;
         decision = decision->NextSiblingElement("ColorDecision")) {
        for (auto* correction = decision->FirstChildElement("ColorCorrection"); correction;
             correction = correction->NextSiblingElement("ColorCorrection")) {
            if (const LUTLoaderError code = addCorrection(store, correction, "cdl"))
                return code;
        }
    }
    return LUTLoaderErrorNone;
}

LUTLoaderError LoadCDL(CDLCacheStore& store, const std::string& path)
{
    std::string bytes;
    if (const LUTLoaderError read = support::readWholeFile(path, bytes))
        return read;
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (!support::parseXml(document, bytes, path, "CDL", 1))
        return LUTLoaderErrorInvalidFile;
    const XMLElement* root = document.FirstChildElement();
    if (std::strcmp(root->Name(), "ColorDecisionList") == 0)
        return LoadCDL(store, root);
    if (std::strcmp(root->Name(), "ColorCorrectionCollection") == 0)
        return LoadCCC(store, root);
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
    boost::lock_guard<boost::mutex> lock(lutGuard());
    auto store = boost::make_shared<CDLCacheStore>();
    std::string extension;
    if (const LUTLoaderError examined = support::examinePath(path, extension))
        return examined;
    if (extension != ".cdl" && extension != ".ccc")
        return LUTLoaderErrorUnsupportedFileType;
    if (const LUTLoaderError code = LoadCDL(*store, path))
        return code;
    store->loaded.store(true, std::memory_order_release);
    out = store;
    return LUTLoaderErrorNone;
}

} // namespace LUTLoader
