#pragma once

#include "ui/bins/ListWidgetWithoutScrollbars.h"

#include <QIcon>
#include <QMimeData>
#include <QStringList>

// The drag data of a favourite moved within the list: the row it came from.
class InternalMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit InternalMimeData(int row) : m_row(row) {}
    int row() const { return m_row; }

private:
    int m_row;
};

// The Folders section of the browser sidebar: the user's favourite folders, kept in the preferences, seeded
// with the home and Desktop folders; picking one sends the browser there.
class BrowserSidebarFoldersWidget : public ListWidgetWithoutScrollbars
{
    Q_OBJECT
public:
    explicit BrowserSidebarFoldersWidget(QWidget* parent = nullptr);

    void loadSettings();
    void saveSettings();
    QListWidgetItem* createFolderItem(QString const& name, QString const& path) const;
    QListWidgetItem* selectedItem() const;
    void openFolderInBin(int depth);
    QStringList paths() const;
    // Marks the entry as missing (greyed, with a tooltip saying so) while its folder is not there.
    static void markIfMissing(QListWidgetItem* entry);

signals:
    void folderSelected(QString const& path);
    void openFilesInBinRequested(QString name, QStringList files);

public slots:
    void onSelectionChanged();
    void addFavorites(QStringList const& paths);
    void addFavorite(QString const& path);
    void removeFolder();
    void createFavorite();
    void openFolderInBin();
    void openFolderAndSubfoldersInBin();
    void showFolder();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyboardSearch(QString const& search) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(QList<QListWidgetItem*> const items) const override;
    bool dropMimeData(int index, QMimeData const* data, Qt::DropAction action) override;
    Qt::DropActions supportedDropActions() const override;
    void dropEvent(QDropEvent* event) override;

private:
    QIcon m_folderIcon;
    bool m_menuOpen = false;
};
