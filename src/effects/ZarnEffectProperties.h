/*
 * Gives effect parameters a common interface over bound getter and setter functions, so that
 * panels, session files and cache keys can handle them without knowing the effect. BoundProperty
 * holds the functions and does the locking, TypedProperty adds conversion to QVariant and key
 * bytes, and the concrete kinds add their checks and XML details. Text properties sit directly on
 * BoundProperty, while labels and actions derive from UnboundProperty and have no effect parameter
 * behind them. Callers normally use the factories at the end and keep the shared base pointer.
 */
#pragma once

#include "effects/ZarnEffectProperty.h"

#include <QReadWriteLock>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <vector>

// The kinds of effect properties, their factories and the default session XML functions. Each bound
// property guards every call into its effect with its own (non-recursive) read-write lock, so bound
// functions must not call back into the same property.
namespace ZarnEffectProperties {

using PropertyPtr = boost::shared_ptr<ZarnEffectProperty>;
using FloatList = std::vector<float>;

using FloatSetter = boost::function<void(float)>;
using FloatGetter = boost::function<float()>;
using FloatListSetter = boost::function<void(FloatList const&)>;
using FloatListGetter = boost::function<FloatList()>;
using IntSetter = boost::function<void(int)>;
using IntGetter = boost::function<int()>;
using BoolSetter = boost::function<void(bool)>;
using BoolGetter = boost::function<bool()>;
using StringSetter = boost::function<void(QString const&)>;
using StringGetter = boost::function<QString()>;

// Session XML functions of one parameter type: save(getter, key name, element) and
// load(getter, setter, key name, element).
template <typename Getter, typename Setter> struct XmlFunctions
{
    using Save = boost::function<void(Getter const&, QString const&, ZarnXML::TiXmlElement*)>;
    using Load = boost::function<void(Getter const&, Setter const&, QString const&, ZarnXML::TiXmlElement*)>;
};

using FloatXml = XmlFunctions<FloatGetter, FloatSetter>;
using FloatListXml = XmlFunctions<FloatListGetter, FloatListSetter>;
using IntXml = XmlFunctions<IntGetter, IntSetter>;
using StringXml = XmlFunctions<StringGetter, StringSetter>;

// The machinery every bound kind shares: names, id, allowed values, bound functions, the default taken
// from the getter at construction, and the lock.
template <typename T, typename Getter, typename Setter> class BoundProperty : public ZarnEffectProperty
{
public:
    using Save = typename XmlFunctions<Getter, Setter>::Save;
    using Load = typename XmlFunctions<Getter, Setter>::Load;

    // Calls the getter at once, without the lock, so the effect's parameter must already hold its
    // default value. An effect that creates its properties before setting its members would record
    // a wrong default. An empty getter throws here.
    BoundProperty(QString const& name, QString const& keyName, ZarnEffectPropertyPossibleValues const& values,
                  Setter const& setter, Getter const& getter, Save const& save, Load const& load)
        : m_name(name), m_keyName(keyName), m_setter(setter), m_getter(getter), m_default(getter()),
          m_possibleValues(values), m_save(save), m_load(load)
    {
    }

    // The names and possible values are set at construction and not changed afterwards, so these
    // reads take no lock.
    QString getName() const override { return m_name; }
    QString getKeyName() const override { return m_keyName; }
    ZarnEffectPropertyPossibleValues getPossibleValues() const override { return m_possibleValues; }
    QVariant getMetadataValue() const override
    {
        // Metadata given with the possible values wins; an invalid variant there means none was
        // given, and the default value is used.
        QVariant const metadata = m_possibleValues.metadataValue();
        return metadata.isValid() ? metadata : getDefaultValue();
    }
    // The id stays 0 until setId is called, and it is not covered by the lock.
    int getId() const override { return m_id; }
    void setId(int id) override { m_id = id; }
    void saveSessionData(ZarnXML::TiXmlElement* element) override
    {
        // A read lock is enough because saving only calls the getter; several threads may save or
        // read together.
        QReadLocker locker(&m_lock);
        m_save(m_getter, m_keyName, element);
    }
    void loadSessionData(ZarnXML::TiXmlElement* element) override
    {
        // The write lock covers the whole load, including the getter call for the fallback, so no
        // other access through this property falls between reading the old value and setting the
        // new one. A load function that called setValue or getValue on this property would
        // deadlock.
        QWriteLocker locker(&m_lock);
        m_load(m_getter, m_setter, m_keyName, element);
    }
    // Without a switch a property always counts as enabled, and setEnabled is ignored. A kind with
    // a switch must override all three together.
    bool canBeEnabled() const override { return false; }
    void setEnabled(bool) override {}
    bool isEnabled() const override { return true; }

protected:
    // The single path by which typed values reach the setter, apart from session loading. Code
    // that already holds the lock must call m_setter directly.
    void setBound(T const& value)
    {
        QWriteLocker locker(&m_lock);
        m_setter(value);
    }
    // Returns by value, so the caller's copy stays valid once the lock is released.
    T getBound() const
    {
        QReadLocker locker(&m_lock);
        return m_getter();
    }

    QString m_name;
    // The base of the attribute names: used as it is for single values, with an index for list
    // entries and with a suffix for the enabled switch.
    QString m_keyName;
    int m_id = 0;
    // The property keeps its own copies of the functions. If they refer to the effect by plain
    // pointer, the effect must outlive the property.
    Setter m_setter;
    Getter m_getter;
    // A snapshot from construction; later changes in the effect do not alter it.
    T m_default;
    ZarnEffectPropertyPossibleValues m_possibleValues;
    // Mutable so that const reads can take it. It also makes the property non-copyable, which is
    // why properties are handed around by shared pointer.
    mutable QReadWriteLock m_lock;
    // May be empty only in a kind that overrides both session methods, as BoolProperty does.
    Save m_save;
    Load m_load;
};

// What the four typed kinds share: setValue, getValue, the default value and the key go through the typed
// operations and the variant and key forms of T.
template <typename T, typename Getter, typename Setter>
class TypedProperty : public BoundProperty<T, Getter, Setter>
{
public:
    using BoundProperty<T, Getter, Setter>::BoundProperty;

    // Defined in the source file, where the conversions live; only the instantiations declared
    // below can be used.
    void setValue(QVariant const& value) override;
    QVariant getValue() const override;
    QVariant getDefaultValue() const override;
    QByteArray getKey() const override;

    // Typed access without a QVariant. The variant methods and getKey() go through these two
    // virtuals, so an override also changes what they see. Both take the lock, so they must not be
    // called with it held.
    virtual void setValueInternal(T value) { this->setBound(value); }
    virtual T getValueInternal() const { return this->getBound(); }
};

// Tells other sources to use the instantiations in the source file. Without these lines a new
// value type would compile and then fail at link time.
extern template class TypedProperty<float, FloatGetter, FloatSetter>;
extern template class TypedProperty<FloatList, FloatListGetter, FloatListSetter>;
extern template class TypedProperty<int, IntGetter, IntSetter>;
extern template class TypedProperty<bool, BoolGetter, BoolSetter>;

// A single float under one attribute. It is also the base of the kind with a switch, so changes to
// its session methods affect both.
class FloatProperty : public TypedProperty<float, FloatGetter, FloatSetter>
{
public:
    FloatProperty(QString const& name, QString const& keyName, ZarnEffectPropertyPossibleValues const& values,
                  FloatSetter const& setter, FloatGetter const& getter, FloatXml::Save const& save,
                  FloatXml::Load const& load);

    // Returns an empty string when the attribute is missing or readable, otherwise a sentence that
    // describes it.
    QString unreadableValue(ZarnXML::TiXmlElement const* element) const override;
};

// A float with an on/off switch of its own; the switch is saved as key name + "_enabled" and kept out of
// the property's key (the effect records it).
class FloatEnableableProperty : public FloatProperty
{
public:
    // The switch functions are stored after the base is built and, unlike the getter, are not
    // called during construction.
    FloatEnableableProperty(QString const& name, QString const& keyName,
                            ZarnEffectPropertyPossibleValues const& values, FloatSetter const& setter,
                            FloatGetter const& getter, BoolSetter const& enableSetter,
                            BoolGetter const& enableGetter, FloatXml::Save const& save,
                            FloatXml::Load const& load);

    // Both session methods run the base version for the number first and then handle the switch in
    // a separate attribute.
    void saveSessionData(ZarnXML::TiXmlElement* element) override;
    void loadSessionData(ZarnXML::TiXmlElement* element) override;
    QString unreadableValue(ZarnXML::TiXmlElement const* element) const override;
    bool canBeEnabled() const override { return true; }
    // Changes only the switch; the number is kept, so switching back on restores it.
    void setEnabled(bool enabled) override;
    bool isEnabled() const override;

private:
    // Called under the same lock as the value functions, so they must not call back into this
    // property either.
    BoolSetter m_enableSetter;
    BoolGetter m_enableGetter;
};

// A list of floats handled as one value: setting, reading and the key take the whole list.
class FloatListProperty : public TypedProperty<FloatList, FloatListGetter, FloatListSetter>
{
public:
    // The possible values are given once for the property, not once per entry.
    FloatListProperty(QString const& name, QString const& keyName,
                      ZarnEffectPropertyPossibleValues const& values, FloatListSetter const& setter,
                      FloatListGetter const& getter, FloatListXml::Save const& save,
                      FloatListXml::Load const& load);

    // Returns the message for the first unreadable entry only, so a second bad entry shows up
    // after the first is corrected.
    QString unreadableValue(ZarnXML::TiXmlElement const* element) const override;
};

// A whole number, also suited to a choice stored as an index. Its key comes from the integer, not
// from any displayed text.
class IntProperty : public TypedProperty<int, IntGetter, IntSetter>
{
public:
    IntProperty(QString const& name, QString const& keyName, ZarnEffectPropertyPossibleValues const& values,
                IntSetter const& setter, IntGetter const& getter, IntXml::Save const& save,
                IntXml::Load const& load);

    // Stricter than loading: loading turns unreadable text into 0 without a word, and this method
    // makes it visible.
    QString unreadableValue(ZarnXML::TiXmlElement const* element) const override;
};

// Saved as "true" or "false"; loading goes through setValue, which takes the lock itself.
class BoolProperty : public TypedProperty<bool, BoolGetter, BoolSetter>
{
public:
    // Takes no XML functions, because the class handles its attribute itself.
    BoolProperty(QString const& name, QString const& keyName, ZarnEffectPropertyPossibleValues const& values,
                 BoolSetter const& setter, BoolGetter const& getter);

    // These overrides replace the base versions completely, including their locking.
    void saveSessionData(ZarnXML::TiXmlElement* element) override;
    void loadSessionData(ZarnXML::TiXmlElement* element) override;
    QString unreadableValue(ZarnXML::TiXmlElement const* element) const override;
};

// A text parameter; it adds nothing to the effect's key.
class StringProperty : public BoundProperty<QString, StringGetter, StringSetter>
{
public:
    // Derives from BoundProperty and not TypedProperty, so it supplies its own variant conversion
    // and needs no key form. An effect whose image depends on the text must record it in its key
    // by other means.
    StringProperty(QString const& name, QString const& keyName,
                   ZarnEffectPropertyPossibleValues const& values, StringSetter const& setter,
                   StringGetter const& getter, StringXml::Save const& save, StringXml::Load const& load);

    void setValue(QVariant const& value) override;
    QVariant getValue() const override;
    // The text the getter returned at construction.
    QVariant getDefaultValue() const override { return QVariant(m_default); }
    // Always empty text, so neither the default nor metadata from the possible values appears here
    // as it does for the numeric kinds.
    QVariant getMetadataValue() const override { return QVariant(QString()); }
    QByteArray getKey() const override { return QByteArray(); }

private:
    // The text of the last setValue call. Session loading goes straight to the bound setter and
    // leaves it unchanged.
    QString m_lastValueSet;
};

// Differs from its base only in the possible values, which mark it as free text to edit.
class EditableStringProperty : public StringProperty
{
public:
    EditableStringProperty(QString const& name, QString const& keyName, StringSetter const& setter,
                           StringGetter const& getter, StringXml::Save const& save,
                           StringXml::Load const& load);
};

// Differs from its base only in the possible values, which ask for a file chooser; the value is
// still plain text.
class FileChooserProperty : public StringProperty
{
public:
    FileChooserProperty(QString const& name, QString const& keyName, StringSetter const& setter,
                        StringGetter const& getter, StringXml::Save const& save, StringXml::Load const& load);
};

// What the kinds without bound functions share: allowed values and an id, but no key name, no key, no
// session XML and no on/off switch.
class UnboundProperty : public ZarnEffectProperty
{
public:
    // Takes just the possible values, which tell what kind of control the property stands for.
    explicit UnboundProperty(ZarnEffectPropertyPossibleValues const& values) : m_possibleValues(values) {}

    QString getKeyName() const override { return QString(); }
    ZarnEffectPropertyPossibleValues getPossibleValues() const override { return m_possibleValues; }
    // An empty key, so adding or removing a label or action does not change an effect's key.
    QByteArray getKey() const override { return QByteArray(); }
    int getId() const override { return m_id; }
    void setId(int id) override { m_id = id; }
    // Both session methods do nothing, so code may run them over a mixed list of properties
    // without testing for the kind.
    void saveSessionData(ZarnXML::TiXmlElement*) override {}
    void loadSessionData(ZarnXML::TiXmlElement*) override {}
    bool canBeEnabled() const override { return false; }
    void setEnabled(bool) override {}
    bool isEnabled() const override { return true; }

private:
    ZarnEffectPropertyPossibleValues m_possibleValues;
    int m_id = 0;
};

// A fixed text shown in the effects panel; no name, no key, no XML.
class StaticStringProperty : public UnboundProperty
{
public:
    // The text can be replaced later through setValue.
    explicit StaticStringProperty(QString const& text);

    QString getName() const override { return QString(); }
    void setValue(QVariant const& value) override;
    QVariant getValue() const override;
    // Empty, not the text given at construction, so resetting to the default clears the label.
    QVariant getDefaultValue() const override { return QVariant(QString()); }
    QVariant getMetadataValue() const override { return QVariant(QString()); }

private:
    QString m_text;
    // Guards m_text alone; unlike the bound kinds, no outside function is called while it is held.
    mutable QReadWriteLock m_lock;
};

// An action: setValue with true runs the function once.
class FunctionProperty : public UnboundProperty
{
public:
    // The name is what identifies the action, since it has no key name.
    FunctionProperty(QString const& name, boost::function<void()> const& function);

    QString getName() const override { return m_name; }
    void setValue(QVariant const& value) override;
    // An action has no state to read, so value, default and metadata are all invalid variants.
    QVariant getValue() const override { return QVariant(); }
    QVariant getDefaultValue() const override { return QVariant(); }
    QVariant getMetadataValue() const override { return QVariant(); }

private:
    QString m_name;
    // Called without a lock, so it must handle its own thread safety if setValue can come from
    // several threads.
    boost::function<void()> m_function;
};

// Default session XML functions: one attribute per value, named by the key name.
void SaveFloatXmlDefault(FloatGetter const& getter, QString const& keyName, ZarnXML::TiXmlElement* element);
// A missing attribute keeps the current value; unreadable text sets 0.
void LoadFloatXmlDefault(FloatGetter const& getter, FloatSetter const& setter, QString const& keyName,
                         ZarnXML::TiXmlElement* element);
// Each entry gets its own attribute, numbered from 0 after the key name: gain becomes gain0, gain1
// and so on.
void SaveFloatListXmlDefault(FloatListGetter const& getter, QString const& keyName,
                             ZarnXML::TiXmlElement* element);
// Fills a list of the same length as the getter returns, so the effect must have its list sized
// before loading.
void LoadFloatListXmlDefault(FloatListGetter const& getter, FloatListSetter const& setter,
                             QString const& keyName, ZarnXML::TiXmlElement* element);
void SaveIntXmlDefault(IntGetter const& getter, QString const& keyName, ZarnXML::TiXmlElement* element);
// Treats missing and unreadable attributes as the float version does.
void LoadIntXmlDefault(IntGetter const& getter, IntSetter const& setter, QString const& keyName,
                       ZarnXML::TiXmlElement* element);
void SaveStringXmlDefault(StringGetter const& getter, QString const& keyName, ZarnXML::TiXmlElement* element);
// A missing attribute sets an empty text, so loading an older or partial element clears the
// parameter.
void LoadStringXmlDefault(StringGetter const& getter, StringSetter const& setter, QString const& keyName,
                          ZarnXML::TiXmlElement* element);

// The overloads differ in their first arguments: names first means the default XML functions, save
// and load first means the caller's own.
PropertyPtr makeFloatProperty(QString const& name, QString const& keyName,
                              ZarnEffectPropertyPossibleValues const& values, FloatSetter const& setter,
                              FloatGetter const& getter);
// Setter comes before getter in both pairs; the switch pair follows the value pair.
PropertyPtr makeFloatProperty(QString const& name, QString const& keyName,
                              ZarnEffectPropertyPossibleValues const& values, FloatSetter const& setter,
                              FloatGetter const& getter, BoolSetter const& enableSetter,
                              BoolGetter const& enableGetter);
// For a value stored in another form than a single plain attribute. Both functions run with the
// property's lock held.
PropertyPtr makeFloatProperty(FloatXml::Save const& save, FloatXml::Load const& load, QString const& name,
                              QString const& keyName, ZarnEffectPropertyPossibleValues const& values,
                              FloatSetter const& setter, FloatGetter const& getter);
// The supplied functions cover the number only; the switch keeps its own attribute.
PropertyPtr makeFloatProperty(FloatXml::Save const& save, FloatXml::Load const& load, QString const& name,
                              QString const& keyName, ZarnEffectPropertyPossibleValues const& values,
                              FloatSetter const& setter, FloatGetter const& getter,
                              BoolSetter const& enableSetter, BoolGetter const& enableGetter);
// The getter should return the list at its full length from the start, because that length also
// governs loading and checking.
PropertyPtr makeFloatListProperty(QString const& name, QString const& keyName,
                                  ZarnEffectPropertyPossibleValues const& values,
                                  FloatListSetter const& setter, FloatListGetter const& getter);
PropertyPtr makeFloatListProperty(FloatListXml::Save const& save, FloatListXml::Load const& load,
                                  QString const& name, QString const& keyName,
                                  ZarnEffectPropertyPossibleValues const& values,
                                  FloatListSetter const& setter, FloatListGetter const& getter);
// Stored as decimal text.
PropertyPtr makeIntProperty(QString const& name, QString const& keyName,
                            ZarnEffectPropertyPossibleValues const& values, IntSetter const& setter,
                            IntGetter const& getter);
// For whole numbers stored differently, for example under names instead of digits.
PropertyPtr makeIntProperty(IntXml::Save const& save, IntXml::Load const& load, QString const& name,
                            QString const& keyName, ZarnEffectPropertyPossibleValues const& values,
                            IntSetter const& setter, IntGetter const& getter);
PropertyPtr makeBoolProperty(QString const& name, QString const& keyName,
                             ZarnEffectPropertyPossibleValues const& values, BoolSetter const& setter,
                             BoolGetter const& getter);
// The two text factories offer no choice of XML functions; the classes themselves accept them.
PropertyPtr makeEditableStringProperty(QString const& name, QString const& keyName,
                                       StringSetter const& setter, StringGetter const& getter);
PropertyPtr makeFileChooserProperty(QString const& name, QString const& keyName, StringSetter const& setter,
                                    StringGetter const& getter);
PropertyPtr makeStaticStringProperty(QString const& text);
// The function must not be empty if the action can be triggered.
PropertyPtr makeFunctionProperty(QString const& name, boost::function<void()> const& function);

} // namespace ZarnEffectProperties
