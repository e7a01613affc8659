#pragma once

#include <QList>
#include <QString>

#include <boost/shared_ptr.hpp>

namespace ZarnProject {

// A handle on one place where the project keeps a media path; setting the path repairs that place.
class RelinkItem
{
public:
    virtual ~RelinkItem() = default;
    virtual QString getPath() const = 0;
    virtual void setPath(QString const& path) = 0;
    // What the last relink changed that the user should hear of (a clip of another rate); empty when none.
    virtual QString resultNote() const { return QString(); }
};

typedef QList<boost::shared_ptr<RelinkItem>> RelinkItemList;

} // namespace ZarnProject
