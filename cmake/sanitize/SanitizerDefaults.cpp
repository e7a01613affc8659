// Default options of the sanitizers, read before main; the *SAN_OPTIONS variables still override them.
#include <cstdlib>
#include <cstring>

namespace {

// A process on an X display would load the OpenGL driver, which keeps its set-up to the end and is unloaded
// before the leak scan, so its leak cannot be told from ours but by unwinding every allocation fully, which
// makes such a process many times slower. Under the sanitizers these processes draw without OpenGL, as the
// OpenGL suites are left to the normal pass.
__attribute__((constructor)) void drawWithoutOpenGLOnX()
{
    char const* const platform = std::getenv("QT_QPA_PLATFORM");
    bool const onX = platform ? std::strncmp(platform, "xcb", 3) == 0 : std::getenv("DISPLAY") != nullptr;
    if (onX)
        setenv("QT_XCB_GL_INTEGRATION", "none", 0);
}

} // namespace

extern "C" {

const char* __asan_default_options()
{
    // Static libraries are linked into both the programs and the SDK libraries they load. A program may
    // have options of its own in "<program name>.options" beside this file.
    return "detect_odr_violation=0:detect_leaks=1:abort_on_error=1:include_if_exists=" PELLIX_SANITIZER_DIR
           "/%b.options";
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
