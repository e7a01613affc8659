/*
 * Reads all preference groups from one store and writes them back as a difference against what was
 * last read or written. Loading ends by taking a snapshot of the store, mStoredValues. Saving lets
 * the groups write into a temporary store seeded from that snapshot, compares the result with it,
 * and carries only changed and removed keys into the real file. The snapshot moves forward only
 * when the write succeeded. Neither loading nor saving emits this object's own signals directly:
 * triggerSignals and the notify methods do that, reading the current values from the groups.
 */
#include "prefs/ZarnTovaPreferences.h"

#include "audio/AudioMatchSettings.h"
#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "effects/EffectsSettings.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "prefs/BrontalAKBSnapshotSettings.h"
#include "prefs/EuSettings.h"
#include "prefs/ExportGuiSettings.h"
#include "prefs/ImageProcessingSettings.h"
#include "prefs/ImportGuiSettings.h"
#include "prefs/KeyboardShortcutSettings.h"
#include "prefs/SDISettings.h"
#include "prefs/SnapshotSettings.h"
#include "prefs/TangentSettings.h"
#include "prefs/TimelineGuiSettings.h"
#include "prefs/TranscodeGuiSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaMemorySettings.h"
#include "prefs/ZarnUpdaterSettings.h"
#include "prefs/ZarnVersion.h"
#include "project/ProjectAutoSaveSettings.h"
#include "project/ZarnTovaProjectSettings.h"

#include <boost/make_shared.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Turns the stored clip choice into the override that the stand-alone clip signal carries. Numbers
// outside 0 to 2 can come from the file or the setter, which do not have to match the enum; a 7,
// like a 2, ends in the default branch as Qlm2.
OutputTransformSettings::OtsColorVersionOverride standAloneOverride(int loadClipColorVersion)
{
    switch (loadClipColorVersion) {
    case 0:
        return OutputTransformSettings::NoColorVersionOverride;
    case 1:
        return OutputTransformSettings::LegacyColorVersionOverride;
    default:
        return OutputTransformSettings::Qlm2ColorVersionOverride;
    }
}

// Guards both the load and the save of the updater group, so the two must keep using the same
// test. Without an updater, keys already in the file pass through a save unchanged, because the
// scratch store is seeded with them.
bool hasUpdater()
{
    return ZarnVersion::getFeedType() != ZarnVersion::NoUpdater;
}

// One verbose line per group, so that a log shows which group was being read or written last.
void logStep(char const* action, char const* group)
{
    Logger::Instance().log(Logger::LevelVerbose, "Preferences: %s %s", action, group);
}

// Keys are relative to the group that is open, so call this with none open. Otherwise the same
// setting would have different names in two snapshots, and a save would take it for one key
// removed and another added.
QMap<QString, QVariant> storedValues(QSettings const& store)
{
    QMap<QString, QVariant> values;
    for (QString const& key : store.allKeys())
        values.insert(key, store.value(key));
    return values;
}

// The store keeps what it once parsed of a file for the whole process, and reports a damaged file only to the
// first object that reads it; a copy under a new name is parsed afresh, whole.
bool isDamaged(QString const& file)
{
    // A file that does not exist yet, as on a first run, is not damage.
    if (!QFileInfo(file).isFile())
        return false;
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/pellix-preferences-XXXXXX"));
    QString const probe = folder.filePath(QStringLiteral("probe.ini"));
    // A probe that cannot be made counts as undamaged, so true means that a parse really failed,
    // while false may also mean that nothing could be checked.
    if (!folder.isValid() || !QFile::copy(file, probe))
        return false;
    QSettings settings(probe, QSettings::IniFormat);
    // Listing the keys makes the store go through all sections; without it the status could be
    // asked before a bad section had been looked at.
    settings.allKeys();
    return settings.status() == QSettings::FormatError;
}

// A file the store cannot parse is copied aside before a save replaces it, once for each damage, so that what
// the user had can still be recovered by hand.
void keepDamagedCopy(QString const& file)
{
    // The suffix goes after the whole name: Preferences.ini becomes Preferences.ini.damaged. There
    // is one such copy per file, so a later, different damage replaces the earlier one.
    QString const copy = file + QStringLiteral(".damaged");
    QFile damaged(file);
    if (!damaged.open(QIODevice::ReadOnly))
        return;
    QByteArray const bytes = damaged.readAll();
    QFile existing(copy);
    // Same bytes mean this damage is already kept. Returning here also skips the log line, so a
    // load followed by a save reports it once.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return;
    AtomicSaveFile out(copy);
    // The steps run in this order and stop at the first failure, so a copy that took fewer bytes
    // than were read is never committed.
    bool const kept = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
    Logger& logger = Logger::Instance();
    if (kept) {
        logger.log(Logger::LevelSevere,
                   "The preferences file %s is damaged; it is kept as %s, and what cannot be read takes its "
                   "default",
                   file.toUtf8().constData(), copy.toUtf8().constData());
    } else {
        logger.log(Logger::LevelSevere,
                   "The preferences file %s is damaged and could not be copied to %s; what cannot be read takes "
                   "its default",
                   file.toUtf8().constData(), copy.toUtf8().constData());
    }
}

} // namespace

// The general group gets this object as owner so that its four signals come out here too. The
// keyboard shortcuts are a raw pointer with this object as Qt parent, which deletes them; they
// must not be put into a shared pointer as well.
ZarnTovaPreferences::ZarnTovaPreferences(QObject* parent)
    : QObject(parent), mGeneralSettings(boost::make_shared<ZarnTovaGeneralSettings>(this)),
      mSnapshotSettings(boost::make_shared<SnapshotSettings>()),
      mTimelineGuiSettings(boost::make_shared<TimelineGuiSettings>()),
      mImportGuiSettings(boost::make_shared<ImportGuiSettings>()),
      mExportGuiSettings(boost::make_shared<ExportGuiSettings>()),
      mTranscodeGuiSettings(boost::make_shared<TranscodeGuiSettings>()),
      mKeyboardShortcutSettings(new KeyboardShortcutSettings(this)),
      mAutoSaveSettings(boost::make_shared<ProjectAutoSaveSettings>()),
      mProjectSettings(boost::make_shared<ZarnTovaProjectSettings>()),
      mMemorySettings(boost::make_shared<ZarnTovaMemorySettings>()),
      mEffectsSettings(boost::make_shared<EffectsSettings>()),
      mUpdaterSettings(boost::make_shared<ZarnUpdaterSettings>()),
      mTangentSettings(boost::make_shared<ZarnUiDevice::TangentSettings>()),
      mImageProcessingSettings(boost::make_shared<ImageProcessingSettings>()),
      mSdiOutputSettings(boost::make_shared<SDIOutputSettings>()),
      mAkbSnapshotSettings(boost::make_shared<BrontalAKBSnapshotSettings>())
{
    // Nobody outside can be connected during construction, so listeners get their first values
    // from a later triggerSignals call.
    loadSettings();
}

// The shared pointers are released before the QObject base deletes its children, so the keyboard
// shortcuts go after the model has let go of the other groups.
ZarnTovaPreferences::~ZarnTovaPreferences() = default;

void ZarnTovaPreferences::keepCopyIfDamaged(QString const& file)
{
    if (isDamaged(file))
        keepDamagedCopy(file);
}

void ZarnTovaPreferences::loadSettings()
{
    TovaSettings store;
    // A refusal is logged but does not end the load: the groups are still run through.
    if (!store.refusal().isEmpty())
        Logger::Instance().log(
            Logger::LevelSevere,
            "The preferences file %s: the preferences take their defaults, and changes to them "
            "cannot be saved",
            store.refusal().toUtf8().constData());
    keepCopyIfDamaged(store.path());
    char const* const load = "loading";
    logStep(load, "general");
    mGeneralSettings->loadSettings(store);
    logStep(load, "snapshot");
    mSnapshotSettings->loadSettings(store);
    logStep(load, "timeline");
    mTimelineGuiSettings->loadSettings(store);
    logStep(load, "import");
    mImportGuiSettings->loadSettings(store);
    logStep(load, "export");
    mExportGuiSettings->loadSettings(store);
    logStep(load, "transcode");
    mTranscodeGuiSettings->loadSettings(store);
    logStep(load, "project autosave");
    mAutoSaveSettings->loadSettings(store);
    logStep(load, "project");
    mProjectSettings->loadSettings(store);
    logStep(load, "memory");
    mMemorySettings->loadSettings(store);
    logStep(load, "image processing");
    mImageProcessingSettings->loadSettings(store);
    logStep(load, "tangent");
    mTangentSettings->loadSettings(store);
    logStep(load, "effects");
    mEffectsSettings->loadSettings(store);
    logStep(load, "audio matching");
    // This group is one instance for the whole process rather than a member, so loading the
    // preferences changes it for all its users.
    AudioMatchSettings::instance().loadSettings(store);
    logStep(load, "sdi output");
    SDISettings::loadSettings(mSdiOutputSettings, store);
    if (hasUpdater()) {
        logStep(load, "updater");
        mUpdaterSettings->loadSettings(store);
    }
    logStep(load, "advanced debayer snapshot");
    mAkbSnapshotSettings->loadSettings(store);
    // This is the baseline for the next save. Taken from the store and not from the groups, it
    // also holds keys that no group knows.
    mStoredValues = storedValues(store);
}

void ZarnTovaPreferences::saveSettings()
{
    TovaSettings store;
    // This must come before anything is written, since the sync below may replace the damaged
    // bytes.
    keepCopyIfDamaged(store.path());

    // The groups write into a scratch store that starts as the file was loaded; what they change there, and
    // only that, goes into the file, which the store has just read afresh.
    QTemporaryDir scratchFolder(QDir::tempPath() + QStringLiteral("/pellix-preferences-XXXXXX"));
    // What the file should hold after this save, as far as this process knows.
    QMap<QString, QVariant> saved;
    if (scratchFolder.isValid()) {
        QString const scratchFile = scratchFolder.filePath(QStringLiteral("Preferences.ini"));
        {
            // The inner block matters: destroying scratch writes its pending values to the file,
            // which is then read back through a new object.
            QSettings scratch(scratchFile, QSettings::IniFormat);
            // The seed makes untouched keys appear on both sides of the comparison. With an empty
            // scratch store, a key that no group writes would look deleted and be removed from the
            // file.
            for (auto it = mStoredValues.cbegin(); it != mStoredValues.cend(); ++it)
                scratch.setValue(it.key(), it.value());
            saveGroups(scratch);
        }
        // Read back, each value has the form the file gives it, the form it was loaded in.
        saved = storedValues(QSettings(scratchFile, QSettings::IniFormat));
    } else {
        // Without a scratch folder every value is written, as a first save does.
        saveGroups(store);
        saved = storedValues(store);
        // With the baseline empty, the first loop below finds each value new and writes it, and
        // the second has nothing to remove.
        mStoredValues.clear();
    }
    bool changed = false;
    // For example, with a=1, b=2, c=3 loaded and a=5, b=2 saved, this loop writes a and the next
    // one removes c. As b is not touched, a value that another process gave it stays.
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        auto const before = mStoredValues.constFind(it.key());
        if (before == mStoredValues.cend() || before.value() != it.value()) {
            store.setValue(it.key(), it.value());
            changed = true;
        }
    }
    // Only keys in the baseline can be removed, so a key that another process added since the load
    // is left alone.
    for (auto it = mStoredValues.cbegin(); it != mStoredValues.cend(); ++it) {
        if (!saved.contains(it.key())) {
            store.remove(it.key());
            changed = true;
        }
    }

    // The store reports a failed write only through its status; the user's choices would be lost silently.
    // Its status keeps the first error, so a damaged file that it read shows as a format error whether or not
    // the write went through; the file tells which.
    store.sync();
    QSettings::Status const status = store.status();
    // A format error alone is not a failure: with no change, nothing had to be written, and after
    // a successful write the file parses again. Only a file still damaged after a change shows
    // that the write did not get through.
    bool const failed = status == QSettings::AccessError ||
                        (status == QSettings::FormatError && changed && isDamaged(store.path()));
    if (failed) {
        QString const why = store.refusal().isEmpty() ? QString() : QStringLiteral(": ") + store.refusal();
        Logger::Instance().log(Logger::LevelSevere, "Could not write the preferences file %s%s",
                               store.path().toUtf8().constData(), why.toUtf8().constData());
        // The baseline stays behind on purpose: if 75 was changed to 80 and the write failed, it
        // still says 75, and the next save sees the difference again.
        return;
    }
    // What did not reach the file is written again by the next save.
    mStoredValues = saved;
}

// The target is normally the scratch store and the real one only as a fallback, so a group must
// write through the store it is given. A group added here needs its counterpart in loadSettings,
// or its saved values are not read back at start.
void ZarnTovaPreferences::saveGroups(QSettings& store)
{
    char const* const save = "saving";
    logStep(save, "general");
    mGeneralSettings->saveSettings(store);
    logStep(save, "snapshot");
    mSnapshotSettings->saveSettings(store);
    logStep(save, "timeline");
    mTimelineGuiSettings->saveSettings(store);
    logStep(save, "import");
    mImportGuiSettings->saveSettings(store);
    logStep(save, "export");
    mExportGuiSettings->saveSettings(store);
    logStep(save, "transcode");
    mTranscodeGuiSettings->saveSettings(store);
    logStep(save, "keyboard shortcuts");
    mKeyboardShortcutSettings->saveSettings(store);
    logStep(save, "project autosave");
    mAutoSaveSettings->saveSettings(store);
    logStep(save, "project");
    mProjectSettings->saveSettings(store);
    logStep(save, "memory");
    mMemorySettings->saveSettings(store);
    logStep(save, "image processing");
    mImageProcessingSettings->saveSettings(store);
    logStep(save, "tangent");
    mTangentSettings->saveSettings(store);
    logStep(save, "effects");
    mEffectsSettings->saveSettings(store);
    logStep(save, "audio matching");
    AudioMatchSettings::instance().saveSettings(store);
    logStep(save, "sdi output");
    SDISettings::saveSettings(mSdiOutputSettings, store);
    if (hasUpdater()) {
        logStep(save, "updater");
        mUpdaterSettings->saveSettings(store);
    }
    logStep(save, "advanced debayer snapshot");
    mAkbSnapshotSettings->saveSettings(store);
}

void ZarnTovaPreferences::triggerSignals()
{
    mGeneralSettings->triggerSignals();
    emit projectAutoSaveSettingsChanged();
    emit transcodeGuiSettingsChanged();
    // Receivers get the address of the transform inside the general group, not a copy: later edits
    // show through it, and it must not be used once that group is gone.
    emit monitorTransformSettingsChanged(mGeneralSettings->getMonitorTransformSettings());
    emit standAloneClipsColorVersionSettingChanged(
        standAloneOverride(mGeneralSettings->getLoadClipAsColorVersion()));
    // This value is fixed and comes from no group; a different one is sent through
    // notifyProjectClipsColorVersionSettingsChanged.
    emit projectClipsColorVersionSettingChanged(OutputTransformSettings::Qlm2ColorVersionOverride);
    mMemorySettings->notifyChanged();
    mEffectsSettings->notifyChanged();
    {
        TovaSettings store;
        // The shortcuts are read from the store again on each call, through a store that is closed
        // before the SDI output is announced.
        mKeyboardShortcutSettings->loadSettings(store);
    }
    mSdiOutputSettings->notifyChanged();
}

void ZarnTovaPreferences::notifyProjectAutoSaveSettingsChanged()
{
    emit projectAutoSaveSettingsChanged();
}

void ZarnTovaPreferences::notifyTranscodeGuiSettingsChanged()
{
    emit transcodeGuiSettingsChanged();
}

void ZarnTovaPreferences::notifyMonitorTransformSettingsChanged()
{
    emit monitorTransformSettingsChanged(mGeneralSettings->getMonitorTransformSettings());
}

// The colour version setter only stores, so call it first and this afterwards: a stored 1 is then
// announced as the legacy override.
void ZarnTovaPreferences::notifyStandAloneClipsColorVersionSettingsChanged()
{
    emit standAloneClipsColorVersionSettingChanged(
        standAloneOverride(mGeneralSettings->getLoadClipAsColorVersion()));
}

// The value is passed on without being kept, so a later triggerSignals announces Qlm2 again.
void ZarnTovaPreferences::notifyProjectClipsColorVersionSettingsChanged(
    OutputTransformSettings::OtsColorVersionOverride value)
{
    emit projectClipsColorVersionSettingChanged(value);
}

void ZarnTovaPreferences::notifyTimelineGuiSettingsChanged()
{
    emit timelineGuiSettingsChanged();
}

// saveGroups does not cover this object, so changes made to it are not written by saveSettings.
boost::shared_ptr<ZarnUiDevice::EuSettings> ZarnTovaPreferences::getEuSettings() const
{
    auto settings = boost::make_shared<ZarnUiDevice::EuSettings>();
    TovaSettings store;
    settings->loadSettings(store);
    return settings;
}

void ZarnTovaPreferences::setupSnapshotSettings(ExportPresetSource* source)
{
    mSnapshotSettings->presetSource = source;
}
