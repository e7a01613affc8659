/*
 * Plays both ends around one camera connection for a test. The constructor registers static
 * callbacks with this as their user pointer and creates the connection; report and init build
 * packets, and feed hands them to the library. The library calls back into send and the on...
 * handlers, which append what they get to public vectors that tests read and clear. connect runs
 * init, then answerRequired, then empties sent, in that order, because the required requests
 * follow the version replies. Records stay in arrival order, and some vectors run in parallel,
 * with one index for one report.
 */
#pragma once
// A host of one camera connection: records what the library sends and reports, and feeds it camera packets.
#include "CameraPackets.h"
#include "camera/protocol/c_list.h"
#include "camera/protocol/mvn_api.h"

#include <map>
#include <string>
#include <vector>

// A transfer report with its data copied: the library's buffer lives only during the call.
struct TransferReport
{
    // onTransfer fills this struct by position, so a new or moved member must be matched there.
    int result, kind, percent, paused;
    int64_t size;
    std::string data, listing, fileText;
    bool stated = false; // a tethered retrieve's size as the camera states it
};

struct SentPacket
{
    // Both stay empty when the bytes hold fewer than two fields; the packet is still recorded
    // through raw.
    std::string type, name;
    // The fields after the name, with their escapes removed.
    std::vector<std::string> tokens;
    // The bytes as sent, with header, checksum and newline, for tests of the packet length.
    std::string raw;
};

class CameraHost
{
public:
    // With reports, the host also takes histograms, tags, clip lists, menus, key mapping and audio meters.
    explicit CameraHost(bool connectNow = false, unsigned major = 6, unsigned minor = 50, bool reports = false)
    {
        // Value-initialising clears the callback slots that are not filled below, so the library
        // sees them as absent.
        mvn_camera_connection_info_t info{};
        info.client_name = "Pellix";
        info.client_version = "1.0";
        // Each entry pairs a static function with this, which comes back as user; the host must
        // therefore stay at its address while the connection lives.
        info.send_data = {&CameraHost::send, this};
        info.callbacks[MVN_CB_CUR_INT] = {&CameraHost::onInt, this};
        info.callbacks[MVN_CB_CUR_UINT] = {&CameraHost::onUint, this};
        info.callbacks[MVN_CB_CUR_LIST] = {&CameraHost::onList, this};
        info.callbacks[MVN_CB_CUR_STR] = {&CameraHost::onStr, this};
        info.callbacks[MVN_CB_CUR_STATUS] = {&CameraHost::onStatus, this};
        info.callbacks[MVN_CB_DEFAULT_INT] = {&CameraHost::onDefault, this};
        info.callbacks[MVN_CB_KFTP_STATUS] = {&CameraHost::onTransfer, this};
        info.callbacks[MVN_CB_NOTIFICATION] = {&CameraHost::onNotification, this};
        info.state_changed = {&CameraHost::onState, this};
        // Left out by default, since the library drops a report that has no callback: without this
        // block a DSHIST packet leaves histograms empty.
        if (reports) {
            info.callbacks[MVN_CB_CUR_HIST] = {&CameraHost::onHistogram, this};
            info.callbacks[MVN_CB_CUR_TAG_INFO] = {&CameraHost::onTag, this};
            info.callbacks[MVN_CB_CUR_CLIP_LIST] = {&CameraHost::onClipList, this};
            info.callbacks[MVN_CB_MENU] = {&CameraHost::onMenu, this};
            info.callbacks[MVN_CB_MENU_NODE_STATUS] = {&CameraHost::onMenuStatus, this};
            info.callbacks[MVN_CB_AUDIO_VU] = {&CameraHost::onAudioVu, this};
            info.callbacks[MVN_CB_KEY_MAPPING_ACTION_LIST] = {&CameraHost::onActionList, this};
            info.callbacks[MVN_CB_KEY_MAPPING] = {&CameraHost::onKeyMapping, this};
        }
        // Creation already calls back: the version requests and the first state arrive before this
        // assignment. The vectors exist by then, as members are built before the constructor body,
        // but connection is still null, so no callback may rely on it.
        connection = mvn_create_camera_connection(&info);
        if (connectNow)
            connect(major, minor);
    }
    // The body runs before the members are destroyed, so a callback made during deletion would
    // still find its vectors.
    ~CameraHost() { mvn_delete_camera_connection(connection); }

    // Takes raw bytes, so a test may also pass a packet it built itself. The callbacks they cause
    // have run when it returns, and the vectors can be checked on the next line.
    void feed(const std::string& bytes) { mvn_process_data(connection, bytes.data(), bytes.size()); }
    void report(const std::string& type, const std::string& name, const std::vector<std::string>& tokens)
    {
        feed(cameraPacket(type, name, tokens));
    }
    // Answers the three requests made at creation. Protocol 2 is the one the library accepts;
    // another value lets a test provoke the version mismatch.
    void init(unsigned major, unsigned minor, int protocol = 2)
    {
        report("C", "CAMINFO", {"PIN1", "Camera", "K7", "0", "1", "1"});
        report("C", "MVNVER", {std::to_string(protocol)});
        // The parameter set version travels as one number with the major part in the upper 16
        // bits: 6.50 is 6 * 65536 + 50 = 393266.
        report("C", "MVNPSVER", {std::to_string(major * 65536u + minor)});
    }
    // Answers every required request the library made so far.
    void answerRequired()
    {
        // A copy, because a report may make the library send again, and send appends to sent,
        // which would break a loop over sent itself. Requests that arrive during the loop are left
        // unanswered.
        std::vector<SentPacket> asked = sent;
        for (const SentPacket& p : asked) {
            // HWCAP gets all 128 bits set, so that no capability is missing, and an H request gets
            // a list whose two entries both have the value 3. The names excluded further down
            // belong to init and must not be answered again with 0, which the remaining G requests
            // get.
            if (p.type == "G" && p.name == "HWCAP")
                report("C", "HWCAP", {"FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF"});
            else if (p.type == "G" && p.name == "COLORSCI")
                report("C", p.name, {"1"});
            else if (p.type == "G" && p.name == "SIDUINAM")
                report("C", p.name, {"Side"});
            else if (p.type == "G" && p.name != "CAMINFO" && p.name != "MVNVER" && p.name != "MVNPSVER")
                report("C", p.name, {"0"});
            else if (p.type == "H")
                report("D", p.name, {"0|0|3|a|3|b|"});
        }
    }
    void connect(unsigned major, unsigned minor)
    {
        init(major, minor);
        answerRequired();
        // Requests of the handshake would spoil the counts of a test, so they go; states, statuses
        // and the other records keep what arrived while connecting.
        sent.clear();
    }
    size_t count(const std::string& type, const std::string& name) const
    {
        size_t n = 0;
        // Both comparisons bind tighter than +=, so a match adds 1 and a mismatch 0.
        for (const SentPacket& p : sent)
            n += p.type == type && p.name == name;
        return n;
    }

    // Owned by the host. Tests also read and set its fields directly.
    mvn_camera_connection_t* connection = nullptr;
    // Grows with each packet until it is cleared, so count covers what was sent since the last
    // clear.
    std::vector<SentPacket> sent;
    std::vector<mvn_cur_int_cb_data_t> ints; // texts point into the library's buffers
    struct RecordTexts
    {
        std::string text, textPlain, shortText;
    };
    std::vector<RecordTexts> intTexts; // copies of the texts of each record in ints
    std::vector<mvn_cur_uint_cb_data_t> uints;
    // Parameter id and list text; the text is empty for a list reported as invalid.
    std::vector<std::pair<uint32_t, std::string>> lists;
    std::vector<std::pair<uint32_t, std::string>> strings;
    std::vector<mvn_cur_str_cb_data_t> stringRecords; // texts point into the library's buffers
    // Same index as strings and stringRecords; empty when the record had no short text.
    std::vector<std::string> shortTexts;
    std::vector<mvn_cur_status_cb_data_t> statuses;
    std::vector<mvn_default_cb_data_t> defaults;
    std::vector<mvn_state_data_t> states;
    std::vector<TransferReport> transfers;
    std::map<std::string, std::string> pieces; // retrieve pieces by transfer id, until its end
    std::vector<int64_t> pieceSizes;           // every piece handed over, in order
    std::vector<mvn_cur_hist_cb_data_t> histograms;
    std::vector<std::string> trackNames; // "-" when the names were not known
    std::vector<mvn_cur_tag_info_cb_data_t> tags;
    struct ClipList
    {
        // As the clip tests see it: 0 when the count has arrived, 1 when the last announced clip
        // is in, 2 when recording starts during the fetch.
        int status;
        std::vector<mvn_clip_info_t> clips;
    };
    std::vector<ClipList> clipLists;
    struct Menu
    {
        int nodeId;
        // Item titles in list order, empty for an item without one, so positions still match the
        // library's items.
        std::vector<std::string> children, path;
    };
    std::vector<Menu> menus;
    std::vector<mvn_menu_node_status_cb_data_t> menuStatuses;
    struct AudioVu
    {
        mvn_audio_vu_cb_data_t record;
        // Texts copied out of the record during the call; output5 is the output name at index 5.
        std::string modeLabel, projectLabel, output5;
    };
    std::vector<AudioVu> meters;
    std::vector<std::vector<std::string>> actionLists;
    struct KeyMapping
    {
        int key, action;
        // current is the text of the action list's current entry, or empty when there is no list
        // or no such entry.
        std::string argument, current;
    };
    std::vector<KeyMapping> keyMappings;
    std::vector<std::pair<int, std::string>> notifications; // event, id and title
    // False drops notifications; the other reports are still recorded.
    bool recordNotifications = true;
    // What send returns. With -1 the library goes to the communication error state.
    int sendResult = 0;

private:
    // Undoes the wire format so that tests can compare plain values: "#$API:S:ISO:800:*XX" gives
    // type S, name ISO and the one token 800.
    static int send(const char* bytes, size_t length, void* user)
    {
        auto* self = static_cast<CameraHost*>(user);
        std::string raw(bytes, length);
        SentPacket p;
        p.raw = raw;
        // "#$API:" then fields ended by unescaped ":" up to "*".
        std::vector<std::string> fields;
        std::string field;
        // Starts after the six header characters. An escaped "*" does not end the loop, nor an
        // escaped ":" a field, because the first branch consumes both characters.
        for (size_t i = 6; i < raw.size() && raw[i] != '*'; ++i) {
            // The second condition keeps a backslash at the very end as a plain character instead
            // of reading past it.
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                field += raw[++i];
            } else if (raw[i] == ':') {
                // A field counts when its ":" arrives, so "a::" gives a and an empty field, and
                // text without a closing ":" is left out.
                fields.push_back(field);
                field.clear();
            } else {
                field += raw[i];
            }
        }
        if (fields.size() >= 2) {
            p.type = fields[0];
            p.name = fields[1];
            p.tokens.assign(fields.begin() + 2, fields.end());
        }
        // Recorded before the result is returned, so a packet whose send is made to fail is
        // counted too.
        self->sent.push_back(p);
        return self->sendResult;
    }
    static void onInt(const void* r, void* user)
    {
        auto* self = static_cast<CameraHost*>(user);
        auto* d = static_cast<const mvn_cur_int_cb_data_t*>(r);
        // Copies the record but not what its pointers lead to; intTexts keeps the texts under the
        // same index, with null as an empty string.
        self->ints.push_back(*d);
        self->intTexts.push_back({d->text ? d->text : "", d->text_plain ? d->text_plain : "",
                                  d->short_text ? d->short_text : ""});
    }
    static void onUint(const void* r, void* user)
    {
        static_cast<CameraHost*>(user)->uints.push_back(*static_cast<const mvn_cur_uint_cb_data_t*>(r));
    }
    static void onList(const void* r, void* user)
    {
        auto* d = static_cast<const mvn_cur_list_cb_data_t*>(r);
        static_cast<CameraHost*>(user)->lists.emplace_back(d->id, d->list_valid && d->list_text ? d->list_text : "");
    }
    static void onStr(const void* r, void* user)
    {
        auto* d = static_cast<const mvn_cur_str_cb_data_t*>(r);
        auto* self = static_cast<CameraHost*>(user);
        self->strings.emplace_back(d->id, d->text);
        self->stringRecords.push_back(*d);
        self->shortTexts.emplace_back(d->short_text ? d->short_text : "");
    }
    static void onStatus(const void* r, void* user)
    {
        static_cast<CameraHost*>(user)->statuses.push_back(*static_cast<const mvn_cur_status_cb_data_t*>(r));
    }
    static void onDefault(const void* r, void* user)
    {
        static_cast<CameraHost*>(user)->defaults.push_back(*static_cast<const mvn_default_cb_data_t*>(r));
    }
    static void onTransfer(const void* r, void* user)
    {
        auto* self = static_cast<CameraHost*>(user);
        auto* d = static_cast<const mvn_cur_kftp_status_cb_data_t*>(r);
        // Makes an empty entry at the first report of an id. The reference stays valid while other
        // ids come and go, until this id is erased.
        std::string& pieces = self->pieces[d->id.text];
        // A retrieve's file comes in pieces, kept apart; its end report carries what they made.
        if (d->piece) {
            self->pieceSizes.push_back(d->piece_size);
            pieces.append(reinterpret_cast<const char*>(d->piece), size_t(d->piece_size));
            // A piece adds no entry to transfers.
            return;
        }
        TransferReport t{d->result,
                         d->kind,
                         d->percent,
                         d->paused,
                         d->size,
                         {},
                         d->listing ? d->listing : "",
                         d->file_text ? d->file_text : "",
                         d->stated != 0};
        // Data in the report itself comes first; failing that, a final report takes the joined
        // pieces, and a report with result 0 leaves data empty.
        if (d->data && d->size > 0)
            t.data.assign(reinterpret_cast<const char*>(d->data), size_t(d->size));
        else if (d->result != 0)
            t.data = pieces;
        // The pieces, and the reference to them, may go once t.data has its copy. Erasing also
        // lets the same id start again from nothing.
        if (d->result != 0)
            self->pieces.erase(d->id.text);
        self->transfers.push_back(t);
    }
    static void onNotification(const void* r, void* user)
    {
        auto* self = static_cast<CameraHost*>(user);
        auto* d = static_cast<const mvn_notification_cb_data_t*>(r);
        if (self->recordNotifications)
            self->notifications.emplace_back(d->event,
                                             std::string(d->notification->id) + ":" + d->notification->title);
    }
    // Copies the entries from head to tail; a null list gives an empty vector.
    static std::vector<std::string> texts(const c_list_t* list)
    {
        std::vector<std::string> out;
        for (const c_list_entry_t* e = list ? list->head : nullptr; e; e = e->next)
            out.emplace_back(e->str);
        return out;
    }
    static void onHistogram(const void* r, void* user)
    {
        auto* self = static_cast<CameraHost*>(user);
        auto* d = static_cast<const mvn_cur_hist_cb_data_t*>(r);
        self->histograms.push_back(*d);
        // Joined as name, slash and short name, for example "X-Track/X". The short name is read
        // only when the full name is there.
        self->trackNames.emplace_back(d->track_name ? std::string(d->track_name) + "/" + d->track_short_name : "-");
    }
    static void onTag(const void* r, void* user)
    {
        static_cast<CameraHost*>(user)->tags.push_back(*static_cast<const mvn_cur_tag_info_cb_data_t*>(r));
    }
    static void onClipList(const void* r, void* user)
    {
        auto* d = static_cast<const mvn_cur_clip_list_cb_data_t*>(r);
        ClipList l{d->clip_list_status, {}};
        // Copies each node's info and not its links, so the vector does not depend on the
        // library's list.
        for (const mvn_clip_node_t* n = d->clips; n; n = n->next)
            l.clips.push_back(n->info);
        static_cast<CameraHost*>(user)->clipLists.push_back(l);
    }
    static void onMenu(const void* r, void* user)
    {
        auto* d = static_cast<const mvn_menu_cb_data_t*>(r);
        Menu m{d->node_id, {}, {}};
        for (const mvn_menu_item_list_t* l = d->children; l; l = l->next)
            m.children.emplace_back(l->item->title ? l->item->title : "");
        for (const mvn_menu_item_list_t* l = d->path; l; l = l->next)
            m.path.emplace_back(l->item->title ? l->item->title : "");
        static_cast<CameraHost*>(user)->menus.push_back(m);
    }
    static void onMenuStatus(const void* r, void* user)
    {
        static_cast<CameraHost*>(user)->menuStatuses.push_back(*static_cast<const mvn_menu_node_status_cb_data_t*>(r));
    }
    static void onAudioVu(const void* r, void* user)
    {
        auto* d = static_cast<const mvn_audio_vu_cb_data_t*>(r);
        static_cast<CameraHost*>(user)->meters.push_back({*d, d->mode_label, d->project_label, d->output_names[5]});
    }
    static void onActionList(const void* r, void* user)
    {
        auto* d = static_cast<const mvn_action_list_cb_data_t*>(r);
        static_cast<CameraHost*>(user)->actionLists.push_back(texts(d->action_list));
    }
    static void onKeyMapping(const void* r, void* user)
    {
        auto* d = static_cast<const mvn_key_mapping_cb_data_t*>(r);
        c_list_entry_t current{};
        std::string text;
        if (d->action_list && c_list_get_current_entry(d->action_list, &current) == C_LIST_OK)
            text = current.str;
        static_cast<CameraHost*>(user)->keyMappings.push_back({d->key_code, d->action, d->argument, text});
    }
    // Unlike the other reports, a state comes with its own type, so the record needs no cast.
    static void onState(const mvn_state_data_t* s, void* user) { static_cast<CameraHost*>(user)->states.push_back(*s); }
};
