#pragma once

#include "effects/ZarnImageEffect.h"

#include <boost/shared_ptr.hpp>

class EffectsWidget;
class QWidget;

// One editor per effect class for the whole process, re-pointed at the effect asked for last.
class EffectsWidgetFactory
{
public:
    // Null for a null effect. The parent is not used: editors are made without one and belong to the
    // widget the caller puts them in. An editor its owner destroyed is made again.
    static EffectsWidget* createEffectsWidget(boost::shared_ptr<ZarnImageEffect> const& effect,
                                              QWidget* parent);
};
