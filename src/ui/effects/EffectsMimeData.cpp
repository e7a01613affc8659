/*
 * Holds the dragged effects as shared pointers; the format is set because Qt compares it with a
 * model's mimeTypes before it offers the drop.
 */
#include "ui/effects/EffectsMimeData.h"

QString const EffectsMimeData::MimeType = QStringLiteral("application/tova/effects");

EffectsMimeData::EffectsMimeData(QList<ZarnImageEffectPtr> const& effects, Source source)
    : m_effects(effects), m_source(source)
{
    setData(MimeType, QByteArray());
}
