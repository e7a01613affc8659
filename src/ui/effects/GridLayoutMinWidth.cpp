/*
 * Raises only the width of the grid's computed hint; the height passes through.
 */
#include "ui/effects/GridLayoutMinWidth.h"

#include <algorithm>

QSize GridLayoutMinWidth::sizeHint() const
{
    QSize hint = QGridLayout::sizeHint();
    hint.setWidth(std::max(hint.width(), MinimumWidth));
    return hint;
}
