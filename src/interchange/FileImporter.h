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
    // What the reader could not take as the file gives it, one line an item, for the import's message.
    virtual QStringList importNotes() const { return {}; }
    virtual QStringList GetProjectNames(QString const& path) const
    {
        (void)path;
        return QStringList();
    }
};

} // namespace import
