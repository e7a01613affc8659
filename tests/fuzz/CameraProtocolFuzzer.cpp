// Feeds arbitrary bytes to the camera-control library; the first byte picks the way in: 0 a received
// stream while the connection starts, 1 the same once it is connected, 2 a list text (imported, exported
// and imported again), 3 Base64 text, 4 decorated texts through the three decoders, 5 discovery replies,
// 6 transfer messages to a connection with a store, a retrieve and a tethered retrieve running ("~0~",
// "~1~" and "~2~" in the bytes stand for their ids), 7 a received stream to a connected connection that
// takes histograms, tags, clip lists, menus, key mappings and audio meters.
#include "camera/protocol/c_list.h"
#include "camera/protocol/decorated_string.h"
#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_api.h"
#include "tools/camera-sim/CameraSimulator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int ignoreSend(const char*, size_t, void*)
{
    return 0;
}

void feedStream(const std::string& data, bool connected)
{
    mvn_camera_connection_info_t info{};
    info.send_data = {&ignoreSend, nullptr};
    mvn_camera_connection_t* c = mvn_create_camera_connection(&info);
    if (connected) {
        static const std::string session = CameraSimulator().connectSession();
        mvn_process_data(c, session.data(), session.size());
        if (c->state != MVN_STATE_CONNECTED)
            std::abort(); // the recorded start-up must connect
    }
    mvn_process_data(c, data.data(), data.size());
    mvn_get(c, 11);
    mvn_set_int_relative(c, 11, 3);
    mvn_set_list_relative(c, 57, -1);
    mvn_delete_camera_connection(c);
}

void feedTransfers(std::string data)
{
    mvn_camera_connection_info_t info{};
    info.send_data = {&ignoreSend, nullptr};
    mvn_camera_connection_t* c = mvn_create_camera_connection(&info);
    static const std::string session = CameraSimulator().connectSession();
    mvn_process_data(c, session.data(), session.size());
    static const unsigned char file[5000] = {1, 2, 3};
    mvn_uuid_t ids[3]{};
    mvn_kftp_send_file(c, "/f", file, sizeof file, sizeof file, 0, &ids[0]);
    // A bounded retrieve: an unbounded one allocates whatever size the camera names, and the fuzzer's own
    // allocation limit would stop the run there rather than on a fault.
    mvn_kftp_retrieve_file(c, "/g", 1 << 20, 0, &ids[1]);
    mvn_kftp_retrieve_file_tethered(c, "/h", 0, 0, &ids[2]);
    for (int i = 0; i < 3; ++i) {
        std::string const mark = "~" + std::to_string(i) + "~";
        for (size_t at = data.find(mark); at != std::string::npos; at = data.find(mark, at))
            data.replace(at, mark.size(), ids[i].text);
    }
    mvn_process_data(c, data.data(), data.size());
    mvn_kftp_abort_transfer(c, &ids[0]);
    mvn_delete_camera_connection(c);
}

void ignoreRecord(const void*, void*) {}

void feedReports(const std::string& data)
{
    mvn_camera_connection_info_t info{};
    info.send_data = {&ignoreSend, nullptr};
    for (int slot : {MVN_CB_CUR_HIST, MVN_CB_CUR_CLIP_LIST, MVN_CB_CUR_TAG_INFO, MVN_CB_MENU, MVN_CB_MENU_NODE_STATUS,
                     MVN_CB_AUDIO_VU, MVN_CB_KEY_MAPPING_ACTION_LIST, MVN_CB_KEY_MAPPING, MVN_CB_CUR_STATUS,
                     MVN_CB_CUR_STR, MVN_CB_CUR_INT, MVN_CB_CUR_LIST})
        info.callbacks[slot] = {&ignoreRecord, nullptr};
    mvn_camera_connection_t* c = mvn_create_camera_connection(&info);
    static const std::string session = CameraSimulator().connectSession();
    mvn_process_data(c, session.data(), session.size());
    mvn_key_mapping_get_mapping(c, 3);
    mvn_process_data(c, data.data(), data.size());
    mvn_menu_get_children(c, 0);
    mvn_menu_get_children(c, 1);
    mvn_menu_get_node_status(c, 1);
    mvn_key_mapping_set_mapping(c, 3, 15, "Dialog: x");
    for (uint32_t id = 0; id < MVN_PARAM_COUNT; id += 7)
        mvn_get_label(c, id);
    mvn_delete_camera_connection(c);
}

void roundTripList(const std::string& text)
{
    c_list_t* list = c_list_create(&mvn_malloc, &mvn_free);
    if (c_list_import_from_string(list, text.c_str()) == C_LIST_OK) {
        std::string out(1 << 16, '\0');
        for (int compress : {0, 1}) {
            if (c_list_export_to_string_ext(list, out.data(), out.size(), compress) != C_LIST_OK)
                continue;
            c_list_t* back = c_list_create(&mvn_malloc, &mvn_free);
            if (c_list_import_from_string(back, out.c_str()) != C_LIST_OK)
                std::abort(); // what we export must import
            c_list_delete(back);
        }
    }
    c_list_delete(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::string const body(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 8) {
    case 0:
    case 1:
        feedStream(body, data[0] % 8 == 1);
        break;
    case 7:
        feedReports(body);
        break;
    case 2:
        roundTripList(body);
        break;
    case 3: {
        unsigned char out[4096];
        long n = base64_decode(body.c_str(), out, sizeof out);
        if (n > long(sizeof out))
            std::abort();
        char text[8192];
        base64_encode(out, n > 0 ? size_t(n) : 0, text, sizeof text);
        break;
    }
    case 5:
        mvn_discovery_start(nullptr, nullptr);
        mvn_discovery_process_data(body.data(), body.size(), "10.0.0.1");
        mvn_discovery_free_list(mvn_discovery_get_list());
        mvn_discovery_end();
        break;
    case 6:
        feedTransfers(body);
        break;
    case 4: {
        char out[256];
        for (size_t room : {size_t(0), size_t(1), size_t(5), sizeof out}) {
            decorated_string_decode2(body.c_str(), out, room, 1);
            decorated_string_decode1(body.c_str(), out, room);
            decorated_string_1_to_2(body.c_str(), out, room);
        }
        break;
    }
    }
    return 0;
}
