#pragma once

#include <string>

#include <sys/types.h>

namespace pellix::test {

// A private X server for the tests that need pixels or a window system, on a display number reserved for
// it; the destructor ends it by its own pid. Not running when Xvfb is not
// installed or does not start. With a second screen size the server has two X screens, :N.0 and :N.1.
class XvfbDisplay
{
public:
    explicit XvfbDisplay(std::string const& screen = "1920x1080x24", std::string const& secondScreen = {});
    ~XvfbDisplay();
    XvfbDisplay(XvfbDisplay const&) = delete;
    XvfbDisplay& operator=(XvfbDisplay const&) = delete;

    bool running() const { return !m_display.empty(); }
    // ":N", for DISPLAY.
    std::string const& display() const { return m_display; }

private:
    bool start(int number, std::string const& screen, std::string const& secondScreen);

    pid_t m_pid = 0;
    int m_number = 0;
    std::string m_display;
};

} // namespace pellix::test
