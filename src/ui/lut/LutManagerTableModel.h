#pragma once

#include "ui/lut/LutEntry.h"

#include <QAbstractTableModel>
#include <QList>

// One LUT list: the cube files of one folder in name order, at most one of them checked (the clip's
// creative LUT). Files are copied in, never over an existing one; removal is undoable.
class LutManagerTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit LutManagerTableModel(QObject* parent = nullptr);

    QString lutPath() const { return m_lutPath; }
    void setLutPath(QString const& path) { m_lutPath = path; }
    void loadLuts();

    void addLut(LutEntry const& entry);
    void addLut(QString const& file, bool select);
    void removeLut(QModelIndex const& index);
    void removeLut(LutEntry const& entry);
    void removeLut(LutEntry const& entry, int row);
    LutEntry getLut(QModelIndex const& index) const;

    void setChecked(int row);
    void clearChecked();
    void setCheckedLut(QString const& key);
    LutEntry getCheckedLut() const;
    int checkedRow() const { return m_checkedRow; }
    bool supportsCheckMarks() const { return m_supportsCheckMarks; }
    void setSupportsCheckMarks(bool on) { m_supportsCheckMarks = on; }
    void clear();
    // Whether the list shows the folder that holds path.
    bool showsFolderOf(QString const& path) const;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QMimeData* mimeData(QModelIndexList const& indexes) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool dropMimeData(QMimeData const* data, Qt::DropAction action, int row, int column,
                      QModelIndex const& parent) override;

private:
    bool inRange(int row) const { return row >= 0 && row < m_entries.size(); }

    QList<LutEntry> m_entries;
    QString m_lutPath;
    bool m_supportsCheckMarks = false;
    int m_checkedRow = -1;
};
