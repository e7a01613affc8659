#pragma once

#include "interchange/EditEntry.h"

#include <QString>
#include <QStringList>

namespace import {

// An edit-list reader: loaded once, then asked for its entries and its bin tree.
class FileImporter
{
public:
    virtual ~FileImporter() = default;
    virtual void load(QString const& path, QString const& projectName) = 0;
    virtual EditEntryList getEditEntryList() const = 0;
    virtual EditEntryProject getEditEntryProject() const = 0;
    // True: the first sequence goes where the user chose; false: the whole bin tree goes to the active bin.
    virtual bool isSequenceOnly() const { return true; }
    virtual QStringList GetProjectNames(QString const& path) const
    {
        (void)path;
        return QStringList();
    }
};

} // namespace import
