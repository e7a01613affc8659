# Build switches for checking runs:
#   PELLIX_WERROR    a warning in our code fails the build (CI turns it on).
#   PELLIX_SANITIZE  AddressSanitizer + UndefinedBehaviorSanitizer for everything; every program and
#                    library gets default options that point at the suppression files in cmake/sanitize,
#                    so a test run by hand behaves as under scripts/test.sh.
option(PELLIX_WERROR "Treat compiler warnings as errors" OFF)
option(PELLIX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(PELLIX_WERROR)
    add_compile_options(-Werror)
endif()

if(PELLIX_SANITIZE)
    # vptr is left out: the SDK interfaces cross hidden-visibility libraries, whose type infos differ.
    set(_pellix_sanitize_flags -fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer)
    add_compile_options(${_pellix_sanitize_flags})
    # -O1 with line tables only: the instrumented code compiles in about half the time -O3 takes, at
    # much the same object size, and a report names the file and line of each frame.
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-O1> -g1)
    # GCC's flow warnings misread the instrumented code (boost's optionals and functions, the standard
    # library's fills): they stay on in the normal build, where they fail it.
    add_compile_options(-Wno-maybe-uninitialized -Wno-stringop-overflow)
    add_link_options(${_pellix_sanitize_flags})

    set(_dir ${CMAKE_SOURCE_DIR}/cmake/sanitize)
    add_library(pellix_sanitizer_defaults OBJECT ${_dir}/SanitizerDefaults.cpp)
    target_compile_definitions(pellix_sanitizer_defaults PRIVATE
        PELLIX_LSAN_SUPPRESSIONS="${_dir}/lsan.supp" PELLIX_UBSAN_SUPPRESSIONS="${_dir}/ubsan.supp"
        PELLIX_SANITIZER_DIR="${_dir}")
    # Every target made after this line links the defaults in (executables and shared libraries use them;
    # static libraries only carry them).
    link_libraries(pellix_sanitizer_defaults)
endif()

# A test program links against most of the libraries, and one link takes well over a gigabyte (several
# under the sanitizers): on every core at once they run the machine out of memory and the kernel kills the
# linker. Links share a pool sized by the machine's memory; compiling keeps every core.
cmake_host_system_information(RESULT _pellix_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
if(PELLIX_SANITIZE)
    set(_pellix_link_mib 4096)
else()
    set(_pellix_link_mib 2048)
endif()
math(EXPR _pellix_links "${_pellix_memory_mib} / ${_pellix_link_mib}")
if(_pellix_links LESS 1)
    set(_pellix_links 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS pellix_link=${_pellix_links})
set(CMAKE_JOB_POOL_LINK pellix_link)
