#pragma once

#include "effects/ZarnImageEffect.h"

#include <QReadWriteLock>

// Stands for an effect whose class id the factory does not know: it keeps the class id and the session
// data byte for byte, so the effect survives loading, copying and saving, and never takes part in
// processing or in keys.
class ZarnImageUnsupportedEffect : public ZarnImageEffect
{
public:
    explicit ZarnImageUnsupportedEffect(QString const& classId);

    // Keeps the stored session data, so an unknown effect survives a look copy.
    boost::shared_ptr<ZarnImageEffect> copy() const override;
    // "Unknown : " and the class id, cut to fit.
    ShortString getName() const override;
    ShortString getClassID() const override { return m_classId; }
    AvailableEffects getEffectId() const override { return static_cast<AvailableEffects>(NoEffectKind); }
    QByteArray getSessionData() const override;
    void setSessionData(QByteArray const& data) override;
    QByteArray getKey() const override { return QByteArray(); }
    bool supportsThumbnails() const override { return false; }
    bool hasOCLImplementation() const override { return false; }
    bool hasValidSettings() const override { return false; }
    bool isEnabled() const override { return false; }
    void setEnabled(bool) override {}
    QList<boost::shared_ptr<ZarnEffectProperty>> getProperties() const override { return m_properties; }

private:
    ShortString m_classId;
    QByteArray m_sessionData;
    QList<boost::shared_ptr<ZarnEffectProperty>> m_properties;
    mutable QReadWriteLock m_lock;
};
