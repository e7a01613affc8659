#pragma once
// A metadata column over values kept per clip path, counting what the models and editors ask of it.
#include "clip/kinds/LazyClip.h"
#include "ui/bins/model/BrowserTableColumn.h"

#include <QHash>

#include <memory>

namespace browsertest {

struct ColumnStore
{
    QHash<QString, QVariant> values;
    int reads = 0;
    int writes = 0;
    QString refusing; // the clip path whose writes are refused
};

class TestColumn : public BrowserTableColumn
{
public:
    TestColumn(QString name, int entryType, std::shared_ptr<ColumnStore> store, QStringList names = {},
               QList<QVariant> values = {})
        : m_name(std::move(name)), m_entryType(entryType), m_store(std::move(store)),
          m_names(std::move(names)), m_values(std::move(values))
    {
    }
    QString name() const override { return m_name; }
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    QVariant data(TOVA::LazyClip& clip, int role) override
    {
        ++m_store->reads;
        if (role == Qt::CheckStateRole && m_entryType != 3)
            return QVariant();
        return m_store->values.value(clip.getPath());
    }
    bool setData(TOVA::LazyClip& clip, QVariant const& value, int) override
    {
        ++m_store->writes;
        if (clip.getPath() == m_store->refusing)
            return false;
        m_store->values[clip.getPath()] = value;
        return true;
    }
    Qt::ItemFlags flags() const override
    {
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    }
    bool requiresClip() const override { return false; }
    int entryType() const override { return m_entryType; }
    QStringList enumNames() const override { return m_names; }
    QList<QVariant> enumValues() const override { return m_values; }

private:
    QString m_name;
    int m_entryType;
    std::shared_ptr<ColumnStore> m_store;
    QStringList m_names;
    QList<QVariant> m_values;
    bool m_enabled = true;
};

// A lazy clip that is never loaded: the test columns know it by its path.
inline boost::shared_ptr<TOVA::LazyClip> pathClip(QString const& name)
{
    return boost::shared_ptr<TOVA::LazyClip>(new TOVA::LazyClip(QStringLiteral("/nowhere/") + name, 0));
}

} // namespace browsertest
