#pragma once

#include "export/catcher/standins/PendingExporter.h"
#include "prefs/PluginManager.h"

// Hands the frames to an exporter plug-in, looked up by its id when the exporter is made.
class ZarnImageExporterToPlugin : public PendingExporter
{
public:
    ZarnImageExporterToPlugin(QString const& id, boost::shared_ptr<PluginManager> plugins)
        : mPlugins(std::move(plugins))
    {
        if (mPlugins) {
            std::shared_ptr<PluginData> const data = mPlugins->getPluginData(id.toStdString());
            if (data && data->plugin) {
                mFound = true;
                mName = data->name;
            }
        }
    }

    void setExporterData(QString const& data) { mExporterData = data; }
    void setAudioChannelMask(unsigned long mask) { mChannelMask = mask; }
    std::string getPluginName() const { return mName; }
    // Whether a loaded plug-in with the id was found.
    bool isPluginFound() const { return mFound; }

private:
    boost::shared_ptr<PluginManager> mPlugins;
    std::string mName;
    bool mFound = false;
};
