/*
 * Lists a combo box's item texts in index order, for tests to compare.
 */
#pragma once

#include <QComboBox>
#include <QStringList>

namespace dialogtest {

inline QStringList comboTexts(QComboBox const* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace dialogtest
