# Every outside library the modules use, found once here so that modules only link targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Xml Network Qml Quick QuickWidgets Multimedia OpenGL Concurrent Test DBus)
find_package(Boost 1.74 REQUIRED COMPONENTS thread filesystem system regex date_time chrono)
find_package(OpenEXR CONFIG REQUIRED)
find_package(tinyxml2 CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Freetype REQUIRED)
find_package(TIFF REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
if(PELLIX_WITH_OPENCL)
    find_package(OpenCL REQUIRED)
endif()

pkg_check_modules(GraphicsMagick REQUIRED IMPORTED_TARGET GraphicsMagick++)
pkg_check_modules(Minizip REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(Mpg123 REQUIRED IMPORTED_TARGET libmpg123)
# Debian's CMake config of OpenColorIO points at a missing include folder; pkg-config is right.
pkg_check_modules(OpenColorIO REQUIRED IMPORTED_TARGET OpenColorIO)
# The descriptions of the installed colour profiles.
pkg_check_modules(Lcms2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(FFmpeg REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil libswscale libswresample)

if(PELLIX_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(PELLIX_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
if(PELLIX_BUILD_TESTS OR PELLIX_BUILD_BENCH)
    # The outside reader the audio tests and benchmarks check our WAV files against.
    pkg_check_modules(Sndfile REQUIRED IMPORTED_TARGET sndfile)
endif()
