#!/usr/bin/env bash
# Prepares the browser build: Debian's Emscripten, and the game's libraries built once with it
# from Debian's own source packages (the same versions as the desktop build). Nothing is fetched
# from anywhere but Debian, and no Emscripten port is used (the ports download at build time).
#
# Idempotent: every step leaves a stamp in the cache, and a second run only checks the stamps.
# The cache lives outside the repository: $TESSARO_WEB_CACHE, else $XDG_CACHE_HOME/tessaro-web,
# else ~/.cache/tessaro-web. Prints the cache's prefix folder (include/, lib/) as its last line.
set -euo pipefail

CACHE=${TESSARO_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaro-web}
PREFIX="$CACHE/prefix"
SRC="$CACHE/src"
OBJ="$CACHE/obj"
JOBS=${JOBS:-$(nproc)}
# The stamps belong to how the libraries are built (the script from "Building" on): a change
# there builds them anew, a change to how packages are found does not.
STAMPS="$CACHE/stamps-$(sed -n '/^# --- Building/,$p' "$0" | sha1sum | cut -c1-12)"
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$SRC" "$OBJ" "$STAMPS"

log() { echo "web-setup: $*" >&2; }

# --- Debian packages ---------------------------------------------------------------------------
PACKAGES=(emscripten tcl libharfbuzz-bin chromium dpkg-dev fonts-dejavu-core fonts-wqy-microhei
  librsvg2-bin brotli
  nlohmann-json3-dev libglm-dev libcli11-dev python3)
command -v node >/dev/null || PACKAGES+=(nodejs)
missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if ((${#missing[@]} > 0)); then
  log "installing ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# emcc's own tools run under node, which does not look in Debian's module folder by itself.
# (Debian's Emscripten ships its system libraries prebuilt, in a cache it keeps frozen.)
export NODE_PATH=/usr/share/nodejs

# --- Debian source packages, through a private apt configuration -------------------------------
# deb-src entries for the archives and suites the machine's own apt configuration installs from
# (whatever mirror it is set up for), without touching that configuration.
APT="$CACHE/apt"
mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial"
apt-get indextargets --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' |
  awk '$1 == "deb" && $4 == "main" { print "deb-src " $2 " " $3 " main" }' | sort -u \
  >"$APT/sources.list.new"
[[ -s "$APT/sources.list.new" ]] || { log "apt names no archive with a main component"; exit 1; }
mv "$APT/sources.list.new" "$APT/sources.list"
# The release the suites belong to (bookworm for bookworm-updates and bookworm-security).
RELEASE=$(awk '{ print $3 }' "$APT/sources.list" | sed 's/-.*//' | sort | uniq -c | sort -rn |
  awk 'NR == 1 { print $2 }')
APT_OPTS=(-o "Dir::Etc::SourceList=$APT/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o APT::Sandbox::User=root)

# source package -> unpacked folder glob
declare -A SOURCES=(
  [libsdl2]="libsdl2-2.*" [libsdl2-mixer]="libsdl2-mixer-2.*" [bullet]="bullet-3.*"
  [sqlite3]="sqlite3-3.*" [freetype]="freetype-2.*" [harfbuzz]="harfbuzz-*"
  [libpng1.6]="libpng1.6-*" [zlib]="zlib-*"
)
src_dir() { compgen -G "$SRC/${SOURCES[$1]}/" | head -n 1 | sed 's:/$::'; }

need_fetch=0
for pkg in "${!SOURCES[@]}"; do [[ -n "$(src_dir "$pkg")" ]] || need_fetch=1; done
if ((need_fetch)); then
  log "fetching Debian source packages"
  apt-get "${APT_OPTS[@]}" update -q >/dev/null
  for pkg in "${!SOURCES[@]}"; do
    [[ -n "$(src_dir "$pkg")" ]] && continue
    # A security update's source is sometimes missing from the mirror: fall back to the release.
    (cd "$SRC" && { apt-get "${APT_OPTS[@]}" source -q --only-source "$pkg" >/dev/null 2>&1 ||
      apt-get "${APT_OPTS[@]}" source -q --only-source "$pkg/$RELEASE" >/dev/null; })
    [[ -n "$(src_dir "$pkg")" ]] || { log "could not fetch the source of $pkg"; exit 1; }
  done
fi

# --- Building ----------------------------------------------------------------------------------
CFLAGS=(-O2 -w)
# compile NAME DEFINES... -- SOURCES...: objects into $OBJ/NAME, then lib NAME.a into the prefix.
compile() {
  local name=$1
  shift
  local flags=()
  while [[ $1 != -- ]]; do
    flags+=("$1")
    shift
  done
  shift
  local out="$OBJ/$name"
  rm -rf "$out"
  mkdir -p "$out"
  local i=0 failed=0
  for src in "$@"; do
    i=$((i + 1))
    local compiler=emcc
    [[ $src == *.cc || $src == *.cpp ]] && compiler=em++
    while (($(jobs -rp | wc -l) >= JOBS)); do wait -n || failed=1; done
    "$compiler" "${CFLAGS[@]}" "${flags[@]}" -c "$src" -o "$out/$i.o" &
  done
  while (($(jobs -rp | wc -l) > 0)); do wait -n || failed=1; done
  wait || failed=1
  ((failed == 0)) || { log "compiling $name failed"; exit 1; }
  rm -f "$PREFIX/lib/lib$name.a"
  emar rcs "$PREFIX/lib/lib$name.a" "$out"/*.o
}

built() { [[ -f "$STAMPS/$1" ]]; }
stamp() { touch "$STAMPS/$1"; }
timed() {
  local name=$1 start=$SECONDS
  shift
  log "building $name"
  "$@"
  stamp "$name"
  log "built $name in $((SECONDS - start)) s"
}

build_zlib() {
  local d
  d=$(src_dir zlib)
  compile z -- "$d"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
  cp "$d/zlib.h" "$d/zconf.h" "$PREFIX/include/"
}

build_png() {
  local d
  d=$(src_dir libpng1.6)
  cp "$d/scripts/pnglibconf.h.prebuilt" "$d/pnglibconf.h"
  compile png -I"$PREFIX/include" -- "$d"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
  mkdir -p "$PREFIX/include/libpng16"
  cp "$d/png.h" "$d/pngconf.h" "$d/pnglibconf.h" "$PREFIX/include/"
  cp "$d/png.h" "$d/pngconf.h" "$d/pnglibconf.h" "$PREFIX/include/libpng16/"
}

build_freetype() {
  local d
  d=$(src_dir freetype)
  local s="$d/src"
  compile freetype -DFT2_BUILD_LIBRARY -DFT_CONFIG_OPTION_SYSTEM_ZLIB -I"$d/include" -I"$PREFIX/include" -- \
    "$s"/base/{ftsystem,ftinit,ftdebug,ftbase,ftbbox,ftbdf,ftbitmap,ftcid,ftfstype,ftgasp,ftglyph,ftgxval,ftmm,ftotval,ftpatent,ftpfr,ftstroke,ftsynth,fttype1,ftwinfnt}.c \
    "$s"/autofit/autofit.c "$s"/truetype/truetype.c "$s"/type1/type1.c "$s"/cff/cff.c \
    "$s"/cid/type1cid.c "$s"/pfr/pfr.c "$s"/type42/type42.c "$s"/winfonts/winfnt.c \
    "$s"/pcf/pcf.c "$s"/bdf/bdf.c "$s"/psaux/psaux.c "$s"/psnames/psnames.c \
    "$s"/pshinter/pshinter.c "$s"/sfnt/sfnt.c "$s"/smooth/smooth.c "$s"/raster/raster.c \
    "$s"/sdf/sdf.c "$s"/svg/svg.c "$s"/gzip/ftgzip.c "$s"/lzw/ftlzw.c
  rm -rf "$PREFIX/include/freetype2"
  mkdir -p "$PREFIX/include/freetype2"
  cp -r "$d/include/"* "$PREFIX/include/freetype2/"
}

build_harfbuzz() {
  local d
  d=$(src_dir harfbuzz)
  compile harfbuzz -DHAVE_FREETYPE=1 -DHB_NO_MT -fno-exceptions -fno-rtti -I"$PREFIX/include/freetype2" -- \
    "$d/src/harfbuzz.cc"
  rm -rf "$PREFIX/include/harfbuzz"
  mkdir -p "$PREFIX/include/harfbuzz"
  cp "$d"/src/hb.h "$d"/src/hb-*.h "$PREFIX/include/harfbuzz/"
}

build_sqlite() {
  local d
  d=$(src_dir sqlite3)
  if [[ ! -f "$d/sqlite3.c" ]]; then
    (cd "$d" && ./configure -q >/dev/null && make -s sqlite3.c >/dev/null)
  fi
  compile sqlite3 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -- "$d/sqlite3.c"
  cp "$d/sqlite3.h" "$d/sqlite3ext.h" "$PREFIX/include/"
}

build_bullet() {
  local d
  d=$(src_dir bullet)
  compile bullet -I"$d/src" -- "$d"/src/{btBulletCollisionAll,btBulletDynamicsAll,btLinearMathAll}.cpp
  rm -rf "$PREFIX/include/bullet"
  mkdir -p "$PREFIX/include/bullet"
  (cd "$d/src" && find . -name '*.h' -exec cp --parents {} "$PREFIX/include/bullet/" \;)
}

build_sdl2() {
  local d
  d=$(src_dir libsdl2)
  local s="$d/src"
  # SDL's CMake configure takes minutes under emcmake; its Emscripten config header already says
  # which parts to build, so the sources are compiled against it directly.
  local files=("$s"/*.c "$s"/atomic/*.c "$s"/audio/*.c "$s"/audio/{disk,dummy,emscripten}/*.c
    "$s"/cpuinfo/*.c "$s"/dynapi/*.c "$s"/events/*.c "$s"/file/*.c "$s"/filesystem/emscripten/*.c
    "$s"/haptic/*.c "$s"/haptic/dummy/*.c "$s"/joystick/*.c "$s"/joystick/emscripten/*.c
    "$s"/joystick/virtual/*.c "$s"/hidapi/*.c "$s"/loadso/dlopen/*.c "$s"/locale/*.c
    "$s"/locale/emscripten/*.c "$s"/misc/*.c "$s"/misc/emscripten/*.c "$s"/power/*.c
    "$s"/power/emscripten/*.c "$s"/render/*.c "$s"/render/software/*.c "$s"/render/opengles2/*.c
    "$s"/sensor/*.c "$s"/sensor/dummy/*.c "$s"/stdlib/*.c "$s"/libm/*.c "$s"/thread/*.c
    "$s"/thread/generic/*.c "$s"/timer/*.c "$s"/timer/unix/*.c "$s"/video/*.c
    "$s"/video/emscripten/*.c "$s"/video/yuv2rgb/*.c)
  local existing=()
  for f in "${files[@]}"; do [[ -f $f ]] && existing+=("$f"); done
  compile SDL2 -I"$d/include" -- "${existing[@]}"
  rm -rf "$PREFIX/include/SDL2"
  mkdir -p "$PREFIX/include/SDL2"
  cp "$d"/include/*.h "$PREFIX/include/SDL2/"
}

build_sdl2_mixer() {
  local d
  d=$(src_dir libsdl2-mixer)
  # The game only plays sounds it synthesizes: the mixer core, with no music codecs.
  compile SDL2_mixer -I"$PREFIX/include/SDL2" -I"$d/include" -I"$d/src" -I"$d/src/codecs" -- \
    "$d"/src/{mixer,music,effect_position,effect_stereoreverse,effects_internal,utils}.c \
    "$d"/src/codecs/{load_aiff,load_voc,music_wav}.c
  cp "$d/include/SDL_mixer.h" "$PREFIX/include/SDL2/"
}

# The header-only libraries come from the desktop's Debian packages.
link_headers() {
  for h in nlohmann glm CLI; do ln -sfn "/usr/include/$h" "$PREFIX/include/$h"; done
}

built headers || timed headers link_headers
built zlib || timed zlib build_zlib
built png || timed png build_png
built freetype || timed freetype build_freetype
built harfbuzz || timed harfbuzz build_harfbuzz
built sqlite3 || timed sqlite3 build_sqlite
built bullet || timed bullet build_bullet
built sdl2 || timed sdl2 build_sdl2
built sdl2_mixer || timed sdl2_mixer build_sdl2_mixer

echo "$PREFIX"
