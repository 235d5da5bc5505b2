#!/usr/bin/env bash
# Builds the browser version into build/web/ (index.html, truckgame.js, .wasm, .data), then makes
# it an app that downloads once (scripts/web_app.mjs: hashed names, compressed copies, manifest,
# icons, service worker).
# The C libraries are built once with the web compiler from Debian's source packages into
# .cache/web-deps/prefix and reused; delete that folder to rebuild them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="$root/.cache/web-deps"
src="$cache/src"
prefix="$cache/prefix"
jobs="${JOBS:-4}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# --- tools -------------------------------------------------------------------------------------
# tcl, gcc and make write SQLite's amalgamation; the fonts and stb are packed or compiled in.
packages=(emscripten dpkg-dev cmake ninja-build python3 chromium tcl gcc make cpio
          nlohmann-json3-dev libglm-dev libfmt-dev libcli11-dev libstb-dev fonts-dejavu-core)
# node runs the app step (scripts/web_app.mjs); a machine may bring its own.
command -v node >/dev/null || packages+=(nodejs)
source "$root/scripts/lib/packages.sh"
install_packages "${packages[@]}"

# --- sources (a private deb-src list, so the machine's apt setup stays as it is) ----------------
fetch_source() { # package, folder glob
  local pkg="$1" glob="$2"
  if compgen -G "$src/$glob" >/dev/null; then return; fi
  local apt_dir="$cache/apt"
  mkdir -p "$apt_dir/lists/partial" "$src"
  if [ ! -f "$apt_dir/sources.list" ]; then
    local suite
    suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
    echo "deb-src http://deb.debian.org/debian $suite main" > "$apt_dir/sources.list"
  fi
  local opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=-"
              -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
              -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
  if [ ! -f "$apt_dir/updated" ]; then
    mkdir -p "$apt_dir/cache/archives/partial"
    apt-get "${opts[@]}" update
    touch "$apt_dir/updated"
  fi
  (cd "$src" && apt-get "${opts[@]}" source "$pkg")
}

one_dir() { # glob -> the single unpacked folder
  local d
  for d in $src/$1; do [ -d "$d" ] && { echo "$d"; return; }; done
  echo "no source folder for $1" >&2; exit 1
}

emflags="-O2 -fexceptions"

build_sdl() {
  [ -f "$prefix/lib/libSDL2.a" ] && return
  fetch_source libsdl2 'libsdl2-2*'
  local s; s="$(one_dir 'libsdl2-2*')"
  emcmake cmake -S "$s" -B "$cache/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$emflags" \
    -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  cmake --build "$cache/build/sdl2" -j "$jobs"
  cmake --install "$cache/build/sdl2"
}

build_mixer() {
  [ -f "$prefix/lib/libSDL2_mixer.a" ] && return
  fetch_source libsdl2-mixer 'libsdl2-mixer-2*'
  local s; s="$(one_dir 'libsdl2-mixer-2*')"
  # The game hands the mixer raw samples it makes itself: no decoders.
  emcmake cmake -S "$s" -B "$cache/build/sdl2_mixer" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$emflags" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
  cmake --build "$cache/build/sdl2_mixer" -j "$jobs"
  cmake --install "$cache/build/sdl2_mixer"
}

# Header-only libraries come from Debian's own headers, each linked by its folder, so the web
# compiler never sees the rest of /usr/include.
link_headers() {
  mkdir -p "$prefix/include/headers"
  local d
  for d in nlohmann glm CLI fmt stb; do
    [ -e "/usr/include/$d" ] || { echo "missing /usr/include/$d" >&2; exit 1; }
    ln -sfn "/usr/include/$d" "$prefix/include/headers/$d"
  done
}

build_bullet() {
  [ -f "$prefix/lib/libBulletDynamics.a" ] && return
  fetch_source bullet 'bullet-3*'
  local s; s="$(one_dir 'bullet-3*')"
  # Only the three libraries the game links; no demos, extras or Python.
  emcmake cmake -S "$s" -B "$cache/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_CXX_FLAGS="$emflags" -DCMAKE_C_FLAGS="-O2" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
  cmake --build "$cache/build/bullet" -j "$jobs" --target LinearMath BulletCollision BulletDynamics
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  cp "$cache/build/bullet/src/LinearMath/libLinearMath.a" \
     "$cache/build/bullet/src/BulletCollision/libBulletCollision.a" \
     "$cache/build/bullet/src/BulletDynamics/libBulletDynamics.a" "$prefix/lib/"
  (cd "$s/src" && find . -name '*.h' | cpio -pdm --quiet "$prefix/include/bullet" 2>/dev/null) ||
    (cd "$s/src" && find . -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)
}

build_sqlite() {
  [ -f "$prefix/lib/libsqlite3.a" ] && return
  fetch_source sqlite3 'sqlite3-3*'
  local s; s="$(one_dir 'sqlite3-3*')"
  local b="$cache/build/sqlite"
  mkdir -p "$b" "$prefix/lib" "$prefix/include"
  if [ ! -f "$b/sqlite3.c" ]; then
    # The amalgamation is made by the source tree's own configure + make.
    (cd "$b" && "$s/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
  fi
  emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$prefix/include/"
}

mkdir -p "$cache"
deps_start=$SECONDS
# Sources first, one apt-get at a time; then SDL's configure (long and serial: each check runs the
# web compiler once) beside Bullet and SQLite, which use the other cores meanwhile.
[ -f "$prefix/lib/libSDL2.a" ] || fetch_source libsdl2 'libsdl2-2*'
[ -f "$prefix/lib/libSDL2_mixer.a" ] || fetch_source libsdl2-mixer 'libsdl2-mixer-2*'
[ -f "$prefix/lib/libBulletDynamics.a" ] || fetch_source bullet 'bullet-3*'
[ -f "$prefix/lib/libsqlite3.a" ] || fetch_source sqlite3 'sqlite3-3*'
mkdir -p "$cache/logs"
(build_bullet > "$cache/logs/bullet.log" 2>&1) & bullet_pid=$!
(build_sqlite > "$cache/logs/sqlite.log" 2>&1) & sqlite_pid=$!
build_sdl
build_mixer
for part in bullet sqlite; do
  pid_var="${part}_pid"
  if ! wait "${!pid_var}"; then
    tail -40 "$cache/logs/$part.log" >&2
    echo "building $part for the web failed; its log: $cache/logs/$part.log" >&2
    exit 1
  fi
done
link_headers
echo "web deps ready in $prefix ($((SECONDS - deps_start)) s)"

if [ "${1:-}" = "--deps-only" ]; then exit 0; fi

# --- the game ----------------------------------------------------------------------------------
cd "$root"
emcmake cmake --preset web -DTG_WEB_DEPS="$prefix"
cmake --build build/web-cmake -j "$jobs"
node scripts/web_app.mjs --dir build/web
echo "built $root/build/web"
