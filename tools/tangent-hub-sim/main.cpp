// tangent-hub-sim [port]: waits for the application on 127.0.0.1, greets it, prints every frame it writes
// in hexadecimal and sends what is typed on standard input, one message per line:
//   on ID | off ID | change ID INCREMENT | reset ID | mode ID | jog VALUE | quit
#include "TangentHubSimulator.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

void printFrame(std::string const& frame)
{
    for (unsigned char byte : frame)
        std::printf("%02x ", byte);
    std::printf("\n");
    std::fflush(stdout);
}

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
    long const port = argc > 1 ? std::strtol(argv[1], nullptr, 10) : TangentHubSimulator::DefaultPort;
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "tangent-hub-sim: not a port: %s\n", argv[1]);
        return 2;
    }
    TangentHubSimulator hub(static_cast<uint16_t>(port));
    if (!hub.listen()) {
        std::fprintf(stderr, "tangent-hub-sim: cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    std::fprintf(stderr, "tangent-hub-sim: waiting on 127.0.0.1:%ld\n", port);
    while (!hub.waitForClient(1000)) {
    }
    hub.send(TangentHubSimulator::frame({TangentHubSimulator::initiateComms(5, {{1, 0}})}));
    for (;;) {
        while (auto const frame = hub.readFrame(50))
            printFrame(*frame);
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, 50) != 1)
            continue;
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit")
            break;
        std::string const message = messageFor(line);
        if (message.empty())
            std::fprintf(stderr, "tangent-hub-sim: not understood: %s\n", line.c_str());
        else if (!hub.send(TangentHubSimulator::frame({message})))
            break;
    }
    return 0;
}
