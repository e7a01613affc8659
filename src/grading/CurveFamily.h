#pragma once

#include "look/ClipLookTypes.h"

#include <QMap>
#include <QPointF>
#include <QVector>

namespace ClipLookTypes {

// The point lists of several tone curves, by curve type (a curve preset).
using CurveFamily = QMap<CurveType, QVector<QPointF>>;

} // namespace ClipLookTypes
