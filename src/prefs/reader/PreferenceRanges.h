// The range of every numeric key of the preferences store, kept in one table (PreferenceRanges.cpp): a
// stored number outside it is damaged and the reader takes the key's default instead.
#pragma once

#include <QString>

#include <optional>

struct PreferenceRange
{
    double minimum;
    double maximum;
};

// The range of `key` read inside `group` (the store's group path, empty at the top); none for a key the
// table does not bound.
std::optional<PreferenceRange> preferenceRange(QString const& group, QString const& key);
