// The main of every test program: it sets the environment the suites expect (offscreen Qt, silent audio,
// the SDK library folder, PoCL's cache) unless the caller already set it, then runs GoogleTest.
//
// PoCL's kernel cache lives in the user's cache folder, not in the build folder: PoCL keys each entry by
// the kernel text, its build options and the device, so a fresh clone reuses the kernels built before
// and a changed kernel is still built again.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// Written by the build for each test program: "NAME=value" lines.
extern char const* const pellixTestEnvironment;

namespace {

void setDefaultPoclCache()
{
    char const* const xdgCache = std::getenv("XDG_CACHE_HOME");
    char const* const home = std::getenv("HOME");
    std::string base;
    // The base directory spec ignores a relative XDG_CACHE_HOME.
    if (xdgCache && xdgCache[0] == '/')
        base = xdgCache;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.cache";
    else
        return; // PoCL's own default then
    ::setenv("POCL_CACHE_DIR", (base + "/pellix/pocl").c_str(), 0);
}

bool writeProcFile(char const* path, std::string const& text)
{
    int const fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool const written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && written;
}

// Moves the program (still one thread here) into a network namespace of its own with only the loopback
// up, so that the cameras' fixed ports are free whatever else runs on the machine. Empty on success, else
// why the system refused.
std::string enterPrivateNetwork()
{
    uid_t const uid = ::getuid();
    gid_t const gid = ::getgid();
    int const flags = ::geteuid() == 0 ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET;
    if (::unshare(flags) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    if (flags & CLONE_NEWUSER) {
        if (!writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !writeProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return std::string("user namespace map: ") + std::strerror(errno);
    }
    int const sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return std::string("socket: ") + std::strerror(errno);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool const up = ::ioctl(sock, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP | IFF_RUNNING, ::ioctl(sock, SIOCSIFFLAGS, &request) == 0);
    int const error = errno;
    ::close(sock);
    return up ? std::string() : std::string("loopback up: ") + std::strerror(error);
}

// PELLIX_TEST_PRIVATE_NETWORK=1 asks for a private network; the program's children (a case run again in a
// child, the program under test) share it, so it becomes "entered". When refused, the reason is left in
// PELLIX_TEST_NO_PRIVATE_NETWORK for the cases that must then skip.
void privateNetworkIfAsked()
{
    char const* const asked = std::getenv("PELLIX_TEST_PRIVATE_NETWORK");
    if (!asked || std::string(asked) != "1")
        return;
    std::string const refused = enterPrivateNetwork();
    if (refused.empty()) {
        ::setenv("PELLIX_TEST_PRIVATE_NETWORK", "entered", 1);
        ::unsetenv("PELLIX_TEST_NO_PRIVATE_NETWORK");
    } else {
        ::setenv("PELLIX_TEST_PRIVATE_NETWORK", "refused", 1);
        ::setenv("PELLIX_TEST_NO_PRIVATE_NETWORK", refused.c_str(), 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::istringstream settings(pellixTestEnvironment);
    std::string entry;
    while (std::getline(settings, entry, '\n')) {
        auto const eq = entry.find('=');
        if (eq != std::string::npos && eq > 0) {
            ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 0);
        }
    }
    setDefaultPoclCache();
    privateNetworkIfAsked();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
