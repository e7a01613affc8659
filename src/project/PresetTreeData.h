#pragma once

#include <QList>
#include <QString>

#include <boost/shared_ptr.hpp>

// One node of a look or framing preset folder tree. A folder's id and an item's expanded flag and children
// mean nothing; the creation date stays text ("MM-dd-yyyy" where the preset tree makes it).
struct PresetTreeData
{
    explicit PresetTreeData(bool isFolder = false) : folder(isFolder) {}

    bool folder = false;
    bool expanded = false;
    QString name;
    QString id;
    QString creationDate;
    QList<boost::shared_ptr<PresetTreeData>> children;
};

using PresetTreeDataPtr = boost::shared_ptr<PresetTreeData>;
