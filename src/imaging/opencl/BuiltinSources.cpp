/*
 * Builds the table of named OpenCL C program texts that the library carries itself. Two entries
 * are fixed literals; the gamma entry is generated by looping over pairs of curves and wrapping
 * each pair's decode and target formulas in a small function. The generated functions and the
 * gamut step share one convention, a pixel whose w holds the code maximum, which they read and
 * leave unchanged.
 */
#include "imaging/opencl/BuiltinSources.h"

#include "imaging/core/TransferCurves.h"
#include "imaging/core/TransferFormulas.h"

#include <sstream>

namespace OpenCL {

namespace {

using pixel::ColorSpaceGamma;

// A hyphen is not allowed in an OpenCL C function name, so it becomes an underscore; a null name
// gives an empty string.
std::string identifier(const char* name)
{
    if (!name)
        return std::string();
    std::string text(name);
    for (char& c : text)
        if (c == '-')
            c = '_';
    return text;
}

// The pixel's w carries the code maximum of an integer frame (0 for float pixels). The curves then read
// the code a component holds and truncate their result to a code, as the CPU tables store them.
const char* codeSteps = R"CL(
static float tcCode(float x, float maximum)
{
    return maximum > 0.0f ? rint(x * maximum) / maximum : x;
}

static float tcStored(float r, float maximum)
{
    if (!(maximum > 0.0f))
        return r;
    const float q = r * maximum;
    if (!(q > 0.0f))
        return 0.0f;
    return trunc(q >= maximum ? maximum : q) / maximum;
}
)CL";

// One function per supported pair of different curves, named <from>To<to>, on the three colour components:
// the formulas of colorspace::gammaConversion, the CPU tables' own.
std::string gammaConversions()
{
    std::ostringstream out;
    // The curve formulas and the code steps go first, since the generated functions call them and
    // C needs a function declared before use.
    out << colorspace::transferFormulaText() << codeSteps << "\n";
    const int last = static_cast<int>(ColorSpaceGamma::LIMITED_CONTRAST6);
    // Starts at 1, leaving value 0 out, and ends at LIMITED_CONTRAST6; a curve numbered after it
    // gets no functions.
    for (int a = 1; a <= last; ++a) {
        for (int b = 1; b <= last; ++b) {
            const auto from = static_cast<ColorSpaceGamma>(a);
            const auto to = static_cast<ColorSpaceGamma>(b);
            const colorspace::GammaConversion conversion = colorspace::gammaConversion(from, to);
            if (from == to || !conversion.supported || conversion.identity())
                continue;
            out << "void " << gammaIdentifier(from) << "To" << gammaIdentifier(to) << "(float4* p)\n{\n";
            // Only the colour components are rewritten. For a maximum of 255, a curve result of
            // 0.7 becomes 178.5, is cut to 178 and stored as 178 / 255.
            for (const char* c : {"x", "y", "z"})
                out << "    p->" << c << " = tcStored(" << conversion.targetName << "("
                    << conversion.decodeName << "(tcCode(p->" << c << ", p->w))), p->w);\n";
            out << "}\n";
        }
    }
    return out.str();
}

const char* gamutConversions = R"CL(
// Three rows of three factors and an offset, applied to the colour components with the shared gamut step
// (tcGamutRow, tcGamutCode of the curve program, which comes first). For an integer frame (the code maximum
// in w) the sums run over the codes and are truncated to a code, as the CPU twin indexes its encoding table.
// `m` holds three matrices of three rows: for normalised samples, 8-bit codes and 16-bit codes. An integer
// frame's sums run on its codes with the matrix built for its code maximum, as on the CPU.
void matrixMultiply4x3_3x1(constant float* m, float4* p)
{
    const float w = p->w;
    if (!(w > 0.0f)) {
        const float4 v = *p;
        p->x = tcGamutRow(m[0], m[1], m[2], m[3], v.x, v.y, v.z);
        p->y = tcGamutRow(m[4], m[5], m[6], m[7], v.x, v.y, v.z);
        p->z = tcGamutRow(m[8], m[9], m[10], m[11], v.x, v.y, v.z);
        return;
    }
    m += w > 255.0f ? 24 : 12;
    const float r = rint(p->x * w), g = rint(p->y * w), b = rint(p->z * w);
    p->x = tcGamutCode(tcGamutRow(m[0], m[1], m[2], m[3], r, g, b), w) / w;
    p->y = tcGamutCode(tcGamutRow(m[4], m[5], m[6], m[7], r, g, b), w) / w;
    p->z = tcGamutCode(tcGamutRow(m[8], m[9], m[10], m[11], r, g, b), w) / w;
}
)CL";

// Leaves the pixel unchanged while still defining the function a kernel can call.
const char* noColorspaceConversion = R"CL(
static void convertColorspace(float4* pixelRGB)
{
}
)CL";

} // namespace

std::string gamutIdentifier(pixel::ColorSpaceGamut gamut)
{
    return identifier(pixel::gamut_name(gamut));
}

std::string gammaIdentifier(pixel::ColorSpaceGamma gamma)
{
    return identifier(pixel::gamma_name(gamma));
}

const std::vector<BuiltinSource>& builtinSources()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and the curve loop runs once.
    static const std::vector<BuiltinSource> sources = {
        {"no_colorspace_conversion", noColorspaceConversion},
        {"gamma_conversions", gammaConversions()},
        {"gamut_conversions", gamutConversions},
    };
    return sources;
}

} // namespace OpenCL
