#!/usr/bin/env bash
# One entry for building, running and testing the host on a fresh machine.
#   ./yap calistir   build the host and run it
#   ./yap test       build everything and run every test suite that applies to this system
#   ./yap macos      (Linux) cross-build every macOS target for arm64; ./yap test does too
# Installs what is missing (apt-get on Debian as root, Homebrew on macOS); fast when all is there.
# Quiet when all goes well; a step that fails says which it was and shows what it printed.
# ZARV_ISLEMCI caps the parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")"

KOK=$(pwd)
DERLEME=${ZARV_DERLEME:-$KOK/build}
DERLEME_KOKU=$(dirname "$DERLEME")
ISLEMCI=${ZARV_ISLEMCI:-$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}
export ZARV_ISLEMCI=$ISLEMCI

# adim WHAT COMMAND...: COMMAND's output is kept aside, and shown only when it fails.
adim() {
  local ne=$1 kayit
  shift
  kayit=$(mktemp)
  "$@" >"$kayit" 2>&1 || {
    local durum=$?
    echo "yap: $ne failed (exit $durum): $*" >&2
    tail -n 60 "$kayit" >&2
    rm -f "$kayit"
    exit "$durum"
  }
  rm -f "$kayit"
}

debian_kur() {
  local eksik=()
  for p in "$@"; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || eksik+=("$p"); done
  [ ${#eksik[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${eksik[*]} (run as root, or install them)" >&2; exit 1
  fi
  echo "installing: ${eksik[*]}"
  adim "apt-get update" apt-get update
  adim "installing ${eksik[*]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${eksik[@]}"
}

brew_kur() {
  command -v brew >/dev/null || { echo "Homebrew is needed on macOS" >&2; exit 1; }
  for p in "$@"; do brew list --formula "$p" >/dev/null 2>&1 || adim "brew install $p" brew install "$p"; done
}

# npm_kur DIR: the packages of DIR/package-lock.json, when they are not installed as locked.
# Packages whose engines the Node.js here doesn't satisfy are refused, not installed.
npm_kur() {
  local kilit=$1/package-lock.json
  if [ ! -d "$1/node_modules" ] || [ "$kilit" -nt "$1/node_modules/.package-lock.json" ]; then
    adim "npm ci in $1 (Node.js $(node --version))" \
      npm ci --prefix "$1" --engine-strict --no-audit --no-fund
  fi
}

derleme_araclari() {
  case "$(uname -s)" in
    # The host loads the system's libcurl, whose headers come with Apple's SDK.
    Darwin) brew_kur cmake ninja boost googletest ;;
    *) debian_kur cmake ninja-build g++ libboost1.81-dev libcurl4-openssl-dev libgtest-dev ;;
  esac
}

node_kur() {
  debian_kur nodejs
  # A Node.js that brings its own npm conflicts with Debian's package of it.
  command -v npm >/dev/null || debian_kur npm
}

# The browser suite and the cross-build run on Linux only: macOS needs no Node.js.
linux_test_araclari() {
  debian_kur clang libclang-rt-14-dev clang-format xvfb chromium imagemagick x11-utils curl
  node_kur
  npm_kur test/tarayici
}

macos_araclari() {
  # Zig's clang from npm; GoogleTest's sources to build for the target; LLVM's strip for Mach-O.
  debian_kur googletest llvm-14
  node_kur
  npm_kur capraz
}

# The C++ sources are laid out as .clang-format says, by Debian 12's clang-format: another
# version places some lines differently, so the check runs on Linux only.
bicim_denetle() {
  adim "the layout check (clang-format -i FILE lays a file out)" bash -c \
    "find masaustu test gomucu -name node_modules -prune -o \\( -name '*.cpp' -o -name '*.hpp' \
      -o -name '*.c' \\) -print0 | xargs -0 clang-format --dry-run --Werror"
}

derle() { # DIR TARGET [cmake options...]
  local dizin=$1 hedef=$2
  shift 2
  adim "configuring $dizin" cmake -S "$KOK" -B "$dizin" -G Ninja "$@"
  cmake --build "$dizin" -j "$ISLEMCI" --target "$hedef"
}

komut=${1:-}
case "$komut" in
  calistir)
    derleme_araclari
    derle "$DERLEME" zarvelonikset -DCMAKE_BUILD_TYPE=Release
    exec "$DERLEME/masaustu/zarvelonikset"
    ;;
  macos)
    [ "$(uname -s)" = Linux ] || { echo "./yap macos runs on Linux; on a Mac, ./yap test builds it" >&2; exit 2; }
    derleme_araclari
    macos_araclari
    capraz/macos.sh "$DERLEME_KOKU/build-macos"
    ;;
  test)
    derleme_araclari
    if [ "$(uname -s)" = Linux ]; then
      linux_test_araclari
      macos_araclari
      bicim_denetle
    fi
    # Sanitizer builds and the short fuzz runs first, the shipped build's suites last; one
    # after another, since they share the short build's fixed port and locks hold per run.
    test/dayaniklilik/temizleyici.sh "$DERLEME_KOKU"
    # libFuzzer comes with Debian's clang; Apple's clang has none.
    [ "$(uname -s)" = Darwin ] || test/dayaniklilik/fuzz.sh "$DERLEME_KOKU/build-fuzz"
    derle "$DERLEME" all -DCMAKE_BUILD_TYPE=Release -DZARV_WERROR=ON
    [ "$(uname -s)" = Darwin ] || capraz/macos.sh "$DERLEME_KOKU/build-macos"
    ctest --test-dir "$DERLEME" --output-on-failure -j "$ISLEMCI"
    ;;
  *)
    echo "usage: ./yap calistir | ./yap test | ./yap macos" >&2; exit 2 ;;
esac
