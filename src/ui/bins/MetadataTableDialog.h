#pragma once

#include "ui/widgets/TovaDialog.h"

#include <boost/shared_ptr.hpp>

class BinMetadataFilterModel;
class BinTableColumns;
class QAbstractItemModel;
class BinMetadataTableView;
class QLineEdit;

// What the metadata windows of the bins and the file browser share: a filtered two-column table with a
// search field, copied as text with or without the row names, closed by Escape, reopened where it was.
class MetadataTableDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit MetadataTableDialog(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(500, 700); }
    void updateRowVisibility();
    void copyToClipboard(bool withNames);
    // Escape closes the window and is handled; other keys are not.
    bool handleKey(int key);

    BinMetadataFilterModel* filterModel() const { return m_filter; }
    BinMetadataTableView* view() const { return m_view; }
    QLineEdit* searchField() const { return m_search; }

public slots:
    void copyToClipboard() { copyToClipboard(false); }
    void copyToClipboardWithHeaders() { copyToClipboard(true); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The search field ("Type to search"), the filter over the model by the rows' columns, and the view.
    void buildTable(QAbstractItemModel* model, boost::shared_ptr<BinTableColumns> const& rows,
                    QString const& viewName);

    BinMetadataFilterModel* m_filter = nullptr;
    BinMetadataTableView* m_view = nullptr;
    QLineEdit* m_search = nullptr;
};
