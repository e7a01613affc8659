#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The colour surface for one runtime at a time, in lines: "EVENT <processor>\t<type>\t<control>\t<member>
// \t<primitive>\t<value>\t<x>\t<y>\t<knob position>" and "CONFIRM <processor>\t<control>\t<member>\t
// <primitive>\t<value>" go out; "TEXT <processor>\t<number>\t<member>\t<text>" come back.
class EuConSurfaceSimulator
{
public:
    // Port 0: any free port, which port() then tells.
    explicit EuConSurfaceSimulator(uint16_t port = 0);
    ~EuConSurfaceSimulator();

    EuConSurfaceSimulator(EuConSurfaceSimulator const&) = delete;
    EuConSurfaceSimulator& operator=(EuConSurfaceSimulator const&) = delete;

    // Binds and listens; false when the port is taken.
    bool listen();
    uint16_t port() const { return m_port; }
    bool waitForClient(int timeoutMs);
    bool event(std::string const& processor, int type, unsigned control, unsigned member, unsigned primitive,
               unsigned value, int x = 0, int y = 0, unsigned position = 0);
    bool confirm(std::string const& processor, unsigned control, unsigned member, unsigned primitive, unsigned value);
    // The next line from the runtime, without its newline; nothing on time-out or when it closed.
    std::optional<std::string> readLine(int timeoutMs);
    void stop();

private:
    bool send(std::string const& line);

    uint16_t m_port;
    int m_listener = -1;
    int m_client = -1;
    std::string m_pending;
};
