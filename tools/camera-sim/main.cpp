// camera-sim [--version MAJOR.MINOR] [--protocol N]: a simulated camera on 127.0.0.1. It prints its port
// and serves until SIGINT or SIGTERM.
#include "CameraSimulator.h"

#include <csignal>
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
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string const option = argv[i];
        if (option == "--version" && std::sscanf(argv[i + 1], "%u.%u", &scenario.major, &scenario.minor) == 2)
            continue;
        if (option == "--protocol") {
            scenario.protocolVersion = std::atoi(argv[i + 1]);
            continue;
        }
        std::fprintf(stderr, "usage: camera-sim [--version MAJOR.MINOR] [--protocol N]\n");
        return 2;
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
