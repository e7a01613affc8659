# Compiler flags and the compiler cache.
add_compile_options(-Wall -Wextra)

find_program(PELLIX_CCACHE ccache)
if(PELLIX_CCACHE)
    # BASEDIR and NOHASHDIR let a clone in another folder reuse the same cache entries.
    set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${PELLIX_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

# The linker: lld where the compiler takes it, else the compiler's own. Each test program links most
# modules: the default linker takes over 2 s for each, lld a tenth of that. (Debian's mold 1.10 is not
# used: in the tree of shared modules it leaves a program that the dynamic loader refuses to start, for a
# multi-versioned function of a static module that the program and a module both hold.) Empty picks;
# "default" keeps the compiler's.
set(PELLIX_LINKER "" CACHE STRING "Linker for -fuse-ld (empty: lld where it works; default: the compiler's)")
if(NOT PELLIX_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld PELLIX_LINKER_lld_WORKS)
    if(PELLIX_LINKER_lld_WORKS)
        set(PELLIX_LINKER lld CACHE STRING "" FORCE)
    else()
        set(PELLIX_LINKER default CACHE STRING "" FORCE)
    endif()
endif()
if(PELLIX_LINKER AND NOT PELLIX_LINKER STREQUAL "default")
    add_link_options(-fuse-ld=${PELLIX_LINKER})
endif()
