#!/usr/bin/env bash
# Cross-builds, on Linux, every target that a Mac builds by default, for arm64 macOS and with
# warnings as errors; then checks that each executable is an arm64 Mach-O program.
#   capraz/macos.sh BUILD_DIR
# The compiler is Zig's clang (zig-arac, cmake/macos-arm64.cmake), from the npm package that
# package-lock.json here pins; `npm ci` here installs it (./yap macos does). In BUILD_DIR:
#   yerel/         gomucu for this machine: the embedder runs here, during the build
#   kok/usr/       what the target build finds: include/ with only Boost's and libcurl's
#                  headers linked in (Debian's /usr/include would put glibc's headers before
#                  macOS's), and GoogleTest from Debian's sources, built for the target
#   googletest/    that GoogleTest's build
#   hedef/         the build of the project
#   zig-onbellek/  Zig's cache: the target's C++ library is built once (about 1.5 min), then
#                  reused
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
KOK=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
DIZIN=$(cd "$1" && pwd)
ISLEMCI=${ZARV_ISLEMCI:-$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}
ARAC_ZINCIRI=$KOK/cmake/macos-arm64.cmake
HEDEF_KOKU=$DIZIN/kok
export ZIG_GLOBAL_CACHE_DIR=$DIZIN/zig-onbellek ZIG_LOCAL_CACHE_DIR=$DIZIN/zig-onbellek

for gerekli in /usr/include/boost/version.hpp /usr/include/x86_64-linux-gnu/curl/curl.h \
               /usr/src/googletest/CMakeLists.txt; do
  [ -f "$gerekli" ] || { echo "$gerekli is missing (./yap macos installs it)" >&2; exit 1; }
done

mkdir -p "$HEDEF_KOKU/usr/include"
ln -sfn /usr/include/boost "$HEDEF_KOKU/usr/include/boost"
ln -sfn /usr/include/x86_64-linux-gnu/curl "$HEDEF_KOKU/usr/include/curl"

echo "== gomucu for this machine: $DIZIN/yerel"
cmake -S "$KOK" -B "$DIZIN/yerel" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARV_TESTS=OFF >/dev/null
cmake --build "$DIZIN/yerel" -j "$ISLEMCI" --target gomucu

echo "== GoogleTest for arm64 macOS: $DIZIN/googletest"
cmake -S /usr/src/googletest -B "$DIZIN/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$ARAC_ZINCIRI" -DBUILD_GMOCK=OFF \
  -DCMAKE_INSTALL_PREFIX="$HEDEF_KOKU/usr" >/dev/null
cmake --build "$DIZIN/googletest" -j "$ISLEMCI"
cmake --install "$DIZIN/googletest" >/dev/null

echo "== arm64 macOS: $DIZIN/hedef"
cmake -S "$KOK" -B "$DIZIN/hedef" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARV_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$ARAC_ZINCIRI" -DCMAKE_FIND_ROOT_PATH="$HEDEF_KOKU" \
  -DZARV_YEREL_GOMUCU="$DIZIN/yerel/gomucu" >/dev/null
cmake --build "$DIZIN/hedef" -j "$ISLEMCI"

# Every executable the build made: a 64-bit Mach-O (cf fa ed fe) for arm64 (0c 00 00 01), of the
# executable kind (02).
programlar=()
yanlis=()
while IFS= read -r -d '' dosya; do
  bas=$(od -An -tx1 -N16 "$dosya" | tr -d ' \n')
  ad=${dosya#"$DIZIN/hedef/"}
  case $bas in
    cffaedfe0c00000100000000020000*) programlar+=("$ad") ;;
    *) yanlis+=("$ad") ;;
  esac
done < <(find "$DIZIN/hedef" -path '*/CMakeFiles' -prune -o -type f -perm -u+x -print0 | sort -z)
if [ ${#yanlis[@]} -gt 0 ] || [ ${#programlar[@]} -eq 0 ]; then
  echo "not arm64 Mach-O executables: ${yanlis[*]:-none built}" >&2
  exit 1
fi
echo "${#programlar[@]} arm64 Mach-O executables: ${programlar[*]}"
