/*
 * Keeps the settings of a look as lists of text and converts them to numbers on each read. The
 * typed setters turn their value into a list of one text and end in the same insert, so a later
 * setting replaces an earlier one of that name, type included.
 */
#include "project/legacy/LookSettings.h"

namespace {

// A missing setting and one without values both give an empty string, which the numeric getters
// turn into 0. Use contains to tell a missing setting from a stored zero.
QString firstLookValue(QHash<QString, LookSettings::Setting> const& settings, QString const& name)
{
    const auto it = settings.constFind(name);
    if (it == settings.constEnd() || it->values.isEmpty())
        return QString();
    return it->values.first();
}

QString disabledName(QString const& name)
{
    return QLatin1Char('_') + name;
}

} // namespace

float LookSettings::getSettingAsFloat(QString const& name) const
{
    return firstLookValue(m_settings, name).toFloat();
}

int LookSettings::getSettingAsInt(QString const& name) const
{
    // The whole text must be a base ten integer: "12" gives 12, but "2.5" gives 0 and not 2.
    return firstLookValue(m_settings, name).toInt(nullptr, 10);
}

long LookSettings::getSettingAsLong(QString const& name) const
{
    return firstLookValue(m_settings, name).toLong(nullptr, 10);
}

QString LookSettings::getSettingAsString(QString const& name) const
{
    return firstLookValue(m_settings, name);
}

QStringList LookSettings::getSettingAsStringList(QString const& name) const
{
    return m_settings.value(name).values;
}

QList<float> LookSettings::getSettingAsFloatList(QString const& name) const
{
    QList<float> numbers;
    for (QString const& text : m_settings.value(name).values)
        numbers.append(text.toFloat());
    return numbers;
}

void LookSettings::setSetting(QString const& type, QString const& name, QStringList const& values)
{
    m_settings.insert(name, Setting(type, values));
}

void LookSettings::setSetting(QString const& type, QString const& name, float value)
{
    // Six significant digits are kept, so 0.1234567 is stored as "0.123457".
    setSetting(type, name, QStringList{QString::number(double(value), 'g', 6)});
}

void LookSettings::setSetting(QString const& type, QString const& name, long value)
{
    setSetting(type, name, QStringList{QString::number(value)});
}

void LookSettings::setSetting(QString const& type, QString const& name, int value)
{
    setSetting(type, name, QStringList{QString::number(value)});
}

void LookSettings::enableSetting(QString const& name, bool enable)
{
    const QString hidden = disabledName(name);
    if (enable) {
        // If the setting is already present under its plain name, that value stays and a hidden
        // one is not brought back over it.
        if (m_settings.contains(name))
            return;
        m_settings.insert(name, m_settings.value(hidden));
        m_settings.remove(hidden);
    } else {
        if (!m_settings.contains(name))
            return;
        // The copy is made before the plain name is removed, since the value would be lost
        // otherwise. It replaces a hidden value left from before.
        m_settings.insert(hidden, m_settings.value(name));
        m_settings.remove(name);
    }
}
