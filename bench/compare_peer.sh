#!/bin/sh
# The console beside another Qt lighting console on the same X display: the time from exec to the
# show loaded (both map their main window before they load, and name the loaded file in its title:
# the time is taken when the title first names it), and the resident (RSS) and proportional (PSS)
# memory one second later, in interleaved runs (console demo show, console 1024 channels / 500 cues,
# peer, and again), with min / median / max of each. The peer opens a workspace of the same size as
# the 1024-channel show (2 x 512 dimmers, 500 scenes, one chaser), and only that show is set against
# it in the ratios; only the windows of the program started are timed.
#
# Usage: bench/compare_peer.sh [runs] [build folder] [program folder...]   (defaults: 7, build)
# Program folders given after the build folder (each holding vqlighting and its delivered files,
# as a build's bin folder does) are measured in the same interleaved rounds: the way to compare
# two builds beside the peer. Without them the build's own bin folder is measured.
# Needs the full build (scripts/build.sh builds vq_window_mapped and vq_bench_startup), Xvfb,
# and for the peer the Debian package qlcplus (without it only the console is measured).
# Runs in a network namespace of its own (only loopback) when it may make one, so the console's
# ports and broadcasts stay inside it; its single-instance lock and the peer's settings live in a
# temporary folder of the run.
set -eu
RUNS=${1:-7}
BUILD=$(cd "${2:-build}" && pwd)
[ $# -ge 2 ] && shift 2 || shift $#
[ $# -eq 0 ] && set -- "$BUILD/bin"
if [ -z "${VQ_BENCH_ISOLATED:-}" ] && unshare -n true 2>/dev/null; then
  exec env VQ_BENCH_ISOLATED=1 unshare -n sh -c 'ip link set lo up; exec "$0" "$@"' "$0" "$RUNS" "$BUILD" "$@"
fi

WORK=$(mktemp -d)
XVFB=
trap '[ -n "$XVFB" ] && kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
# An X server of this run's own: Xvfb picks a free display number and names it (-displayfd), so a
# display someone else holds is never used; the run stops when its own server does not come up.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$WORK/display" >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 200); do [ -s "$WORK/display" ] && break; kill -0 $XVFB 2>/dev/null || break; sleep 0.05; done
if ! kill -0 $XVFB 2>/dev/null || [ ! -s "$WORK/display" ]; then
  echo "compare_peer.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$WORK/display")"
if ! xdpyinfo >/dev/null 2>&1; then
  echo "compare_peer.sh: the display $DISPLAY of this run's Xvfb does not answer" >&2
  exit 1
fi

# Per program folder: the demo show at 256 channels, and a 1024-channel show of 500 cues.
n=0
for folder in "$@"; do
  n=$((n + 1))
  echo "$folder" >"$WORK/p$n.name"
  for show in demo big; do
    mkdir -p "$WORK/p$n-$show"
    cp -r "$folder/." "$WORK/p$n-$show/"
  done
  "$BUILD/bench/vq_bench_startup" --write-show "$WORK/p$n-big/bench1024.lcue"
  printf '[Settings]\nMaxChannels=256\nDMXdevice=4\n[CueFile]\nLast=demo.lcue\n' >"$WORK/p$n-demo/vqlighting.ini"
  printf '[Settings]\nMaxChannels=1024\nDMXdevice=4\n[CueFile]\nLast=bench1024.lcue\n' >"$WORK/p$n-big/vqlighting.ini"
done
mkdir -p "$WORK/home" "$WORK/tmp"
chmod 700 "$WORK/tmp"

# The peer opens a workspace of the size of the console's 1024-channel show of 500 cues.
python3 "$(dirname "$0")/peer_workspace.py" "$WORK/peer.qxw" 1024 500

measure() { # name, file named in the title once loaded, command...
  name=$1
  loaded=$2
  shift 2
  env HOME="$WORK/home" TMPDIR="$WORK/tmp" XDG_RUNTIME_DIR="$WORK/tmp" QT_QPA_PLATFORM=xcb \
    VQ_DIALOG_LOG="$WORK/dialogs.log" "$BUILD/bench/vq_window_mapped" --title "$loaded" -- "$@" \
    >>"$WORK/$name.txt" 2>/dev/null ||
    echo "-1 -1 -1" >>"$WORK/$name.txt"
}

PEER=$(command -v qlcplus || true)
for _ in $(seq "$RUNS"); do
  i=0
  while [ $i -lt $n ]; do
    i=$((i + 1))
    measure "p$i-demo" demo.lcue "$WORK/p$i-demo/vqlighting"
    measure "p$i-1024" bench1024.lcue "$WORK/p$i-big/vqlighting"
  done
  [ -n "$PEER" ] && measure peer peer.qxw "$PEER" --open "$WORK/peer.qxw"
done

python3 - "$WORK" "$n" <<'EOF'
import statistics, sys, os
work, folders = sys.argv[1], int(sys.argv[2])
def load(name):
    path = os.path.join(work, name + ".txt")
    if not os.path.exists(path): return None
    rows = [list(map(float, l.split())) for l in open(path) if l.strip()]
    return [r for r in rows if r[0] >= 0]
consoles = [f"p{i}-{show}" for i in range(1, folders + 1) for show in ("demo", "1024")]
names = consoles + ["peer"]
data = {n: load(n) for n in names}
for i in range(1, folders + 1):
    print(f"p{i}: {open(os.path.join(work, f'p{i}.name')).read().strip()}")
print(f"{'':14} {'figure':18} {'median':>9} {'min':>9} {'max':>9}  n")
for n in names:
    rows = data[n]
    if rows is None: continue
    for i, (what, unit, scale) in enumerate([("show loaded", "ms", 1), ("RSS 1 s later", "MiB", 1/1024), ("PSS 1 s later", "MiB", 1/1024)]):
        v = [r[i] * scale for r in rows]
        if v: print(f"{n:14} {what:18} {statistics.median(v):9.1f} {min(v):9.1f} {max(v):9.1f}  {len(v)} {unit}")
peer = data.get("peer")
if peer:
    print("ratios of medians, console (1024 channels, 500 cues) / peer (workspace of the same size):")
    for n in consoles:
        if not n.endswith("-1024"): continue
        rows = data[n]
        if not rows: continue
        print(f"  {n}: loaded {statistics.median(r[0] for r in rows) / statistics.median(r[0] for r in peer):.2f}, "
              f"RSS {statistics.median(r[1] for r in rows) / statistics.median(r[1] for r in peer):.2f}, "
              f"PSS {statistics.median(r[2] for r in rows) / statistics.median(r[2] for r in peer):.2f}")
elif peer is None:
    print("peer not measured: qlcplus is not installed (apt-get install qlcplus)")
else:
    print("peer not measured: it never named its workspace in its window's title")
EOF
