// Default options of the sanitizers, read before main; the *SAN_OPTIONS variables still override them.
#include <cstdlib>
#include <cstring>

extern "C" {

const char* __asan_default_options()
{
    // Static libraries are linked into both the programs and the SDK libraries they load. A program may
    // have options of its own in "<program name>.options" beside this file.
#define PELLIX_ASAN_DEFAULTS                                                                                 \
    "detect_odr_violation=0:detect_leaks=1:abort_on_error=1:include_if_exists=" PELLIX_SANITIZER_DIR "/%b.options"
    // A process on an X display loads the OpenGL driver, which has no frame pointers: its allocations are
    // unwound fully so that their stacks reach the driver's own library, which the leak check knows.
    char const* const platform = std::getenv("QT_QPA_PLATFORM");
    bool const onX = platform ? std::strncmp(platform, "xcb", 3) == 0 : std::getenv("DISPLAY") != nullptr;
    return onX ? PELLIX_ASAN_DEFAULTS ":fast_unwind_on_malloc=0" : PELLIX_ASAN_DEFAULTS;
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
