#!/usr/bin/env bash
# One entry for building, running and testing the host on a fresh machine.
#   ./yap calistir   build the host and run it
#   ./yap test       build everything and run every test suite
# Installs what is missing (apt-get on Debian as root, Homebrew on macOS); fast when all is there.
set -euo pipefail
cd "$(dirname "$0")"

KOK=$(pwd)
DERLEME=${ZARV_DERLEME:-$KOK/build}
ISLEMCI=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)

debian_kur() {
  local eksik=()
  for p in "$@"; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || eksik+=("$p"); done
  [ ${#eksik[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${eksik[*]} (run as root, or install them)" >&2; exit 1
  fi
  echo "installing: ${eksik[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${eksik[@]}" >/dev/null
}

brew_kur() {
  command -v brew >/dev/null || { echo "Homebrew is needed on macOS" >&2; exit 1; }
  for p in "$@"; do brew list --formula "$p" >/dev/null 2>&1 || brew install "$p"; done
}

derleme_araclari() {
  case "$(uname -s)" in
    Darwin) brew_kur cmake ninja boost curl googletest ;;
    *) debian_kur cmake ninja-build g++ libboost1.81-dev libcurl4-openssl-dev libgtest-dev ;;
  esac
}

test_araclari() {
  case "$(uname -s)" in
    Darwin) ;;
    *) debian_kur clang libclang-rt-14-dev xvfb chromium imagemagick x11-utils nodejs curl
       # A Node.js that brings its own npm conflicts with Debian's package of it.
       command -v npm >/dev/null || debian_kur npm ;;
  esac
  local kilit=test/tarayici/package-lock.json
  if [ -f $kilit ] && { [ ! -d test/tarayici/node_modules ] ||
       [ $kilit -nt test/tarayici/node_modules/.package-lock.json ]; }; then
    (cd test/tarayici && npm ci --no-audit --no-fund --silent)
  fi
}

derle() { # DIR [cmake options...]
  local dizin=$1; shift
  cmake -S "$KOK" -B "$dizin" -G Ninja "$@" >/dev/null
  cmake --build "$dizin" -j "$ISLEMCI"
}

komut=${1:-}
case "$komut" in
  calistir)
    derleme_araclari
    derle "$DERLEME" -DCMAKE_BUILD_TYPE=Release
    exec "$DERLEME/masaustu/zarvelonikset"
    ;;
  test)
    derleme_araclari
    test_araclari
    # Sanitizer builds and the short fuzz runs first, the shipped build's suites last; one
    # after another, since they share the short build's fixed port and locks hold per run.
    test/dayaniklilik/temizleyici.sh "$(dirname "$DERLEME")"
    # libFuzzer comes with Debian's clang; Apple's clang has none.
    [ "$(uname -s)" = Darwin ] || test/dayaniklilik/fuzz.sh "$(dirname "$DERLEME")/build-fuzz"
    derle "$DERLEME" -DCMAKE_BUILD_TYPE=Release -DZARV_WERROR=ON
    ctest --test-dir "$DERLEME" --output-on-failure -j "$ISLEMCI"
    ;;
  *)
    echo "usage: ./yap calistir | ./yap test" >&2; exit 2 ;;
esac
