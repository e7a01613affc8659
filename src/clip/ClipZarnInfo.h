#pragma once

#include "core/LazySignal.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <boost/signals2/signal.hpp>

// The user-editable metadata of a clip: text values with a type text under text keys.
class ClipZarnInfo
{
public:
    struct Value
    {
        Value() = default;
        Value(QString v, QString t) : value(std::move(v)), type(std::move(t)) {}
        QString value;
        QString type;
    };

    LazySignal<void()> changed;
    LazySignal<void(QString, QString)> valueChanged;

    ClipZarnInfo() = default;
    // Copies the entries; the copy's signals start unconnected and its change signal enabled.
    ClipZarnInfo(ClipZarnInfo const& other);
    ClipZarnInfo& operator=(ClipZarnInfo const&) = delete;

    void setValue(QString const& key, QString const& value, QString const& type);
    bool contains(QString const& key) const { return m_values.contains(key); }
    QString getString(QString const& key) const { return m_values.value(key).value; }
    QString getType(QString const& key) const { return m_values.value(key).type; }
    QStringList getKeys() const { return m_values.keys(); }
    void copyFrom(ClipZarnInfo const& other) { m_values = other.m_values; }
    void merge(ClipZarnInfo const& other);
    void enableChangedSignal() { m_changedSignalEnabled = true; }
    void disableChangedSignal() { m_changedSignalEnabled = false; }

private:
    QHash<QString, Value> m_values;
    bool m_changedSignalEnabled = true;
};
