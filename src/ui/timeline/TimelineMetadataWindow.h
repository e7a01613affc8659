#pragma once

#include "ui/bins/BinMetadataFilterModel.h"
#include "ui/bins/BinMetadataTableView.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QList>

#include <boost/shared_ptr.hpp>

class BinTableColumns;
class BrowserTableColumn;
class QComboBox;
class QLineEdit;

namespace TOVA {
class Clip;
} // namespace TOVA

// The rows and the frameless table are the bin metadata window's: one implementation for both windows.
using TimelineMetadataFilterModel = BinMetadataFilterModel;
using TimelineMetadataTableView = BinMetadataTableView;

// One clip's metadata as (name, value) rows, one per column of the bin's full column table. An edit is an
// undoable step of the project.
class TimelineMetadataTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TimelineMetadataTableModel(QObject* parent = nullptr);
    ~TimelineMetadataTableModel() override;

    void setClip(boost::shared_ptr<TOVA::Clip> const& clip);
    boost::shared_ptr<BinTableColumns> getRows() const { return m_rows; }
    boost::shared_ptr<BrowserTableColumn> getRow(QModelIndex const& index) const;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

protected:
    boost::shared_ptr<TOVA::Clip> const& clip() const { return m_clip; }

private:
    boost::shared_ptr<BinTableColumns> m_rows;
    boost::shared_ptr<TOVA::Clip> m_clip;
};

// The same rows over several clips: their common value or "<multiple values>"; an edit goes to each clip.
class TimelineMetadataMultiClipTableModel : public TimelineMetadataTableModel
{
    Q_OBJECT
public:
    using TimelineMetadataTableModel::TimelineMetadataTableModel;
    ~TimelineMetadataMultiClipTableModel() override;

    void setClip(boost::shared_ptr<TOVA::Clip> const& clip);
    void setClip(QList<boost::shared_ptr<TOVA::Clip>> const& clips);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

private:
    QList<boost::shared_ptr<TOVA::Clip>> m_clips;
};

// A tool window with the metadata of the clips behind the selected slugs: a clip chooser, a row search
// and the table; deleted when closed.
class TimelineMetadataWindow : public QFrame
{
    Q_OBJECT
public:
    explicit TimelineMetadataWindow(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(500, 700); }
    TimelineMetadataMultiClipTableModel* model() const { return m_model; }
    TimelineMetadataFilterModel* filterModel() const { return m_filter; }
    TimelineMetadataTableView* view() const { return m_view; }
    QComboBox* clipChooser() const { return m_chooser; }
    QLineEdit* searchField() const { return m_search; }

public slots:
    void show(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void filterRows();
    void onClipChanged(int entry);
    void copyToClipboard() { copy(false); }
    void copyToClipboardWithHeaders() { copy(true); }

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void build();
    void copy(bool withNames);

    TimelineMetadataMultiClipTableModel* m_model;
    TimelineMetadataFilterModel* m_filter = nullptr;
    TimelineMetadataTableView* m_view = nullptr;
    QComboBox* m_chooser = nullptr;
    QLineEdit* m_search = nullptr;
    QList<boost::shared_ptr<TOVA::Clip>> m_clips;
};
