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
};

typedef QList<boost::shared_ptr<RelinkItem>> RelinkItemList;

} // namespace ZarnProject
