#pragma once
// The preferences model, as far as the SDI output needs it for now: it owns the one SDIOutputSettings
// and loads and saves it through hooks that the SDI module registers at start-up (that module sits
// above this one).
#include <boost/shared_ptr.hpp>

#include <QObject>

#include <functional>

class QSettings;
class SDIOutputSettings;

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

    boost::shared_ptr<SDIOutputSettings> getSDIOutputSettings() const { return mSdiOutputSettings; }

private:
    boost::shared_ptr<SDIOutputSettings> mSdiOutputSettings;
};
