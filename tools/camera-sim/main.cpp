// camera-sim [--version MAJOR.MINOR] [--protocol N] [--write-seeds DIR]: a simulated camera on 127.0.0.1.
// It prints its port and serves until SIGINT or SIGTERM. With --write-seeds it writes the fuzz seeds of
// the protocol library into DIR instead (the first byte of each picks what the fuzzer feeds).
// camera-sim --stream PORT [stream options]: streams a generated clip to the stream server on that port
// instead, then pushes the files asked for, and ends (see usage()).
#include "CameraSimStreamer.h"
#include "CameraSimulator.h"

#include <csignal>
#include <fstream>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

int usage()
{
    std::fprintf(stderr,
                 "usage: camera-sim [--version MAJOR.MINOR] [--protocol N] [--write-seeds DIR]\n"
                 "       camera-sim --stream PORT [--from ADDRESS] [--size WxH] [--frames N] [--fps F] [--plain]\n"
                 "                  [--window N] [--drop SERIAL]... [--reorder SERIAL]... [--stop-after N]\n"
                 "                  [--lens APERTURE,FOCAL,FOCUS] [--push FILE] [--push-lut FILE]\n"
                 "                  [--fragment BYTES] [--corrupt-fragment N]\n");
    return 2;
}

// The options of --stream; false on anything it does not know.
bool streamOption(CameraSimStreamOptions& o, const std::string& option, const char* value)
{
    if (option == "--plain") {
        o.plain = true;
        return true;
    }
    if (!value)
        return false;
    unsigned long n = 0;
    const bool number = std::sscanf(value, "%lu", &n) == 1;
    if (option == "--stream" && number)
        o.port = int(n);
    else if (option == "--from")
        o.from = value;
    else if (option == "--size")
        return std::sscanf(value, "%ux%u", &o.width, &o.height) == 2;
    else if (option == "--frames" && number)
        o.frames = unsigned(n);
    else if (option == "--fps")
        return std::sscanf(value, "%lf", &o.fps) == 1;
    else if (option == "--window" && number)
        o.window = size_t(n);
    else if (option == "--drop" && number)
        o.faults.drop.insert(uint32_t(n));
    else if (option == "--reorder" && number)
        o.faults.reorder.insert(uint32_t(n));
    else if (option == "--stop-after" && number)
        o.stopAfter = int(n);
    else if (option == "--lens")
        o.lens = value;
    else if (option == "--push")
        o.push = value;
    else if (option == "--push-lut")
        o.pushLut = value;
    else if (option == "--fragment" && number && n > 0)
        o.fragment = int64_t(n);
    else if (option == "--corrupt-fragment" && number)
        o.corruptFragment = int(n);
    else
        return false;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--stream") {
        CameraSimStreamOptions options;
        for (int i = 1; i < argc; ++i) {
            const std::string option = argv[i];
            const char* value = option != "--plain" && i + 1 < argc ? argv[++i] : nullptr;
            if (!streamOption(options, option, value))
                return usage();
        }
        return CameraSimStreamer(options).run();
    }
    CameraSimScenario scenario;
    std::string seeds;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string const option = argv[i];
        if (option == "--version" && std::sscanf(argv[i + 1], "%u.%u", &scenario.major, &scenario.minor) == 2)
            continue;
        if (option == "--write-seeds") {
            seeds = argv[i + 1];
            continue;
        }
        if (option == "--protocol") {
            scenario.protocolVersion = std::atoi(argv[i + 1]);
            continue;
        }
        return usage();
    }
    if (!seeds.empty()) {
        CameraSimulator camera(scenario);
        std::string const session = camera.connectSession();
        struct Seed
        {
            const char* name;
            char mode;
            std::string data;
        } const list[] = {
            {"init-session", '\0', session},
            {"connected-reports", '\1', camera.valueReports(64)},
            {"connected-faults", '\1', CameraSimulator::writePacket("C", "ISO", {"1"}, false) + "junk\r\n#$CAM:S:BIN:3:a:*b*00\n" +
                                           CameraSimulator::writePacket("E", "ISO", {"1", "25"})},
            {"list-plain", '\2', "0|1|5|a|7|b%|c|"},
            {"list-generic", '\2', "1|0|0|20|5|10|1|F||"},
            {"list-compressed", '\2', "2|0|24|240|25|250|{&zarnfps;:0|}"},
            {"base64", '\3', "TWFu/wA="},
            {"decorated", '\4', "OSTREL&reg; f&zarnfover; {800|~&;"},
            {"discovery", '\5', CameraSimulator::writePacket("C", "CAMINFO", {"PIN2", "B cam", "K7", "0", "1"}, true, "B") +
                                     CameraSimulator::writePacket("C", "CAMINFO", {"PIN1", "A cam", "K7"}, false, "A")},
            // Transfer messages without checksums: the fuzzer puts the transfer ids in place of "~N~".
            {"transfers", '\6', "#$CAM1:C:KFTPSTOR:~0~:0:3072:\n#$CAM1:C:KFTPDATA:~0~:0:0:\n"
                                 "#$CAM1:C:KFTPRETR:~1~:0:6:6:0:x:\n#$CAM1:S:KFTPDATA:~1~:0:YWJjZGVmZ2g=:\n"
                                 "#$CAM1:C:KFTPRETR:~2~:0:6:6:0:\n#$CAM1:S:KFTPDATA:~2~:0:YWJj:\n"
                                 "#$CAM1:S:KFTPPAUS:~0~:1:\n#$CAM1:C:KFTPABOR:~0~:0:\n"},
            {"reports", '\7', camera.reportSession()},
        };
        for (const Seed& seed : list) {
            std::ofstream out(seeds + "/" + seed.name, std::ios::binary);
            out.put(seed.mode);
            out << seed.data;
            if (!out) {
                std::fprintf(stderr, "camera-sim: cannot write %s\n", seed.name);
                return 1;
            }
        }
        return 0;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    CameraSimulator camera(scenario);
    if (!camera.start()) {
        std::fprintf(stderr, "camera-sim: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("%u\n", unsigned(camera.port()));
    std::fflush(stdout);
    while (!g_stop)
        ::usleep(100000);
    camera.stop();
    return 0;
}
