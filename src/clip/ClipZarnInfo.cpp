/*
 * Keeps text metadata by key and signals single edits, while merging stays silent.
 */
#include "clip/ClipZarnInfo.h"

ClipZarnInfo::ClipZarnInfo(ClipZarnInfo const& other) : m_values(other.m_values) {}

void ClipZarnInfo::setValue(QString const& key, QString const& value, QString const& type)
{
    // Stored before either signal, so a slot already reads the new entry.
    m_values.insert(key, Value(value, type));
    if (m_changedSignalEnabled)
        changed();
    // Sent even while the change signal is disabled.
    valueChanged(key, value);
}

void ClipZarnInfo::merge(ClipZarnInfo const& other)
{
    // On a shared key the other side's entry wins.
    for (auto it = other.m_values.constBegin(); it != other.m_values.constEnd(); ++it)
        m_values.insert(it.key(), it.value());
}
