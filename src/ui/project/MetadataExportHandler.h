#pragma once

#include <QList>
#include <QObject>

#include <boost/shared_ptr.hpp>

class BrowserTableColumn;

namespace TOVA {
class LazyClip;
} // namespace TOVA

// Runs one metadata export: asks for file and format, writes the file and tells the user how it went.
class MetadataExportHandler : public QObject
{
    Q_OBJECT
public:
    explicit MetadataExportHandler(QObject* parent = nullptr);

public slots:
    void exportMetadata(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips,
                        QList<boost::shared_ptr<BrowserTableColumn>> const& columns);
};
