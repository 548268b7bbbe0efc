#!/usr/bin/env bash
# Builds the host and its tests with sanitizers and runs the quick and integration suites:
#   test/dayaniklilik/temizleyici.sh BUILD_ROOT
# AddressSanitizer with UBSan in BUILD_ROOT/build-asan, ThreadSanitizer in BUILD_ROOT/build-tsan.
# Fails on any failed test and on any sanitizer report, including one from a host that a test
# started: the host writes it to the test's standard error, which ctest keeps in the log.
# ZARV_TEMIZ_ETIKETLER chooses other ctest labels (a regular expression, default
# "hizli|butunlesik"); CC and CXX choose the compiler (default: the system's c++, gcc here);
# ZARV_ISLEMCI caps the parallel jobs.
#
# The two builds run one after the other: tests of both would otherwise meet on the fixed
# port of the short build, which RESOURCE_LOCK guards only within one ctest run.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD_ROOT" >&2; exit 2; }
KOK=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
DERLEME_KOKU=$(cd "$1" && pwd)
ETIKETLER=${ZARV_TEMIZ_ETIKETLER:-hizli|butunlesik}
ISLEMCI=${ZARV_ISLEMCI:-$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}
# A report names its sanitizer; UBSan's own lines say "runtime error".
RAPOR='(ERROR|WARNING): (Address|Leak|Thread|UndefinedBehavior)Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer'

# Stops at the first report with a stack that names our frames; halting keeps the log short.
# Apple's runtime has no LeakSanitizer and refuses to start when asked for it.
sizinti=detect_leaks=1:
[ "$(uname -s)" = Darwin ] && sizinti=
export ASAN_OPTIONS=${ASAN_OPTIONS:-${sizinti}strict_init_order=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1:halt_on_error=1}

basarisiz=0
for tur in asan tsan; do
  case $tur in
    asan) temizleyici="address;undefined" ;;
    tsan) temizleyici="thread" ;;
  esac
  dizin="$DERLEME_KOKU/build-$tur"
  kayit="$dizin/temizleyici.log"
  echo "== $tur: $dizin"
  cmake -S "$KOK" -B "$dizin" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZARV_SANITIZE="$temizleyici" -DZARV_TESTS=ON >/dev/null
  cmake --build "$dizin" -j "$ISLEMCI" >"$dizin/derleme.log" 2>&1 || {
    tail -40 "$dizin/derleme.log" >&2
    echo "$tur: build failed, see $dizin/derleme.log" >&2
    basarisiz=1
    continue
  }
  # -V keeps every test's output, passed or not, so a report of a passing test is seen too.
  if ! ctest --test-dir "$dizin" -L "$ETIKETLER" -j "$ISLEMCI" -V --timeout 600 >"$kayit" 2>&1; then
    grep -E "tests passed|\*\*\*(Failed|Timeout|Exception)|Failure$" "$kayit" >&2 || true
    echo "$tur: tests failed, see $kayit" >&2
    basarisiz=1
  fi
  if grep -qE "$RAPOR" "$kayit"; then
    grep -E -A12 "$RAPOR" "$kayit" | head -80 >&2
    echo "$tur: sanitizer reports, see $kayit" >&2
    basarisiz=1
  fi
  grep -E "tests passed" "$kayit" | sed "s/^/  /"
done
exit $basarisiz
