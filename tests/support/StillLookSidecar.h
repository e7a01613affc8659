// A still sequence's look as sidecars hold it, and the ASC CDL's formula, for the still-grade tests.
#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>

namespace pellix::test {

// A still sequence's sidecar: the look's modules in the sections each writer leaves. Pellix writes both
// sections with the still's module; an older writer only `looks`, without the marker, read as a legacy
// look; a raw clip's settings module in a still's look carries the look's own CDL (slope 0.5, offset 0.1,
// power 3, saturation 0).
enum class SidecarForm
{
    Saved,
    WithSettingsModule,
    OlderWithoutMarker
};

// The image's colour space and gamma curve are the look's values of them (Rec. 709 by default).
inline QByteArray stillSidecar(SidecarForm form, QByteArray const& effects, int imageColorSpace = 1,
                               int imageGamma = 1)
{
    QByteArray modules = "<module name=\"still_sequence\" order=\"0\">"
                         "<imagecolorspace type=\"int\" value=\"" +
                         QByteArray::number(imageColorSpace) +
                         "\"/>"
                         "<imagegammaspace type=\"int\" value=\"" +
                         QByteArray::number(imageGamma) + "\"/></module>";
    if (form == SidecarForm::WithSettingsModule)
        modules += "<module name=\"K7QIPS\" order=\"0\"><cdl cdl_path=\"\" ccid=\"\">"
                   "<ColorCorrection id=\"\"><SOPNode><Slope>0.50000 0.50000 0.50000</Slope>"
                   "<Offset>0.10000 0.10000 0.10000</Offset><Power>3.00000 3.00000 3.00000</Power>"
                   "</SOPNode><SATNode><Saturation>0.00000</Saturation></SATNode></ColorCorrection>"
                   "</cdl><cdlenabled type=\"bool\" value=\"true\"/></module>";
    QByteArray const primary = "<primary type=\"guid\" value=\"5a1f0c2e-0000-4000-8000-00000000000a\"/>";
    QByteArray const look = primary +
                            "<looklist><look id=\"5a1f0c2e-0000-4000-8000-00000000000a\" name=\"\">"
                            "<lookmodules>" +
                            modules + effects + "</lookmodules></look></looklist>";
    QByteArray const body = form == SidecarForm::OlderWithoutMarker
                                ? "<looks>" + look + "</looks>"
                                : "<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/>" + look +
                                      "</looks><looks2 colorversion=\"3\">" + look + "</looks2>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!DOCTYPE ZARNXIF>\n"
           "<sidecar version=\"2.0\" type=\"TLQ\" lastModifiedBy=\"\">\n" +
           body + "\n</sidecar>\n";
}

// An effect module of the look, its session data as the effect writes it.
inline QByteArray effectModule(char const* classId, bool enabled, int order, QByteArray const& session)
{
    return QByteArray("<module name=\"") + classId + "\" enabled=\"" + (enabled ? "true" : "false") +
           "\" order=\"" + QByteArray::number(order) + "\">\n" + session + "\n</module>";
}

// The ASC CDL's slope, offset, power and saturation, as a colourist's package stores one.
struct Cdl
{
    std::array<double, 3> slope, offset, power;
    double saturation;

    QByteArray session() const
    {
        auto const three = [](std::array<double, 3> const& v) {
            return QString::asprintf("%.2f %.2f %.2f", v[0], v[1], v[2]).toLatin1();
        };
        return "<cdl cdl_path=\"\" ccid=\"\"><ColorCorrection id=\"\"><SOPNode><Slope>" + three(slope) +
               "</Slope><Offset>" + three(offset) + "</Offset><Power>" + three(power) +
               "</Power></SOPNode><SATNode><Saturation>" + QByteArray::number(saturation, 'f', 2) +
               "</Saturation></SATNode></ColorCorrection></cdl>";
    }
    // The formula: the clamped slope and offset to the power, then the saturation about the Rec. 709 luma.
    std::array<double, 3> apply(std::array<double, 3> const& in) const
    {
        std::array<double, 3> out{};
        for (std::size_t k = 0; k < 3; ++k)
            out[k] = std::pow(std::clamp(in[k] * slope[k] + offset[k], 0.0, 1.0), power[k]);
        return applySaturation(out, saturation);
    }
    static std::array<double, 3> applySaturation(std::array<double, 3> const& in, double saturation,
                                                 std::array<double, 3> const& weights = {0.2126, 0.7152,
                                                                                         0.0722})
    {
        double const luma = weights[0] * in[0] + weights[1] * in[1] + weights[2] * in[2];
        std::array<double, 3> out{};
        for (std::size_t k = 0; k < 3; ++k)
            out[k] = std::clamp(luma + saturation * (in[k] - luma), 0.0, 1.0);
        return out;
    }
};

} // namespace pellix::test
