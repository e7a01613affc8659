#pragma once

#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

class ClipLookSettings;
class PresetTreeModel;

// Turns a stored preset name into the shown one (looks mark their colour version this way).
class PresetFileNameDecorator
{
public:
    virtual ~PresetFileNameDecorator() = default;
    virtual QString decorateName(PresetTreeModel* model, QString const& name,
                                 boost::shared_ptr<ClipLookSettings> const& look) = 0;
    // Called by the load jobs on a worker thread: they hand over a copy of the model's prefixes, never the
    // model itself.
    virtual QString decorateName(QStringList const& prefixes, QString const& name,
                                 QString const& dataFile) = 0;
};
