#pragma once

#include "project/RelinkItem.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <boost/shared_ptr.hpp>

namespace import {
struct EditEntry;
} // namespace import

// One row per media reference: the recorded path and the new one, found by searching folders or chosen by
// the user. Nothing reaches the references before updateFileReferences.
class ClipRelinkingModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct ModelRowEntry
    {
        boost::shared_ptr<ZarnProject::RelinkItem> item;
        QString newPath;
        bool relinked = false;
        // Chosen by the user: no search replaces it.
        bool settled = false;
        boost::shared_ptr<import::EditEntry> entry;
        int eye = 0;
        // The files found under the recorded file name itself. They outrank a name that only contains the
        // recorded one; among them the file whose folders match the recorded path's wins.
        QStringList exactFinds;
        // Why the search left the row open, in words; shown while no file is chosen.
        QString openReason;
    };

    enum SourceKind
    {
        SourceNone = 0,
        SourceProject = 1,
        SourceImport = 2
    };

    static QString const NoFileSelected;
    // Folders are searched this deep below a search folder (the folder itself is level 1).
    static constexpr int MaxSearchDepth = 10;

    explicit ClipRelinkingModel(QObject* parent = nullptr);
    ~ClipRelinkingModel() override;

    bool setProjectFileMap(ZarnProject::RelinkItemList const& items);
    // What the references written last told of their relink (a clip of another rate), one line each.
    QStringList resultNotes() const;
    bool setImportEditEntries(QList<boost::shared_ptr<import::EditEntry>>* entries);
    void relinkFrom(QStringList const& folders);
    void relinkFrom(QString const& folder, int depth);
    void relinkFile(QString const& path);
    // Writes the chosen paths; answers how many references took a new one.
    int updateFileReferences();

    int sourceKind() const { return m_kind; }
    QList<boost::shared_ptr<ModelRowEntry>> const& rows() const { return m_rows; }

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

private:
    void handleNewFileProjectEntry(int row, QVariant const& value);
    void handleNewFileImportEntry(int row, QVariant const& value);
    void handleNewFile(int row, QVariant const& value, bool resolveLinks);
    int updateProjectFileMap();
    int updateEditEntryList();
    void beginRows();
    bool endRows(SourceKind kind);
    void assignExactFinds();

    QList<boost::shared_ptr<ModelRowEntry>> m_rows;
    int m_kind = SourceNone;
    int m_searching = 0;
    bool m_exactFindsPending = false;
};
