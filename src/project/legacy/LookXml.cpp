/*
 * Converts looks between the project document and LookSettings objects. Each "Look" element has an
 * "ImageProcessing" part, where the tag is the setting's name, and an "Effects" part with the
 * ordered effects. Loading fills a new look from both parts and files it under its name; saving
 * builds the same structure and can leave the effects out. Curves use numbered attributes, while
 * other settings use a single "value".
 */
#include "project/legacy/LookXml.h"

#include "effects/ZarnImageEffectFactory.h"
#include "project/legacy/XmlHelpers.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>

namespace {

// The type text decides the attribute layout on both reading and writing, so the two sides share
// this constant.
const QString kFloatListType = QStringLiteral("float_list");

// The "v%1" values of a curve, as many as "count" says (within the cap); indices without an attribute
// stay empty. Only the attributes present are visited, so a huge count costs nothing.
QStringList readFloatList(QDomElement const& element)
{
    // A missing or unreadable "count" converts to 0 and gives an empty list.
    const int count =
        qMin(element.attribute(QStringLiteral("count")).toInt(nullptr, 10), LookXml::MaxFloatListValues);
    if (count <= 0)
        return QStringList();
    QVector<QString> values(count);
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        const QString name = attribute.name();
        // Skips "type", "count" and a bare "v", which has no index.
        if (name.size() < 2 || name.at(0) != QLatin1Char('v'))
            continue;
        bool ok = false;
        const int index = name.midRef(1).toInt(&ok, 10);
        // Only the canonical spelling of an index counts, as a look-up of "v%1" would.
        if (ok && index >= 0 && index < count && QString::number(index) == name.midRef(1))
            values[index] = attribute.value();
    }
    return values.toList();
}

void readSettings(QDomElement const& lookElement, LookSettings& look)
{
    const QDomElement processing = XmlHelpers::firstElementOf(lookElement, QStringLiteral("ImageProcessing"));
    for (QDomElement const& element : XmlHelpers::toElements(processing.childNodes())) {
        const QString type = element.attribute(QStringLiteral("type"));
        // Without a "value" attribute the list holds one empty text, so the setting still counts
        // as having a value. A curve with no count gives a list with no entries at all.
        const QStringList values = type == kFloatListType
                                       ? readFloatList(element)
                                       : QStringList{element.attribute(QStringLiteral("value"))};
        look.setSetting(type, element.tagName(), values);
    }
}

void readEffects(QDomElement const& lookElement, LookSettings& look)
{
    const QDomElement effects = XmlHelpers::firstElementOf(lookElement, QStringLiteral("Effects"));
    // The map sorts the effects by their order number, whatever their sequence in the document:
    // orders 3, 1, 2 come out as 1, 2, 3. If two effects carry the same number, the later one
    // replaces the earlier.
    QMap<int, boost::shared_ptr<ZarnImageEffect>> byOrder;
    for (QDomElement const& element : XmlHelpers::toElements(effects.childNodes())) {
        // A missing or unreadable order becomes 0, which places the effect ahead of those with
        // positive numbers.
        const int order = element.attribute(QStringLiteral("order")).toInt(nullptr, 10);
        auto effect = ZarnImageEffectFactory::createImageEffect(element.attribute(QStringLiteral("name")));
        effect->setSessionData(element.text().toUtf8());
        byOrder.insert(order, effect);
    }
    look.setImageEffects(byOrder.values());
}

// The setting must have at least one value, because the plain branch takes the first one without
// asking. save leaves out settings that have none.
QDomElement settingElement(QDomDocument& document, QString const& name, LookSettings::Setting const& setting)
{
    // The setting's name becomes the tag. The "_" in front of a disabled setting is allowed at the
    // start of an XML name, so the disabled state survives saving and loading.
    QDomElement element = document.createElement(name);
    element.setAttribute(QStringLiteral("type"), setting.type);
    if (setting.type == kFloatListType) {
        for (int i = 0; i < setting.values.size(); ++i)
            element.setAttribute(QStringLiteral("v%1").arg(i), setting.values.at(i));
        element.setAttribute(QStringLiteral("count"), QString::number(setting.values.size()));
    } else {
        element.setAttribute(QStringLiteral("value"), setting.values.first());
    }
    return element;
}

QDomElement effectsElement(QDomDocument& document, LookSettings const& look)
{
    QDomElement effects = document.createElement(QStringLiteral("Effects"));
    // Numbering restarts at 1 on each save, so gaps in a loaded document close: orders 10 and 20
    // are written back as 1 and 2.
    int order = 1;
    for (auto const& effect : look.getImageEffects()) {
        QDomElement element = document.createElement(QStringLiteral("Effect"));
        element.setAttribute(QStringLiteral("name"), effect->getClassID().toQString());
        element.setAttribute(QStringLiteral("order"), QString::number(order++));
        QByteArray data = effect->getSessionData();
        // The session data is cut at its first zero byte, as XML text cannot hold that character.
        // The bytes "ab", zero, "cd" are written as "ab". Only the local copy is shortened.
        const int zero = data.indexOf('\0');
        if (zero >= 0)
            data.truncate(zero);
        element.appendChild(document.createTextNode(QString::fromUtf8(data)));
        effects.appendChild(element);
    }
    return effects;
}

} // namespace

namespace LookXml {

QMap<QString, boost::shared_ptr<LookSettings>> load(QDomDocument const& document)
{
    QMap<QString, boost::shared_ptr<LookSettings>> looks;
    const QDomElement section =
        XmlHelpers::firstElementOf(document.documentElement(), QStringLiteral("Looks"));
    if (section.isNull())
        return looks;
    // Looks are found at any depth below the section, and a repeated name keeps the last one.
    for (QDomElement const& element :
         XmlHelpers::toElements(section.elementsByTagName(QStringLiteral("Look")))) {
        auto look = boost::shared_ptr<LookSettings>(new LookSettings);
        readSettings(element, *look);
        readEffects(element, *look);
        looks.insert(element.attribute(QStringLiteral("name")), look);
    }
    return looks;
}

void save(QDomDocument& document, QMap<boost::shared_ptr<LookSettings>, QString> const& looks,
          bool withEffects)
{
    if (looks.isEmpty())
        return;
    QDomElement section = document.createElement(QStringLiteral("Looks"));
    for (auto it = looks.constBegin(); it != looks.constEnd(); ++it) {
        if (!it.key())
            continue;
        QDomElement lookElement = document.createElement(QStringLiteral("Look"));
        lookElement.setAttribute(QStringLiteral("name"), it.value());
        QDomElement processing = document.createElement(QStringLiteral("ImageProcessing"));
        // getSettings returns a copy, so it is held in a local: the begin and end iterators must
        // come from the same container. The hash has no fixed order, so the setting elements may
        // be written in a different sequence each time.
        const QHash<QString, LookSettings::Setting> settings = it.key()->getSettings();
        for (auto setting = settings.constBegin(); setting != settings.constEnd(); ++setting) {
            if (!setting->values.isEmpty())
                processing.appendChild(settingElement(document, setting.key(), setting.value()));
        }
        lookElement.appendChild(processing);
        // Without effects the whole "Effects" element is left out, and such a look loads with an
        // empty effect list.
        if (withEffects)
            lookElement.appendChild(effectsElement(document, *it.key()));
        section.appendChild(lookElement);
    }
    document.documentElement().appendChild(section);
}

} // namespace LookXml
