#pragma once

#include "effects/ZarnImageEffect.h"

#include <QList>
#include <QMimeData>

// Effects dragged between the effect views. They travel as this object, under a format with an empty
// payload, so only this running program understands the drop.
class EffectsMimeData : public QMimeData
{
    Q_OBJECT
public:
    enum Source : int
    {
        Library = 0,
        Stack = 1,
    };

    static QString const MimeType;

    EffectsMimeData(QList<ZarnImageEffectPtr> const& effects, Source source);

    QList<ZarnImageEffectPtr> getEffects() const { return m_effects; }
    Source getSource() const { return m_source; }

private:
    QList<ZarnImageEffectPtr> m_effects;
    Source m_source;
};
