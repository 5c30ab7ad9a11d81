#!/usr/bin/env bash
# Starts the built console and, on Ctrl+C or SIGTERM, stops everything it started, the console first.
#
# With an interface configured in the program folder's settings file (a ComPort, the D2XX or Art-Net
# connection) the console runs from the program folder itself and uses it. Otherwise it runs from the
# run folder, the operator's own copy of the program folder: made on the first run and kept. Later
# runs refresh the programs in it and add delivered files it does not have, so the shows, backups,
# settings, soft patch, fixture map and library, scenes, groups, magic sheet and palettes made there
# stay as the operator left them. Unless the run folder's own settings name an interface, the widget
# simulator usbpro_sim stands in for it: the settings point at the simulator for this run only and
# get their interface keys back when the console has ended. The simulator records every DMX frame it
# receives in the run folder (frames.txt). The console opens its last show; on the first run, the
# demo show. Without a display the console runs on a virtual X display (Xvfb) of its own.
#
# The display and the simulator run in sessions of their own, so that Ctrl+C in a terminal (SIGINT
# to the whole foreground process group) reaches the console and this script but not them: the
# console's ordered shut-down still has its display and its interface, and they end after it.
#
# --build (what ./run.sh does): builds the programs first (scripts/build.sh --programs) while the
# virtual display comes up, then starts them. The build runs in a session of its own, so that
# stopping it ends ninja and its compilers as well.
#
# VQ_BIN_DIR: the program folder (default build/bin). VQ_RUN_DIR: the run folder (default build/run).
set -uo pipefail
# A second start with nothing changed is a matter of a second or two, on a busy machine too: the
# script starts as few processes as it can (the settings are read by bash itself, a pause is a
# read that times out), starts the display and the simulator first and readies the run folder while
# they come up.
case $0 in
  */*) cd "${0%/*}/.." ;;
  *) cd .. ;;
esac
bin=${VQ_BIN_DIR:-build/bin}
run=${VQ_RUN_DIR:-build/run}

# What this script started, in start order. A child's name is written down before it starts and its
# pid after, so while it starts there is one name more than pids.
pids=()
names=()
before=""  # bash's newest background job ($!) before the newest child started

# A pause of `1` seconds without starting a process: a read that times out on a pipe that nobody
# writes to (fd 8, which no child inherits).
exec 8<> <(:)
pause() {
  read -r -t "$1" -u 8 _
  return 0
}

say() { printf '%s\n' "$*" >&2; }
build=0
case ${1:-} in
  "") ;;
  --build) build=1 ;;
  *)
    say "usage: $0 [--build]"
    exit 2
    ;;
esac

# Once a child runs, the script reads what it needs without command substitutions: bash loses a
# SIGINT sent to it alone while it waits for one to end, and the children would be left running.

# Ends one child (with `group`, its whole process group): SIGTERM, then SIGKILL when it is still
# there after `grace` seconds. Fails when it had to be killed.
end_child() {
  local pid=$1 grace=$2 target=$1 i
  [ "${3:-}" = group ] && target=-$pid
  kill -TERM -- "$target" 2>/dev/null || return 0
  for ((i = 0; i < grace * 10; i++)); do
    kill -0 -- "$target" 2>/dev/null || break
    pause 0.1
  done
  local killed=1
  kill -KILL -- "$target" 2>/dev/null && killed=0
  wait "$pid" 2>/dev/null
  return $((1 - killed))
}

# Ends every child, the newest first: the console before its display and the simulator, so that its
# ordered shut-down can write the settings and send its closing frames. Then the settings get back
# the interface keys they had before this run pointed them at the simulator.
stop_all() {
  local status=$1
  trap '' INT TERM
  # A signal while a child starts: once it runs, it is bash's newest background job.
  if ((${#pids[@]} < ${#names[@]})) && [ "${!:-}" != "$before" ]; then pids+=("$!"); fi
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    if [ "${names[$i]}" = build ]; then
      end_child "${pids[$i]}" 5 group
    elif [ "${names[$i]}" != console ]; then
      end_child "${pids[$i]}" 5
    elif ((status == 130 || status == 143)); then
      say "Stopping the console: it saves the show and the settings as it closes..."
      if end_child "${pids[$i]}" 15; then
        say "The console has stopped: show and settings saved."
      else
        say "The console did not stop within 15 s and was killed: the show and the settings may not be saved."
      fi
    else
      end_child "${pids[$i]}" 15
    fi
  done
  [ -n "${program:-}" ] && restore_interface "$program/vqlighting.ini"
  exit "$status"
}
trap 'stop_all 130' INT
trap 'stop_all 143' TERM

# Starts the command after `name` in the background and adds it to what stop_all ends. Redirections
# given with the call apply to the command.
start() {
  before=${!:-}
  names+=("$1")
  shift
  "$@" 8>&- &
  # The tests send their signal here, after the child has started and before its pid is written.
  [ "${VQ_TEST_PAUSE_AFTER_START:-}" = "${names[-1]}" ] && sleep 30
  pids+=("$!")
}

# The first line of file `1`, which child `2` writes once it is ready, in `line`: waited for 10 s at
# the most, empty when the child ends first or the time runs out.
first_line() {
  local file=$1 pid=$2 try
  line=""
  for ((try = 0; try < 1000; try++)); do
    read -r line 2>/dev/null < "$file"
    [ -n "$line" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 0
    pause 0.01
  done
}

# Calls `1` with the section, the key and the value of every setting of the settings file `2`, in
# file order: section and key in lower case (they compare without regard to case), the key without
# blanks, the value trimmed. Read by bash itself: no process is started.
each_setting() {
  local visit=$1 line section="" key value
  [ -f "$2" ] || return 0
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [[ $line =~ ^[^=]*\[([^]]*)\] ]]; then
      section=${BASH_REMATCH[1],,}
    elif [[ $line == *=* ]]; then
      key=${line%%=*}
      key=${key//[$' \t']/}
      value=${line#*=}
      value=${value#"${value%%[!$' \t']*}"}
      value=${value%"${value##*[!$' \t']}"}
      "$visit" "$section" "${key,,}" "$value"
    fi
  done < "$2"
}

# True when the settings file names an interface: a ComPort, the D2XX or Art-Net connection, or the
# Art-Net device.
interface_configured() {
  interface_found=1
  each_setting interface_setting "$1"
  return "$interface_found"
}
interface_setting() {
  [ "$1" = settings ] || return 0
  case $2=$3 in
    comport=?* | connection=1 | connection=2 | dmxdevice=7) interface_found=0 ;;
  esac
}

# The value of `key` in `section` of the settings file `1`, in `setting_value`; empty when the file,
# the section or the key is missing.
setting() {
  setting_value=""
  wanted_section=${2,,}
  wanted_key=${3,,}
  each_setting wanted_setting "$1"
}
wanted_setting() {
  if [ "$1" = "$wanted_section" ] && [ "$2" = "$wanted_key" ]; then setting_value=$3; fi
}

# The interface keys of [Settings] that point the console at the simulator.
interface_keys='key == "comport" || key == "dmxdevice" || key == "connection"'

# Points the settings file at the widget on `device` (Enttec USB Pro on the virtual serial port) for
# this run, keeping every other key. The operator's own interface lines are kept aside in the run
# folder, with the values written here, until restore_interface puts them back.
point_at_widget() {
  local settings=$1 device=$2 from=$1
  printf 'ComPort=%s\nDMXdevice=0\nConnection=0\n' "$device" > "$run/interface.ours"
  [ -f "$settings" ] || from=/dev/null
  awk -v ours="$run/interface.ours" -v saved="$run/interface.saved" '
    function write_ours(  line) {
      while ((getline line < ours) > 0) print line
      close(ours); done = 1
    }
    BEGIN { printf "" > saved }
    /^[^=]*\[[^]]*\]/ {
      settings = (tolower($0) ~ /\[settings\]/); print
      if (settings && !done) write_ours()
      next
    }
    settings {
      key = tolower($0); sub(/=.*/, "", key); gsub(/[ \t\r]/, "", key)
      if ('"$interface_keys"') { print > saved; next }
    }
    { print }
    END { if (!done) { print "[Settings]"; write_ours() } }' "$from" > "$settings.run$$" &&
    mv -f "$settings.run$$" "$settings"
}

# Gives the settings file back the interface lines it had before point_at_widget: an interface key
# that still holds the value written for the simulator (the console writes ComPort and DMXdevice
# back when it closes) is replaced by the operator's own line, or removed when there was none; a key
# the operator changed during the run keeps the change. Also mends the settings of a run that ended
# before it could do this.
restore_interface() {
  local settings=$1
  [ -f "$run/interface.ours" ] || return 0
  if [ -f "$settings" ]; then
    awk -v ours="$run/interface.ours" -v saved="$run/interface.saved" '
      function key_of(line,  k) { k = tolower(line); sub(/=.*/, "", k); gsub(/[ \t\r]/, "", k); return k }
      function value_of(line,  v) {
        v = substr(line, index(line, "=") + 1); sub(/\r$/, "", v); gsub(/^[ \t]+|[ \t]+$/, "", v); return v
      }
      function give_back(  k) {
        for (k in dropped) if (k in original) print original[k]
        given = 1
      }
      FILENAME == ours { written[key_of($0)] = value_of($0); next }
      FILENAME == saved { original[key_of($0)] = $0; next }
      /^[^=]*\[[^]]*\]/ {
        if (settings && !given) give_back()
        settings = (tolower($0) ~ /\[settings\]/); print; next
      }
      settings {
        key = key_of($0)
        if ((key in written) && index($0, "=") && value_of($0) == written[key]) { dropped[key] = 1; next }
      }
      { print }
      END { if (settings && !given) give_back() }' \
      "$run/interface.ours" "$run/interface.saved" "$settings" > "$settings.run$$" &&
      mv -f "$settings.run$$" "$settings"
  fi
  rm -f "$run/interface.ours" "$run/interface.saved"
}

# Files of the program folder that belong to the program and that the operator never changes:
# refreshed in the run folder on every run, as every executable is.
program_files=(vqlightinghelp.html VqLighting.rgbaw VqLighting.rgbal Vqlighting5.gels newuser.gels lcsv/add.lcsv)

is_program_file() {
  local name=$1 f
  [ -x "$bin/$name" ] && return 0
  for f in "${program_files[@]}"; do [ "${name,,}" = "${f,,}" ] && return 0; done
  return 1
}

# Brings the run folder up to date with the program folder: programs refreshed, delivered files
# that are missing added, everything else left as it is. Files are matched without regard to case,
# as the console finds them; a program is copied only when it differs from the copy there (copies
# keep their time, so an unchanged program reads the same time in both folders).
update_run_folder() {
  local from=$1 to=$2 file name there
  local -A present=()
  files_under "$to"
  for file in "${files[@]}"; do
    name=${file#"$to"/}
    present[${name,,}]=$name
  done
  files_under "$from"
  for file in "${files[@]}"; do
    name=${file#"$from"/}
    there=${present[${name,,}]:-}
    [ -n "$there" ] && there=$to/$there
    if is_program_file "$name"; then
      [ -n "$there" ] || there=$to/$name
      if [ ! -e "$there" ] || [ "$file" -nt "$there" ] || [ "$file" -ot "$there" ]; then
        mkdir -p "${there%/*}"
        # A fresh file renamed over the old one: a program still running keeps its own copy.
        cp -a "$file" "$there.new$$" && mv -f "$there.new$$" "$there"
      fi
    elif [ -z "$there" ]; then
      there=$to/$name
      mkdir -p "${there%/*}"
      cp -a "$file" "$there"
    fi
  done
}

# Every file (not a link) in the folder `1` and below, hidden ones too, in `files`.
files_under() {
  local file
  files=()
  shopt -s globstar dotglob nullglob
  for file in "$1"/**; do
    [ -f "$file" ] && [ ! -L "$file" ] && files+=("$file")
  done
  shopt -u globstar dotglob nullglob
}

if ((!build)) && [ ! -x "$bin/vqlighting" ]; then
  say "No console in $bin: build it first (./run.sh builds it)."
  exit 1
fi
[ -d "$run" ] || mkdir -p "$run"
# One script at a time on a run folder: a second one would take the first one's settings in hand.
exec 9> "$run/run.lock"
if ! flock -n 9; then
  say "scripts/run-console.sh already runs on $run."
  exit 1
fi
# Without a display, a virtual one: started first, as it takes longest to come up, and waited for
# only when the console is about to start.
display_note=""
display_pid=""
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if command -v Xvfb > /dev/null; then
    : > "$run/display"
    # A session of its own: the terminal's Ctrl+C is not for it.
    # Without GLX, which the console does not use: loading the software OpenGL took half of the
    # display's start.
    start display setsid Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset -extension GLX \
      3> "$run/display" 2> "$run/xvfb.log" 9>&-
    display_pid=${pids[-1]}
  else
    export QT_QPA_PLATFORM=offscreen
    display_note="No display and no Xvfb: the console runs without a window (offscreen)."
  fi
fi
if ((build)); then
  SECONDS=0
  start build setsid scripts/build.sh --programs 9>&-
  wait "${pids[-1]}"
  status=$?
  unset 'pids[-1]' 'names[-1]'
  if ((status != 0)); then
    say "The build failed (see above): the console is not started."
    stop_all "$status"
  fi
  printf '\n== %s\n' "Built in $((SECONDS / 60)) min $((SECONDS % 60)) s." "3/3 Starting the console." >&2
fi
program=$bin
frames=""
simulator_pid=""
if ! interface_configured "$bin/vqlighting.ini"; then
  # The operator's run folder: made once, then kept. A run that ended before it could give the
  # settings their interface keys back is mended first.
  program=$run/bin
  restore_interface "$program/vqlighting.ini"
  # Unless its settings name an interface, the simulator stands in for one: started now, it comes
  # up while the run folder is made ready.
  if ! interface_configured "$program/vqlighting.ini"; then
    frames=$run/frames.txt
    : > "$frames"
    : > "$run/usbpro.txt"
    # A session of its own: the terminal's Ctrl+C is not for it.
    start simulator setsid "$bin/usbpro_sim" --record "$frames" > "$run/usbpro.txt" 9>&-
    simulator_pid=${pids[-1]}
  fi
  if [ -d "$run/bin" ]; then
    update_run_folder "$bin" "$run/bin"
  else
    cp -a "$bin" "$run/bin"
  fi
fi
if [ -n "$simulator_pid" ]; then
  first_line "$run/usbpro.txt" "$simulator_pid"
  device=$line
  if [ -z "$device" ]; then
    say "The widget simulator usbpro_sim did not start."
    stop_all 1
  fi
  point_at_widget "$program/vqlighting.ini" "$device"
fi

# The virtual display started above has come up meanwhile (or comes up now).
if [ -n "$display_pid" ]; then
  first_line "$run/display" "$display_pid"
  number=$line
  if [ -z "$number" ]; then
    say "The virtual X display (Xvfb) did not start; see $run/xvfb.log."
    stop_all 1
  fi
  export DISPLAY=":$number"
  display_note="No display: the console runs on a virtual X display (Xvfb $DISPLAY), so no window is shown."
fi

# The console opens its last show ([CueFile] Last) by itself; before there is one, the demo show.
args=()
setting "$program/vqlighting.ini" CueFile Last
last=$setting_value
if [ -n "$last" ]; then
  opening="its last show, $last"
elif [ -f "$program/demo.lcue" ]; then
  IFS= read -r demo < <(realpath "$program/demo.lcue")
  args+=("$demo")
  opening="the demo show"
else
  opening="no show"
fi
start console "$program/vqlighting" "${args[@]}" 9>&-

say "The console runs on $opening, from the program folder $program."
if [ -n "$frames" ]; then
  say "No interface configured: DMX goes to the widget simulator usbpro_sim on $device,"
  say "which records every frame it receives in $frames."
fi
[ -n "$display_note" ] && say "$display_note"
IFS= read -r -d '' text << 'TEXT'
Reach it from outside:
  text commands over TCP port 5200, e.g. in bash (prints "Connected" and "read50"):
    exec 3<>/dev/tcp/127.0.0.1/5200; printf 'set 1@50\r\nread 1\r\n' >&3; timeout 2 cat <&3
  OSC on UDP port 4444, e.g.: oscsend 127.0.0.1 4444 /vqlight s "play 3"
Ctrl+C here stops it and everything this script started: the console closes as from its menu, saving
the show and the settings (a level changed with no cue selected is not recorded, and it says so).
TEXT
printf '%s' "$text" >&2

# Waits for the console; a signal ends the wait at once and runs the trap.
wait "${pids[-1]}"
stop_all $?
