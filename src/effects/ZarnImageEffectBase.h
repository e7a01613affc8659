#pragma once

#include "effects/ZarnImageEffect.h"

#include <QString>

#include <atomic>

// An effect whose settings are a list of properties, made in the concrete constructor and fixed after.
// The properties call back into the effect, so they must not outlive it. Each property guards itself;
// copies, keys and session data are whole property by property.
class ZarnImageEffectBase : public ZarnImageEffect
{
public:
    // Throws std::length_error("ShortString overflow") for a class id or name of 64 characters or more.
    ZarnImageEffectBase(char const* classId, char const* name, QString const& xmlRootName);
    // The properties are bound to this object: copies go through copy().
    ZarnImageEffectBase(ZarnImageEffectBase const&) = delete;
    ZarnImageEffectBase& operator=(ZarnImageEffectBase const&) = delete;

    // A new instance of the concrete class with its initial settings.
    virtual boost::shared_ptr<ZarnImageEffect> create() const = 0;

    boost::shared_ptr<ZarnImageEffect> copy() const override;
    ShortString getName() const override { return m_name; }
    ShortString getClassID() const override { return m_classId; }
    QByteArray getSessionData() const override;
    void setSessionData(QByteArray const& data) override;
    QString unreadableValue(QByteArray const& data) const override;
    QByteArray getKey() const override;
    bool supportsThumbnails() const override { return false; }
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    QList<boost::shared_ptr<ZarnEffectProperty>> getProperties() const override { return m_properties; }

    void addProperty(boost::shared_ptr<ZarnEffectProperty> const& property);

private:
    ShortString m_classId;
    ShortString m_name;
    QString m_xmlRootName;
    // Render threads read it while the GUI thread switches it.
    std::atomic<bool> m_enabled{true};
    int m_propertyIdCounter = 1;
    QList<boost::shared_ptr<ZarnEffectProperty>> m_properties;
};
