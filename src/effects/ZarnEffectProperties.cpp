/*
 * Moves effect parameters between the effect and three outer forms: QVariant, key bytes and
 * attributes of a session XML element. The typed templates convert through ValueForm and reach the
 * effect through bound getters and setters under the property's lock. Loading parses attribute
 * text and hands it to the setter; for a missing number or switch the current value stands in. The
 * unreadableValue methods look at the same attributes without touching the effect, so that text
 * which loading would turn into 0 or false can be reported. The factories at the end pair the
 * kinds with default XML functions unless the caller supplies others.
 */
#include "effects/ZarnEffectProperties.h"

#include "core/Logger.h"
#include "effects/EffectKeyBytes.h"
#include "effects/ZarnXML.h"

#include <boost/make_shared.hpp>

#include <cmath>
#include <cstring>

namespace ZarnEffectProperties {

namespace {

using PossibleValues = ZarnEffectPropertyPossibleValues;

// A null name becomes empty text, because the log calls format it with %s, which must not get a
// null pointer.
char const* elementName(ZarnXML::TiXmlElement const* element)
{
    return element->Name() ? element->Name() : "";
}

// The attribute as a float, 0 for text that is not a number; the default, logged, when it is missing.
float getFloatValue(ZarnXML::TiXmlElement const* element, QString const& name, float fallback)
{
    // A null result means the attribute is missing, which is kept apart from text that is present
    // but does not parse: only the first case uses the fallback and logs.
    char const* text = ZarnXML::attribute(element, name);
    if (!text) {
        Logger::Instance().log(Logger::LevelWarning,
                               "Unable to find %s attribute of %s element in XML, using default value of %f",
                               name.toUtf8().constData(), elementName(element), double(fallback));
        return fallback;
    }
    return QString::fromUtf8(text).toFloat();
}

// The switch as ZarnXML::parseFlag reads it, else false; the default, logged, when the attribute is missing.
bool getBoolValue(ZarnXML::TiXmlElement const* element, QString const& name, bool fallback)
{
    char const* text = ZarnXML::attribute(element, name);
    if (!text) {
        Logger::Instance().log(Logger::LevelWarning,
                               "Unable to find %s attribute of %s element in XML, using default value of %d",
                               name.toUtf8().constData(), elementName(element), fallback ? 1 : 0);
        return fallback;
    }
    // Starts as false so that text parseFlag does not recognise has a defined result.
    bool value = false;
    ZarnXML::parseFlag(QString::fromUtf8(text), value);
    return value;
}

// What the loaders above would read as 0, false or a default in place of the text: said in words.
QString unreadable(ZarnXML::TiXmlElement const* element, QString const& name, char const* kind)
{
    char const* text = ZarnXML::attribute(element, name);
    // A missing attribute is not reported here, since the loaders handle it with a default and a
    // log line.
    if (!text)
        return {};
    QString const value = QString::fromUtf8(text);
    bool ok = false;
    // The kind does two jobs: it selects the test and it ends the message. Any text other than the
    // two compared here is tested as a switch, so a new numeric kind needs its own branch.
    if (std::strcmp(kind, "a number") == 0) {
        float const number = value.toFloat(&ok);
        // toFloat accepts texts such as "nan", so a successful parse must also be finite to count
        // as a number.
        ok = ok && std::isfinite(number);
    } else if (std::strcmp(kind, "a whole number") == 0)
        value.toInt(&ok, 10);
    else {
        bool flag = false;
        ok = ZarnXML::parseFlag(value, flag);
    }
    // An empty string means there is nothing to report. For "abc" under the key gain the result
    // reads: the value "abc" of gain is not a number. The three-argument arg() replaces all
    // markers in one pass, so a marker inside the attribute's own text stays as it is.
    return ok ? QString()
              : QStringLiteral("the value \"%1\" of %2 is not %3").arg(value, name, QLatin1String(kind));
}

// Writes the words that both the bool property and the enabled switch use, so the two are stored
// alike.
void setBoolAttribute(ZarnXML::TiXmlElement* element, QString const& name, bool value)
{
    ZarnXML::setAttribute(element, name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

// The variant and key forms of each typed kind's value.
template <typename T> struct ValueForm;

// A variant that cannot be converted becomes 0, because toFloat gives 0 on failure.
template <> struct ValueForm<float>
{
    static QVariant toVariant(float value) { return QVariant(value); }
    static float fromVariant(QVariant const& value) { return value.toFloat(); }
    static void appendKey(QByteArray& key, float value) { EffectKeyBytes::appendFloat(key, value); }
};

// As with floats, an inconvertible variant becomes 0.
template <> struct ValueForm<int>
{
    static QVariant toVariant(int value) { return QVariant(value); }
    static int fromVariant(QVariant const& value) { return value.toInt(); }
    static void appendKey(QByteArray& key, int value) { EffectKeyBytes::appendInt(key, value); }
};

// The key takes one byte, 1 or 0, so both states add the same length to it.
template <> struct ValueForm<bool>
{
    static QVariant toVariant(bool value) { return QVariant(value); }
    static bool fromVariant(QVariant const& value) { return value.toBool(); }
    static void appendKey(QByteArray& key, bool value) { key.append(value ? '\x01' : '\x00'); }
};

// A list travels as a QVariantList with one float variant per element, in order, so code that sees
// only QVariant can read it without knowing the vector type.
template <> struct ValueForm<FloatList>
{
    static QVariant toVariant(FloatList const& values)
    {
        QVariantList list;
        for (float v : values)
            list.append(QVariant(v));
        return QVariant(list);
    }
    static FloatList fromVariant(QVariant const& value)
    {
        FloatList values;
        // A variant that holds no list yields an empty one here, and the setter is then called
        // with an empty vector.
        for (QVariant const& element : value.toList())
            values.push_back(element.toFloat());
        return values;
    }
    static void appendKey(QByteArray& key, FloatList const& values)
    {
        // Only the values go into the key, in list order; an empty list adds nothing.
        for (float v : values)
            EffectKeyBytes::appendFloat(key, v);
    }
};

} // namespace

// Converts first and then calls the virtual setValueInternal, so the write lock is held for the
// bound setter but not for the conversion.
template <typename T, typename Getter, typename Setter>
void TypedProperty<T, Getter, Setter>::setValue(QVariant const& value)
{
    setValueInternal(ValueForm<T>::fromVariant(value));
}

// getValueInternal returns a copy taken under the read lock; the variant is built after the lock
// is released.
template <typename T, typename Getter, typename Setter>
QVariant TypedProperty<T, Getter, Setter>::getValue() const
{
    return ValueForm<T>::toVariant(getValueInternal());
}

// Needs no lock, because the default is stored at construction and not changed afterwards.
template <typename T, typename Getter, typename Setter>
QVariant TypedProperty<T, Getter, Setter>::getDefaultValue() const
{
    return ValueForm<T>::toVariant(this->m_default);
}

// Built from the value at the time of the call, not from a cached copy, so it follows changes the
// effect makes to the parameter by itself.
template <typename T, typename Getter, typename Setter>
QByteArray TypedProperty<T, Getter, Setter>::getKey() const
{
    QByteArray key;
    ValueForm<T>::appendKey(key, getValueInternal());
    return key;
}

// These instantiations must stay below the member definitions and the ValueForm specialisations
// they use. ValueForm is local to this source, so other sources cannot instantiate the members
// themselves. A new value type needs a specialisation, a line here and the matching extern line in
// the header.
template class TypedProperty<float, FloatGetter, FloatSetter>;
template class TypedProperty<FloatList, FloatListGetter, FloatListSetter>;
template class TypedProperty<int, IntGetter, IntSetter>;
template class TypedProperty<bool, BoolGetter, BoolSetter>;

// The base constructor calls the getter for the default value, so the getter must already work
// when the property is made.
FloatProperty::FloatProperty(QString const& name, QString const& keyName, PossibleValues const& values,
                             FloatSetter const& setter, FloatGetter const& getter, FloatXml::Save const& save,
                             FloatXml::Load const& load)
    : TypedProperty(name, keyName, values, setter, getter, save, load)
{
}

FloatEnableableProperty::FloatEnableableProperty(QString const& name, QString const& keyName,
                                                 PossibleValues const& values, FloatSetter const& setter,
                                                 FloatGetter const& getter, BoolSetter const& enableSetter,
                                                 BoolGetter const& enableGetter, FloatXml::Save const& save,
                                                 FloatXml::Load const& load)
    : FloatProperty(name, keyName, values, setter, getter, save, load), m_enableSetter(enableSetter),
      m_enableGetter(enableGetter)
{
}

// Writes two attributes: with the key amount, a value of 0.5 that is switched on gives
// amount="0.5" and amount_enabled="true" when the default save function is used. The base call has
// released the lock before isEnabled() takes it again.
void FloatEnableableProperty::saveSessionData(ZarnXML::TiXmlElement* element)
{
    FloatProperty::saveSessionData(element);
    setBoolAttribute(element, m_keyName + QStringLiteral("_enabled"), isEnabled());
}

// Value first, then switch, each under its own lock, since the lock cannot be taken twice by one
// thread. A missing switch attribute is logged and leaves the present state, so an element that
// holds only the value does not turn the parameter off.
void FloatEnableableProperty::loadSessionData(ZarnXML::TiXmlElement* element)
{
    FloatProperty::loadSessionData(element);
    setEnabled(getBoolValue(element, m_keyName + QStringLiteral("_enabled"), isEnabled()));
}

// Looks at the attribute named by the key name, whatever load function the property was given.
QString FloatProperty::unreadableValue(ZarnXML::TiXmlElement const* element) const
{
    return unreadable(element, m_keyName, "a number");
}

// Reports one problem at a time: the switch is examined only when the number is readable or
// missing.
QString FloatEnableableProperty::unreadableValue(ZarnXML::TiXmlElement const* element) const
{
    QString const value = FloatProperty::unreadableValue(element);
    return value.isEmpty() ? unreadable(element, m_keyName + QStringLiteral("_enabled"), "true or false")
                           : value;
}

// Uses the same lock as the value, so the effect never sees a value call and a switch call from
// this property at once.
void FloatEnableableProperty::setEnabled(bool enabled)
{
    QWriteLocker locker(&m_lock);
    m_enableSetter(enabled);
}

bool FloatEnableableProperty::isEnabled() const
{
    QReadLocker locker(&m_lock);
    return m_enableGetter();
}

// The default is the whole list the getter returns at construction.
FloatListProperty::FloatListProperty(QString const& name, QString const& keyName,
                                     PossibleValues const& values, FloatListSetter const& setter,
                                     FloatListGetter const& getter, FloatListXml::Save const& save,
                                     FloatListXml::Load const& load)
    : TypedProperty(name, keyName, values, setter, getter, save, load)
{
}

// Checks key0, key1 and so on up to the length of the effect's current list and stops at the first
// unreadable entry. With an empty list nothing is checked.
QString FloatListProperty::unreadableValue(ZarnXML::TiXmlElement const* element) const
{
    // The read lock is held only while the list is fetched; the XML is examined without it.
    std::size_t const count = getBound().size();
    for (std::size_t i = 0; i < count; ++i)
        if (QString const value = unreadable(element, m_keyName + QString::number(i), "a number");
            !value.isEmpty())
            return value;
    return {};
}

// A text such as "1.5" is reported, because it does not parse as a whole number.
QString IntProperty::unreadableValue(ZarnXML::TiXmlElement const* element) const
{
    return unreadable(element, m_keyName, "a whole number");
}

IntProperty::IntProperty(QString const& name, QString const& keyName, PossibleValues const& values,
                         IntSetter const& setter, IntGetter const& getter, IntXml::Save const& save,
                         IntXml::Load const& load)
    : TypedProperty(name, keyName, values, setter, getter, save, load)
{
}

// The save and load functions are left empty, and calling an empty boost::function throws. The
// overrides of saveSessionData and loadSessionData below therefore must not fall back to the base
// versions.
BoolProperty::BoolProperty(QString const& name, QString const& keyName, PossibleValues const& values,
                           BoolSetter const& setter, BoolGetter const& getter)
    : TypedProperty(name, keyName, values, setter, getter, Save(), Load())
{
}

// Takes the read lock inside getValueInternal() and has released it by the time the attribute is
// written.
void BoolProperty::saveSessionData(ZarnXML::TiXmlElement* element)
{
    setBoolAttribute(element, m_keyName, getValueInternal());
}

void BoolProperty::loadSessionData(ZarnXML::TiXmlElement* element)
{
    // The current value is read, and its read lock released, before setValue asks for the write
    // lock. Holding one lock across the whole line would deadlock.
    setValue(QVariant(getBoolValue(element, m_keyName, getValueInternal())));
}

QString BoolProperty::unreadableValue(ZarnXML::TiXmlElement const* element) const
{
    return unreadable(element, m_keyName, "true or false");
}

StringProperty::StringProperty(QString const& name, QString const& keyName, PossibleValues const& values,
                               StringSetter const& setter, StringGetter const& getter,
                               StringXml::Save const& save, StringXml::Load const& load)
    : BoundProperty(name, keyName, values, setter, getter, save, load)
{
}

// Converts under the write lock, because the converted text is stored in a member that the lock
// protects. The setter receives that member by reference.
void StringProperty::setValue(QVariant const& value)
{
    QWriteLocker locker(&m_lock);
    m_lastValueSet = value.toString();
    m_setter(m_lastValueSet);
}

// The returned variant owns its text, so it stays valid after the lock is released.
QVariant StringProperty::getValue() const
{
    QReadLocker locker(&m_lock);
    return QVariant(m_getter());
}

EditableStringProperty::EditableStringProperty(QString const& name, QString const& keyName,
                                               StringSetter const& setter, StringGetter const& getter,
                                               StringXml::Save const& save, StringXml::Load const& load)
    : StringProperty(name, keyName, PossibleValues::makeEditableString(), setter, getter, save, load)
{
}

FileChooserProperty::FileChooserProperty(QString const& name, QString const& keyName,
                                         StringSetter const& setter, StringGetter const& getter,
                                         StringXml::Save const& save, StringXml::Load const& load)
    : StringProperty(name, keyName, PossibleValues::makeFileChooser(), setter, getter, save, load)
{
}

// Has no bound functions: the property itself holds the text.
StaticStringProperty::StaticStringProperty(QString const& text)
    : UnboundProperty(PossibleValues::makeStaticLabel()), m_text(text)
{
}

// The lock guards the text itself here, so a panel may read it while another thread replaces it.
void StaticStringProperty::setValue(QVariant const& value)
{
    QWriteLocker locker(&m_lock);
    m_text = value.toString();
}

QVariant StaticStringProperty::getValue() const
{
    QReadLocker locker(&m_lock);
    return QVariant(m_text);
}

// The possible values carry just the Function kind, with both lists empty, since an action has
// nothing to choose from.
FunctionProperty::FunctionProperty(QString const& name, boost::function<void()> const& function)
    : UnboundProperty(PossibleValues(PossibleValues::Function, {}, {})), m_name(name), m_function(function)
{
}

// A value that converts to false does nothing. The function runs in the calling thread before
// setValue returns, and no lock of this property is held, so it may set other properties. An empty
// function throws when called.
void FunctionProperty::setValue(QVariant const& value)
{
    if (value.toBool())
        m_function();
}

// The default XML functions take no lock: saveSessionData and loadSessionData already hold it when
// they call them. They must use the getter and setter directly and not go back through the
// property. Six significant digits are written, so 0.123456789 is stored as 0.123457.
void SaveFloatXmlDefault(FloatGetter const& getter, QString const& keyName, ZarnXML::TiXmlElement* element)
{
    ZarnXML::setAttribute(element, keyName, QString::number(double(getter()), 'g', 6));
}

// The getter runs even when the attribute exists, because its result is passed as the fallback.
// The setter is called in every case; with a missing attribute it gets the current value again.
void LoadFloatXmlDefault(FloatGetter const& getter, FloatSetter const& setter, QString const& keyName,
                         ZarnXML::TiXmlElement* element)
{
    setter(getFloatValue(element, keyName, getter()));
}

void SaveFloatListXmlDefault(FloatListGetter const& getter, QString const& keyName,
                             ZarnXML::TiXmlElement* element)
{
    // One copy is taken so that the length and the values belong to the same state.
    FloatList const values = getter();
    for (std::size_t i = 0; i < values.size(); ++i) {
        ZarnXML::setAttribute(element, keyName + QString::number(i),
                              QString::fromStdString(ZarnXML::formatGeneral(double(values[i]))));
    }
}

// The current list decides the length: with {1, 2, 3} and the key gain, gain0, gain1 and gain2 are
// read and a gain3 is ignored. If gain1 is missing, its entry stays 2. The setter is called once
// with the complete list, so the effect does not see a half-loaded one.
void LoadFloatListXmlDefault(FloatListGetter const& getter, FloatListSetter const& setter,
                             QString const& keyName, ZarnXML::TiXmlElement* element)
{
    FloatList const current = getter();
    FloatList values(current.size());
    for (std::size_t i = 0; i < current.size(); ++i)
        values[i] = getFloatValue(element, keyName + QString::number(i), current[i]);
    setter(values);
}

void SaveIntXmlDefault(IntGetter const& getter, QString const& keyName, ZarnXML::TiXmlElement* element)
{
    ZarnXML::setAttribute(element, keyName, QString::number(getter()));
}

// Has its own missing-attribute branch, which logs the current value as a whole number and hands
// it back to the setter.
void LoadIntXmlDefault(IntGetter const& getter, IntSetter const& setter, QString const& keyName,
                       ZarnXML::TiXmlElement* element)
{
    char const* text = ZarnXML::attribute(element, keyName);
    if (!text) {
        int const current = getter();
        Logger::Instance().log(Logger::LevelWarning,
                               "Unable to find %s attribute of %s element in XML, using default value of %d",
                               keyName.toUtf8().constData(), elementName(element), current);
        setter(current);
        return;
    }
    // Base 10 is fixed, so "010" is ten and not octal. Text that does not parse gives 0.
    setter(QString::fromUtf8(text).toInt(nullptr, 10));
}

void SaveStringXmlDefault(StringGetter const& getter, QString const& keyName, ZarnXML::TiXmlElement* element)
{
    ZarnXML::setAttribute(element, keyName, getter());
}

// Unlike the numeric kinds, a missing attribute clears the text instead of keeping the current
// one, so the getter is unused. It stays in the signature because StringXml::Load passes it.
void LoadStringXmlDefault(StringGetter const&, StringSetter const& setter, QString const& keyName,
                          ZarnXML::TiXmlElement* element)
{
    char const* text = ZarnXML::attribute(element, keyName);
    if (!text) {
        Logger::Instance().log(Logger::LevelWarning, "Unable to find %s attribute of %s element in XML.",
                               keyName.toUtf8().constData(), elementName(element));
        setter(QString());
        return;
    }
    setter(QString::fromUtf8(text));
}

// Forwards to the overload that takes XML functions, so the object is built in one place for both
// forms.
PropertyPtr makeFloatProperty(QString const& name, QString const& keyName, PossibleValues const& values,
                              FloatSetter const& setter, FloatGetter const& getter)
{
    return makeFloatProperty(&SaveFloatXmlDefault, &LoadFloatXmlDefault, name, keyName, values, setter,
                             getter);
}

// The extra pair of switch functions leads to the enableable kind instead of the plain one.
PropertyPtr makeFloatProperty(QString const& name, QString const& keyName, PossibleValues const& values,
                              FloatSetter const& setter, FloatGetter const& getter,
                              BoolSetter const& enableSetter, BoolGetter const& enableGetter)
{
    return makeFloatProperty(&SaveFloatXmlDefault, &LoadFloatXmlDefault, name, keyName, values, setter,
                             getter, enableSetter, enableGetter);
}

// Callers get the base interface through a shared pointer; the concrete type is chosen here.
PropertyPtr makeFloatProperty(FloatXml::Save const& save, FloatXml::Load const& load, QString const& name,
                              QString const& keyName, PossibleValues const& values, FloatSetter const& setter,
                              FloatGetter const& getter)
{
    return boost::make_shared<FloatProperty>(name, keyName, values, setter, getter, save, load);
}

// The arguments change order on the way: the constructor wants the switch functions before the XML
// functions, while this factory takes the XML functions first.
PropertyPtr makeFloatProperty(FloatXml::Save const& save, FloatXml::Load const& load, QString const& name,
                              QString const& keyName, PossibleValues const& values, FloatSetter const& setter,
                              FloatGetter const& getter, BoolSetter const& enableSetter,
                              BoolGetter const& enableGetter)
{
    return boost::make_shared<FloatEnableableProperty>(name, keyName, values, setter, getter, enableSetter,
                                                       enableGetter, save, load);
}

// Uses numbered attributes for the entries; a list that needs another layout must use the overload
// below.
PropertyPtr makeFloatListProperty(QString const& name, QString const& keyName, PossibleValues const& values,
                                  FloatListSetter const& setter, FloatListGetter const& getter)
{
    return makeFloatListProperty(&SaveFloatListXmlDefault, &LoadFloatListXmlDefault, name, keyName, values,
                                 setter, getter);
}

// The supplied functions replace how the list is saved and loaded, but unreadableValue still
// checks the numbered names.
PropertyPtr makeFloatListProperty(FloatListXml::Save const& save, FloatListXml::Load const& load,
                                  QString const& name, QString const& keyName, PossibleValues const& values,
                                  FloatListSetter const& setter, FloatListGetter const& getter)
{
    return boost::make_shared<FloatListProperty>(name, keyName, values, setter, getter, save, load);
}

PropertyPtr makeIntProperty(QString const& name, QString const& keyName, PossibleValues const& values,
                            IntSetter const& setter, IntGetter const& getter)
{
    return makeIntProperty(&SaveIntXmlDefault, &LoadIntXmlDefault, name, keyName, values, setter, getter);
}

// A supplied load function must call the setter itself, since loadSessionData does nothing with
// the value afterwards.
PropertyPtr makeIntProperty(IntXml::Save const& save, IntXml::Load const& load, QString const& name,
                            QString const& keyName, PossibleValues const& values, IntSetter const& setter,
                            IntGetter const& getter)
{
    return boost::make_shared<IntProperty>(name, keyName, values, setter, getter, save, load);
}

// There is no form with XML functions, because the bool kind reads and writes its attribute
// itself.
PropertyPtr makeBoolProperty(QString const& name, QString const& keyName, PossibleValues const& values,
                             BoolSetter const& setter, BoolGetter const& getter)
{
    return boost::make_shared<BoolProperty>(name, keyName, values, setter, getter);
}

// Passes no possible values; the class supplies the editable-text kind itself.
PropertyPtr makeEditableStringProperty(QString const& name, QString const& keyName,
                                       StringSetter const& setter, StringGetter const& getter)
{
    return boost::make_shared<EditableStringProperty>(name, keyName, setter, getter, &SaveStringXmlDefault,
                                                      &LoadStringXmlDefault);
}

// Saved and loaded exactly like an editable text; only the possible values differ.
PropertyPtr makeFileChooserProperty(QString const& name, QString const& keyName, StringSetter const& setter,
                                    StringGetter const& getter)
{
    return boost::make_shared<FileChooserProperty>(name, keyName, setter, getter, &SaveStringXmlDefault,
                                                   &LoadStringXmlDefault);
}

// The text is the whole state, so there is no key name or function to pass.
PropertyPtr makeStaticStringProperty(QString const& text)
{
    return boost::make_shared<StaticStringProperty>(text);
}

// The function is not run here, only stored until setValue gets true.
PropertyPtr makeFunctionProperty(QString const& name, boost::function<void()> const& function)
{
    return boost::make_shared<FunctionProperty>(name, function);
}

} // namespace ZarnEffectProperties
