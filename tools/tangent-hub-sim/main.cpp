// tangent-hub-sim [port]: a simulated hub for the application on 127.0.0.1 (see usage()).
#include "TangentHubSimulator.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// This is a printf format whose single %u takes the default port; a literal percent sign added
// here has to be doubled.
char const usageText[] =
    "usage: tangent-hub-sim [PORT]\n"
    "Waits for the application on 127.0.0.1:PORT (default %u), greets it, prints every frame it\n"
    "writes in hexadecimal and sends what is typed on standard input, one command per line:\n"
    "  on ID                  press the action ID\n"
    "  off ID                 release the action ID\n"
    "  change ID INCREMENT    turn the parameter ID by INCREMENT\n"
    "  reset ID               reset the parameter ID\n"
    "  mode ID                change to the mode ID\n"
    "  jog VALUE              turn the jog wheel by VALUE\n"
    "  quit                   end\n"
    "options:\n"
    "  --help                 this text\n";

int usage(FILE* to, int status)
{
    std::fprintf(to, usageText, unsigned(TangentHubSimulator::DefaultPort));
    return status;
}

void printFrame(std::string const& frame)
{
    // With plain char, where that is signed, a byte such as 0x80 would be widened to a negative
    // int and print as ffffff80.
    for (unsigned char byte : frame)
        std::printf("%02x ", byte);
    std::printf("\n");
    // Standard output into a pipe or file is buffered in blocks; flushing shows each frame as it
    // arrives.
    std::fflush(stdout);
}

// A number is read only once its command word has matched. A known word without a readable number
// matches no later branch either and ends, like an unknown word, in the empty string, which the
// caller takes as not understood.
std::string messageFor(std::string const& line)
{
    using S = TangentHubSimulator;
    std::istringstream in(line);
    std::string word;
    in >> word;
    unsigned long id = 0;
    if (word == "on" && in >> id)
        return S::idMessage(S::ActionOnId, uint32_t(id));
    if (word == "off" && in >> id)
        return S::idMessage(S::ActionOffId, uint32_t(id));
    if (word == "reset" && in >> id)
        return S::idMessage(S::ParameterResetId, uint32_t(id));
    if (word == "mode" && in >> id)
        return S::idMessage(S::ModeChangeId, uint32_t(id));
    float increment = 0;
    if (word == "change" && in >> id >> increment)
        return S::parameterChange(uint32_t(id), increment);
    long jog = 0;
    if (word == "jog" && in >> jog)
        return S::transport(int32_t(jog), 0);
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "tangent-hub-sim: one port at most\n");
        return usage(stderr, 2);
    }
    std::string const argument = argc > 1 ? argv[1] : std::string();
    if (argument == "--help" || argument == "-h")
        return usage(stdout, 0);
    long port = TangentHubSimulator::DefaultPort;
    if (argc > 1) {
        char* end = nullptr;
        port = std::strtol(argv[1], &end, 10);
        // An empty argument, trailing characters and values outside 1 to 65535 are refused. Port 0
        // would let the system pick a port that the messages below don't name.
        if (argument.empty() || *end != '\0' || port <= 0 || port > 65535) {
            std::fprintf(stderr, "tangent-hub-sim: not a port: %s\n", argv[1]);
            return usage(stderr, 2);
        }
    }
    TangentHubSimulator hub(static_cast<uint16_t>(port));
    if (!hub.listen()) {
        std::fprintf(stderr, "tangent-hub-sim: cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    std::fprintf(stderr, "tangent-hub-sim: waiting on 127.0.0.1:%ld\n", port);
    while (!hub.waitForClient(1000)) {
    }
    // The greeting has to be the first thing sent. It announces revision 5 and one panel, type 1
    // with id 0: five words, so 20 bytes behind the length word.
    hub.send(TangentHubSimulator::frame({TangentHubSimulator::initiateComms(5, {{1, 0}})}));
    for (;;) {
        // Prints whatever frames have come in, until 50 ms pass without one, then gives standard
        // input its 50 ms. Taking turns this way serves both sides on a single thread.
        while (auto const frame = hub.readFrame(50))
            printFrame(*frame);
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, 50) != 1)
            continue;
        std::string line;
        // End of input ends the run just as quit does, so commands can also come from a pipe.
        if (!std::getline(std::cin, line) || line == "quit")
            break;
        std::string const message = messageFor(line);
        // Empty can serve as the mark for a bad line because every real message has at least 8
        // bytes. The session goes on after a bad line, but a failed send ends it.
        if (message.empty())
            std::fprintf(stderr, "tangent-hub-sim: not understood: %s\n", line.c_str());
        else if (!hub.send(TangentHubSimulator::frame({message})))
            break;
    }
    return 0;
}
