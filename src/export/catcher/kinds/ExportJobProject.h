#pragma once

#include "export/catcher/kinds/PendingExportJob.h"

#include <QList>

class ExportPreset;
class PluginManager;
namespace TOVA {
class LazyClip;
}

// Exports every clip of a project tree, building each clip's exporter as the catcher does.
class ExportJobProject : public PendingExportJob
{
public:
    ExportJobProject(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips,
                     boost::shared_ptr<ExportPreset> const& preset, boost::shared_ptr<PluginManager> plugins)
        : PendingExportJob("ExportJobProject"), mClips(clips), mPreset(preset), mPlugins(std::move(plugins))
    {
    }
    ~ExportJobProject() override { stopThread(); }

    QList<boost::shared_ptr<TOVA::LazyClip>> clips() const { return mClips; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }
    boost::shared_ptr<PluginManager> plugins() const { return mPlugins; }

private:
    QList<boost::shared_ptr<TOVA::LazyClip>> mClips;
    boost::shared_ptr<ExportPreset> mPreset;
    boost::shared_ptr<PluginManager> mPlugins;
};
