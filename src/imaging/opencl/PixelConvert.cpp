/*
 * Turns a colour conversion code into the ordered list of program pieces a kernel is built from,
 * writing the OpenCL text of the pair's step when the store lacks it. conversion_kernel_name
 * unpacks the code and lists the shared gamma and gamut pieces, add_conversion_kernel looks the
 * step up by name, and conversion_kernel_source writes it. The store is the only state carried
 * between calls, so a pair already stored is not generated again. An uncovered pair travels back
 * as an empty string, then as an empty list.
 */
#include "imaging/opencl/PixelConvert.h"

#include "core/Logger.h"
#include "imaging/core/GamutMatrices.h"
#include "imaging/opencl/BuiltinSources.h"
#include "imaging/opencl/CLStore.h"

#include <limits>
#include <sstream>

namespace Effect::pixel_convert {

namespace {

using pixel::ColorSpaceGamma;
using pixel::ColorSpaceGamut;

bool isYCbCr(ColorSpaceGamut gamut)
{
    return gamut == ColorSpaceGamut::YCBCR || gamut == ColorSpaceGamut::YCBCRFR;
}

std::string gammaCall(ColorSpaceGamma from, ColorSpaceGamma to)
{
    return "    " + OpenCL::gammaIdentifier(from) + "To" + OpenCL::gammaIdentifier(to) + "(pixelRGB);\n";
}

} // namespace

std::string conversion_kernel_source(const pixel::ColorSpace& src, const pixel::ColorSpace& dst)
{
    // The CPU twin's rule, so that a pair converts on both or on neither.
    if (!pixel::isConversionSupported(src, dst))
        return std::string();
    std::ostringstream text;
    std::string body;
    // Within one gamut a single call goes straight from one gamma to the other, without passing
    // through linear. Equal gammas leave the body empty, so the step is still defined but changes
    // nothing.
    if (src.gamut == dst.gamut) {
        if (src.gamma != dst.gamma)
            body += gammaCall(src.gamma, dst.gamma);
    } else {
        const std::string from = OpenCL::gamutIdentifier(src.gamut);
        const std::string to = OpenCL::gamutIdentifier(dst.gamut);
        if (from.empty() || to.empty())
            return std::string();
        const std::string matrixName = from + "To" + to + "_Matrix";
        // One matrix for each code maximum the kernels see (none, 8-bit, 16-bit): the YCbCr offsets do not
        // scale with it, so the integer frames take the CPU twin's own matrix for their codes. Every digit
        // of the float, so that the device sums the same coefficients.
        text.precision(std::numeric_limits<float>::max_digits10);
        text << "constant float " << matrixName << "[36] = {\n";
        for (float const codeMaximum : OpenCL::gamutMatrixCodeMaxima) {
            float matrix[16];
            if (!colorspace::getColorSpaceConversionMatrix(matrix, src.gamut, dst.gamut, codeMaximum))
                return std::string();
            // Three rows of four go out for each code maximum, the first 12 of the 16 entries, so
            // three maxima fill the 36 floats and the second matrix starts at index 12.
            for (int i = 0; i < 12; ++i)
                text << matrix[i] << (i % 4 == 3 ? ",\n" : ",\t");
        }
        text << "};\n\n";
        if (src.gamma != ColorSpaceGamma::NONE && src.gamma != ColorSpaceGamma::LINEAR)
            body += gammaCall(src.gamma, ColorSpaceGamma::LINEAR);
        body += "    matrixMultiply4x3_3x1(" + matrixName + ", pixelRGB);\n";
        // A source gamma of NONE is multiplied as it stands; with NONE on both sides nothing is
        // re-encoded either, leaving the matrix alone in the body.
        const bool bothNone = src.gamma == ColorSpaceGamma::NONE && dst.gamma == ColorSpaceGamma::NONE;
        if (dst.gamma != ColorSpaceGamma::LINEAR && !bothNone)
            body += gammaCall(ColorSpaceGamma::LINEAR, dst.gamma);
    }
    // The name depends on the destination alone, so a calling kernel can use a fixed one; two
    // steps of the same kind in one program would define it twice.
    text << (isYCbCr(dst.gamut) ? "void convertYCBCR" : "static void convertColorspace")
         << "(float4* pixelRGB)\n{\n"
         << body << "}\n\n";
    return text.str();
}

std::string add_conversion_kernel(OpenCL::CLStore& store, const pixel::ColorSpace& src,
                                  const pixel::ColorSpace& dst)
{
    const std::string name = src.name() + "_To_" + dst.name();
    if (!store.get(name).empty())
        return name;
    const std::string text = conversion_kernel_source(src, dst);
    if (text.empty()) {
        Logger::Instance().log(4, "Error: no OpenCL colour conversion from %s to %s", src.name().c_str(),
                               dst.name().c_str());
        return std::string();
    }
    store.add(name, text, true);
    return name;
}

std::vector<std::string> conversion_kernel_name(OpenCL::CLStore& store, std::uint32_t code)
{
    if (code == 0)
        return {"no_colorspace_conversion"};
    const pixel::ColorSpace src = pixel::getSrcColorSpace(code);
    const pixel::ColorSpace dst = pixel::getDstColorSpace(code);
    std::vector<std::string> names;
    if (src != dst) {
        names.push_back("gamma_conversions");
        names.push_back("gamut_conversions");
    }
    const std::string step = add_conversion_kernel(store, src, dst);
    if (step.empty())
        return {};
    names.push_back(step);
    return names;
}

} // namespace Effect::pixel_convert
