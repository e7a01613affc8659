// A stand-in renderer for the renderer job suites. It writes its arguments, NUL-separated, to a new file in
// $VOLTRUN_TEST_RECORD (with, for each eye file named by --loadVMK, whether it existed), prints a progress
// line per frame on standard error and exits with $VOLTRUN_TEST_EXIT. $VOLTRUN_TEST_MODE "hold" prints one
// line at 0.25 and waits for the file $VOLTRUN_TEST_RELEASE; "forever" prints until a SIGTERM, which it
// notes as "TERM" in its record and ends on with 1, as the renderer's own stop; "deaf" prints on and
// ignores SIGTERM, until it is killed.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

std::string env(char const* name)
{
    char const* v = std::getenv(name);
    return v ? v : "";
}

volatile std::sig_atomic_t gTerm = 0;

void onTerm(int)
{
    gTerm = 1;
}

bool exists(std::string const& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    unsigned long first = 0, last = 0;
    std::string sidecar;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-s")
            first = std::strtoul(args[i + 1].c_str(), nullptr, 10);
        if (args[i] == "-e")
            last = std::strtoul(args[i + 1].c_str(), nullptr, 10);
        if (args[i] == "--loadVMK")
            sidecar = args[i + 1];
    }
    std::string const mode = env("VOLTRUN_TEST_MODE");
    std::signal(SIGTERM, mode == "deaf" ? SIG_IGN : onTerm);
    std::string const record = env("VOLTRUN_TEST_RECORD");
    std::string recordFile;
    if (!record.empty()) {
        auto const stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        char name[64];
        std::snprintf(name, sizeof name, "/run-%020lld-%d", static_cast<long long>(stamp), int(::getpid()));
        recordFile = record + name;
        std::ofstream out(recordFile, std::ios::binary);
        for (auto const& a : args)
            out << a << '\0';
        // The eye files of a stereo sidecar path "left|right|offset|.clip3d", or the one file.
        std::string rest = sidecar;
        for (int part = 0; part < 2 && !rest.empty(); ++part) {
            std::size_t const bar = rest.find('|');
            std::string const file = rest.substr(0, bar);
            out << "EXISTS " << file << ' ' << (exists(file) ? 1 : 0) << '\0';
            if (bar == std::string::npos)
                break;
            rest = rest.substr(bar + 1);
        }
    }
    int const exitCode = std::atoi(env("VOLTRUN_TEST_EXIT").c_str());
    if (mode == "hold") {
        std::fprintf(stderr, "Export Job frame complete. %lu %f\n", first, 0.25);
        std::string const release = env("VOLTRUN_TEST_RELEASE");
        while (!exists(release))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return exitCode;
    }
    if (mode == "forever" || mode == "deaf") {
        for (unsigned long f = 0; !gTerm; ++f) {
            std::fprintf(stderr, "Export Job frame complete. %lu %f\n", f, 0.5);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!recordFile.empty())
            std::ofstream(recordFile, std::ios::binary | std::ios::app) << "TERM" << '\0';
        return 1;
    }
    unsigned long const n = last >= first ? last - first + 1 : 1;
    for (unsigned long f = first; f <= last; ++f) {
        std::fprintf(stderr, "Export Job frame complete. %lu %f\n", f, double(f - first + 1) / double(n));
        std::fprintf(stdout, "Export Job frame complete. %lu %f\n", f, 0.125);
    }
    return exitCode;
}
