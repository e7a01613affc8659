#pragma once

namespace Cdl {

enum CdlType
{
    Offset = 0,
    Power = 1,
    Slope = 2,
};

} // namespace Cdl

// The geometry linking a colour wheel position (x right, y up, in widget units, radius 0.5 at the rim)
// and a bias level to a CDL triple.
namespace CdlConversions {

void xyToRgb(float x, float y, float bias, float& r, float& g, float& b, bool inverted, Cdl::CdlType type);
void rgbToXy(float r, float g, float b, float& x, float& y, float& bias, bool inverted, Cdl::CdlType type);
// h in degrees, s and v on 0..255; the result on 0..1.
void hsvToRgb(float h, float s, float v, float& r, float& g, float& b);
// h in degrees, s and v on 0..1.
void rgbToHsv(float r, float g, float b, float& h, float& s, float& v);

} // namespace CdlConversions
