// camera-sim [--version MAJOR.MINOR] [--protocol N] [--write-seeds DIR]: a simulated camera on 127.0.0.1.
// It prints its port and serves until SIGINT or SIGTERM. With --write-seeds it writes the fuzz seeds of
// the protocol library into DIR instead (the first byte of each picks what the fuzzer feeds).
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
} // namespace

int main(int argc, char** argv)
{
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
        std::fprintf(stderr, "usage: camera-sim [--version MAJOR.MINOR] [--protocol N]\n");
        return 2;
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
