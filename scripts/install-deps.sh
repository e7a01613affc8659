#!/usr/bin/env bash
# Installs the Debian packages Pellix builds, runs and tests with. Idempotent:
# does nothing (not even apt-get update) when everything is present.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake ninja-build ccache pkg-config git lld
  # Qt 5.15
  qtbase5-dev qtdeclarative5-dev qtmultimedia5-dev libqt5opengl5-dev qttools5-dev-tools
  # libraries
  libboost-all-dev libopenexr-dev libgraphicsmagick++1-dev libjpeg-dev libtiff-dev
  libfreetype-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev libopencolorio-dev
  libtinyxml2-dev zlib1g-dev libminizip-dev libsdl2-dev libmpg123-dev
  ocl-icd-opencl-dev opencl-headers pocl-opencl-icd
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev liblcms2-dev
  # run time
  qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-layouts
  libqt5multimedia5-plugins fonts-dejavu-core fonts-liberation fonts-ocr-a
  # the controls' pictures (bundled at build time) and the SVG plug-ins that draw them
  breeze-icon-theme libqt5svg5
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth ffmpeg libxml2-utils
  libopencv-dev libsndfile1-dev sox libopenimageio-dev clang-14 libclang-rt-14-dev
  uuid-dev unzip python3 locales-all openssl sqlite3 graphicsmagick
  # exrheader, tiffinfo and oiiotool read and write the exporters' files in tests and benchmarks
  openexr libtiff-tools openimageio-tools
  # the player's program tests read its windows and type into them, under a window manager
  x11-utils xdotool openbox
  # the notification test runs a session bus of its own
  dbus-daemon
  # the pinned-CPU cases count a running program's OpenCL driver threads from its stacks
  gdb
  # runs render script lines as a farm queue in the renderer tests (the same command spreads over ssh hosts)
  parallel
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
[[ $(id -u) -eq 0 ]] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
