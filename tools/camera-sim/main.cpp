// camera-sim [camera options]: a simulated camera on a loopback address (see usage()). It prints its
// control port and serves until SIGINT or SIGTERM. With --write-seeds it writes the fuzz seeds of the
// protocol library into DIR instead (the first byte of each picks what the fuzzer feeds).
// camera-sim --stream PORT [stream options]: streams a generated clip to the stream server on that port
// instead, then pushes the files asked for, and ends (see usage()).
#include "CameraSimDiscovery.h"
#include "CameraSimStreamer.h"
#include "CameraSimulator.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {
// A signal handler may portably write only a flag of this type, so the handler just sets it and
// main's waiting loop does the shutdown.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

// Shared by --help, which prints it to standard output and succeeds, and by usage(), which prints
// it to standard error.
const char kCameraOptions[] =
    "usage: camera-sim [--listen ADDRESS[:PORT]] [--tethering] [--value NAME=VALUE]...\n"
    "                  [--list NAME=TEXT]... [--print-sets] [--interface N] [--media DIR]\n"
    "                  [--fragment-delay MS] [--discovery] [--record-stream PORT] [--record-frames N]\n"
    "                  [--record-size WxH]\n"
    "                  [--version MAJOR.MINOR] [--protocol N]\n"
    "       camera-sim --write-seeds DIR\n"
    "  --listen ADDRESS[:PORT]  the loopback address and control port to serve (127.0.0.1, an ephemeral\n"
    "                           port); the port is printed once the camera listens\n"
    "  --tethering              the camera supports tethering, on this interface too\n"
    "  --value NAME=VALUE       the initial value of a parameter, named without \"MVN_PARAM_\"\n"
    "  --list NAME=TEXT         the value list the camera offers for a parameter, as the protocol sends it\n"
    "                           (\"0|0|800|800|1280|1280|\": form, current entry, then value and\n"
    "                           text pairs)\n"
    "  --print-sets             prints \"set NAME VALUE\" for each value the host sets\n"
    "  --interface N            the interface number the camera reports (2 transfers through the stream)\n"
    "  --media DIR              the camera's media: its files are served to transfers as \"/<path>\"\n"
    "  --fragment-delay MS      a pause before each fragment of a retrieved file, as a slow link\n"
    "  --discovery              answers discovery queries on UDP port 1112 from the listen address\n"
    "  --record-stream PORT     a record start streams a clip to the host's stream server on PORT; at\n"
    "                           interface 2 the files the host retrieves are pushed there too\n"
    "  --record-frames N        frames of that clip (24)\n"
    "  --record-size WxH        its picture size (640x360)\n"
    "  --help                   this text\n";

// Returns the exit status for a bad command line, so callers can write "return usage()". Failures
// at run time exit with 1 instead.
int usage()
{
    std::fprintf(stderr, "%s", kCameraOptions);
    std::fprintf(
        stderr,
        "       camera-sim --stream PORT [--from ADDRESS] [--size WxH] [--frames N] [--fps F] [--plain]\n"
        "                  [--window N] [--drop SERIAL]... [--reorder SERIAL]... [--stop-after N]\n"
        "                  [--lens APERTURE,FOCAL,FOCUS] [--push FILE] [--push-lut FILE]\n"
        "                  [--fragment BYTES] [--corrupt-fragment N]\n");
    return 2;
}

// The options of --stream; false on anything it does not know.
bool streamOption(CameraSimStreamOptions& o, const std::string& option, const char* value)
{
    // The one option without a value, so it is handled before the check for a missing one.
    if (option == "--plain") {
        o.plain = true;
        return true;
    }
    // The caller passes null when the option was the last argument.
    if (!value)
        return false;
    unsigned long n = 0;
    // Tried for every value, whether or not the option wants a number. A numeric option with other
    // text matches no branch below and ends in false, as "--frames x" does; so does "--fragment
    // 0", which would leave fragments without bytes.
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

// Picks one of three modes. Streaming is chosen by the first argument alone and has its own
// options; the other two share one option loop, and the seed folder decides between them once all
// options are read.
int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--stream") {
        CameraSimStreamOptions options;
        // Starts at the first argument so that --stream itself passes through streamOption and
        // delivers its port.
        for (int i = 1; i < argc; ++i) {
            const std::string option = argv[i];
            // Each option but --plain takes the next argument with it. In "--stream 5000 --plain
            // --fps 25" the pairs are 5000 and 25, and --plain leaves --fps to be read as an
            // option.
            const char* value = option != "--plain" && i + 1 < argc ? argv[++i] : nullptr;
            if (!streamOption(options, option, value))
                return usage();
        }
        // The streamer's result becomes the exit status of the process.
        return CameraSimStreamer(options).run();
    }
    CameraSimScenario scenario;
    // Set before the options are read, so that --record-size can replace it.
    scenario.recordStream.width = 640;
    scenario.recordStream.height = 360;
    std::string seeds;
    bool discovery = false;
    for (int i = 1; i < argc; ++i) {
        std::string const option = argv[i];
        if (option == "--help" || option == "-h") {
            std::printf("%s", kCameraOptions);
            return 0;
        }
        if (option == "--tethering") {
            scenario.values["TETHERING_SUPPORTED"] = "1";
            scenario.values["TETHERING_SUPPORTED_ON_THIS_INTERFACE"] = "1";
            continue;
        }
        if (option == "--discovery") {
            discovery = true;
            continue;
        }
        if (option == "--print-sets") {
            scenario.printSets = true;
            continue;
        }
        // The options without a value are done, so whatever reaches this point needs one. An
        // unknown option at the end of the line also stops here.
        if (i + 1 >= argc)
            return usage();
        std::string const value = argv[++i];
        unsigned n = 0;
        // n is filled from any value that starts with a number, also for options that do not use
        // it.
        bool const number = std::sscanf(value.c_str(), "%u", &n) == 1;
        // Both parts are needed: "6.50" sets major 6 and minor 50. A value such as "7" falls
        // through to the chain below, which has no branch for --version, and so ends in the usage
        // text.
        if (option == "--version" &&
            std::sscanf(value.c_str(), "%u.%u", &scenario.major, &scenario.minor) == 2)
            continue;
        if (option == "--write-seeds") {
            seeds = value;
        } else if (option == "--protocol" && number) {
            scenario.protocolVersion = int(n);
        } else if (option == "--listen") {
            size_t const colon = value.find(':');
            scenario.address = value.substr(0, colon);
            if (colon != std::string::npos &&
                (std::sscanf(value.c_str() + colon + 1, "%u", &n) != 1 || n > 65535))
                return usage();
            scenario.port = colon == std::string::npos ? 0 : uint16_t(n);
            // The text must begin with "127.", so a host name such as "localhost" is turned down
            // here as well.
            if (scenario.address.rfind("127.", 0) != 0) {
                std::fprintf(stderr, "camera-sim: %s is not a loopback address\n", scenario.address.c_str());
                return 2;
            }
        } else if (option == "--value" && value.find('=') != std::string::npos) {
            // The split is at the first equals sign, so the value may contain more of them:
            // "A=b=c" stores "b=c" under A. A repeated name keeps the last value.
            size_t const equals = value.find('=');
            scenario.values[value.substr(0, equals)] = value.substr(equals + 1);
        } else if (option == "--list" && value.find('=') != std::string::npos) {
            size_t const equals = value.find('=');
            scenario.lists[value.substr(0, equals)] = value.substr(equals + 1);
        } else if (option == "--interface" && number) {
            scenario.cameraInterface = int(n);
        } else if (option == "--media") {
            scenario.transfers.mediaFolder = value;
        } else if (option == "--fragment-delay" && number) {
            scenario.transfers.fragmentDelayMs = int(n);
        } else if (option == "--record-stream" && number && n > 0 && n <= 65535) {
            // One port serves both uses: recordings stream to it and retrieved files are pushed to
            // it. Zero is refused because the camera must connect to a real port.
            scenario.streamsRecordings = true;
            scenario.recordStream.port = int(n);
            scenario.transfers.pushPort = int(n);
        } else if (option == "--record-frames" && number) {
            scenario.recordStream.frames = n;
        } else if (option == "--record-size" &&
                   std::sscanf(value.c_str(), "%ux%u", &scenario.recordStream.width,
                               &scenario.recordStream.height) == 2) {
        } else {
            return usage();
        }
    }
    // Checked after the loop, so --value, --list, --version and the like shape the seeds wherever
    // they stand on the command line.
    if (!seeds.empty()) {
        // This camera is never started. It opens no socket and only builds the packet texts from
        // its scenario and table.
        CameraSimulator camera(scenario);
        std::string const session = camera.connectSession();
        struct Seed
        {
            // The name becomes the file name inside the folder, and the mode is written as the
            // first byte ahead of the data.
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
            // The folder must already exist, since opening a file does not create it. Binary mode
            // keeps the mode byte and the line ends as they are.
            std::ofstream out(seeds + "/" + seed.name, std::ios::binary);
            out.put(seed.mode);
            out << seed.data;
            // One test covers a failed open and a failed write, because the stream keeps its error
            // state. The first failure ends the run, and files written before it stay.
            if (!out) {
                std::fprintf(stderr, "camera-sim: cannot write %s\n", seed.name);
                return 1;
            }
        }
        return 0;
    }
    // Installed before the camera starts, so a signal that comes during start-up sets the flag and
    // the loop below ends at once, instead of the process dying without a stop.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    CameraSimulator camera(scenario);
    // The usual reasons are a port already in use or an address that can't be parsed; nothing has
    // been printed to standard output by then.
    if (!camera.start()) {
        std::fprintf(stderr, "camera-sim: cannot listen on %s:%u\n", scenario.address.c_str(),
                     unsigned(scenario.port));
        return 1;
    }
    // Declared outside the block so that it lives until the end of main. Being declared after the
    // camera, it is also destroyed before it on an early return.
    std::unique_ptr<CameraSimDiscovery> responder;
    if (discovery) {
        // Queries arrive as broadcasts on the browsers' shared port; answers leave from the camera's address.
        CameraSimDiscoveryScenario d;
        d.listenAddress = "0.0.0.0";
        d.port = 1112;
        d.replyFrom = scenario.address;
        // Discovery gives the same interface number as the camera's own CAMINFO reply.
        d.interface = scenario.cameraInterface;
        responder = std::make_unique<CameraSimDiscovery>(d);
        // Discovery was asked for, so its failure ends the program; the camera's destructor then
        // stops the serving thread.
        if (!responder->start()) {
            std::fprintf(stderr, "camera-sim: cannot answer discovery on UDP port 1112\n");
            return 1;
        }
    }
    // The port printed is the one the system assigned, not the one requested. It comes after the
    // camera listens and discovery has started, so a script that reads the line can connect
    // straight away.
    std::printf("%u\n", unsigned(camera.port()));
    // Standard output to a pipe is buffered in blocks, and without the flush the reader would wait
    // for the port until the program ends.
    std::fflush(stdout);
    // The flag is looked at about every 100 ms, which bounds the delay between a signal and the
    // shutdown.
    while (!g_stop)
        ::usleep(100000);
    // Discovery stops first, so no answer points hosts to a camera that has already closed its
    // port.
    if (responder)
        responder->stop();
    camera.stop();
    return 0;
}
