/*
 * Exposes CDL settings as properties and gives the numeric ones their own session XML. Slope,
 * offset and power are lists of three that share one SOPNode, while saturation is a single number
 * in a SATNode, both under a common ColorCorrection element. The save and load functions are
 * static and reach the effect only through the getter and setter they are given. unreadableValue()
 * checks the same elements without changing the effect, so a caller can learn of bad text that
 * loading would pass over silently.
 */
#include "effects/ZarnImageCDLEffect.h"

#include "effects/ZarnXML.h"

#include <QStringList>

#include <cmath>
#include <vector>

#include <boost/make_shared.hpp>

using namespace ZarnEffectProperties;
using PossibleValues = ZarnEffectPropertyPossibleValues;

namespace {

char const* const ColorCorrection = "ColorCorrection";

// Two decimals with a point, whatever the locale.
QString fixed2(float value)
{
    // QString::number ignores the locale, so 1.5 gives "1.50" even where a comma is usual; a comma
    // would not read back through toFloat().
    return QString::number(double(value), 'f', 2);
}

// "cdl_slope" gives "Slope", "cdl_offset" "Offset", "cdl_power" "Power".
QByteArray listElementName(QString const& keyName)
{
    if (keyName == QLatin1String("cdl_offset"))
        return "Offset";
    if (keyName == QLatin1String("cdl_power"))
        return "Power";
    // Any other key lands here, so a new list property needs a branch of its own or it would share
    // the Slope element.
    return "Slope";
}

// The node ("SOPNode" or "SATNode") under ColorCorrection, made with its parents when missing.
ZarnXML::TiXmlElement* nodeForSaving(ZarnXML::TiXmlElement* root, char const* nodeName)
{
    // The properties save one by one into the same root, so each must find what an earlier one
    // made. If slope comes first, it creates ColorCorrection and SOPNode, offset and power reuse
    // both, and saturation adds only a SATNode.
    ZarnXML::TiXmlElement* correction = root->FirstChildElement(ColorCorrection);
    if (!correction) {
        correction = root->GetDocument()->NewElement(ColorCorrection);
        correction->SetAttribute("id", "");
        correction->InsertEndChild(root->GetDocument()->NewElement(nodeName));
        root->InsertEndChild(correction);
    }
    ZarnXML::TiXmlElement* node = correction->FirstChildElement(nodeName);
    // Reached without a node only when ColorCorrection already existed with other children, since
    // a new one gets its node above.
    if (!node)
        node = correction->InsertNewChildElement(nodeName);
    return node;
}

void appendValueElement(ZarnXML::TiXmlElement* node, char const* name, QString const& text)
{
    // Adds an element without looking for one of that name, so the root must not hold saved values
    // yet; findValueElement() reads the first match.
    ZarnXML::TiXmlElement* element = node->InsertNewChildElement(name);
    element->InsertNewText(text.toUtf8().constData());
}

// ColorCorrection/<nodeName>/<name> below the root, or null where any step is missing.
ZarnXML::TiXmlElement* findValueElement(ZarnXML::TiXmlElement* root, char const* nodeName, char const* name)
{
    ZarnXML::TiXmlElement* correction = root->FirstChildElement(ColorCorrection);
    ZarnXML::TiXmlElement* node = correction ? correction->FirstChildElement(nodeName) : nullptr;
    return node ? node->FirstChildElement(name) : nullptr;
}

// The whole text as one number.
bool toFloat(QString const& text, float& value)
{
    bool ok = false;
    // The result goes to the caller only on success; on failure value keeps what it held.
    float const converted = text.toFloat(&ok);
    if (ok)
        value = converted;
    return ok;
}

} // namespace

ZarnImageCDLEffect::ZarnImageCDLEffect() : ZarnImageEffectBase(ClassId, Name, QStringLiteral("cdl"))
{
    // The path and the id are made without save and load functions, unlike the four numeric
    // properties below.
    addProperty(makeFileChooserProperty(
        QStringLiteral("CDL Path"), QStringLiteral("cdl_path"),
        [this](QString const& path) { setCdlPath(path); }, [this] { return cdlPath(); }));
    addProperty(makeEditableStringProperty(
        QStringLiteral("CCID"), QStringLiteral("ccid"), [this](QString const& id) { setCCID(id); },
        [this] { return ccid(); }));
    // makeNull() gives no bounds, so nothing in the description limits the numbers. The key name
    // selects the XML element in listElementName().
    addProperty(makeFloatListProperty(
        &saveXMLList, &loadXMLList, QStringLiteral("CDL Slope"), QStringLiteral("cdl_slope"),
        PossibleValues::makeNull(), [this](FloatList const& v) { setSlope(v); }, [this] { return slope(); }));
    addProperty(makeFloatListProperty(
        &saveXMLList, &loadXMLList, QStringLiteral("CDL Offset"), QStringLiteral("cdl_offset"),
        PossibleValues::makeNull(), [this](FloatList const& v) { setOffset(v); },
        [this] { return offset(); }));
    addProperty(makeFloatListProperty(
        &saveXMLList, &loadXMLList, QStringLiteral("CDL Power"), QStringLiteral("cdl_power"),
        PossibleValues::makeNull(), [this](FloatList const& v) { setPower(v); }, [this] { return power(); }));
    addProperty(makeFloatProperty(
        &saveXML, &loadXML, QStringLiteral("CDL Saturation"), QStringLiteral("cdl_saturation"),
        PossibleValues::makeNull(), [this](float v) { setSaturation(v); }, [this] { return saturation(); }));
}

boost::shared_ptr<ZarnImageEffect> ZarnImageCDLEffect::create() const
{
    return boost::make_shared<ZarnImageCDLEffect>();
}

QString ZarnImageCDLEffect::unreadableValue(QByteArray const& data) const
{
    ZarnXML::Document document;
    ZarnXML::TiXmlElement* root = document.parse(data) ? document.FirstChildElement("cdl") : nullptr;
    if (!root)
        return {};
    // Known before the loop, because a missing element matters only when its SOPNode exists:
    // without the node loading uses the neutral values for all three.
    ZarnXML::TiXmlElement const* correction = root->FirstChildElement(ColorCorrection);
    bool const hasSop = correction && correction->FirstChildElement("SOPNode");
    struct Text
    {
        char const* node;
        char const* name;
        int count;
    };
    // Checked in this order, and the first problem found is the one reported.
    for (Text const& text : {Text{"SOPNode", "Slope", 3}, Text{"SOPNode", "Offset", 3},
                             Text{"SOPNode", "Power", 3}, Text{"SATNode", "Saturation", 1}}) {
        ZarnXML::TiXmlElement const* element = findValueElement(root, text.node, text.name);
        // A slope-offset-power node holds all three; one missing would be taken as its default.
        if (!element && text.count == 3 && hasSop)
            return QStringLiteral("the CDL holds no %1").arg(QLatin1String(text.name));
        // Only a missing saturation, or a CDL without a SOPNode, gets here; loading has defaults
        // for both.
        if (!element)
            continue;
        // Sized to the expected count because the reader fills it through a raw pointer. The
        // numbers are then dropped; only the message counts, and an empty one means that the text
        // was read.
        std::vector<float> numbers(std::size_t(text.count));
        QString const why = ZarnXML::readCdlNumbers(QString::fromUtf8(element->GetText() ? element->GetText() : ""),
                                                    QLatin1String(text.name), text.count, numbers.data());
        if (!why.isEmpty())
            return why;
    }
    return {};
}

void ZarnImageCDLEffect::saveXML(FloatGetter const& getter, QString const&, ZarnXML::TiXmlElement* root)
{
    appendValueElement(nodeForSaving(root, "SATNode"), "Saturation", fixed2(getter()));
}

void ZarnImageCDLEffect::loadXML(FloatGetter const&, FloatSetter const& setter, QString const&,
                                 ZarnXML::TiXmlElement* root)
{
    // Saturation 1 leaves colours unchanged. It is set when the element or its text is missing and
    // when the text is no number, so an earlier value never survives loading.
    float value = 1.0f;
    ZarnXML::TiXmlElement* element = findValueElement(root, "SATNode", "Saturation");
    if (element && element->GetText() && !toFloat(QString::fromUtf8(element->GetText()), value))
        value = 1.0f;
    setter(value);
}

void ZarnImageCDLEffect::saveXMLList(FloatListGetter const& getter, QString const& keyName,
                                     ZarnXML::TiXmlElement* root)
{
    // Writers take the first three values; every setter is given three.
    FloatList values = getter();
    // Guarantees that indexes 0 to 2 exist: {1.2, 0.9} is written as "1.20 0.90 0.00", and a
    // fourth value is dropped.
    values.resize(3, 0.0f);
    appendValueElement(
        nodeForSaving(root, "SOPNode"), listElementName(keyName).constData(),
        QStringLiteral("%1 %2 %3").arg(fixed2(values[0]), fixed2(values[1]), fixed2(values[2])));
}

void ZarnImageCDLEffect::loadXMLList(FloatListGetter const&, FloatListSetter const& setter,
                                     QString const& keyName, ZarnXML::TiXmlElement* root)
{
    QByteArray const name = listElementName(keyName);
    ZarnXML::TiXmlElement* element = findValueElement(root, "SOPNode", name.constData());
    if (!element) {
        // The neutral values: slope 1, offset 0 and power 1 leave a colour as it is. Setting them
        // clears whatever the effect held before.
        float const identity = name == "Offset" ? 0.0f : 1.0f;
        setter(FloatList(3, identity));
        return;
    }
    FloatList values(3);
    // A message means that the text did not read as three numbers. The setter is then not called
    // and the current values stay, unlike the missing element above, which resets them. An element
    // without text goes through the same check as an empty string.
    if (!ZarnXML::readCdlNumbers(QString::fromUtf8(element->GetText() ? element->GetText() : ""),
                                 QString::fromLatin1(name), 3, values.data())
             .isEmpty())
        return;
    setter(values);
}
