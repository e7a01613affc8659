// What the library reports about parameter values and the connection's state.
#include "camera/protocol/cList.h"
#include "camera/protocol/decorated_string.h"
#include "camera/protocol/mvn_api.h"
#include "camera/stream/CameraImpl.h"
#include "core/Logger.h"

#include <string>

namespace K7QStreamServer {

namespace {

// Every record starts with the connection and the parameter id.
struct RecordHead
{
    // The records are read through a cast from a void pointer, so these fields must keep the order
    // and types of a record's first two members. A field added or moved here makes nameOf work on
    // the wrong bytes.
    mvn_camera_connection_t* connection;
    uint32_t id;
};

// A null name from the library becomes an empty string, since building a std::string from null is
// undefined. Callers therefore go on with an empty name instead of stopping.
std::string nameOf(mvn_camera_connection_t* connection, uint32_t id)
{
    const char* name = mvn_get_name(connection, id);
    return name ? name : std::string();
}

// The wide parameter takes 32-bit signed and unsigned values alike: an unsigned 4294967295 prints
// as that number and not as -1.
std::string numberText(long long value, bool valid)
{
    return valid ? std::to_string(value) : std::string("(invalid)");
}

} // namespace

// The cast of the user pointer is unchecked, so it must be the CameraImpl of the session. The
// valid flags shape the log line alone: intValueChanged gets both numbers as the record holds
// them, and an empty display string when the text is missing or marked invalid.
void CameraImpl::cameraCurrentIntData(const void* record, void* user)
{
    auto* d = static_cast<CameraImpl*>(user);
    const auto* r = static_cast<const mvn_cur_int_cb_data_t*>(record);
    std::string const name = nameOf(r->connection, r->id);
    // The plain form: the decorated one carries the protocol's markup for symbols and units.
    std::string const display = r->text_valid && r->text_plain ? r->text_plain : "";
    logTetherInfo(
        11,
        "Received %s%s%s%s Int from the camera.  Display String: %s, Target Value: %s, Current Value: %s.",
        name.c_str(), "", "", "", display.empty() ? "(invalid)" : display.c_str(),
        numberText(r->target_val, r->target_val_valid).c_str(),
        numberText(r->cur_val, r->cur_val_valid).c_str());
    d->m_camera.intValueChanged(name, r->cur_val, r->target_val, display);
}

// Follows the same path as the Int callback but ends in uintValueChanged, so the unsigned values
// reach the session without passing through int.
void CameraImpl::cameraCurrentUIntData(const void* record, void* user)
{
    auto* d = static_cast<CameraImpl*>(user);
    const auto* r = static_cast<const mvn_cur_uint_cb_data_t*>(record);
    std::string const name = nameOf(r->connection, r->id);
    // The plain form: the decorated one carries the protocol's markup for symbols and units.
    std::string const display = r->text_valid && r->text_plain ? r->text_plain : "";
    logTetherInfo(
        11,
        "Received %s%s%s%s UInt from the camera.  Display String: %s, Target Value: %s, Current Value: %s.",
        name.c_str(), "", "", "", display.empty() ? "(invalid)" : display.c_str(),
        numberText(r->target_val, r->target_val_valid).c_str(),
        numberText(r->cur_val, r->cur_val_valid).c_str());
    d->m_camera.uintValueChanged(name, r->cur_val, r->target_val, display);
}

// Turns the library's list text into entries keyed by their numeric value and hands them over in
// one call. Entries outside the bounds are kept and marked invalid rather than removed. A list
// that is flagged invalid, has no text or fails to import ends early, and listValueChanged is not
// called.
void CameraImpl::cameraCurrentListData(const void* record, void* user)
{
    auto* d = static_cast<CameraImpl*>(user);
    const auto* r = static_cast<const mvn_cur_list_cb_data_t*>(record);
    std::string const name = nameOf(r->connection, r->id);
    if (!r->list_valid || !r->list_text) {
        logTetherInfo(11 | kFlush, "Received %s%s%s%s with an invalid list from the camera.", name.c_str(),
                      "", "", "");
        return;
    }
    cList list;
    if (list.importStringList(r->list_text) != 0)
        return;
    unsigned const count = list.length();
    logTetherInfo(11, "Received %s%s%s%s, %d item list from camera, processing...", name.c_str(), "", "", "",
                  int(count));
    // The two bounds of a list are its prerequisite values: minimum, then maximum.
    bool const hasMin = r->prereq1_valid != 0;
    // Each bound counts only if its own flag is set, so a list may be limited on one side or not
    // at all. Both bounds are inclusive: with 100 and 800, the values 50 and 1600 are marked
    // invalid while 100 and 800 stay valid.
    bool const hasMax = r->prereq2_valid != 0;
    std::multimap<int, ListEntry> entries;
    for (unsigned i = 0; i < count; ++i) {
        cList::Entry entry;
        // An unreadable entry is left out but its position is still used up, so the indexes handed
        // on can have gaps. The count in the closing log line includes it.
        if (list.getData(i, entry) != 0)
            continue;
        // The array starts zeroed and the size passed is 255, one less than its length, so a
        // decoder that fills all it is offered still leaves a terminating zero.
        char text[256] = {};
        decorated_string_decode(entry.str, text, sizeof text - 1);
        int const v = entry.num;
        // The index records the place in the received list, which the map's order by value would
        // otherwise lose.
        ListEntry item{text, int(i), true};
        if (hasMin && v < r->prereq1_val) {
            item.valid = false;
            logTetherInfo(
                11 | kFlush,
                "  Camera %s%s%s%s, list entry %d, item %d: %s, is Invalid, the item is less than %d",
                name.c_str(), "", "", "", int(i), v, text, r->prereq1_val);
        } else if (hasMax && v > r->prereq2_val) {
            item.valid = false;
            logTetherInfo(
                11 | kFlush,
                "  Camera %s%s%s%s, list entry %d, item %d: %s, is Invalid, the item is greater than %d",
                name.c_str(), "", "", "", int(i), v, text, r->prereq2_val);
        } else {
            logTetherInfo(11, "  Camera %s%s%s%s, list entry %d: %s, item: %d, is Valid", name.c_str(), "",
                          "", "", int(i), text, v);
        }
        // A multimap inserts after the entries of an equal key, so the received order stays.
        entries.emplace(v, std::move(item));
    }
    d->m_camera.listValueChanged(name, entries);
    logTetherInfo(11 | kFlush, "Finished receiving %s%s%s%s, %d list items from camera.", name.c_str(), "",
                  "", "", int(count));
}

// History values are not read: only the head of the record is used, to log the name, and the
// session is not told.
void CameraImpl::cameraCurrentHistData(const void* record, void*)
{
    const auto* r = static_cast<const RecordHead*>(record);
    logTetherInfo(11 | kFlush, "Received %s%s%s%s, history from the camera.",
                  nameOf(r->connection, r->id).c_str(), "", "", "");
}

// A null text is passed on as an empty string, so stringValueChanged cannot tell a missing value
// from an empty one.
void CameraImpl::cameraCurrentStringData(const void* record, void* user)
{
    auto* d = static_cast<CameraImpl*>(user);
    const auto* r = static_cast<const mvn_cur_str_cb_data_t*>(record);
    std::string const name = nameOf(r->connection, r->id);
    std::string const value = r->text ? r->text : "";
    logTetherInfo(11, "Received %s%s%s%s, |%s| string from the camera.", name.c_str(), "", "", "",
                  value.c_str());
    d->m_camera.stringValueChanged(name, value);
}

void CameraImpl::cameraCurrentClipList(const void*, void*)
{
    logTetherInfo(11 | kFlush, "Received %s%s%s, clip list from the camera.", "", "", "");
}

void CameraImpl::cameraCurrentTagData(const void* record, void*)
{
    const auto* r = static_cast<const RecordHead*>(record);
    logTetherInfo(11 | kFlush, "Received %s%s%s%s, tag data from the camera.",
                  nameOf(r->connection, r->id).c_str(), "", "", "");
}

// An invalid record is logged and goes no further, so enabledStateChanged is called only with a
// state the camera marked as valid.
void CameraImpl::cameraCurrentStatusData(const void* record, void* user)
{
    auto* d = static_cast<CameraImpl*>(user);
    const auto* r = static_cast<const mvn_cur_status_cb_data_t*>(record);
    std::string const name = nameOf(r->connection, r->id);
    if (!r->valid) {
        logTetherInfo(11 | kFlush, "Received %s%s%s%s with an invalid Status value from the camera.",
                      name.c_str(), "", "", "");
        return;
    }
    logTetherInfo(11, "Received %s%s%s%s, %s from the camera.", name.c_str(), "", "", "",
                  r->enabled ? "Enabled" : "Disabled");
    d->m_camera.enabledStateChanged(name, r->enabled != 0);
}

// Follows the protocol's state and translates it into the flags that the rest of the session
// reads. Storing m_protocolState is what lets connected() turn true, which is why the rows of
// earlier connections are dropped before it.
void CameraImpl::cameraCurrentStateData(const mvn_state_data_t* record, void* user)
{
    auto* d = static_cast<CameraImpl*>(user);
    // Before the session counts as connected, so that nothing of this connection has ended yet.
    if (record->state == MVN_STATE_CONNECTED)
        d->dropEndedTransfers();
    d->m_protocolState = record->state;
    // These three states can arise without a word from the peer, so they do not show that it
    // speaks the protocol. A version mismatch does, and counts as heard although the connection
    // fails.
    if (record->state != MVN_STATE_INIT && record->state != MVN_STATE_COMMUNICATION_ERROR &&
        record->state != MVN_STATE_NONE)
        d->m_protocolHeard = true;
    Logger& log = Logger::Instance();
    switch (record->state) {
    case MVN_STATE_INIT:
        log.log(8, "Camera State init");
        break;
    case MVN_STATE_GET_REQUIRED_PARAMS:
        logTetherInfo(11 | kFlush,
                      "MVN Initialization is complete, but the API needs more information before allowing "
                      "the application to continue.");
        break;
    case MVN_STATE_CONNECTED:
        log.log(8, "Camera State Connected");
        // Without camera information, m_cameraInterface and m_hasCameraInfo keep what they held.
        if (record->camera_info) {
            d->m_cameraInterface = record->camera_info->interface;
            d->m_hasCameraInfo = true;
        }
        break;
    case MVN_STATE_ERROR_MVN_VERSION_MISMATCH:
        log.log(
            1, "MVN Version Mismatch. Please check for an updated version of the camera firmware and/or this "
               "software.");
        // The words are stored before the flag is raised, so a thread that sees m_connectError
        // finds the reason already there. The other refusals below keep this order.
        d->setConnectFailure("the camera speaks another version of the control protocol than this program. "
                             "Check for an updated version of the camera firmware and/or this program");
        d->m_connectError = true;
        break;
    case MVN_STATE_ERROR_MVN_PARAMETER_SET_VERSION_MISMATCH:
        log.log(
            1,
            "MVN Parameter Set Mismatch. Please check for an updated version of the camera firmware and/or "
            "this software.");
        // With a known version of 3 and 1 the text reads "version 3.1"; otherwise it says only
        // that the version is not spoken.
        d->setConnectFailure(
            (record->parameter_set_version_known
                 ? "the camera's parameter set is version " +
                       std::to_string(record->parameter_set_version_major) + "." +
                       std::to_string(record->parameter_set_version_minor) +
                       ", which this program does not speak"
                 : std::string("the camera's parameter set is of a version this program does not speak")) +
            ". Check for an updated version of the camera firmware and/or this program");
        d->m_connectError = true;
        break;
    case MVN_STATE_MVN_DISABLED_ON_INTERFACE:
        log.log(1, "Camera Communication Error. MVN Communication is not allowed on this interface.");
        d->setConnectFailure("the camera does not allow control on this interface");
        d->m_connectError = true;
        break;
    case MVN_STATE_COMMUNICATION_ERROR:
        log.log(1, "Camera Communication Error");
        // Only the flag is raised here; the failure text is left as it was.
        d->m_connectError = true;
        break;
    default:
        // MVN_STATE_NONE has no case of its own and lands here too. The number is logged and
        // m_connectError stays untouched.
        log.log(11 | kFlush, "Camera Communication State unknown, %d", record->state);
        break;
    }
}

void CameraImpl::onCurrentIntReceived(const std::string& name, int value)
{
    logTetherInfo(11, "MVN onCurrentIntReceived %s = %d.", getDisplayableCommand(name).c_str(), value);
    if (name == "MVN_PARAM_TETHERING_SUPPORTED") {
        // The value goes in before its answered flag, because tetherReady() looks at the flags:
        // whoever sees the answer must also see the value. An answer of 0 counts as an answer too,
        // so ready does not mean supported.
        m_tetherSupported = value != 0;
        m_tetherSupportedAnswered = true;
    } else if (name == "MVN_PARAM_TETHERING_SUPPORTED_ON_THIS_INTERFACE") {
        m_tetherOnInterface = value != 0;
        m_tetherOnInterfaceAnswered = true;
    } else if (name == "MVN_PARAM_PRIMARY_STORAGE") {
        // Just the value 1 sets m_streaming; other values clear it.
        m_streaming = value == 1;
    }
}

// The value is logged and not stored. Names other than the two firmware ones get only the general
// line.
void CameraImpl::onCurrentStringReceived(const std::string& name, const std::string& value)
{
    logTetherInfo(11, "MVN onCurrentStringReceived %s = %s.", getDisplayableCommand(name).c_str(),
                  value.c_str());
    if (name == "MVN_PARAM_CAMERA_FIRMWARE_VERSION")
        Logger::Instance().log(8, "Camera Firmware Version: %s", value.c_str());
    else if (name == "MVN_PARAM_CAMERA_FIRMWARE_SVN_REVISION")
        Logger::Instance().log(8, "Camera Firmware SVN Revision: %s", value.c_str());
}

} // namespace K7QStreamServer
