#pragma once
// The preferences model: it owns every preference group, loads and saves them together from the
// preferences store in a fixed order, hands each out as a shared pointer and re-announces the settings.
#include "look/OutputTransformSettings.h"

#include <boost/shared_ptr.hpp>

#include <QMap>
#include <QObject>
#include <QVariant>

class BrontalAKBSnapshotSettings;
class EffectsSettings;
class ExportGuiSettings;
class ExportPresetSource;
class ImageProcessingSettings;
class ImportGuiSettings;
class KeyboardShortcutSettings;
class ProjectAutoSaveSettings;
class QSettings;
class SDIOutputSettings;
class SnapshotSettings;
class TimelineGuiSettings;
class TranscodeGuiSettings;
class ZarnTovaGeneralSettings;
class ZarnTovaMemorySettings;
class ZarnTovaProjectSettings;
class ZarnUpdaterSettings;

namespace ZarnUiDevice {
class EuSettings;
class TangentSettings;
} // namespace ZarnUiDevice

class ZarnTovaPreferences : public QObject
{
    Q_OBJECT
public:
    // Creates every group with its defaults and loads them (all but the keyboard shortcuts).
    explicit ZarnTovaPreferences(QObject* parent = nullptr);
    ~ZarnTovaPreferences() override;

    void loadSettings();
    // A file the store cannot parse is copied aside as FILE.damaged, once for each damage, before anything
    // rewrites it; every program that writes the preferences file calls this first.
    static void keepCopyIfDamaged(QString const& file);
    // Writes every group; a store that could not be written is logged with its path.
    void saveSettings();
    // Announces every setting once; also the one place the keyboard shortcuts are loaded.
    void triggerSignals();

    void notifyProjectAutoSaveSettingsChanged();
    void notifyTranscodeGuiSettingsChanged();
    void notifyMonitorTransformSettingsChanged();
    void notifyStandAloneClipsColorVersionSettingsChanged();
    void
    notifyProjectClipsColorVersionSettingsChanged(OutputTransformSettings::OtsColorVersionOverride value);
    void notifyTimelineGuiSettingsChanged();

    boost::shared_ptr<ZarnTovaGeneralSettings> getGeneralSettings() const { return mGeneralSettings; }
    boost::shared_ptr<SnapshotSettings> getSnapshotSettings() const { return mSnapshotSettings; }
    boost::shared_ptr<TimelineGuiSettings> getTimelineGuiSettings() const { return mTimelineGuiSettings; }
    boost::shared_ptr<ImportGuiSettings> getImportGuiSettings() const { return mImportGuiSettings; }
    boost::shared_ptr<ExportGuiSettings> getExportGuiSettings() const { return mExportGuiSettings; }
    boost::shared_ptr<TranscodeGuiSettings> getTranscodeGuiSettings() const { return mTranscodeGuiSettings; }
    // Owned by the model (a Qt child).
    KeyboardShortcutSettings* getKeyboardShortcutSettings() const { return mKeyboardShortcutSettings; }
    boost::shared_ptr<ProjectAutoSaveSettings> getProjectAutoSaveSettings() const
    {
        return mAutoSaveSettings;
    }
    boost::shared_ptr<ZarnTovaProjectSettings> getProjectSettings() const { return mProjectSettings; }
    boost::shared_ptr<ZarnTovaMemorySettings> getMemorySettings() const { return mMemorySettings; }
    boost::shared_ptr<EffectsSettings> getEffectsSettings() const { return mEffectsSettings; }
    boost::shared_ptr<ZarnUpdaterSettings> getUpdaterSettings() const { return mUpdaterSettings; }
    boost::shared_ptr<ZarnUiDevice::TangentSettings> getTangentSettngs() const { return mTangentSettings; }
    // A new object each call, read from the store as it is now: the model keeps no EuCon settings.
    boost::shared_ptr<ZarnUiDevice::EuSettings> getEuSettings() const;
    boost::shared_ptr<ImageProcessingSettings> getImageProcessingSettings() const
    {
        return mImageProcessingSettings;
    }
    boost::shared_ptr<SDIOutputSettings> getSDIOutputSettings() const { return mSdiOutputSettings; }
    boost::shared_ptr<BrontalAKBSnapshotSettings> getBrontalAKBSettings() const
    {
        return mAkbSnapshotSettings;
    }

    // The export tool whose preset snapshots may use; not owned.
    void setupSnapshotSettings(ExportPresetSource* source);

signals:
    void setPlayerInstantaneousFrameRateEnabled(bool enabled);
    void showAdvancedControlsRequested(bool show);
    void updateScopesRealTimeEnabled(bool enabled);
    void timelineGuiSettingsChanged();
    void projectAutoSaveSettingsChanged();
    void monitorTransformSettingsChanged(const OutputTransformSettings* settings);
    void standAloneClipsColorVersionSettingChanged(OutputTransformSettings::OtsColorVersionOverride value);
    void projectClipsColorVersionSettingChanged(OutputTransformSettings::OtsColorVersionOverride value);
    void transcodeGuiSettingsChanged();
    void secondMonitorIndexChanged(int index);

private:
    void saveGroups(QSettings& store);

    // Declared in the order of creation; destroyed in reverse.
    boost::shared_ptr<ZarnTovaGeneralSettings> mGeneralSettings;
    boost::shared_ptr<SnapshotSettings> mSnapshotSettings;
    boost::shared_ptr<TimelineGuiSettings> mTimelineGuiSettings;
    boost::shared_ptr<ImportGuiSettings> mImportGuiSettings;
    boost::shared_ptr<ExportGuiSettings> mExportGuiSettings;
    boost::shared_ptr<TranscodeGuiSettings> mTranscodeGuiSettings;
    KeyboardShortcutSettings* mKeyboardShortcutSettings;
    boost::shared_ptr<ProjectAutoSaveSettings> mAutoSaveSettings;
    boost::shared_ptr<ZarnTovaProjectSettings> mProjectSettings;
    boost::shared_ptr<ZarnTovaMemorySettings> mMemorySettings;
    boost::shared_ptr<EffectsSettings> mEffectsSettings;
    boost::shared_ptr<ZarnUpdaterSettings> mUpdaterSettings;
    boost::shared_ptr<ZarnUiDevice::TangentSettings> mTangentSettings;
    boost::shared_ptr<ImageProcessingSettings> mImageProcessingSettings;
    boost::shared_ptr<SDIOutputSettings> mSdiOutputSettings;
    boost::shared_ptr<BrontalAKBSnapshotSettings> mAkbSnapshotSettings;
    // Every value of the file as the last load read it or the last save wrote it: a save writes only what
    // differs, so that it does not undo what another process saved in the meantime.
    QMap<QString, QVariant> mStoredValues;
};
