/*
 * Derives a final struct template directly from QWidget.
 */
#pragma once

#include <QWidget>

template <typename Value>
struct Panel final : public QWidget
{
    Value value;
};
