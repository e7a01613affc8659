#pragma once

#include "ui/export/settings/MetadataProvider.h"
#include "ui/widgets/TovaDialog.h"

class QListView;

// The list of every token name but "(none)", to pick one from.
class MetadataList : public TovaDialog
{
    Q_OBJECT
public:
    MetadataList(MetadataProviderPtr provider, QWidget* parent = nullptr);
    // The current item's text, empty when there is none.
    QString getSelectedMetadataToken() const;

    QListView* listView() const { return m_view; }

private:
    MetadataProviderPtr m_provider;
    QListView* m_view = nullptr;
};
