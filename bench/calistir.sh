#!/usr/bin/env bash
# The host against nginx on one generated full-size site, all in one run:
#   bench/calistir.sh
# Builds the host over the tree in its own build directory (build-bench, or ZARV_BENCH_DERLEME),
# then measures embed and build time, binary size, start-up, handoff, memory and load, and
# prints ratios against nginx measured in the same run. Linux only; loopback only.
#
#   ZARV_BENCH_TEMIZ=0     keep the built objects (no whole build from clean; quicker)
#   ZARV_BENCH_SURE=N      seconds of each measured wrk run (default 4)
#   ZARV_BENCH_TUR=N       rounds of each workload on each server (default 2)
#   ZARV_BENCH_TOHUM=N     seed of the generated tree (default 1107)
#   ZARV_BENCH_GUCLU=T,C   wrk threads and connections of the stronger load (default 4,128)
set -euo pipefail
cd "$(dirname "$0")/.."

KOK=$(pwd)
DERLEME=${ZARV_BENCH_DERLEME:-$KOK/build-bench}
ISLEMCI=$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
TOHUM=${ZARV_BENCH_TOHUM:-1107}
SURE=${ZARV_BENCH_SURE:-4}
TUR=${ZARV_BENCH_TUR:-2}
TEMIZ=${ZARV_BENCH_TEMIZ:-1}
GUCLU=${ZARV_BENCH_GUCLU:-4,128}

[ "$(uname -s)" = Linux ] || { echo "calistir.sh: the benchmarks need Linux (/proc, nginx, wrk)" >&2; exit 2; }

# --- what the run needs ----------------------------------------------------------------------
eksik=()
komut_paketi() { command -v "$1" >/dev/null 2>&1 || eksik+=("$2"); }
komut_paketi nginx nginx
komut_paketi wrk wrk
komut_paketi python3 python3
komut_paketi curl curl
komut_paketi cmake cmake
komut_paketi ninja ninja-build
komut_paketi g++ g++
komut_paketi strip binutils
for p in libboost1.81-dev libcurl4-openssl-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || eksik+=("$p")
done
if [ ${#eksik[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    echo "calistir.sh: missing: ${eksik[*]} (run as root on Debian, or install them)" >&2; exit 1
  fi
  echo "installing: ${eksik[*]}" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${eksik[@]}" >/dev/null
fi
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

# --- temporary files and processes, removed whatever happens -----------------------------------
GECICI=$(mktemp -d "${TMPDIR:-/tmp}/zarv-bench.XXXXXX")
chmod 755 "$GECICI"  # nginx workers may run as another user
: >"$GECICI/pidler"

temizle() {
  local pid ad kalan
  # Only processes this run started, by id, and only while the id still names them: first
  # asked to end (nginx then stops its workers), then killed if still there after 3 s.
  bizim() { [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' <"/proc/$1/cmdline" | grep -q "$2"; }
  while read -r pid ad; do
    [ -n "$pid" ] && bizim "$pid" "$ad" && kill -TERM "$pid" 2>/dev/null || true
  done <"$GECICI/pidler"
  for _ in $(seq 30); do
    kalan=0
    while read -r pid ad; do
      [ -n "$pid" ] && bizim "$pid" "$ad" && kalan=1
    done <"$GECICI/pidler"
    [ "$kalan" = 0 ] && break
    sleep 0.1
  done
  while read -r pid ad; do
    [ -n "$pid" ] && bizim "$pid" "$ad" && kill -KILL "$pid" 2>/dev/null || true
  done <"$GECICI/pidler"
  rm -rf "$GECICI"
}
trap temizle EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

simdi() { date +%s%N; }
saniye() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b - a) / 1e9 }'; }

# Wall time of ninja's edges for OUTPUT in the log, the last entry: "seconds".
ninja_suresi() {
  awk -F'\t' -v hedef="$1" '$4 == hedef { s = $1; e = $2 } END { if (e != "") printf "%.2f", (e - s) / 1000; else printf "n/a" }' \
    "$DERLEME/.ninja_log"
}

# --- the tree --------------------------------------------------------------------------------
mkdir -p "$DERLEME"
AGAC=$DERLEME/agac
DAMGA="$(sha256sum bench/agac_uret.py | cut -c1-16)-$TOHUM"
if [ ! -d "$AGAC" ] || [ "$(cat "$DERLEME/agac.damga" 2>/dev/null)" != "$DAMGA" ]; then
  rm -f "$DERLEME/agac.damga"
  python3 bench/agac_uret.py "$AGAC" --tohum "$TOHUM" >&2
  echo "$DAMGA" >"$DERLEME/agac.damga"
fi

# --- build -----------------------------------------------------------------------------------
echo "calistir.sh: building the host over $AGAC in $DERLEME ..." >&2
cmake -S "$KOK" -B "$DERLEME" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARV_TESTS=OFF \
  -DZARV_SITE_DIR="$AGAC" >/dev/null
# The fixed port, as the build hands it out.
. "$DERLEME/portlar.sh"
IKILI=$DERLEME/masaustu/zarvelonikset
if [ "$TEMIZ" = 1 ]; then
  cmake --build "$DERLEME" --target clean >/dev/null
  TAM_TUR="from clean, -j$ISLEMCI"
else
  TAM_TUR="incremental, -j$ISLEMCI"
fi
t0=$(simdi)
timeout 1200 cmake --build "$DERLEME" --target zarvelonikset -j "$ISLEMCI" >"$GECICI/derleme.log" 2>&1 ||
  { tail -40 "$GECICI/derleme.log" >&2; echo "calistir.sh: build failed" >&2; exit 1; }
t1=$(simdi)
TAM_S=$(saniye "$t0" "$t1")

# The embed edges of that build, from ninja's log: gomucu, the assembler, the entry table.
GOM_GOMUCU=$(ninja_suresi masaustu/zarv_gomulu_site.S)
GOM_AS=$(ninja_suresi masaustu/CMakeFiles/zarv_gomulu_site.dir/zarv_gomulu_site.S.o)
GOM_TABLO=$(ninja_suresi masaustu/CMakeFiles/zarv_gomulu_site.dir/zarv_gomulu_site.cpp.o)
GOM_S=$(awk -F'\t' '
  $4 == "masaustu/zarv_gomulu_site.S" { s = $1 }
  $4 == "masaustu/CMakeFiles/zarv_gomulu_site.dir/zarv_gomulu_site.S.o" { a = $2 }
  $4 == "masaustu/CMakeFiles/zarv_gomulu_site.dir/zarv_gomulu_site.cpp.o" { b = $2 }
  END { e = (a > b ? a : b); if (s != "" && e != "") printf "%.2f", (e - s) / 1000; else printf "n/a" }' \
  "$DERLEME/.ninja_log")

# One page changed: the embed and the link are redone, with nothing else to build.
touch "$AGAC/index.html"
t0=$(simdi)
cmake --build "$DERLEME" --target zarvelonikset -j "$ISLEMCI" >>"$GECICI/derleme.log" 2>&1
t1=$(simdi)
YENIDEN_S=$(saniye "$t0" "$t1")
YENIDEN_BAG=$(ninja_suresi masaustu/zarvelonikset)

strip -o "$GECICI/soyulmus" "$IKILI"
cat >"$GECICI/derleme.txt" <<EOF
tam_tur=$TAM_TUR
tam_s=$TAM_S
gom_s=$GOM_S
gom_gomucu_s=$GOM_GOMUCU
gom_as_s=$GOM_AS
gom_tablo_s=$GOM_TABLO
yeniden_s=$YENIDEN_S
yeniden_bag_s=$YENIDEN_BAG
ikili_bayt=$(stat -c %s "$IKILI")
soyulmus_bayt=$(stat -c %s "$GECICI/soyulmus")
EOF
rm -f "$GECICI/soyulmus"

# Two empty programs, the floor of a launch on this machine: plain, and with libcurl's libraries.
printf 'int main(void) { return 0; }\n' >"$GECICI/bos.c"
cc -O2 -o "$GECICI/bos" "$GECICI/bos.c" 2>/dev/null || true
cc -O2 -o "$GECICI/curlu" "$GECICI/bos.c" -Wl,--no-as-needed -lcurl 2>/dev/null || true

# --- run-time figures ------------------------------------------------------------------------
# In the background and waited for, so that a signal to this script ends it at once.
timeout 900 python3 bench/olcum.py \
  --ikili "$IKILI" --agac "$AGAC" --gecici "$GECICI" \
  --derleme "$GECICI/derleme.txt" --port "$ZARV_SABIT_PORT" \
  --bos-program "$GECICI/bos" --curlu-program "$GECICI/curlu" \
  --islemci "$ISLEMCI" --sure "$SURE" --tur "$TUR" --nginx "$NGINX" --wrk "$(command -v wrk)" \
  --guclu-is "${GUCLU%,*}" --guclu-baglanti "${GUCLU#*,}" &
echo "$! timeout" >>"$GECICI/pidler"
wait $!
