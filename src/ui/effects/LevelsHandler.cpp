/*
 * Adds a mode to the float list handler and words its undo text.
 */
#include "ui/effects/LevelsHandler.h"

namespace DynamicEffectsWidgetPrivate {

LevelsHandler::LevelsHandler(QString const& name, int id, int mode, Callback const& live,
                             Callback const& command, QObject* parent)
    : FloatListHandler(name, id, live, command, parent), m_mode(mode)
{
}

QString LevelsHandler::commandText(QString const& name, std::vector<float> const& values) const
{
    QString text = tr("Set %1 to %2, %3, %4, %5, %6").arg(name);
    // Each arg() fills the lowest-numbered marker left, so after the name the values land in %2 to
    // %6; a missing value prints as 0.
    for (std::size_t i = 0; i < 5; ++i)
        text = text.arg(i < values.size() ? static_cast<double>(values[i]) : 0.0);
    return text;
}

} // namespace DynamicEffectsWidgetPrivate
