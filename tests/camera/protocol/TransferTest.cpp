/*
 * Checks file transfers between host and camera at two levels. Most tests use CameraHost, where
 * report() plays the camera's packets in by hand, sent records what the host wrote and transfers
 * records what the client was told, so a test can check the state after a single packet. The last
 * two tests run whole transfers through TcpHost and CameraSimulator and wait for the end report.
 * In both, the id filled in by the starting call ties later packets and reports to their transfer.
 */
#include "CameraHost.h"
#include "TcpHost.h"
#include "tools/camera-sim/CameraSimTransfers.h"
#include "tools/camera-sim/CameraSimulator.h"

#include <gtest/gtest.h>

namespace {

// The i / 251 term keeps blocks from looking alike. i * 7 alone repeats every 256 bytes, and a
// full fragment of 2304 bytes is 9 * 256, so swapped fragments would compare equal; with the term,
// byte 0 is 0 and byte 2304 is 9.
std::string pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i * 7 + i / 251) & 0xFF);
    return s;
}

std::string decoded(const std::string& text)
{
    std::string out;
    // EXPECT is used because ASSERT cannot return from a function with a result; after a failed
    // decode the caller gets whatever out holds.
    EXPECT_TRUE(CameraSimTransfers::base64Decode(text, out)) << text;
    return out;
}

// Returns copies in sending order. The result is a snapshot, so it has to be fetched again after a
// later report() to see new packets.
std::vector<SentPacket> sentNamed(const CameraHost& host, const std::string& type, const std::string& name)
{
    std::vector<SentPacket> out;
    for (const SentPacket& p : host.sent)
        if (p.type == type && p.name == name)
            out.push_back(p);
    return out;
}

std::vector<int> percents(const CameraHost& host)
{
    std::vector<int> out;
    for (const TransferReport& r : host.transfers)
        out.push_back(r.percent);
    return out;
}

TEST(MvnTransfer, StoreKeepsFourFragmentsInFlightAndReportsEachAcknowledgement)
{
    CameraHost host(true);
    // 10000 bytes make five fragments: four of 2304 and a last one of 784, one more than may be in
    // flight.
    std::string const data = pattern(10000);
    mvn_uuid_t id{};
    ASSERT_EQ(mvn_kftp_send_file(host.connection, "/media/a.bin", reinterpret_cast<const unsigned char*>(data.data()),
                                 10000, 10000, 0, &id),
              0);
    auto stor = sentNamed(host, "S", "KFTPSTOR");
    ASSERT_EQ(stor.size(), 1u);
    EXPECT_EQ(stor[0].tokens, (std::vector<std::string>{id.text, "/media/a.bin", "10000", "10000", "0"}));
    EXPECT_EQ(strlen(id.text), 24u);

    // The camera accepts with status 0 and offers 3072 base64 characters per fragment, which carry
    // 3072 / 4 * 3 = 2304 raw bytes.
    host.report("C", "KFTPSTOR", {id.text, "0", "3072"});
    auto fragments = sentNamed(host, "S", "KFTPDATA");
    ASSERT_EQ(fragments.size(), 4u);
    for (size_t i = 0; i < fragments.size(); ++i) {
        EXPECT_EQ(fragments[i].tokens[1], std::to_string(i));
        EXPECT_EQ(decoded(fragments[i].tokens[2]).size(), 2304u);
    }
    EXPECT_TRUE(host.transfers.empty()) << "nothing is reported before the first acknowledgement";

    // An acknowledgement holds id, status and fragment index. Status 0 means go on, and the 1 sent
    // with index 4 ends the store. The first acknowledgement opens the window for the fifth
    // fragment.
    for (int i = 0; i < 5; ++i)
        host.report("C", "KFTPDATA", {id.text, i == 4 ? "1" : "0", std::to_string(i)});
    fragments = sentNamed(host, "S", "KFTPDATA");
    ASSERT_EQ(fragments.size(), 5u);
    std::string sent;
    for (const SentPacket& f : fragments)
        sent += decoded(f.tokens[2]);
    EXPECT_EQ(sent, data);
    // The percentages follow the fragment index over the last index, 0/4 to 4/4. Counted in bytes,
    // the first acknowledgement would already give 23.
    EXPECT_EQ(percents(host), (std::vector<int>{0, 25, 50, 75, 100}));
    EXPECT_EQ(host.transfers.back().result, 1);
    EXPECT_EQ(host.transfers.back().data, data);

    // The transfer is gone: a late acknowledgement changes nothing.
    host.report("C", "KFTPDATA", {id.text, "1", "4"});
    EXPECT_EQ(host.transfers.size(), 5u);
}

TEST(MvnTransfer, FragmentSizeFollowsRequestAndOffer)
{
    struct Case
    {
        int64_t requested;
        const char* offer;
        // The smaller of request and offer wins, with 3072 characters as the upper limit, and the
        // raw size is three quarters of that: 1000 gives 750, an offer of 4000 still gives 2304,
        // and 5000 against 2000 gives 1500. A request of 0 leaves the choice to the offer.
        size_t raw;
    } const cases[] = {{1000, "3072", 750}, {0, "3072", 2304}, {0, "4000", 2304}, {5000, "2000", 1500}, {0, "4", 3}};
    // Larger than the biggest fragment of 2304 bytes, so the first fragment is full in every case
    // and its size shows the limit rather than the end of the file.
    std::string const data = pattern(6000);
    for (const Case& c : cases) {
        CameraHost host(true);
        mvn_uuid_t id{};
        ASSERT_EQ(mvn_kftp_send_file_v2(host.connection, "/f", reinterpret_cast<const unsigned char*>(data.data()),
                                        6000, 6000, 0, c.requested, &id),
                  0);
        host.report("C", "KFTPSTOR", {id.text, "0", c.offer});
        auto fragments = sentNamed(host, "S", "KFTPDATA");
        ASSERT_FALSE(fragments.empty()) << c.offer;
        EXPECT_EQ(decoded(fragments[0].tokens[2]).size(), c.raw) << c.requested << " / " << c.offer;
    }
}

TEST(MvnTransfer, RefusedInputEndsTheTransferWithTenAndWritesNothing)
{
    std::string const data = pattern(5000);
    auto const* bytes = reinterpret_cast<const unsigned char*>(data.data());
    struct Case
    {
        const char* what;
        // Receives the id by reference because the starting call fills it in and the checks after
        // run() still need it.
        std::function<void(CameraHost&, mvn_uuid_t&)> run;
    } const cases[] = {
        {"an offer below 4",
         [&](CameraHost& h, mvn_uuid_t& id) {
             // The starting call's result is not looked at in these cases; the refusal is checked
             // through the transfer reports.
             mvn_kftp_send_file(h.connection, "/f", bytes, 5000, 5000, 0, &id);
             h.report("C", "KFTPSTOR", {id.text, "0", "3"});
         }},
        {"a store without data",
         [&](CameraHost& h, mvn_uuid_t& id) {
             mvn_kftp_send_file(h.connection, "/f", nullptr, 5000, 5000, 0, &id);
             h.report("C", "KFTPSTOR", {id.text, "0", "3072"});
         }},
        {"a negative store size",
         [&](CameraHost& h, mvn_uuid_t& id) {
             mvn_kftp_send_file(h.connection, "/f", bytes, -5, -5, 0, &id);
             h.report("C", "KFTPSTOR", {id.text, "0", "3072"});
         }},
        {"an acknowledgement of a fragment not sent",
         [&](CameraHost& h, mvn_uuid_t& id) {
             mvn_kftp_send_file(h.connection, "/f", bytes, 5000, 5000, 0, &id);
             // 400 characters carry 300 bytes, so the file has 17 fragments and only 0 to 3 are in
             // flight. Index 7 below therefore exists in the file but has not been sent.
             h.report("C", "KFTPSTOR", {id.text, "0", "400"});
             h.report("C", "KFTPDATA", {id.text, "0", "7"});
         }},
        {"a negative acknowledgement",
         [&](CameraHost& h, mvn_uuid_t& id) {
             mvn_kftp_send_file(h.connection, "/f", bytes, 5000, 5000, 0, &id);
             h.report("C", "KFTPSTOR", {id.text, "0", "400"});
             h.report("C", "KFTPDATA", {id.text, "0", "-1"});
         }},
        {"a negative retrieve size",
         [&](CameraHost& h, mvn_uuid_t& id) {
             mvn_kftp_retrieve_file(h.connection, "/f", 0, 0, &id);
             h.report("C", "KFTPRETR", {id.text, "0", "-5", "-5", "0"});
         }},
        {"a fragment past the announced size",
         [&](CameraHost& h, mvn_uuid_t& id) {
             mvn_kftp_retrieve_file(h.connection, "/f", 0, 0, &id);
             h.report("C", "KFTPRETR", {id.text, "0", "4", "4", "0"});
             // Six bytes against the four announced.
             h.report("S", "KFTPDATA", {id.text, "0", CameraSimTransfers::base64Encode("abcdef")});
         }},
        {"a fragment of a tethered retrieve",
         [&](CameraHost& h, mvn_uuid_t& id) {
             mvn_kftp_retrieve_file_tethered(h.connection, "/f", 0, 0, &id);
             h.report("C", "KFTPRETR", {id.text, "0", "4", "4", "0"});
             // Three bytes would fit into the four announced, so the refusal comes from data
             // arriving for a tethered retrieve at all, not from its size.
             h.report("S", "KFTPDATA", {id.text, "0", CameraSimTransfers::base64Encode("abc")});
         }},
    };
    for (const Case& c : cases) {
        CameraHost host(true);
        mvn_uuid_t id{};
        c.run(host, id);
        ASSERT_FALSE(host.transfers.empty()) << c.what;
        EXPECT_EQ(host.transfers.back().result, 10) << c.what;
        EXPECT_EQ(host.transfers.back().percent, 0) << c.what;
        // Looks at every report, not just the last, so a success reported before the failure is
        // caught too.
        for (const TransferReport& r : host.transfers)
            EXPECT_NE(r.result, 1) << c.what;
        // Nothing more is written for the transfer: no acknowledgement, no later fragment.
        size_t const before = host.sent.size();
        for (const SentPacket& p : host.sent)
            EXPECT_FALSE(p.type == "C" && p.name == "KFTPDATA") << c.what;
        // For a running store this acknowledgement could release the next fragment; for an ended
        // transfer it must leave host.sent as it was.
        host.report("C", "KFTPDATA", {id.text, "0", "0"});
        EXPECT_EQ(host.sent.size(), before) << c.what;
    }
    // An offer below 4 sends no fragment at all.
    CameraHost host(true);
    mvn_uuid_t id{};
    mvn_kftp_send_file(host.connection, "/f", bytes, 5000, 5000, 0, &id);
    host.report("C", "KFTPSTOR", {id.text, "0", "3"});
    EXPECT_TRUE(sentNamed(host, "S", "KFTPDATA").empty());
}

TEST(MvnTransfer, VersionGatesAndTheOneTetheredRetrieve)
{
    struct Case
    {
        unsigned minor;
        bool tethered;
        // Both sides of each limit are tried: plain transfers start at minor version 30, tethered
        // ones at 40. Below that the call itself returns 10.
        int result;
    } const cases[] = {{29, false, 10}, {30, false, 0}, {39, true, 10}, {40, true, 0}};
    for (const Case& c : cases) {
        CameraHost host(true, 6, c.minor);
        mvn_uuid_t id{};
        int r = c.tethered ? mvn_kftp_retrieve_file_tethered(host.connection, "/f", 0, 0, &id)
                           : mvn_kftp_retrieve_file(host.connection, "/f", 0, 0, &id);
        EXPECT_EQ(r, c.result) << "6." << c.minor;
        EXPECT_EQ(mvn_kftp_is_supported(host.connection), c.minor >= 30);
        EXPECT_EQ(mvn_kftp_tethered_is_supported(host.connection), c.minor >= 40);
    }
    // A null connection gives 1, which differs from the 10 for a version that is too old.
    EXPECT_EQ(mvn_kftp_retrieve_file(nullptr, "/f", 0, 0, nullptr), 1);

    CameraHost host(true);
    mvn_uuid_t first{}, second{};
    ASSERT_EQ(mvn_kftp_retrieve_file_tethered(host.connection, "/a", 0, 0, &first), 0);
    auto retr = sentNamed(host, "S", "KFTPRETR");
    ASSERT_EQ(retr.size(), 1u);
    EXPECT_EQ(retr[0].tokens, (std::vector<std::string>{first.text, "/a", "3072", "0", "1"}));
    // 9 means another tethered retrieve is still running. The limit is checked in the call, before
    // the camera has answered the first one.
    EXPECT_EQ(mvn_kftp_retrieve_file_tethered(host.connection, "/b", 0, 0, &second), 9);
    EXPECT_EQ(mvn_kftp_retrieve_file(host.connection, "/b", 0, 0, &second), 0) << "untethered is not limited";

    // The sixth token is a file name; it comes back as fileText in the final report below.
    host.report("C", "KFTPRETR", {first.text, "0", "4000", "4000", "0", "A001.k7q"});
    // The size the camera states reaches the client before the camera is told to stream the file.
    ASSERT_EQ(host.transfers.size(), 1u);
    EXPECT_TRUE(host.transfers[0].stated);
    EXPECT_EQ(host.transfers[0].size, 4000);
    EXPECT_EQ(host.transfers[0].result, 0);
    EXPECT_EQ(sentNamed(host, "C", "KFTPRETR").size(), 1u);
    // In a tethered retrieve the camera sends these packets itself, as progress and end reports.
    // Status 1 completes the transfer at 100 percent although the last token is still 0.
    host.report("C", "KFTPDATA", {first.text, "0", "0"});
    host.report("C", "KFTPDATA", {first.text, "1", "0"});
    ASSERT_EQ(host.transfers.size(), 3u);
    EXPECT_EQ(host.transfers[1].percent, 0);
    EXPECT_FALSE(host.transfers[1].stated);
    EXPECT_EQ(host.transfers[2].percent, 100);
    EXPECT_EQ(host.transfers[2].result, 1);
    EXPECT_EQ(host.transfers[2].fileText, "A001.k7q");
    // The finished transfer has freed the place. second now names the running tethered retrieve,
    // which the abort below relies on.
    EXPECT_EQ(mvn_kftp_retrieve_file_tethered(host.connection, "/c", 0, 0, &second), 0);
    // One whose abort the client asked for no longer holds the next back, before the camera answers.
    mvn_uuid_t third{};
    EXPECT_EQ(mvn_kftp_retrieve_file_tethered(host.connection, "/d", 0, 0, &third), 9);
    // No KFTPABOR answer is played in, so the place is freed by the request alone.
    ASSERT_EQ(mvn_kftp_abort_transfer(host.connection, &second), 0);
    EXPECT_EQ(mvn_kftp_retrieve_file_tethered(host.connection, "/d", 0, 0, &third), 0);
}

TEST(MvnTransfer, RetrieveAcknowledgesEachFragmentAndRefusesTooLargeFiles)
{
    CameraHost host(true);
    mvn_uuid_t id{};
    // The 1000 is the largest size the client accepts. The camera states 2000, so the transfer
    // ends with 7 and the same 7 goes back to the camera in place of the 0 that would start the
    // data.
    ASSERT_EQ(mvn_kftp_retrieve_file(host.connection, "/big", 1000, 0, &id), 0);
    host.report("C", "KFTPRETR", {id.text, "0", "2000", "2000", "0"});
    ASSERT_EQ(host.transfers.size(), 1u);
    EXPECT_EQ(host.transfers[0].result, 7);
    auto answers = sentNamed(host, "C", "KFTPRETR");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].tokens, (std::vector<std::string>{id.text, "7"}));

    // Drops the report of the refused file, so the percentages below belong to the second retrieve
    // only.
    host.transfers.clear();
    std::string const data = pattern(3000);
    ASSERT_EQ(mvn_kftp_retrieve_file(host.connection, "/small", 0, 0, &id), 0);
    host.report("C", "KFTPRETR", {id.text, "0", "3000", "3000", "0"});
    // 2000 of 3000 bytes give 66 percent, rounded down. Unlike the store above, a retrieve counts
    // bytes and not fragments.
    host.report("S", "KFTPDATA", {id.text, "0", CameraSimTransfers::base64Encode(data.substr(0, 2000))});
    host.report("S", "KFTPDATA", {id.text, "1", CameraSimTransfers::base64Encode(data.substr(2000))});
    auto acks = sentNamed(host, "C", "KFTPDATA");
    ASSERT_EQ(acks.size(), 2u);
    EXPECT_EQ(acks[0].tokens, (std::vector<std::string>{id.text, "0", "0"}));
    // The acknowledgement of the last fragment carries status 1 where earlier ones carry 0, which
    // tells the camera that the file is complete.
    EXPECT_EQ(acks[1].tokens, (std::vector<std::string>{id.text, "1", "1"}));
    EXPECT_EQ(percents(host), (std::vector<int>{66, 100}));
    EXPECT_EQ(host.transfers.back().result, 1);
    EXPECT_EQ(host.transfers.back().data, data);
}

// The file passes through a buffer of one mebibyte: it is handed over in order, piece by piece, so a camera
// that states a huge size for a small file is answered and read like any other.
TEST(MvnTransfer, RetrieveHandsTheFileOverInPiecesNeverHoldingItWhole)
{
    CameraHost host(true);
    mvn_uuid_t id{};
    // 2102152 bytes, 5000 more than two full buffers, so at least three pieces are needed.
    std::string const data = pattern(2 * 1024 * 1024 + 5000);
    ASSERT_EQ(mvn_kftp_retrieve_file(host.connection, "/big", 0, 0, &id), 0);
    // Only the first of the two sizes carries the length here; the second is 0 and must not be
    // taken for an empty file.
    host.report("C", "KFTPRETR", {id.text, "0", std::to_string(data.size()), "0", "0"});
    // substr() clips at the end of the data: 912 fragments of 2304 bytes are followed by one of
    // 904.
    for (size_t at = 0, index = 0; at < data.size(); at += 2304, ++index)
        host.report(
            "S", "KFTPDATA",
            {id.text, std::to_string(index), CameraSimTransfers::base64Encode(data.substr(at, 2304))});
    ASSERT_EQ(host.pieceSizes.size(), 3u);
    for (int64_t piece : host.pieceSizes)
        EXPECT_LE(piece, 1 << 20);
    ASSERT_FALSE(host.transfers.empty());
    EXPECT_EQ(host.transfers.back().result, 1);
    EXPECT_EQ(host.transfers.back().size, int64_t(data.size()));
    // Compares the content put together from the pieces, so a piece that was lost, repeated or out
    // of order would show.
    EXPECT_EQ(host.transfers.back().data, data);

    // A pebibyte stated for three kilobytes: nothing of that size is set aside, the data that comes is taken.
    host.transfers.clear();
    host.pieceSizes.clear();
    // Without this the packet counts below would include the 913 acknowledgements of the first
    // file.
    host.sent.clear();
    ASSERT_EQ(mvn_kftp_retrieve_file(host.connection, "/liar", 0, 0, &id), 0);
    host.report("C", "KFTPRETR", {id.text, "0", std::to_string(1ll << 50), "0", "0"});
    auto answers = sentNamed(host, "C", "KFTPRETR");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].tokens, (std::vector<std::string>{id.text, "0"}));
    host.report("S", "KFTPDATA", {id.text, "0", CameraSimTransfers::base64Encode(data.substr(0, 2304))});
    EXPECT_EQ(sentNamed(host, "C", "KFTPDATA").size(), 1u);
    // 2304 bytes of 2^50 are still 0 percent, so both no report and a report of a running transfer
    // are accepted.
    EXPECT_TRUE(host.transfers.empty() || host.transfers.back().result == 0) << "it runs on";
    mvn_kftp_abort_transfer(host.connection, &id);
    host.report("C", "KFTPABOR", {id.text, "0"});
}

// An empty file brings no data fragment: the answer itself completes it, with an empty buffer.
TEST(MvnTransfer, RetrieveAnnouncedWithSizeZeroCompletesAtOnce)
{
    CameraHost host(true);
    mvn_uuid_t id{};
    ASSERT_EQ(mvn_kftp_retrieve_file(host.connection, "/empty", 0, 0, &id), 0);
    host.report("C", "KFTPRETR", {id.text, "0", "0", "0", "0"});
    auto answers = sentNamed(host, "C", "KFTPRETR");
    ASSERT_EQ(answers.size(), 1u);
    // The camera still gets its accepting answer, as for a file with content; only the data
    // acknowledgements are missing.
    EXPECT_EQ(answers[0].tokens, (std::vector<std::string>{id.text, "0"}));
    ASSERT_EQ(host.transfers.size(), 1u);
    EXPECT_EQ(host.transfers[0].result, 1);
    EXPECT_EQ(host.transfers[0].percent, 100);
    EXPECT_EQ(host.transfers[0].size, 0);
    EXPECT_TRUE(host.transfers[0].data.empty());
    EXPECT_TRUE(sentNamed(host, "C", "KFTPDATA").empty());
    host.report("S", "KFTPDATA", {id.text, "0", "YWJj"});
    EXPECT_EQ(host.transfers.size(), 1u) << "the transfer is gone";

    // A tethered retrieve still waits for the camera's end report.
    host.transfers.clear();
    ASSERT_EQ(mvn_kftp_retrieve_file_tethered(host.connection, "/empty", 0, 0, &id), 0);
    host.report("C", "KFTPRETR", {id.text, "0", "0", "0", "0"});
    ASSERT_EQ(host.transfers.size(), 1u);
    EXPECT_TRUE(host.transfers[0].stated);
    EXPECT_EQ(host.transfers[0].result, 0) << "stated at 0 bytes, not complete";
    // For a tethered retrieve status 1 is what completes it, whatever size was stated.
    host.report("C", "KFTPDATA", {id.text, "1", "0"});
    ASSERT_EQ(host.transfers.size(), 2u);
    EXPECT_EQ(host.transfers[1].result, 1);
}

TEST(MvnTransfer, ListDeletePauseAndAbort)
{
    CameraHost host(true);
    mvn_uuid_t list{}, del{}, store{};
    ASSERT_EQ(mvn_kftp_directory_listing(host.connection, "/media", &list), 0);
    ASSERT_EQ(mvn_kftp_delete_file(host.connection, "/media/x", &del), 0);
    // A listing is asked for with a G packet, while a delete goes out as an S packet.
    EXPECT_EQ(sentNamed(host, "G", "KFTPLIST").size(), 1u);
    EXPECT_EQ(sentNamed(host, "S", "KFTPDELE").size(), 1u);
    host.report("C", "KFTPLIST", {list.text, "0", "a.k7q;b.k7q"});
    // The camera's status 2 is handed to the client unchanged as the result.
    host.report("C", "KFTPDELE", {del.text, "2"});
    ASSERT_EQ(host.transfers.size(), 2u);
    EXPECT_EQ(host.transfers[0].kind, 6);
    EXPECT_EQ(host.transfers[0].listing, "a.k7q;b.k7q");
    EXPECT_EQ(host.transfers[1].kind, 5);
    EXPECT_EQ(host.transfers[1].result, 2);

    std::string const data = pattern(100);
    mvn_kftp_send_file(host.connection, "/f", reinterpret_cast<const unsigned char*>(data.data()), 100, 100, 0, &store);
    // The camera has not answered the store yet, so this also covers pausing and aborting before
    // the first fragment is sent.
    host.report("S", "KFTPPAUS", {store.text, "1"});
    EXPECT_EQ(host.transfers.back().paused, 1);
    EXPECT_EQ(mvn_kftp_abort_transfer(host.connection, &store), 0);
    EXPECT_EQ(sentNamed(host, "S", "KFTPABOR").size(), 1u);
    host.report("C", "KFTPABOR", {store.text, "0"});
    EXPECT_EQ(host.transfers.back().kind, 3);
    EXPECT_EQ(host.transfers.back().result, 0);
    EXPECT_EQ(host.transfers.back().size, 100);
    EXPECT_EQ(mvn_kftp_abort_transfer(host.connection, &store), 0) << "an unknown id is only logged";
    // Still one packet: the second abort returned 0 but wrote nothing, because the first one's
    // answer had already removed the transfer.
    EXPECT_EQ(sentNamed(host, "S", "KFTPABOR").size(), 1u);

    // Wrong token counts are ignored; a connection deleted mid-retrieve frees its buffer.
    mvn_uuid_t pending{};
    mvn_kftp_retrieve_file(host.connection, "/p", 0, 0, &pending);
    // Two tokens are too few for this answer and must not use up the transfer; the complete answer
    // after it is the one that gets a reply.
    host.report("C", "KFTPRETR", {pending.text, "0"});
    host.report("C", "KFTPRETR", {pending.text, "0", "10", "10", "0"});
    EXPECT_EQ(sentNamed(host, "C", "KFTPRETR").size(), 1u);
}

// Upper limit for one wait in the two simulator tests below. The tests above need none, since they
// check the result right after report().
constexpr int kTimeoutMs = 10000;

TEST(MvnTransfer, StoreAndRetrieveThroughTheSimulator)
{
    CameraSimScenario scenario;
    scenario.transfers.pauseFirstStore = true;
    scenario.transfers.files["/media/empty.bin"] = "";
    CameraSimulator camera(scenario);
    ASSERT_TRUE(camera.start());
    TcpHost host(camera.port());
    ASSERT_TRUE(host.connected);
    ASSERT_TRUE(host.waitForState(MVN_STATE_CONNECTED, kTimeoutMs));

    std::string const data = pattern(10000);
    mvn_uuid_t id{};
    ASSERT_EQ(mvn_kftp_send_file(host.connection, "/media/clip.bin",
                                 reinterpret_cast<const unsigned char*>(data.data()), 10000, 10000, 0, &id),
              0);
    auto reports = host.waitForTransferEnd(id.text, kTimeoutMs);
    std::vector<int> seen;
    int pauses = 0;
    for (const auto& r : reports) {
        // Pause reports are counted apart and repeated percentages are merged, so the pause in the
        // middle of the store does not disturb the expected sequence.
        if (r.paused)
            ++pauses;
        else if (seen.empty() || seen.back() != r.percent)
            seen.push_back(r.percent);
    }
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(seen, (std::vector<int>{0, 25, 50, 75, 100}));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().result, 1);
    EXPECT_EQ(camera.file("/media/clip.bin"), data);

    mvn_uuid_t back{};
    ASSERT_EQ(mvn_kftp_retrieve_file(host.connection, "/media/clip.bin", 0, 0, &back), 0);
    reports = host.waitForTransferEnd(back.text, kTimeoutMs);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().result, 1);
    EXPECT_EQ(reports.back().data, data);
    // The name comes from the camera's answer and not from the requested path, which ends in .bin.
    EXPECT_EQ(reports.back().file_text, "clip.k7q");

    // The second round shows that a completed empty file leaves nothing behind that would block
    // the next retrieve of the same path.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(mvn_kftp_retrieve_file(host.connection, "/media/empty.bin", 0, 0, &back), 0);
        reports = host.waitForTransferEnd(back.text, kTimeoutMs);
        ASSERT_FALSE(reports.empty()) << "round " << round;
        EXPECT_EQ(reports.back().result, 1);
        EXPECT_TRUE(reports.back().data.empty());
    }

    mvn_uuid_t missing{};
    // The call succeeds because the request could be sent; that the file is missing is only known
    // from the camera's answer, as result 2.
    ASSERT_EQ(mvn_kftp_retrieve_file(host.connection, "/none", 0, 0, &missing), 0);
    reports = host.waitForTransferEnd(missing.text, kTimeoutMs);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().result, 2);
}

TEST(MvnTransfer, SimulatorFaultsEndWithTen)
{
    struct Case
    {
        const char* what;
        // One fault per case, so a result of 10 can be traced to a single cause.
        bool oversized, negative, tetheredData;
    } const cases[] = {{"oversized fragment", true, false, false},
                       {"negative size", false, true, false},
                       {"data of a tethered retrieve", false, false, true}};
    for (const Case& c : cases) {
        CameraSimScenario scenario;
        scenario.transfers.files["/f"] = pattern(5000);
        scenario.transfers.oversizedFragment = c.oversized;
        scenario.transfers.negativeSize = c.negative;
        scenario.transfers.tetheredData = c.tetheredData;
        CameraSimulator camera(scenario);
        ASSERT_TRUE(camera.start());
        TcpHost host(camera.port());
        ASSERT_TRUE(host.waitForState(MVN_STATE_CONNECTED, kTimeoutMs)) << c.what;
        mvn_uuid_t id{};
        // The third fault concerns data sent during a tethered retrieve, so that case has to start
        // one; the other two use a plain retrieve.
        int r = c.tetheredData ? mvn_kftp_retrieve_file_tethered(host.connection, "/f", 0, 0, &id)
                               : mvn_kftp_retrieve_file(host.connection, "/f", 0, 0, &id);
        ASSERT_EQ(r, 0) << c.what;
        auto reports = host.waitForTransferEnd(id.text, kTimeoutMs);
        ASSERT_FALSE(reports.empty()) << c.what;
        EXPECT_EQ(reports.back().result, 10) << c.what;
    }
}

} // namespace
