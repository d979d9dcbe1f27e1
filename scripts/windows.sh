# Shared by the Windows scripts: the cross toolchain, Wine, and the libraries built from Debian's
# source packages into a cache outside the tree (see scripts/build-windows).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

CACHE="${ZANDREL_WIN_CACHE:-$HOME/.cache/zandrel-win}"
TOOLCHAIN="$ROOT/cmake/mingw-w64-x86_64.cmake"
TRIPLET=x86_64-w64-mingw32
JOBS="${JOBS:-$(nproc)}"
# The MinGW runtime DLLs that every program needs beside it.
MINGW_DLL_DIRS=(/usr/lib/gcc/$TRIPLET/12-posix /usr/$TRIPLET/lib)

WIN_PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 zip unzip dpkg-dev
)

log() { printf '== %s  %s\n' "$(date +%T)" "$*"; }

# apt-get source needs a deb-src entry for the running release; add one when there is none.
ensure_sources() {
  if apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:'; then
    return 0
  fi
  local codename sudo=""
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  log "adding deb-src entries for $codename"
  $sudo tee /etc/apt/sources.list.d/zandrel-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update </dev/null
}

# The version apt-get source would fetch: the newest one the source lists offer.
source_version() {
  apt-cache showsrc --only-source "$1" | awk '/^Version:/ {print $2}' |
    while read -r v; do echo "$v"; done | sort -V | tail -n 1
}

# Unpacks a Debian source package (patches applied) into $CACHE/src and prints its directory.
fetch_source() {
  local pkg="$1" version="$2" dir="$CACHE/src/$1-$2"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -q --only-source "$pkg=$version" </dev/null >apt-source.log 2>&1) ||
      { cat "$dir/apt-source.log" >&2; return 1; }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# A library's prefix: its source version, the compiler and its recipe (the build function and the
# toolchain file) name it, so a change to any of them builds it again.
prefix_for() {
  local name="$1" version="$2" recipe
  recipe="$( { declare -f "build_$name"; cat "$TOOLCHAIN"; "$TRIPLET-g++-posix" -dumpfullversion
    echo "$PREFIXES"; } |
    sha1sum | cut -c1-10)"
  echo "$CACHE/$name-${version//[:~+]/_}-$recipe"
}

cmake_cross() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DZANDREL_WIN_PREFIXES="$PREFIXES" -DCMAKE_PREFIX_PATH="$PREFIXES" "$@"
}

# Core, Gui, Widgets and Network (plain TCP, no TLS: the server speaks to the local network only)
# with the Windows platform plugin and the GIF and JPEG image plugins; moc, rcc and uic are the
# machine's own (same Qt version). Bundled zlib, PNG, JPEG, PCRE2, HarfBuzz.
build_qt() {
  local src="$1" bld="$2" prefix="$3"
  cmake_cross -S "$src" -B "$bld" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_GENERATE_SBOM=OFF -DFEATURE_pkg_config=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_directwrite3=OFF -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=ON -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_testlib=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_icu=OFF \
    -DFEATURE_ssl=OFF -DFEATURE_openssl=OFF -DFEATURE_schannel=OFF -DFEATURE_gssapi=OFF \
    -DFEATURE_libproxy=OFF -DFEATURE_brotli=OFF \
    -DFEATURE_zstd=OFF -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_gif=ON -DFEATURE_jpeg=ON -DFEATURE_ico=ON &&
    nice -n 19 cmake --build "$bld" -j "$JOBS" && cmake --install "$bld" >/dev/null
}

# SDL2 as one DLL. Its sdl2.pc renames main() to SDL_main and links SDL2main and -mwindows, none
# of which the program wants (it owns main() and calls SDL_SetMainReady(); Qt gives WinMain, and
# the test programs are console programs), so sdl2.pc asks only for SDL2 itself.
build_sdl2() {
  local src="$1" bld="$2" prefix="$3"
  cmake_cross -S "$src" -B "$bld" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF &&
    nice -n 19 cmake --build "$bld" -j "$JOBS" && cmake --install "$bld" >/dev/null &&
    sed -i -e 's/ *-Dmain=SDL_main//' -e 's/ *-lSDL2main//' -e 's/ *-mwindows//' \
      "$prefix/lib/pkgconfig/sdl2.pc"
}

# WAV, and MIDI through Windows' own synthesizer: no sound font, no other codecs.
build_sdl2_mixer() {
  local src="$1" bld="$2" prefix="$3"
  cmake_cross -S "$src" -B "$bld" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MIDI=ON -DSDL2MIXER_MIDI_NATIVE=ON \
    -DSDL2MIXER_MIDI_FLUIDSYNTH=OFF -DSDL2MIXER_MIDI_TIMIDITY=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_CMD=OFF &&
    nice -n 19 cmake --build "$bld" -j "$JOBS" && cmake --install "$bld" >/dev/null
}

# libmosquitto alone (no broker, clients or TLS: Windows has no OpenSSL here), with its threading
# on MinGW's own winpthreads: the source names a prebuilt pthreads-win32 under C:\ instead, so a
# copy of it is built with that line changed.
build_mosquitto() {
  local src="$1" bld="$2" prefix="$3"
  rm -rf "$bld/src" && mkdir -p "$bld" && cp -r "$src" "$bld/src" &&
    sed -i -e 's/C:[^)]*pthreadVC2\.lib/pthread/' -e 's/C:[^)]*Pre-built\.2[^)]*include/""/' \
      "$bld/src/CMakeLists.txt" &&
    cmake_cross -S "$bld/src" -B "$bld/out" -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DWITH_THREADING=ON -DWITH_TLS=OFF -DWITH_TLS_PSK=OFF -DWITH_CJSON=OFF -DWITH_BROKER=OFF \
      -DWITH_APPS=OFF -DWITH_CLIENTS=OFF -DWITH_PLUGINS=OFF -DDOCUMENTATION=OFF -DWITH_LIB_CPP=OFF \
      -DWITH_SOCKS=OFF -DWITH_STATIC_LIBRARIES=OFF &&
    nice -n 19 cmake --build "$bld/out" -j "$JOBS" && cmake --install "$bld/out" >/dev/null &&
    cp "$bld/out/lib/libmosquitto.dll.a" "$prefix/lib/"
}

# Static GoogleTest and GoogleMock, so the test programs need no further DLL.
build_googletest() {
  local src="$1" bld="$2" prefix="$3"
  cmake_cross -S "$src" -B "$bld" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -Dgtest_disable_pthreads=OFF &&
    nice -n 19 cmake --build "$bld" -j "$JOBS" && cmake --install "$bld" >/dev/null
}

# Builds one library unless its prefix is already complete; adds it to PREFIXES either way. A
# library builds on those before it in PREFIXES, so they are part of its key; PREFIXES starts
# from what the caller gives.
library() {
  local name="$1" pkg="$2" version prefix src start bld
  version="$(source_version "$pkg")"
  [ -n "$version" ] || { echo "no source package $pkg" >&2; return 1; }
  prefix="$(prefix_for "$name" "$version")"
  if [ -f "$prefix/.complete" ]; then
    log "$name $version: cached in $prefix"
  else
    start=$SECONDS
    log "$name $version: fetching $pkg"
    src="$(fetch_source "$pkg" "$version")"
    log "$name $version: building into $prefix"
    # The build folder is named like the prefix, so an interrupted build resumes where it
    # stopped; those of other versions or recipes go.
    bld="$CACHE/build/${prefix##*/}"
    find "$CACHE/build" -mindepth 1 -maxdepth 1 -name "$name-*" ! -path "$bld" -exec rm -rf {} + \
      2>/dev/null || true
    rm -rf "$prefix"
    "build_$name" "$src" "$bld" "$prefix" >"$CACHE/build-$name.log" 2>&1 ||
      { tail -n 60 "$CACHE/build-$name.log" >&2; echo "$name failed: $CACHE/build-$name.log" >&2; return 1; }
    rm -rf "$bld"
    touch "$prefix/.complete"
    log "$name $version: built in $((SECONDS - start)) s"
  fi
  PREFIXES="${PREFIXES:+$PREFIXES;}$prefix"
}

# Installs what the Windows build needs and adds the deb-src entries.
windows_setup() {
  ensure_packages "${WIN_PACKAGES[@]}"
  ensure_sources
  mkdir -p "$CACHE"
}

# Builds GoogleTest only (enough for the library suites) or every library; leaves their
# prefixes in PREFIXES. Qt first: it is by far the longest. Each chain starts empty, so that a
# new SDL2 does not rebuild Qt or the reverse.
windows_libraries() {
  local all="" what="${1:-all}"
  if [ "$what" = all ]; then
    PREFIXES=""
    library qt qt6-base
    all="$PREFIXES"
  fi
  PREFIXES=""
  library googletest googletest
  all="${all:+$all;}$PREFIXES"
  if [ "$what" = all ]; then
    PREFIXES=""
    library sdl2 libsdl2
    library sdl2_mixer libsdl2-mixer
    library mosquitto mosquitto
    all="$all;$PREFIXES"
  fi
  PREFIXES="$all"
}

# Wine in a prefix of its own under the cache, quiet, finding the MinGW runtime DLLs.
windows_wine_env() {
  export WINEPREFIX="$CACHE/wine" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
  local IFS=';'
  export WINEPATH="${MINGW_DLL_DIRS[*]}"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 </dev/null || true
  fi
}
