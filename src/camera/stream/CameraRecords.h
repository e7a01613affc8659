#pragma once
// The value-list entry and the file-transfer records that a camera session reports.
#include "camera/protocol/mvn_types.h"

#include <cstdint>
#include <string>

namespace K7QStreamServer {

struct ListEntry
{
    std::string text; // decoded display text
    int index = 0;    // position in the list as received
    bool valid = false;
};

struct kftp_queued_transfer_info_t
{
    std::string cameraPath;
    std::string localPath;
    kftp_type_t type = KFTP_TYPE_STORE;
    bool overwrite = false; // a send deletes the camera's file first
};

// A fixed type: a state outside the list (shown as unknown) is still a valid value.
enum generic_file_transfer_state_t : int
{
    TRANSFER_PENDING = 0,
    TRANSFER_IN_PROGRESS = 1,
    TRANSFER_ERROR = 2,
    TRANSFER_CANCELED = 3,
    TRANSFER_COMPLETE = 4
};

struct generic_file_transfer_info
{
    std::string uuid; // empty while pending
    std::string cameraPath;
    std::string localPath;
    std::string fileName;
    int type = KFTP_TYPE_STORE;
    generic_file_transfer_state_t state = TRANSFER_PENDING;
    bool overwrite = false;
    bool cameraDone = false;
    bool streamDone = false;
    int order = 0;
    std::string reason; // why it ended in error, or why a pending one waits, in words; empty otherwise
    // A tethered retrieval's size as the camera stated it in its answer; -1 until then.
    int64_t statedSize = -1;
};
using generic_file_transfer_info_t = generic_file_transfer_info;

struct kftp_transfer_status_info_t
{
    std::string uuid;
    std::string cameraPath;
    std::string localPath;
    std::string fileName;
    kftp_error_t error = KFTP_ERROR_NONE;
    kftp_type_t type = KFTP_TYPE_STORE;
    int percent = 0;
    int totalPercent = 0;
    int finishedCount = 0;
    int totalCount = 0;
};

} // namespace K7QStreamServer
