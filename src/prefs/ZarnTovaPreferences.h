#pragma once
// The preferences model, as far as the SDI output and the project layer need it for now: it owns the one
// SDIOutputSettings (loaded and saved through hooks that the SDI module registers at start-up, as that
// module sits above this one) and the project layer's records.
#include <boost/shared_ptr.hpp>

#include <QObject>

#include <functional>

class ProjectAutoSaveSettings;
class QSettings;
class SDIOutputSettings;
class ZarnTovaGeneralSettings;
class ZarnTovaProjectSettings;

class ZarnTovaPreferences : public QObject
{
    Q_OBJECT
public:
    using SDISettingsHook = std::function<void(boost::shared_ptr<SDIOutputSettings> const&, QSettings&)>;

    // Empty hooks leave the SDI settings as they are.
    static void setSDISettingsHooks(SDISettingsHook load, SDISettingsHook save);

    // Loads every setting from the preferences store.
    explicit ZarnTovaPreferences(QObject* parent = nullptr);
    ~ZarnTovaPreferences() override;

    void loadPreferences();
    void savePreferences();
    // Fires the settings' start-up signals.
    void notifyStartup();

    // Emits the settings signals once (the autosave one included).
    void triggerSignals();
    // Called by the preferences page after it wrote the autosave record.
    void notifyProjectAutoSaveSettingsChanged();

    boost::shared_ptr<SDIOutputSettings> getSDIOutputSettings() const { return mSdiOutputSettings; }
    boost::shared_ptr<ZarnTovaProjectSettings> getProjectSettings() const { return mProjectSettings; }
    boost::shared_ptr<ProjectAutoSaveSettings> getProjectAutoSaveSettings() const
    {
        return mAutoSaveSettings;
    }
    boost::shared_ptr<ZarnTovaGeneralSettings> getGeneralSettings() const { return mGeneralSettings; }

signals:
    void projectAutoSaveSettingsChanged();

private:
    boost::shared_ptr<SDIOutputSettings> mSdiOutputSettings;
    boost::shared_ptr<ZarnTovaProjectSettings> mProjectSettings;
    boost::shared_ptr<ProjectAutoSaveSettings> mAutoSaveSettings;
    boost::shared_ptr<ZarnTovaGeneralSettings> mGeneralSettings;
};
