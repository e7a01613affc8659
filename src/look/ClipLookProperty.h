#pragma once

#include "effects/ShortString.h"
#include "look/ClipLookTypes.h"

#include <QMetaType>
#include <QReadWriteLock>
#include <QStringList>
#include <QVariant>

#include <boost/function.hpp>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

// The property kinds through which a look exposes each setting. Simple kinds hold their value under a
// lock of their own; lockable kinds read and write a value in a settings block that the look owns, under
// the look's one lock (none when the pointer is null). No kind clamps a value to its range.
namespace ClipLookProperty {

class Property
{
public:
    virtual ~Property() = default;
    virtual bool isSupported() const { return true; }
    virtual ShortString name() const = 0;
    // "float", "long", "bool", "string", "handle" or "float_list".
    virtual char const* type() const = 0;
    virtual QVariant getAsVariant() const = 0;
    virtual void setFromVariant(QVariant const& value) = 0;
    virtual QStringList getAsString() const = 0;
    // Reads the first text (all of them for curves); a text that does not parse sets 0, false or null.
    virtual void setFromString(QStringList const& texts) = 0;
    virtual void setToDefault() = 0;
    virtual void setToMeta() = 0;
};

// The type text, variant and text forms of each value type.
template <typename T, typename Enable = void> struct ValueForms;

template <> struct ValueForms<float>
{
    static constexpr char const* type = "float";
    static QVariant toVariant(float v) { return QVariant(v); }
    static float fromVariant(QVariant const& v) { return v.toFloat(); }
    static QString toText(float v) { return QString::number(double(v), 'g', 6); }
    static float fromText(QString const& text) { return text.toFloat(); }
};

template <> struct ValueForms<unsigned long>
{
    static constexpr char const* type = "long";
    static QVariant toVariant(unsigned long v) { return QVariant(qulonglong(v)); }
    static unsigned long fromVariant(QVariant const& v)
    {
        return static_cast<unsigned long>(v.toULongLong());
    }
    static QString toText(unsigned long v) { return QString::number(v); }
    static unsigned long fromText(QString const& text) { return text.toULong(nullptr, 10); }
};

template <> struct ValueForms<bool>
{
    static constexpr char const* type = "bool";
    static QVariant toVariant(bool v) { return QVariant(v); }
    static bool fromVariant(QVariant const& v) { return v.toBool(); }
    static QString toText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static bool fromText(QString const& text) { return text == QLatin1String("true"); }
};

template <> struct ValueForms<QString>
{
    static constexpr char const* type = "string";
    static QVariant toVariant(QString const& v) { return QVariant(v); }
    static QString fromVariant(QVariant const& v) { return v.toString(); }
    static QString toText(QString const& v) { return v; }
    static QString fromText(QString const& text) { return text; }
};

// A handle means something only inside the running process: its variant carries it, its text shows the
// address, and no text brings one back (a text yields the null handle).
template <> struct ValueForms<void*>
{
    static constexpr char const* type = "handle";
    static QVariant toVariant(void* v) { return QVariant::fromValue(v); }
    static void* fromVariant(QVariant const& v)
    {
        if (v.userType() == qMetaTypeId<void*>())
            return v.value<void*>();
        QVariant converted = v;
        return converted.convert(qMetaTypeId<void*>()) ? converted.value<void*>() : nullptr;
    }
    static QString toText(void* v) { return QString::number(quintptr(v)); }
    static void* fromText(QString const&) { return nullptr; }
};

// Enumerations travel as their number, zero-extended from 32 bits.
template <typename E> struct ValueForms<E, std::enable_if_t<std::is_enum_v<E>>>
{
    static constexpr char const* type = "long";
    static long toLong(E v) { return long(std::uint32_t(v)); }
    static E fromLong(long v) { return static_cast<E>(std::int32_t(v)); }
    static QVariant toVariant(E v) { return QVariant(qlonglong(toLong(v))); }
    static E fromVariant(QVariant const& v) { return fromLong(long(v.toLongLong())); }
    static QString toText(E v) { return QString::number(toLong(v)); }
    static E fromText(QString const& text) { return fromLong(text.toLong(nullptr, 10)); }
};

// Curves have their own forms (CurveProperty).
template <> struct ValueForms<float const*>
{
    static constexpr char const* type = "float_list";
};

template <typename T> class BarePrimitiveProperty : public Property
{
public:
    virtual T get() const = 0;
    virtual void set(T value) = 0;

    char const* type() const override { return ValueForms<T>::type; }
    QVariant getAsVariant() const override
    {
        if constexpr (std::is_same_v<T, float const*>)
            return {};
        else
            return ValueForms<T>::toVariant(get());
    }
    void setFromVariant(QVariant const& value) override
    {
        if constexpr (!std::is_same_v<T, float const*>)
            set(ValueForms<T>::fromVariant(value));
    }
    QStringList getAsString() const override
    {
        if constexpr (std::is_same_v<T, float const*>)
            return {};
        else
            return {ValueForms<T>::toText(get())};
    }
    void setFromString(QStringList const& texts) override
    {
        if constexpr (!std::is_same_v<T, float const*>) {
            if (!texts.isEmpty())
                set(ValueForms<T>::fromText(texts.first()));
        }
    }
};

template <typename T> class CorePrimitiveProperty : public BarePrimitiveProperty<T>
{
public:
    virtual T getDefault() const = 0;
    virtual T getMeta() const = 0;
};

template <typename T> class PrimitiveProperty : public CorePrimitiveProperty<T>
{
public:
    virtual T min() const = 0;
    virtual T max() const = 0;
};

// Lets callers handle every enumerated property alike.
class EnumProperty
{
public:
    virtual ~EnumProperty() = default;
    virtual long getAsLong() const = 0;
    virtual void setFromLong(long value) = 0;
};

template <typename E> class EnumPrimitiveProperty : public PrimitiveProperty<E>, public EnumProperty
{
public:
    long getAsLong() const override { return ValueForms<E>::toLong(this->get()); }
    void setFromLong(long value) override { this->set(ValueForms<E>::fromLong(value)); }

    QVariant getAsVariant() const override { return QVariant(qlonglong(getAsLong())); }
    void setFromVariant(QVariant const& value) override { setFromLong(long(value.toLongLong())); }
    QStringList getAsString() const override { return {QString::number(getAsLong())}; }
    void setFromString(QStringList const& texts) override
    {
        if (!texts.isEmpty())
            setFromLong(texts.first().toLong(nullptr, 10));
    }
};

class ISOProperty : public CorePrimitiveProperty<unsigned long>
{
public:
    virtual unsigned long const* getList() const = 0;
    virtual int getListCount() const = 0;
};

class CurveProperty : public CorePrimitiveProperty<float const*>
{
public:
    using CorePrimitiveProperty<float const*>::get;
    using CorePrimitiveProperty<float const*>::set;
    // Indices outside 0 … getCount() − 1 are ignored (set) or read as 0 (get).
    virtual void set(int index, float value) = 0;
    virtual float get(int index) const = 0;
    virtual void get(float* values) const = 0;
    virtual int getCount() const = 0;

    QVariant getAsVariant() const override { return QVariant(getAsString()); }
    void setFromVariant(QVariant const& value) override { setFromString(value.toStringList()); }
    QStringList getAsString() const override;
    // Only a list of exactly getCount() texts is taken; any other changes nothing.
    void setFromString(QStringList const& texts) override;
};

inline QStringList CurveProperty::getAsString() const
{
    int const count = getCount();
    std::vector<float> values(std::size_t(count > 0 ? count : 0));
    get(values.data());
    QStringList texts;
    for (float v : values)
        texts.append(ValueForms<float>::toText(v));
    return texts;
}

inline void CurveProperty::setFromString(QStringList const& texts)
{
    int const count = getCount();
    if (count <= 0 || texts.size() != count)
        return;
    for (int i = 0; i < count; ++i)
        set(i, texts.at(i).toFloat());
}

// Scoped locking through a lock pointer that may be null; Lock is the QReadWriteLock member that takes it.
template <void (QReadWriteLock::*Lock)()> class ScopedLock
{
public:
    explicit ScopedLock(QReadWriteLock* lock) : m_lock(lock)
    {
        if (m_lock)
            (m_lock->*Lock)();
    }
    ~ScopedLock()
    {
        if (m_lock)
            m_lock->unlock();
    }
    ScopedLock(ScopedLock const&) = delete;
    ScopedLock& operator=(ScopedLock const&) = delete;

private:
    QReadWriteLock* m_lock;
};

using ReadLock = ScopedLock<&QReadWriteLock::lockForRead>;
using WriteLock = ScopedLock<&QReadWriteLock::lockForWrite>;

// ---- Simple kinds: the value and its lock live in the property ----

// The name, value and lock of a simple kind, for the interface it serves.
template <typename T, typename Interface> class SimpleBareValue : public Interface
{
public:
    explicit SimpleBareValue(ShortString const& name, T value = T()) : m_value(value), m_name(name) {}

    ShortString name() const override { return m_name; }
    T get() const override
    {
        ReadLock lock(&m_lock);
        return m_value;
    }
    void set(T value) override
    {
        WriteLock lock(&m_lock);
        m_value = value;
    }

private:
    T m_value;
    ShortString m_name;
    mutable QReadWriteLock m_lock;
};

// A simple kind with a default and a metadata value to go back to.
template <typename T, typename Interface> class SimpleCoreValue : public SimpleBareValue<T, Interface>
{
public:
    SimpleCoreValue(ShortString const& name, T value, T defaultValue, T meta)
        : SimpleBareValue<T, Interface>(name, value), m_default(defaultValue), m_meta(meta)
    {
    }

    T getDefault() const override { return m_default; }
    T getMeta() const override { return m_meta; }
    void setToDefault() override { this->set(m_default); }
    void setToMeta() override { this->set(getMeta()); }

private:
    T m_default;
    T m_meta;
};

// Interface is PrimitiveProperty<T> or a kind built on it, such as EnumPrimitiveProperty<T>.
template <typename T, typename Interface = PrimitiveProperty<T>>
class SimplePrimitiveProperty : public SimpleCoreValue<T, Interface>
{
public:
    SimplePrimitiveProperty(ShortString const& name, T value, T minimum, T maximum, T defaultValue, T meta)
        : SimpleCoreValue<T, Interface>(name, value, defaultValue, meta), m_minimum(minimum),
          m_maximum(maximum)
    {
    }

    T min() const override { return m_minimum; }
    T max() const override { return m_maximum; }

private:
    T m_minimum;
    T m_maximum;
};

template <typename T> class SimpleCorePrimitiveProperty;

template <>
class SimpleCorePrimitiveProperty<bool> : public SimpleCoreValue<bool, CorePrimitiveProperty<bool>>
{
public:
    using SimpleCoreValue::SimpleCoreValue;
};

template <typename T> class SimpleBarePrimitiveProperty;

// A text that starts empty; it has no default or metadata value to go back to.
template <>
class SimpleBarePrimitiveProperty<QString> : public SimpleBareValue<QString, BarePrimitiveProperty<QString>>
{
public:
    explicit SimpleBarePrimitiveProperty(ShortString const& name) : SimpleBareValue(name) {}

    void setToDefault() override {}
    void setToMeta() override {}
};

// ---- Lockable kinds: the value lives in the look's settings block ----

// The name, value, default and metadata value of a lockable kind, for the interface it serves.
template <typename T, typename Interface> class LockableCoreValue : public Interface
{
public:
    LockableCoreValue(T* value, T const* meta, T defaultValue, ShortString const& name, QReadWriteLock* lock)
        : m_value(value), m_meta(meta), m_default(defaultValue), m_name(name), m_lock(lock)
    {
    }

    ShortString name() const override { return m_name; }
    T get() const override
    {
        ReadLock lock(m_lock);
        return *m_value;
    }
    void set(T value) override
    {
        WriteLock lock(m_lock);
        *m_value = value;
    }
    T getDefault() const override { return m_default; }
    T getMeta() const override { return *m_meta; }
    void setToDefault() override { set(m_default); }
    void setToMeta() override { set(getMeta()); }

private:
    T* m_value;
    T const* m_meta;
    T m_default;
    ShortString m_name;
    QReadWriteLock* m_lock;
};

template <typename T> class LockablePrimitiveProperty : public LockableCoreValue<T, PrimitiveProperty<T>>
{
public:
    LockablePrimitiveProperty(T* value, T minimum, T maximum, T defaultValue, T const* meta,
                              ShortString const& name, QReadWriteLock* lock)
        : LockableCoreValue<T, PrimitiveProperty<T>>(value, meta, defaultValue, name, lock),
          m_minimum(minimum), m_maximum(maximum)
    {
    }

    T min() const override { return m_minimum; }
    T max() const override { return m_maximum; }

private:
    T m_minimum;
    T m_maximum;
};

template <typename T> class LockableCorePrimitiveProperty;

template <>
class LockableCorePrimitiveProperty<bool> : public LockableCoreValue<bool, CorePrimitiveProperty<bool>>
{
public:
    using LockableCoreValue::LockableCoreValue;
};

class LockableISOProperty : public LockableCoreValue<unsigned long, ISOProperty>
{
public:
    LockableISOProperty(unsigned long* value, unsigned long const* meta, unsigned long defaultValue,
                        unsigned long const* list, int listCount, QReadWriteLock* lock)
        : LockableCoreValue(value, meta, defaultValue, ShortString("ISO"), lock), m_list(list),
          m_listCount(listCount)
    {
    }

    unsigned long const* getList() const override { return m_list; }
    int getListCount() const override { return m_listCount; }

private:
    unsigned long const* m_list;
    int m_listCount;
};

class LockableCurveProperty : public CurveProperty
{
public:
    LockableCurveProperty(float* values, float const* meta, int count, ShortString const& name,
                          QReadWriteLock* lock)
        : m_values(values), m_meta(meta), m_count(count), m_name(name), m_lock(lock)
    {
    }

    ShortString name() const override { return m_name; }
    float const* get() const override { return m_values; }
    void set(float const* values) override
    {
        if (!values)
            return;
        WriteLock lock(m_lock);
        std::copy(values, values + m_count, m_values);
    }
    void set(int index, float value) override
    {
        if (index < 0 || index >= m_count)
            return;
        WriteLock lock(m_lock);
        m_values[index] = value;
    }
    float get(int index) const override
    {
        if (index < 0 || index >= m_count)
            return 0.0f;
        ReadLock lock(m_lock);
        return m_values[index];
    }
    void get(float* values) const override
    {
        if (!values)
            return;
        ReadLock lock(m_lock);
        std::copy(m_values, m_values + m_count, values);
    }
    int getCount() const override { return m_count; }
    float const* getDefault() const override { return ClipLookTypes::IdentityCurve; }
    float const* getMeta() const override { return m_meta; }
    void setToDefault() override { set(getDefault()); }
    void setToMeta() override { set(getMeta()); }

private:
    float* m_values;
    float const* m_meta;
    int m_count;
    ShortString m_name;
    QReadWriteLock* m_lock;
};

// An enumeration kept in the block's own numbering N and shown in the look's numbering E.
template <typename E, typename N> class LockableEnumProperty : public EnumPrimitiveProperty<E>
{
public:
    using ToLook = boost::function<E(N)>;
    using ToNative = boost::function<N(E)>;

    LockableEnumProperty(N* value, N const* meta, N defaultValue, E minimum, E maximum, ToLook const& toLook,
                         ToNative const& toNative, ShortString const& name, QReadWriteLock* lock)
        : m_value(value), m_meta(meta), m_default(defaultValue), m_minimum(minimum), m_maximum(maximum),
          m_toLook(toLook), m_toNative(toNative), m_name(name), m_lock(lock)
    {
    }

    ShortString name() const override { return m_name; }
    E get() const override
    {
        ReadLock lock(m_lock);
        return m_toLook(*m_value);
    }
    void set(E value) override
    {
        N const native = m_toNative(value);
        WriteLock lock(m_lock);
        *m_value = native;
    }
    E getDefault() const override { return m_toLook(m_default); }
    E getMeta() const override { return m_toLook(*m_meta); }
    E min() const override { return m_minimum; }
    E max() const override { return m_maximum; }
    // The resets store the native values as they are, past the converters.
    void setToDefault() override
    {
        WriteLock lock(m_lock);
        *m_value = m_default;
    }
    void setToMeta() override
    {
        N const native = getNativeMeta();
        WriteLock lock(m_lock);
        *m_value = native;
    }
    N getNativeMeta() const { return *m_meta; }

private:
    N* m_value;
    N const* m_meta;
    N m_default;
    E m_minimum;
    E m_maximum;
    ToLook m_toLook;
    ToNative m_toNative;
    ShortString m_name;
    QReadWriteLock* m_lock;
};

// As LockableEnumProperty, with a parameter (the look's colour version) for every conversion to E; it is
// fetched under the read lock, so the parameter function must not take that lock.
template <typename E, typename N, typename P>
class LockableEnumPropertyWParam : public LockableEnumProperty<E, N>
{
public:
    using ToLook = boost::function<E(N, P)>;
    using Parameter = boost::function<P()>;
    using ToNative = boost::function<N(E)>;

    LockableEnumPropertyWParam(N* value, N const* meta, N defaultValue, E minimum, E maximum,
                               ToLook const& toLook, Parameter const& parameter, ToNative const& toNative,
                               ShortString const& name, QReadWriteLock* lock)
        : LockableEnumProperty<E, N>(
              value, meta, defaultValue, minimum, maximum,
              [toLook, parameter](N native) { return toLook(native, parameter()); }, toNative, name, lock)
    {
    }
};

// A kind whose setting is supported only where its predicate says so. The predicate comes first, then the
// base kind's own arguments.
template <typename Base> class Predicated : public Base
{
public:
    using Predicate = boost::function<bool()>;

    template <typename... Args>
    explicit Predicated(Predicate const& predicate, Args&&... args)
        : Base(std::forward<Args>(args)...), m_predicate(predicate)
    {
    }

    bool isSupported() const override { return m_predicate(); }

private:
    Predicate m_predicate;
};

template <typename T> using LockablePrimitivePredicateProperty = Predicated<LockablePrimitiveProperty<T>>;
template <typename T>
using LockableCorePrimitivePredicateProperty = Predicated<LockableCorePrimitiveProperty<T>>;
using LockableISOPredicateProperty = Predicated<LockableISOProperty>;
using LockableCurvePredicateProperty = Predicated<LockableCurveProperty>;
template <typename E, typename N>
using LockableEnumPredicateProperty = Predicated<LockableEnumProperty<E, N>>;
template <typename E, typename N, typename P>
using LockableEnumPredicatePropertyWParam = Predicated<LockableEnumPropertyWParam<E, N, P>>;

} // namespace ClipLookProperty
