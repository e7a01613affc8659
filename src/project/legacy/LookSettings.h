#pragma once

#include "effects/ZarnImageEffect.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

// One look of a legacy project: named typed settings, as the look properties of a clip write them, and the
// ordered effects. A disabled setting is stored under its name with "_" in front. No lock: it lives on the
// thread that reads the project.
class LookSettings
{
public:
    struct Setting
    {
        Setting() = default;
        Setting(QString const& type, QStringList const& values) : type(type), values(values) {}

        QString type;
        QStringList values;
    };

    using EffectList = QList<boost::shared_ptr<ZarnImageEffect>>;

    LookSettings() = default;

    bool contains(QString const& name) const { return m_settings.contains(name); }
    float getSettingAsFloat(QString const& name) const;
    int getSettingAsInt(QString const& name) const;
    long getSettingAsLong(QString const& name) const;
    QString getSettingAsString(QString const& name) const;
    QStringList getSettingAsStringList(QString const& name) const;
    QList<float> getSettingAsFloatList(QString const& name) const;
    QHash<QString, Setting> getSettings() const { return m_settings; }

    void setSetting(QString const& type, QString const& name, QStringList const& values);
    void setSetting(QString const& type, QString const& name, float value);
    void setSetting(QString const& type, QString const& name, long value);
    void setSetting(QString const& type, QString const& name, int value);
    void enableSetting(QString const& name, bool enable);

    EffectList getImageEffects() const { return m_effects; }
    void setImageEffects(EffectList const& effects) { m_effects = effects; }

private:
    QHash<QString, Setting> m_settings;
    EffectList m_effects;
};

using LookSettingsPtr = boost::shared_ptr<LookSettings>;
