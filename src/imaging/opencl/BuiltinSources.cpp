#include "imaging/opencl/BuiltinSources.h"

#include <sstream>

namespace OpenCL {

namespace {

using pixel::ColorSpaceGamma;

struct Curve
{
    ColorSpaceGamma gamma;
    // OpenCL C bodies over the float x: to linear light, and from it.
    const char* decode;
    const char* encode;
};

// The transfer curves that have a closed form here.
const std::vector<Curve>& curves()
{
    static const std::vector<Curve> table = {
        {ColorSpaceGamma::LINEAR, "return x;", "return x;"},
        {ColorSpaceGamma::GAMMA22, "return pow(fmax(x, 0.0f), 2.2f);",
         "return pow(fmax(x, 0.0f), 1.0f / 2.2f);"},
        {ColorSpaceGamma::GAMMA26, "return pow(fmax(x, 0.0f), 2.6f);",
         "return pow(fmax(x, 0.0f), 1.0f / 2.6f);"},
        {ColorSpaceGamma::SRGB, "return x > 0.04045f ? pow((x + 0.055f) / 1.055f, 2.4f) : x / 12.92f;",
         "return x > 0.0031308f ? 1.055f * pow(x, 0.41666666f) - 0.055f : 12.92f * x;"},
        {ColorSpaceGamma::REC709, "return x < 0.081f ? x / 4.5f : pow((x + 0.099f) / 1.099f, 1.0f / 0.45f);",
         "return x < 0.018f ? 4.5f * x : 1.099f * pow(x, 0.45f) - 0.099f;"},
        {ColorSpaceGamma::DCI_P3, "return pow(fmax(x, 0.0f), 2.6f);",
         "return pow(fmax(x, 0.0f), 1.0f / 2.6f);"},
        // The log curves of the CPU twins (colorspace::VQgammaFunctionLinearToZarnLog and the half log).
        {ColorSpaceGamma::ZARNLOG, "return sign(x) * (pow(10.0f, 2.0f * fabs(x)) - 1.0f) / 99.0f;",
         "return 0.21714723f * log(99.0f * x + 1.0f);"},
        {ColorSpaceGamma::HALFLOG,
         "return sign(x) * (pow(10.0f, fabs(x) / 0.7f) - 1.0f) / (pow(10.0f, 1.4285715f) - 1.0f);",
         "return 0.30400613f * log((pow(10.0f, 1.4285715f) - 1.0f) * x + 1.0f);"},
    };
    return table;
}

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

std::string gammaConversions()
{
    std::ostringstream out;
    for (const Curve& c : curves()) {
        const std::string id = gammaIdentifier(c.gamma);
        out << "static float decode_" << id << "(float x) { " << c.decode << " }\n";
        out << "static float encode_" << id << "(float x) { " << c.encode << " }\n";
    }
    out << "\n";
    // One function per ordered pair of curves, named <from>To<to>, on the three colour components.
    for (const Curve& from : curves()) {
        for (const Curve& to : curves()) {
            if (from.gamma == to.gamma)
                continue;
            const std::string a = gammaIdentifier(from.gamma);
            const std::string b = gammaIdentifier(to.gamma);
            out << "void " << a << "To" << b << "(float4* p)\n{\n"
                << "    p->x = encode_" << b << "(decode_" << a << "(p->x));\n"
                << "    p->y = encode_" << b << "(decode_" << a << "(p->y));\n"
                << "    p->z = encode_" << b << "(decode_" << a << "(p->z));\n}\n";
        }
    }
    return out.str();
}

const char* gamutConversions = R"CL(
// Three rows of three factors and an offset, applied to the colour components.
void matrixMultiply4x3_3x1(constant float* m, float4* p)
{
    float4 v = *p;
    p->x = m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3];
    p->y = m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7];
    p->z = m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11];
}
)CL";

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

bool hasGammaFunctions(pixel::ColorSpaceGamma gamma)
{
    for (const Curve& c : curves())
        if (c.gamma == gamma)
            return true;
    return false;
}

const std::vector<BuiltinSource>& builtinSources()
{
    static const std::vector<BuiltinSource> sources = {
        {"no_colorspace_conversion", noColorspaceConversion},
        {"gamma_conversions", gammaConversions()},
        {"gamut_conversions", gamutConversions},
    };
    return sources;
}

} // namespace OpenCL
