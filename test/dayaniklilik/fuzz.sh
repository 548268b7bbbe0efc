#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into BUILD_DIR and runs each for a bounded time.
#   test/dayaniklilik/fuzz.sh BUILD_DIR [TARGET...]     TARGET: yol aralik istek (default all)
# ZARV_FUZZ_SURE sets the seconds per target (default 25: the short run of CI).
#
# Longer runs by hand, e.g. an hour per target on 4 cores:
#   ZARV_FUZZ_SURE=3600 ZARV_FUZZ_IS=4 test/dayaniklilik/fuzz.sh build-fuzz
# or one target directly, with libFuzzer's own options:
#   build-fuzz/test/dayaniklilik/fuzz_istek -dict=test/dayaniklilik/istek.dict \
#       -max_total_time=3600 build-fuzz/fuzz-korpus/istek test/dayaniklilik/korpus/istek
# New inputs go to BUILD_DIR/fuzz-korpus/<target>; korpus/<target> holds the seeds kept in the
# repository (add a small input there when it finds something worth keeping). A failing input
# is written as BUILD_DIR/fuzz-sonuc/crash-* (or leak-*, timeout-*): replay it by passing the
# file to the target.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [yol|aralik|istek...]" >&2; exit 2; }
KOK=$(cd "$(dirname "$0")/../.." && pwd)
BURASI="$KOK/test/dayaniklilik"
DERLEME=$(mkdir -p "$1" && cd "$1" && pwd)
shift
HEDEFLER=("$@")
[ ${#HEDEFLER[@]} -gt 0 ] || HEDEFLER=(yol aralik istek)
SURE=${ZARV_FUZZ_SURE:-25}
IS=${ZARV_FUZZ_IS:-1}

command -v clang++ >/dev/null || {
  echo "clang with libFuzzer is needed (Debian: apt-get install -y clang libclang-rt-14-dev)" >&2
  exit 1
}

cmake -S "$KOK" -B "$DERLEME" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZARV_FUZZ=ON >/dev/null
cmake --build "$DERLEME" -j "${ZARV_ISLEMCI:-$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}" \
  --target "${HEDEFLER[@]/#/fuzz_}"

mkdir -p "$DERLEME/fuzz-sonuc"
basarisiz=0
for hedef in "${HEDEFLER[@]}"; do
  calisma="$DERLEME/fuzz-korpus/$hedef"
  mkdir -p "$calisma"
  secenekler=(-max_total_time="$SURE" -timeout=10 -rss_limit_mb=2048
              -artifact_prefix="$DERLEME/fuzz-sonuc/$hedef-" -print_final_stats=1)
  [ -f "$BURASI/$hedef.dict" ] && secenekler+=(-dict="$BURASI/$hedef.dict")
  [ "$IS" -gt 1 ] && secenekler+=(-fork="$IS")
  kayit="$DERLEME/fuzz-sonuc/$hedef.log"
  echo "fuzz_$hedef: ${SURE}s"
  if "$DERLEME/test/dayaniklilik/fuzz_$hedef" "${secenekler[@]}" "$calisma" "$BURASI/korpus/$hedef" \
       >"$kayit" 2>&1; then
    grep -E "^Done [0-9]+ runs|stat::number_of_executed_units" "$kayit" | tail -1 | sed "s/^/  /"
  else
    echo "  FAILED, see $kayit" >&2
    grep -E "ERROR|does not hold|SUMMARY|Test unit written" "$kayit" | head -20 >&2 || true
    basarisiz=1
  fi
done
exit $basarisiz
