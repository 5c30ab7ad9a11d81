#!/bin/sh
# The console's CPU at rest: the demo show started on an X display (Xvfb) with a USB Pro widget
# (the simulator on a pseudo-terminal) as its interface, left alone for a few seconds, then its time
# on a CPU over the next 30 s (all its threads), as a share of one core. Programs given
# (program folders holding vqlighting) are measured in interleaved runs, with min / median / max.
#
# Usage: bench/idle_cpu.sh [runs] [seconds] [program folder...]   (defaults: 5, 30, build/bin)
# In the same rounds it measures the peer, another Qt lighting console (the Debian package qlcplus,
# when installed), on a workspace of the demo show's size (bench/peer_workspace.py), and the floor, bench/idle_floor.cpp (a Qt window whose one label shows
# the time, set once a second), when built (VQ_IDLE_FLOOR names it; default
# build/bench/vq_idle_floor): what a wake-up and a repaint cost varies many times over between
# machines, and the ratio to the floor says how much of the figure is the console's own.
# Runs in a network namespace of its own (only loopback) when it may make one, so the console's
# ports and broadcasts stay inside it.
set -eu
RUNS=${1:-5}
SECONDS_AT_REST=${2:-30}
[ $# -ge 2 ] && shift 2 || shift $#
# Seconds left alone before the measurement starts: past every timer of the start-up (Qt's painting
# keeps a pool of threads for 30 s after the first paints), so what is measured is the rest itself.
SETTLE=${VQ_IDLE_SETTLE:-40}
[ $# -eq 0 ] && set -- build/bin
if [ -z "${VQ_BENCH_ISOLATED:-}" ] && unshare -n true 2>/dev/null; then
  exec env VQ_BENCH_ISOLATED=1 unshare -n sh -c 'ip link set lo up; exec "$0" "$@"' "$0" "$RUNS" \
    "$SECONDS_AT_REST" "$@"
fi

WORK=$(mktemp -d)
trap 'kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
DISPLAY_NUMBER=$((200 + $$ % 500))
Xvfb ":$DISPLAY_NUMBER" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done 2>/dev/null || sleep 2

n=0
for folder in "$@"; do
  n=$((n + 1))
  mkdir -p "$WORK/p$n"
  cp -r "$folder/." "$WORK/p$n/"
  printf '[Settings]\nMaxChannels=256\nDMXdevice=0\nComPort=%s\nOSCListen=0\n[CueFile]\nLast=demo.lcue\n' \
    "$WORK/widget" >"$WORK/p$n/vqlighting.ini"
  echo "$folder" >"$WORK/p$n.name"
done
mkdir -p "$WORK/home" "$WORK/tmp"
chmod 700 "$WORK/tmp"

PEER=$(command -v qlcplus || true)
if [ -n "$PEER" ]; then
  # As many scenes as the demo show has cues, on its 256 channels.
  python3 "$(dirname "$0")/peer_workspace.py" "$WORK/peer.qxw" 256 $(($(stat -c %s "$WORK/p1/demo.lcue") / 1240))
  echo "peer ($PEER)" >"$WORK/peer.name"
fi

# Nanoseconds on a CPU of the whole process, from its CPU-time clock: finer than the clock ticks of
# /proc/PID/stat, and unlike a sum over /proc/PID/task it keeps the time of threads that have ended
# (a thread pool's idle thread expiring in the measured window would take its time out of the sum).
cpuns() { python3 -c 'import sys, time; print(time.clock_gettime_ns(((~int(sys.argv[1])) << 3) | 2))' "$1"; }

# Ends the process $1 after it has been left alone for the settling time and then measured at rest;
# appends its share of a core to the file $2.
at_rest() {
  sleep "$SETTLE"
  before=$(cpuns "$1")
  sleep "$SECONDS_AT_REST"
  after=$(cpuns "$1")
  kill "$1"
  wait "$1" 2>/dev/null || true
  echo "$after $before $SECONDS_AT_REST" | awk '{ printf "%.3f\n", ($1 - $2) / 1e7 / $3 }' >>"$2"
}

FLOOR=${VQ_IDLE_FLOOR:-build/bench/vq_idle_floor}
[ -x "$FLOOR" ] && FLOOR=$(cd "$(dirname "$FLOOR")" && pwd)/$(basename "$FLOOR") || FLOOR=

for _ in $(seq "$RUNS"); do
  if [ -n "$FLOOR" ]; then
    (cd "$WORK" && exec env HOME="$WORK/home" TMPDIR="$WORK/tmp" XDG_RUNTIME_DIR="$WORK/tmp" \
      QT_QPA_PLATFORM=xcb "$FLOOR" >/dev/null 2>&1) &
    at_rest $! "$WORK/floor.txt"
  fi
  i=0
  while [ $i -lt $n ]; do
    i=$((i + 1))
    "$WORK/p$i/usbpro_sim" --link "$WORK/widget" >/dev/null 2>&1 &
    widget=$!
    for _ in $(seq 100); do [ -e "$WORK/widget" ] && break; sleep 0.05; done
    (cd "$WORK/p$i" && exec env HOME="$WORK/home" TMPDIR="$WORK/tmp" XDG_RUNTIME_DIR="$WORK/tmp" \
      QT_QPA_PLATFORM=xcb VQ_DIALOG_LOG="$WORK/dialogs.log" ./vqlighting >/dev/null 2>&1) &
    at_rest $! "$WORK/p$i.txt"
    kill $widget 2>/dev/null || true  # the simulator may have ended with its link
    wait $widget 2>/dev/null || true
    rm -f "$WORK/widget"
  done
  if [ -n "$PEER" ]; then
    (cd "$WORK" && exec env HOME="$WORK/home" TMPDIR="$WORK/tmp" XDG_RUNTIME_DIR="$WORK/tmp" \
      QT_QPA_PLATFORM=xcb "$PEER" --open "$WORK/peer.qxw" >/dev/null 2>&1) &
    at_rest $! "$WORK/peer.txt"
  fi
done

# min / median / max of each, and with the floor measured, each program's median over the floor's.
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
[ -n "$FLOOR" ] && echo "floor (bench/idle_floor.cpp)" >"$WORK/floor.name"
names=$(seq "$n" | sed 's/^/p/')
[ -n "$FLOOR" ] && names="floor $names"
[ -n "$PEER" ] && names="$names peer"
for name in $names; do
  sort -n "$WORK/$name.txt" | awk -v name="$(cat "$WORK/$name.name")" \
    '{ v[NR] = $1 } END { printf "%-40s idle CPU %% of a core: min %.3f median %.3f max %.3f (%d runs)\n", name, v[1], v[int((NR + 1) / 2)], v[NR], NR }'
done
[ -z "$PEER" ] && echo "peer not measured: qlcplus is not installed (apt-get install qlcplus)"
if [ -n "$PEER" ]; then
  for i in $(seq "$n"); do
    awk -v name="$(cat "$WORK/p$i.name")" -v m="$(median "$WORK/p$i.txt")" -v f="$(median "$WORK/peer.txt")" \
      'BEGIN { if (f > 0) printf "%s: %.2f x the peer\n", name, m / f }'
  done
fi
if [ -n "$FLOOR" ]; then
  for i in $(seq "$n"); do
    awk -v name="$(cat "$WORK/p$i.name")" -v m="$(median "$WORK/p$i.txt")" -v f="$(median "$WORK/floor.txt")" \
      'BEGIN { if (f > 0) printf "%s: %.2f x the floor\n", name, m / f }'
  done
fi
