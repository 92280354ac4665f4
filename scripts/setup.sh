#!/usr/bin/env bash
# Installs whatever this machine lacks to build, run and test Pendalo: Debian packages
# through apt, the page's tools through `npm ci`. Quick and silent when all is present.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # native build and tests
  g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev valgrind
  # the core as WebAssembly
  clang lld wasi-libc libc++-dev-wasm32 libclang-rt-dev-wasm32
  # the fuzz targets: libFuzzer and the sanitizers' runtimes for clang
  libclang-rt-14-dev
  # the page and its browser tests
  nodejs npm chromium
  # the host and its integration tests
  libgtk-3-dev libwebkit2gtk-4.1-dev libegl-dev libbrotli-dev libsndfile1-dev xvfb xauth xdotool x11-utils imagemagick librsvg2-common bc
  # the command line's export with no display: the same engine in a headless web view
  libwpewebkit-1.1-dev libwpebackend-fdo-1.0-dev
  # listening checks on the recordings
  sox
  # the host on the desktop's accessibility bus, as a screen reader meets it
  at-spi2-core libatk-adaptor python3-pyatspi dbus-x11
  # hearing the host itself: a private sound server with a null sink, and its recorder
  pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio
  # the host's desktop files and Debian package, and their checks
  desktop-file-utils appstream dpkg-dev lintian shared-mime-info libxml2-utils
  # the host's portable rules cross-built for Windows and tested under Wine
  g++-mingw-w64-x86-64-posix wine64
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A Node.js from elsewhere (newer than Debian's) is fine as long as it runs.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""; [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# npm ci only when the lock file changed since the last install.
mkdir -p .stamps
lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ ! -d node_modules || "$(cat .stamps/npm 2>/dev/null)" != "$lock_sum" ]]; then
  echo "setup: npm ci"
  npm ci --no-audit --no-fund --loglevel=error
  echo "$lock_sum" > .stamps/npm
fi
