#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <Qt>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class LazyClip;
} // namespace TOVA

// One column of the clip tables: its title, whether it is shown, its value for a clip under an item-data
// role, the write back, the cell flags and the editor a metadata field builds for it.
class BrowserTableColumn
{
public:
    virtual ~BrowserTableColumn() = default;
    virtual QString name() const = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual QVariant data(TOVA::LazyClip& clip, int role) = 0;
    // Writes straight into the clip; the table models wrap every write into an undo command.
    virtual bool setData(TOVA::LazyClip& clip, QVariant const& value, int role) = 0;
    virtual Qt::ItemFlags flags() const = 0;
    // False when the value comes from the lazy clip alone, so the cell shows without loading the clip.
    virtual bool requiresClip() const = 0;
    // 0 text, 1 integer, 2 decimal, 3 check box, 4 choice list, 5 star rating, other: read-only label.
    virtual int entryType() const { return 6; }
    virtual QStringList enumNames() const { return QStringList(); }
    virtual QList<QVariant> enumValues() const { return QList<QVariant>(); }
};

// An ordered table of columns; a column's position is its column index in every model showing the table.
class BrowserTableColumns
{
public:
    virtual ~BrowserTableColumns() = default;
    virtual boost::shared_ptr<BrowserTableColumn> get(int index) const = 0;
    virtual QList<boost::shared_ptr<BrowserTableColumn>> getAll() const = 0;
    virtual int size() const = 0;
};
