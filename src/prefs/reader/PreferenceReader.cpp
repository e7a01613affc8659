/*
 * Reads single values from the settings store, checks them, and gives the caller's default when
 * one is unusable. Signed numbers, unsigned numbers and choices share one 64-bit integer check,
 * while floats and on/off values have their own. Numeric checks combine the caller's bounds with
 * the key's entry in the range table, looked up under the group the store is in at that moment. An
 * absent key gives the default silently; a refused one is logged first with its full path.
 */
#include "prefs/reader/PreferenceReader.h"

#include "prefs/reader/PreferenceRanges.h"

#include "core/Logger.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// QVariant gives an empty text for a list of several strings, so the list is joined here;
// otherwise the warning would quote nothing.
QString shown(QVariant const& value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

} // namespace

void PreferenceReader::warn(QString const& key, QVariant const& stored, QString const& fallback) const
{
    QString const group = m_settings.group();
    QString const name = group.isEmpty() ? key : group + QLatin1Char('/') + key;
    // The UTF-8 temporaries live until the end of this statement, so their pointers stay valid for
    // the whole log call.
    Logger::Instance().log(
        Logger::LevelWarning, "Preference %s holds \"%s\", which is not a valid value; using %s",
        name.toUtf8().constData(), shown(stored).toUtf8().constData(), fallback.toUtf8().constData());
}

namespace {

std::optional<bool> asBool(QVariant const& stored)
{
    if (stored.type() == QVariant::Bool)
        return stored.toBool();
    if (stored.type() == QVariant::String) {
        QString const text = stored.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
    } else {
        bool ok = false;
        qlonglong const number = stored.toLongLong(&ok);
        // Other numbers are refused, not taken as on: a stored 2 gives no value, and readBool()
        // then warns and uses the default.
        if (ok && (number == 0 || number == 1))
            return number == 1;
    }
    return std::nullopt;
}

} // namespace

bool PreferenceReader::readBool(QString const& key, bool fallback) const
{
    QVariant const stored = m_settings.value(key);
    if (!stored.isValid())
        return fallback;
    if (std::optional<bool> const value = asBool(stored))
        return *value;
    warn(key, stored, fallback ? QStringLiteral("true") : QStringLiteral("false"));
    return fallback;
}

bool PreferenceReader::holdsBool(QString const& key) const
{
    QVariant const stored = m_settings.value(key);
    return !stored.isValid() || asBool(stored).has_value();
}

bool PreferenceReader::readInteger(QString const& key, std::int64_t& value, std::int64_t minimum,
                                   std::int64_t maximum, QString const& fallback) const
{
    QVariant const stored = m_settings.value(key);
    if (!stored.isValid())
        return false;
    bool ok = false;
    qlonglong number = 0;
    // A boolean or a list enters neither branch, so ok stays false and it is refused; a stored
    // true does not pass as the number 1.
    if (stored.type() == QVariant::String)
        number = stored.toString().trimmed().toLongLong(&ok, 10);
    else if (stored.type() != QVariant::Bool && stored.type() != QVariant::StringList)
        number = stored.toLongLong(&ok);
    std::optional<PreferenceRange> const range = preferenceRange(m_settings.group(), key);
    // The caller's bounds and the table both apply, so the narrower wins: a table range of 0 to 2
    // refuses 3 even if the caller allows every int.
    if (!ok || number < minimum || number > maximum ||
        (range && (double(number) < range->minimum || double(number) > range->maximum))) {
        warn(key, stored, fallback);
        return false;
    }
    // Written only on success; after a false return the caller must use its own fallback.
    value = number;
    return true;
}

int PreferenceReader::readInt(QString const& key, int fallback, int minimum, int maximum) const
{
    std::int64_t value = 0;
    return readInteger(key, value, minimum, maximum, QString::number(fallback)) ? int(value) : fallback;
}

std::uint32_t PreferenceReader::readUInt(QString const& key, std::uint32_t fallback, std::uint32_t minimum,
                                         std::uint32_t maximum) const
{
    // The signed 64-bit step lets 4294967295 fit and makes -1 fail the minimum instead of wrapping
    // to a large number.
    std::int64_t value = 0;
    return readInteger(key, value, minimum, maximum, QString::number(fallback)) ? std::uint32_t(value)
                                                                                : fallback;
}

float PreferenceReader::readFloat(QString const& key, float fallback, float minimum, float maximum) const
{
    QVariant const stored = m_settings.value(key);
    if (!stored.isValid())
        return fallback;
    bool ok = false;
    double number = 0.0;
    if (stored.type() == QVariant::String)
        number = stored.toString().trimmed().toDouble(&ok);
    else if (stored.type() != QVariant::Bool && stored.type() != QVariant::StringList)
        number = stored.toDouble(&ok);
    std::optional<PreferenceRange> const range = preferenceRange(m_settings.group(), key);
    // The finite test is needed besides the bounds: NaN compares false with both, so it would
    // otherwise get through.
    if (!ok || !std::isfinite(number) || number < minimum || number > maximum ||
        (range && (number < range->minimum || number > range->maximum))) {
        warn(key, stored, QString::number(fallback));
        return fallback;
    }
    return float(number);
}

int PreferenceReader::readChoice(QString const& key, int fallback, std::initializer_list<int> allowed) const
{
    std::int64_t value = 0;
    // The bounds are the whole int range, so the cast below is exact. A failure here has already
    // been logged, hence the plain return without a second warning.
    if (!readInteger(key, value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                     QString::number(fallback)))
        return fallback;
    if (std::find(allowed.begin(), allowed.end(), int(value)) != allowed.end())
        return int(value);
    warn(key, m_settings.value(key), QString::number(fallback));
    return fallback;
}
