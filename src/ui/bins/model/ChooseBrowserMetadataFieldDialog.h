#pragma once

#include "ui/bins/model/BinColumnListDialog.h"

// Picks one column under the caller's explanation text.
class ChooseBrowserMetadataFieldDialog : public BinColumnListDialog
{
    Q_OBJECT
public:
    ChooseBrowserMetadataFieldDialog(QList<boost::shared_ptr<BrowserTableColumn>> const& columns,
                                     QString const& text, QWidget* parent = nullptr);

    // The chosen column's position in the given list, -1 when no row is current.
    int getSelectedColumnIndex() const { return currentModelRow(); }
};
