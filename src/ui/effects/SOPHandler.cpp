/*
 * Builds the command text for a value of three floats; the rest of the work stays with
 * FloatListHandler.
 */
#include "ui/effects/SOPHandler.h"

namespace DynamicEffectsWidgetPrivate {

SOPHandler::SOPHandler(QString const& name, int id, Callback const& decode, Callback const& batch,
                       QObject* parent)
    : FloatListHandler(name, id, decode, batch, parent)
{
}

QString SOPHandler::commandText(QString const& name, std::vector<float> const& values) const
{
    QString text = tr("Set %1 to %2, %3, %4").arg(name);
    // Each arg() fills the lowest marker left, here %2, %3, then %4; a missing value reads 0.00.
    for (std::size_t i = 0; i < 3; ++i)
        text = text.arg(i < values.size() ? static_cast<double>(values[i]) : 0.0, 0, 'f', 2);
    return text;
}

} // namespace DynamicEffectsWidgetPrivate
