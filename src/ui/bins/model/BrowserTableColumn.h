#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class LazyClip;
} // namespace TOVA

// One column of the bin and browser tables: its title, whether it is shown and its value for a clip.
class BrowserTableColumn
{
public:
    virtual ~BrowserTableColumn() = default;
    virtual QString name() const = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool) {}
    // Role 0 is the display text.
    virtual QVariant data(TOVA::LazyClip& clip, int role) = 0;
    virtual bool setData(TOVA::LazyClip&, QVariant const&, int) { return false; }
    virtual Qt::ItemFlags flags() const { return Qt::ItemIsSelectable | Qt::ItemIsEnabled; }
    virtual bool requiresClip() const { return false; }
    virtual int entryType() const { return 6; }
    virtual QStringList enumNames() const { return {}; }
};

// An ordered list of columns.
class BrowserTableColumns
{
public:
    virtual ~BrowserTableColumns() = default;
    // Empty out of range.
    virtual boost::shared_ptr<BrowserTableColumn> get(int position) const = 0;
    virtual QList<boost::shared_ptr<BrowserTableColumn>> getAll() const = 0;
    virtual int size() const = 0;
};
