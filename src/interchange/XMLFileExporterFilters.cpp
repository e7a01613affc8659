/*
 * Turns a clip's framing settings into the "filter" elements of the exported XML, one filter for
 * each call: flop, rotation or crop. createFilterNode writes the common head and hands over to the
 * effect builder of that kind, which adds one or more parameters. Flop and rotation become choices
 * from three-entry lists numbered from 1, while crop becomes four percentages of the source size.
 * Nothing is kept between calls; the builders return elements made by the given document and leave
 * it to the caller to attach them. All three kinds read through the framing pointer, so it must
 * not be null.
 */
#include "decode/ClipFramingSettings.h"
#include "interchange/XMLFileExporter.h"
#include "interchange/XMLFileExporterNodes.h"

#include <QtGlobal>

namespace fileexport {

namespace {

// The order within these three lists is part of the output: listParameter writes entry i under the
// number i + 1, and flopValue and rotationValue return those same numbers. Moving a text without
// its number would export another choice.
QString const flopTexts[] = {QStringLiteral("Horizontal"), QStringLiteral("Vertical"),
                             QStringLiteral("Both")};
QString const rotationTexts[] = {QStringLiteral("90 Degree Clockwise"),
                                 QStringLiteral("90 Degree Counter-Clockwise"), QStringLiteral("180 Degree")};
QString const qualityTexts[] = {QStringLiteral("Fastest (linear)"), QStringLiteral("Normal"),
                                QStringLiteral("Best")};

// With no flip set the result is still 1, since the effect is written for a disabled filter too
// and its value has to name one of the three entries. Vertical alone gives 2, both give 3.
int flopValue(ClipFramingSettings const& framing)
{
    const bool horizontal = framing.getFlipHorizontally();
    const bool vertical = framing.getFlipVertically();
    if (horizontal && vertical)
        return 3;
    return vertical ? 2 : 1;
}

// A positive angle is clockwise here: 90 selects entry 1, -90 entry 2 and 180 entry 3. The
// comparison is fuzzy, so a float a rounding error away from 90 still matches. Any other angle, 0
// included, falls back to 1 to keep the value inside the list.
int rotationValue(float rotation)
{
    if (qFuzzyCompare(rotation, 90.0f))
        return 1;
    if (qFuzzyCompare(rotation, -90.0f))
        return 2;
    if (qFuzzyCompare(rotation, 180.0f))
        return 3;
    return 1;
}

// A side's share of a source length; a source of length 0 has nothing to crop.
float cropPercent(float part, float whole)
{
    return whole == 0.0f ? 0.0f : part / whole * 100.0f;
}

// The texts are taken as a reference to an array of exactly three, so a list of another length
// does not compile and the fixed valuemax of 3 holds.
QDomElement listParameter(QDomDocument& doc, QString const& id, QString const& name,
                          QString const (&texts)[3], int value)
{
    QDomElement parameter = doc.createElement(QStringLiteral("parameter"));
    parameter.appendChild(makeTextNode(doc, QStringLiteral("parameterid"), id));
    parameter.appendChild(makeTextNode(doc, QStringLiteral("name"), name));
    parameter.appendChild(makeTextNode(doc, QStringLiteral("valuemin"), 1));
    parameter.appendChild(makeTextNode(doc, QStringLiteral("valuemax"), 3));
    QDomElement list = doc.createElement(QStringLiteral("valuelist"));
    for (int i = 0; i < 3; ++i)
        list.appendChild(XMLFileExporter::createValueEntryNode(doc, i + 1, texts[i]));
    parameter.appendChild(list);
    parameter.appendChild(makeTextNode(doc, QStringLiteral("value"), value));
    return parameter;
}

QDomElement effectHead(QDomDocument& doc, QString const& name, QString const& id, QString const& category,
                       QString const& type)
{
    QDomElement effect = doc.createElement(QStringLiteral("effect"));
    effect.appendChild(makeTextNode(doc, QStringLiteral("name"), name));
    effect.appendChild(makeTextNode(doc, QStringLiteral("effectid"), id));
    effect.appendChild(makeTextNode(doc, QStringLiteral("effectcategory"), category));
    effect.appendChild(makeTextNode(doc, QStringLiteral("effecttype"), type));
    effect.appendChild(makeTextNode(doc, QStringLiteral("mediatype"), QStringLiteral("video")));
    return effect;
}

} // namespace

QDomElement XMLFileExporter::createFilterNode(QDomDocument& doc,
                                              boost::shared_ptr<ClipFramingSettings> framing, FilterType type,
                                              bool enabled)
{
    QDomElement filter = doc.createElement(QStringLiteral("filter"));
    filter.appendChild(makeTextNode(doc, QStringLiteral("enabled"), trueFalse(enabled)));
    // Both ends are the constant -1 for every kind; no range is taken from the framing.
    filter.appendChild(makeTextNode(doc, QStringLiteral("start"), -1));
    filter.appendChild(makeTextNode(doc, QStringLiteral("end"), -1));
    // A disabled filter keeps its effect too: readers refuse a filter without one.
    switch (type) {
    case Flop:
        filter.appendChild(createFlopEffectNode(doc, framing));
        break;
    case Rotation:
        filter.appendChild(createRotationEffectNode(doc, framing));
        break;
    case Crop:
        filter.appendChild(createCropEffectNode(doc, framing));
        break;
    }
    return filter;
}

QDomElement XMLFileExporter::createFlopEffectNode(QDomDocument& doc,
                                                  boost::shared_ptr<ClipFramingSettings> framing)
{
    QDomElement effect = effectHead(doc, QStringLiteral("Flop"), QStringLiteral("Flop"),
                                    QStringLiteral("Perspective"), QStringLiteral("filter"));
    effect.appendChild(createFlopParameterNode(doc, framing));
    return effect;
}

QDomElement XMLFileExporter::createRotationEffectNode(QDomDocument& doc,
                                                      boost::shared_ptr<ClipFramingSettings> framing)
{
    QDomElement effect = effectHead(doc, QStringLiteral("Rotate"), QStringLiteral("Rotate"),
                                    QStringLiteral("Perspective"), QStringLiteral("filter"));
    effect.appendChild(createRotationParameterNode(doc, framing));
    effect.appendChild(createFilterParameterNode(doc));
    return effect;
}

QDomElement XMLFileExporter::createCropEffectNode(QDomDocument& doc,
                                                  boost::shared_ptr<ClipFramingSettings> framing)
{
    QDomElement effect = effectHead(doc, QStringLiteral("Crop"), QStringLiteral("crop"),
                                    QStringLiteral("motion"), QStringLiteral("motion"));
    const float W = float(framing->getCropSourceWidth());
    const float H = float(framing->getCropSourceHeight());
    const float X = float(framing->getCropOriginX());
    const float Y = float(framing->getCropOriginY());
    const float w = float(framing->getCropWidth());
    const float h = float(framing->getCropHeight());
    // Left and top are the origin's share of the source; right and bottom are what remains beyond
    // the cropped rectangle. With a source width of 1920, an origin of 192 and a crop width of
    // 1536, left is 192 / 1920 = 10 percent and right is (1920 - 1728) / 1920 = 10 percent.
    effect.appendChild(createCropParameterNode(doc, QStringLiteral("left"), cropPercent(X, W)));
    effect.appendChild(createCropParameterNode(doc, QStringLiteral("top"), cropPercent(Y, H)));
    effect.appendChild(createCropParameterNode(doc, QStringLiteral("right"), cropPercent(W - (X + w), W)));
    effect.appendChild(createCropParameterNode(doc, QStringLiteral("bottom"), cropPercent(H - (Y + h), H)));
    return effect;
}

QDomElement XMLFileExporter::createFlopParameterNode(QDomDocument& doc,
                                                     boost::shared_ptr<ClipFramingSettings> framing)
{
    return listParameter(doc, QStringLiteral("flop"), QStringLiteral("Flop"), flopTexts, flopValue(*framing));
}

QDomElement XMLFileExporter::createRotationParameterNode(QDomDocument& doc,
                                                         boost::shared_ptr<ClipFramingSettings> framing)
{
    return listParameter(doc, QStringLiteral("rotateframe"), QStringLiteral("Rotate"), rotationTexts,
                         rotationValue(framing->getRotation()));
}

QDomElement XMLFileExporter::createFilterParameterNode(QDomDocument& doc)
{
    // The quality is fixed at 3, the last entry of its list; no framing setting is consulted,
    // which is why this builder takes none.
    return listParameter(doc, QStringLiteral("filterquality"), QStringLiteral("Filtering"), qualityTexts, 3);
}

QDomElement XMLFileExporter::createCropParameterNode(QDomDocument& doc, QString const& side, float percent)
{
    QDomElement parameter = doc.createElement(QStringLiteral("parameter"));
    parameter.appendChild(makeTextNode(doc, QStringLiteral("parameterid"), side));
    parameter.appendChild(makeTextNode(doc, QStringLiteral("name"), side));
    parameter.appendChild(makeTextNode(doc, QStringLiteral("valuemin"), 0));
    parameter.appendChild(makeTextNode(doc, QStringLiteral("valuemax"), 100));
    // The percentage goes out as text with up to six significant digits, 12.5 as "12.5" and a
    // third as "33.3333". Passing the number itself would pick the integer form of makeTextNode
    // and drop the fraction.
    parameter.appendChild(
        makeTextNode(doc, QStringLiteral("value"), QString::number(double(percent), 'g', 6)));
    return parameter;
}

QDomElement XMLFileExporter::createValueEntryNode(QDomDocument& doc, int value, QString const& text)
{
    QDomElement entry = doc.createElement(QStringLiteral("valueentry"));
    entry.appendChild(makeTextNode(doc, QStringLiteral("name"), text));
    entry.appendChild(makeTextNode(doc, QStringLiteral("value"), value));
    return entry;
}

} // namespace fileexport
