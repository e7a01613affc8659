// Packets per second through mvn_process_data over a recorded session of our simulated camera: the
// start-up replies once, then value and list reports as a recording camera sends them. And a 10 MB file
// stored on and retrieved from the simulated camera over 127.0.0.1. And the status pass a change of the
// camera's capabilities runs over every parameter, with a client taking each status.
#include "camera/protocol/mvn_api.h"
#include "tests/camera/protocol/TcpHost.h"
#include "tools/camera-sim/CameraSimulator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

int countSend(const char*, size_t, void* user)
{
    ++*static_cast<size_t*>(user);
    return 0;
}

void BM_ProcessRecordedSession(benchmark::State& state)
{
    CameraSimulator camera;
    std::string const session = camera.connectSession();
    std::string const reports = camera.valueReports(size_t(state.range(0)));
    size_t sent = 0;
    double packets = 0;
    for (auto _ : state) {
        mvn_camera_connection_info_t info{};
        info.send_data = {&countSend, &sent};
        mvn_camera_connection_t* c = mvn_create_camera_connection(&info);
        mvn_process_data(c, session.data(), session.size());
        if (c->state != MVN_STATE_CONNECTED)
            std::abort();
        // Reads arrive in network-sized pieces.
        for (size_t i = 0; i < reports.size(); i += 1460)
            mvn_process_data(c, reports.data() + i, std::min<size_t>(1460, reports.size() - i));
        mvn_connection_stats_t stats;
        mvn_camera_connection_stats(c, &stats);
        packets += double(stats.packets_received);
        mvn_delete_camera_connection(c);
    }
    state.counters["packets"] = benchmark::Counter(packets, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(session.size() + reports.size()));
}

void BM_StoreAndRetrieveThroughSimulator(benchmark::State& state)
{
    CameraSimulator camera;
    if (!camera.start())
        std::abort();
    TcpHost host(camera.port());
    if (!host.waitForState(MVN_STATE_CONNECTED, 10000))
        std::abort();
    std::string data(size_t(state.range(0)), '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 + (i >> 12));
    for (auto _ : state) {
        mvn_uuid_t id{};
        mvn_kftp_send_file(host.connection, "/bench.bin", reinterpret_cast<const unsigned char*>(data.data()),
                           int64_t(data.size()), int64_t(data.size()), 0, &id);
        auto stored = host.waitForTransferEnd(id.text, 60000);
        mvn_kftp_retrieve_file(host.connection, "/bench.bin", 0, 0, &id);
        auto retrieved = host.waitForTransferEnd(id.text, 60000);
        if (stored.empty() || stored.back().result != 1 || retrieved.empty() || retrieved.back().data != data)
            std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()) * 2);
}

void countRecord(const void*, void* user)
{
    ++*static_cast<size_t*>(user);
}

void BM_CapabilityStatusPass(benchmark::State& state)
{
    CameraSimulator camera;
    std::string const session = camera.connectSession();
    size_t sent = 0, statuses = 0;
    mvn_camera_connection_info_t info{};
    info.send_data = {&countSend, &sent};
    info.callbacks[MVN_CB_CUR_STATUS] = {&countRecord, &statuses};
    mvn_camera_connection_t* c = mvn_create_camera_connection(&info);
    mvn_process_data(c, session.data(), session.size());
    if (c->state != MVN_STATE_CONNECTED)
        std::abort();
    // Two capability sets in turn, so that every report changes half of the bits.
    std::string const reports[2] = {CameraSimulator::writePacket("C", "HWCAP", {"55555555", "55555555", "55555555", "55555555"}),
                                    CameraSimulator::writePacket("C", "HWCAP", {"AAAAAAAA", "AAAAAAAA", "AAAAAAAA", "AAAAAAAA"})};
    size_t turn = 0;
    for (auto _ : state) {
        const std::string& r = reports[turn++ % 2];
        mvn_process_data(c, r.data(), r.size());
    }
    mvn_delete_camera_connection(c);
    state.counters["statuses"] = benchmark::Counter(double(statuses), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_CapabilityStatusPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreAndRetrieveThroughSimulator)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessRecordedSession)->Arg(20000)->Unit(benchmark::kMillisecond);
