/*
 * Copies SDI device settings between records in memory and a store laid out as sdi_out, card
 * family, serial number and key. One table of keys with their types and defaults drives both
 * directions, so a key added there is loaded and saved alike. Loading gives a record all keys of
 * its family, defaults included; saving writes a key only where loading would give something else.
 * Nested group scopes build the path and their destructors undo it. Saving can also switch the
 * output board of the SDI context, and it ends with a change notification.
 */
#include "prefs/SDISettings.h"

#include "core/Logger.h"
#include "frames/TimelineContext.h"
#include "frames/sdi/SDIContext.h"
#include "frames/sdi/SDIOutputDevice.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "prefs/reader/PreferenceReader.h"

#include <boost/make_shared.hpp>

#include <QSettings>
#include <QStringList>

#include <variant>

namespace SDISettings {

namespace {

// These names are the layout of existing stores: after renaming one, settings saved under the old
// name are no longer found.
char const* const kGroup = "sdi_out";
char const* const kAjaGroup = "aja";
char const* const kBlackmagicGroup = "blackmagic";
char const* const kSelected = "selected";

// The type held by defaultValue is the type of the key: it decides how the key is read from the
// store and from a record.
struct KeyInfo
{
    char const* key;
    DeviceSettings::Value defaultValue;
    bool ajaOnly;
};

// The keys of a device group in the order they are read and written.
std::vector<KeyInfo> const& keyTable()
{
    // The casts make the numbers int32_t and a bare false makes a bool. readValue() and
    // typedValue() test for exactly these two types.
    static std::vector<KeyInfo> const table = {
        {"output_channel", int32_t(0), false},
        {"output_format", int32_t(3), false},
        {"pixel_type", int32_t(0), false},
        {"burn_in_timecode", false, true},
        {"smpte_restricted", false, false},
        {"psf", false, false},
        {"hdr", false, false},
        {"hdr_eotf", int32_t(2), false},
        {"hdr_primaries", int32_t(1), false},
        {"hdr_min_luma", int32_t(5), false},
        {"hdr_max_luma", int32_t(4000), false},
        {"hdr_max_cll", int32_t(10000), false},
        {"hdr_max_fall", int32_t(400), false},
    };
    return table;
}

// AJA devices use all 13 keys; the others leave out burn_in_timecode and use 12.
bool belongsTo(KeyInfo const& info, bool aja)
{
    return aja || !info.ajaOnly;
}

// Leaves the group on every path, so an exception cannot leave the store inside it.
class GroupScope
{
public:
    // Scopes have to nest like blocks, because endGroup() leaves the group entered last, whichever
    // scope calls it.
    GroupScope(QSettings& store, QString const& name) : mStore(store) { mStore.beginGroup(name); }
    ~GroupScope() { mStore.endGroup(); }
    // A copy would leave the group a second time.
    GroupScope(GroupScope const&) = delete;
    GroupScope& operator=(GroupScope const&) = delete;

private:
    QSettings& mStore;
};

// What loading gives for a key: the stored value converted to the key's type, or its default.
DeviceSettings::Value readValue(QSettings const& store, KeyInfo const& info)
{
    QString const key = QString::fromLatin1(info.key);
    PreferenceReader const reader(store);
    if (std::holds_alternative<bool>(info.defaultValue)) {
        return reader.readBool(key, std::get<bool>(info.defaultValue));
    }
    return int32_t(reader.readInt(key, std::get<int32_t>(info.defaultValue)));
}

void writeValue(QSettings& store, KeyInfo const& info, DeviceSettings::Value const& value)
{
    QString const key = QString::fromLatin1(info.key);
    if (std::holds_alternative<bool>(value)) {
        store.setValue(key, std::get<bool>(value));
    } else {
        store.setValue(key, std::get<int32_t>(value));
    }
}

// The record's value as the key's type; a value of another type is the caller's error.
DeviceSettings::Value typedValue(DeviceSettings const& record, KeyInfo const& info)
{
    // The table's type is asked for, whatever the record holds, so a mismatch shows up here and
    // not as a wrongly typed entry in the store.
    if (std::holds_alternative<bool>(info.defaultValue)) {
        return record.get<bool>(info.key);
    }
    return record.get<int32_t>(info.key);
}

// group and type must name the same family, since type alone decides which keys are read. message
// is a format text with one %s for the serial number.
void loadFamily(boost::shared_ptr<SDIOutputSettings> const& settings, QSettings& store, char const* group,
                DeviceSettings::DeviceType type, char const* message)
{
    bool const aja = type == DeviceSettings::DeviceKona;
    GroupScope family(store, QString::fromLatin1(group));
    // Each subgroup name is taken as a serial number. The list is made once, before the loop
    // enters a device group.
    for (QString const& serial : store.childGroups()) {
        QByteArray const serialText = serial.toUtf8();
        Logger::Instance().log(Logger::LevelInfo, message, serialText.constData());
        GroupScope device(store, serial);
        auto record = boost::make_shared<DeviceSettings>();
        record->type = type;
        record->serialNumber = serialText.toStdString();
        record->selected = PreferenceReader(store).readBool(QString::fromLatin1(kSelected), false);
        for (KeyInfo const& info : keyTable()) {
            if (belongsTo(info, aja)) {
                // A key the store lacks still gets an entry, holding its default.
                record->values[info.key] = readValue(store, info);
            }
        }
        settings->addDevice(record->serialNumber, record);
    }
}

// Gives null when no device in the context's list has this serial number.
boost::shared_ptr<ZarnSDI::SDIOutputDevice> findSdiDeviceWithSerial(ZarnSDI::Context const& context,
                                                                    std::string const& serial)
{
    for (auto const& device : context.getSDIOutputDeviceList()) {
        if (device && device->productSerial() == serial) {
            return device;
        }
    }
    return {};
}

void saveRecord(DeviceSettings const& record, QSettings& store, ZarnSDI::Context* context)
{
    bool const aja = record.type == DeviceSettings::DeviceKona;
    GroupScope family(store, QString::fromLatin1(aja ? kAjaGroup : kBlackmagicGroup));
    GroupScope device(store, QString::fromStdString(record.serialNumber));
    // Written on every save, unlike the keys below, which are compared first.
    store.setValue(QString::fromLatin1(kSelected), record.selected);
    if (record.selected && context) {
        auto const board = findSdiDeviceWithSerial(*context, record.serialNumber);
        if (board != context->getSDIOutputBoard()) {
            context->setSDIOutputBoard(board);
        }
    }
    if (record.values.empty()) {
        return;
    }
    for (KeyInfo const& info : keyTable()) {
        // A key the record lacks is left alone in the store, neither removed nor set to its
        // default.
        if (!belongsTo(info, aja) || !record.values.count(info.key)) {
            continue;
        }
        DeviceSettings::Value const value = typedValue(record, info);
        // With no stored hdr_max_fall, loading gives 400: a record with 400 writes nothing, one
        // with 600 writes 600. Going back to 400 later differs from the stored 600, so 400 is then
        // written.
        if (value != readValue(store, info)) {
            writeValue(store, info, value);
        }
    }
}

} // namespace

void loadSettings(boost::shared_ptr<SDIOutputSettings> const& settings, QSettings& store)
{
    TimelineContext::shared();
    GroupScope sdiOut(store, QString::fromLatin1(kGroup));
    bool aja = false;
    bool blackmagic = false;
    // This loop only notes which families exist. Loading from inside it would follow the order of
    // childGroups(), not the order needed below.
    for (QString const& group : store.childGroups()) {
        if (group == QLatin1String(kAjaGroup)) {
            aja = true;
            Logger::Instance().log(Logger::LevelInfo, "AJA group in config file");
        } else if (group == QLatin1String(kBlackmagicGroup)) {
            blackmagic = true;
            Logger::Instance().log(Logger::LevelInfo, "Blackmagic group in config file");
        }
    }
    if (blackmagic) {
        loadFamily(settings, store, kBlackmagicGroup, DeviceSettings::DeviceBlackMagic,
                   "Loading configuration for BlackMagic device with serial %s");
    }
    if (aja) {
        loadFamily(settings, store, kAjaGroup, DeviceSettings::DeviceKona,
                   "Loading configuration for AJA device with serial: %s");
    }
}

void saveSettings(boost::shared_ptr<SDIOutputSettings> const& settings, QSettings& store)
{
    // May be null; the records are then saved without choosing an output board.
    ZarnSDI::Context* const context = TimelineContext::shared()->sdiContext.get();
    // The scope lies inside the try block, so the store has left every group entered here before
    // the notification goes out, on success and on failure.
    try {
        GroupScope sdiOut(store, QString::fromLatin1(kGroup));
        for (auto const& record : settings->getDeviceList()) {
            if (record && (record->type == DeviceSettings::DeviceKona ||
                           record->type == DeviceSettings::DeviceBlackMagic)) {
                saveRecord(*record, store, context);
            }
        }
    } catch (...) {
        // Values written before the exception stay in the store, so the change is announced before
        // the exception goes on to the caller.
        settings->notifyChanged();
        throw;
    }
    settings->notifyChanged();
}

} // namespace SDISettings
