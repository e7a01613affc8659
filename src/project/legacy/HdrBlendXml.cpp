/*
 * Converts HDR blends between the project document and HdrBlendSettings objects, each with a bias
 * and a mode. Loading returns them by document name, and saving takes the reverse map from object
 * to name. The mode is stored as text, so the string conversions of HdrBlendSettings decide
 * whether a saved mode is recognised again.
 */
#include "project/legacy/HdrBlendXml.h"

#include "effects/HdrBlendSettings.h"
#include "project/legacy/FramingXml.h"
#include "project/legacy/TypedValueXml.h"
#include "project/legacy/XmlHelpers.h"

#include <QDomDocument>

namespace HdrBlendXml {

QMap<QString, boost::shared_ptr<HdrBlendSettings>> load(QDomDocument const& document)
{
    QMap<QString, boost::shared_ptr<HdrBlendSettings>> blends;
    const QDomElement section =
        XmlHelpers::firstElementOf(document.documentElement(), QStringLiteral("HdrBlends"));
    if (section.isNull())
        return blends;
    for (QDomElement const& entry :
         XmlHelpers::toElements(section.elementsByTagName(QStringLiteral("HdrBlend")))) {
        auto blend = boost::shared_ptr<HdrBlendSettings>(new HdrBlendSettings);
        // Other tags are ignored, and a missing "Bias" or "Mode" leaves the constructor's value in
        // place.
        for (QDomElement const& child : XmlHelpers::toElements(entry.childNodes())) {
            if (child.tagName() == QLatin1String("Bias"))
                blend->setBias(TypedValueXml::readFloat(child));
            else if (child.tagName() == QLatin1String("Mode"))
                blend->setHdrSetting(
                    HdrBlendSettings::GetHdrSettingFromString(TypedValueXml::readString(child)));
        }
        // A later entry with the same name replaces the earlier one.
        blends.insert(entry.attribute(QStringLiteral("name")), blend);
    }
    return blends;
}

void save(QDomDocument& document, QMap<boost::shared_ptr<HdrBlendSettings>, QString> const& blends)
{
    // Without blends no section is created, and load answers a missing section with an empty map.
    if (blends.isEmpty())
        return;
    QDomElement section = document.createElement(QStringLiteral("HdrBlends"));
    for (auto it = blends.constBegin(); it != blends.constEnd(); ++it) {
        // A null key has no settings to read, so its name does not reach the document.
        if (!it.key())
            continue;
        QDomElement element = document.createElement(QStringLiteral("HdrBlend"));
        element.setAttribute(QStringLiteral("name"), it.value());
        element.appendChild(
            TypedValueXml::createFloatElement(document, QStringLiteral("Bias"), it.key()->getBias()));
        element.appendChild(FramingXml::createStringElement(
            document, QStringLiteral("Mode"),
            HdrBlendSettings::GetHdrSettingString(it.key()->getHdrSetting())));
        section.appendChild(element);
    }
    document.documentElement().appendChild(section);
}

} // namespace HdrBlendXml
