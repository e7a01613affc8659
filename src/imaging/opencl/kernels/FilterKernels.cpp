/*
 * Builds the OpenCL texts for sample conversion, Gaussian blurs, film grain and blits by filling
 * marked words in shared templates. Three helpers append their groups to the list that
 * filterKernels makes once, and ensureFilterKernels copies absent entries into a store. A source
 * is listed under the same name that is filled in for @NAME@, and a new entry must keep the two
 * equal so that the kernel is found by its source's name.
 */
#include "imaging/opencl/kernels/FilterKernels.h"

#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/kernels/KernelTexts.h"
#include "imaging/opencl/kernels/OverlayKernels.h"
#include "imaging/opencl/kernels/TiledFilterKernels.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace OpenCL::kernels {

namespace {

// Pairs are applied in list order, so a later word is also replaced inside text put in by an
// earlier one. The search resumes behind the inserted value, which keeps a value that contains its
// own key from being expanded forever.
std::string fill(std::string text, std::initializer_list<std::pair<const char*, std::string>> words)
{
    for (const auto& [word, value] : words) {
        const std::string key = word;
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    }
    return text;
}

// The preludes come first because OpenCL C needs macros and functions declared before the body
// uses them.
std::string typed(const SampleType& type, const std::string& body)
{
    return std::string(commonPrelude()) + type.prelude + body;
}

void addConversions(std::vector<BuiltinSource>& out)
{
    for (const SampleType& type : sampleTypes()) {
        const std::string suffix = type.suffix;
        const bool eightBit = suffix == "unsigned_char";
        for (const char* family : {"RGB", "BGR"}) {
            const bool bgr = std::string(family) == "BGR";
            // BGR order exists for 8-bit samples alone: that type gets six kernels, the others
            // three each.
            if (bgr && !eightBit)
                continue;
            const std::string r = bgr ? "2" : "0";
            const std::string b = bgr ? "0" : "2";
            const std::string f = family;
            const std::string to = f + "toRGBA_noScale_kernel_" + suffix;
            const std::string inverted = f + "toInvertedRGBA_noScale_kernel_" + suffix;
            const std::string from = f + "fromRGBA_noScale_kernel_" + suffix;
            out.push_back({to, typed(type, std::string(mirrorIndex) + fill(toRGBA, {{"@NAME@", to},
                                                                                    {"@EXTRA_PARAM@", ""},
                                                                                    {"@R@", r},
                                                                                    {"@B@", b},
                                                                                    {"@INVERT@", ""}}))});
            // The extra parameter and the inserted line belong together, as the line reads
            // pixelMaxValue. With a maximum of 255, a sample of 55 becomes 200; w is left alone.
            out.push_back(
                {inverted,
                 typed(type, std::string(mirrorIndex) +
                                 fill(toRGBA, {{"@NAME@", inverted},
                                               {"@EXTRA_PARAM@", ", float pixelMaxValue"},
                                               {"@R@", r},
                                               {"@B@", b},
                                               {"@INVERT@", "    p.xyz = pixelMaxValue - p.xyz;\n"}}))});
            out.push_back({from, typed(type, fill(fromRGBA, {{"@NAME@", from}, {"@R@", r}, {"@B@", b}}))});
        }
    }
}

void addBlurs(std::vector<BuiltinSource>& out)
{
    // Integer division gives the radius from the tap count, so 7 taps reach 3 samples to each
    // side.
    for (const char* taps : {"3", "5", "7", "9"}) {
        const std::string name = std::string("gaussianBlur_") + taps + "x" + taps + "Blur_kernel_float";
        out.push_back(
            {name, fill(gaussianRow, {{"@NAME@", name}, {"@RADIUS@", std::to_string(std::stoi(taps) / 2)}})});
    }
    // Here the word radius goes in instead of a number, so the extent is not fixed in the text.
    out.push_back(
        {"gaussianBlur_NxNBlur_kernel_float",
         fill(gaussianRow, {{"@NAME@", "gaussianBlur_NxNBlur_kernel_float"}, {"@RADIUS@", "radius"}})});
    // The filters share one column template but give its two variable arguments different
    // meanings: the second is pixelMinValue for clarity and threshold for the others, so callers
    // must set them per filter.
    const struct
    {
        const char* name;
        const char* arg7;
        const char* arg8;
        const char* blend;
    } columns[] = {
        {"clarity_BlurAndBlendY_kernel_float", "halfAmount", "pixelMinValue", clarityBlend},
        {"highPass_BlurAndBlendY_kernel_float", "amount", "threshold", highPassBlend},
        {"filterSharpen_BlurAndBlendY_kernel_float", "halfMax", "threshold", filterSharpenBlend},
    };
    for (const auto& c : columns)
        out.push_back({c.name, std::string(commonPrelude()) + fill(blurAndBlendY, {{"@NAME@", c.name},
                                                                                   {"@ARG7@", c.arg7},
                                                                                   {"@ARG8@", c.arg8},
                                                                                   {"@BLEND@", c.blend}})});
}

void addOverlays(std::vector<BuiltinSource>& out)
{
    for (const SampleType& type : sampleTypes()) {
        const std::string name = std::string("filmGrain_overlayGrain_kernel_") + type.suffix;
        const bool isHalf = std::string(type.suffix) == "half";
        // 65504 is the largest finite half; halves may stay negative, while other types are cut at
        // 0.
        const char* limit = isHalf ? "clamp(o, -65504.0f, 65504.0f)" : "clamp(o, 0.0f, P)";
        out.push_back({name, typed(type, fill(filmGrainOverlay, {{"@NAME@", name}, {"@LIMIT@", limit}}))});
    }
    const struct
    {
        const char* name;
        const char* sample;
        const char* body;
    } blits[] = {
        {"blitRGB16_kernel", "ushort", blitRGB16Body},
        {"blitHalf_kernel", "half", blitHalfBody},
        {"blitBGR8_kernel", "uchar", blitBGR8Body},
    };
    // The body is appended after filling, so marked words inside it would stay as they are.
    for (const auto& b : blits)
        out.push_back({b.name, fill(blitHead, {{"@NAME@", b.name}, {"@SAMPLE@", b.sample}}) + b.body});
}

} // namespace

const std::vector<BuiltinSource>& filterKernels()
{
    static const std::vector<BuiltinSource> sources = [] {
        std::vector<BuiltinSource> all;
        addConversions(all);
        addBlurs(all);
        addOverlays(all);
        return all;
    }();
    return sources;
}

void ensureFilterKernels(CLStore& store)
{
    // Name by name under the store's lock: another component may be adding at the same time.
    for (const BuiltinSource& source : filterKernels())
        if (store.get(source.name).empty())
            store.add(source.name, source.text, true);
}

} // namespace OpenCL::kernels
