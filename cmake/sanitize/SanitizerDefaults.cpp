// Default options of the sanitizers, read before main; the *SAN_OPTIONS variables still override them.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The options are read before the C library's environment and the sanitizers' own shadow memory are ready:
// these read the kernel's copy of the environment with plain system calls and no checked memory access.
__attribute__((no_sanitize("address", "undefined"))) bool startsWith(char const* text, char const* end,
                                                                     char const* prefix)
{
    for (; *prefix != 0; ++prefix, ++text)
        if (text >= end || *text != *prefix)
            return false;
    return true;
}

__attribute__((no_sanitize("address", "undefined"))) bool onXDisplay()
{
    static char environment[1 << 16];
    long const fd = syscall(SYS_openat, AT_FDCWD, "/proc/self/environ", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    long size = 0;
    for (long got = 1; got > 0 && size < long(sizeof environment); size += got > 0 ? got : 0)
        got = syscall(SYS_read, fd, environment + size, sizeof environment - size);
    syscall(SYS_close, fd);
    bool platform = false;
    bool xcb = false;
    bool display = false;
    char const* const end = environment + size;
    for (char const* entry = environment; entry < end; ++entry) {
        if (startsWith(entry, end, "QT_QPA_PLATFORM=")) {
            platform = true;
            xcb = startsWith(entry + 16, end, "xcb");
        } else if (startsWith(entry, end, "DISPLAY=")) {
            display = true;
        }
        while (entry < end && *entry != 0)
            ++entry;
    }
    return platform ? xcb : display;
}

} // namespace

extern "C" {

__attribute__((no_sanitize("address", "undefined"))) const char* __asan_default_options()
{
    // Static libraries are linked into both the programs and the SDK libraries they load. A program may
    // have options of its own in "<program name>.options" beside this file.
#define PELLIX_ASAN_DEFAULTS                                                                                 \
    "detect_odr_violation=0:detect_leaks=1:abort_on_error=1:include_if_exists=" PELLIX_SANITIZER_DIR "/%b.options"
    // A process on an X display loads the OpenGL driver, which has no frame pointers and is unloaded before
    // the leak check: its allocations are unwound fully, so that their stacks reach the driver's own
    // library, which the suppressions name.
    return onXDisplay() ? PELLIX_ASAN_DEFAULTS ":fast_unwind_on_malloc=0" : PELLIX_ASAN_DEFAULTS;
#undef PELLIX_ASAN_DEFAULTS
}

const char* __lsan_default_options()
{
    // The leak scan reads the dynamic thread-local blocks of libraries already unloaded (a test that runs
    // OpenCL and colour-management code alone in its process) and crashes on them unless it leaves them be.
    return "suppressions=" PELLIX_LSAN_SUPPRESSIONS ":print_suppressions=0:intercept_tls_get_addr=0";
}

const char* __ubsan_default_options()
{
    return "suppressions=" PELLIX_UBSAN_SUPPRESSIONS ":print_stacktrace=1:halt_on_error=1";
}
}
