#!/usr/bin/env bash
# Builds the fuzz targets in this folder with clang and libFuzzer (address and undefined-behaviour
# sanitizers, the console's own code instrumented for coverage) and runs each for a bounded time,
# starting from its committed seeds (corpus/<target>/). The normal build replays those seeds under
# CTest; this script is what looks for new inputs.
#
# Each target gets the words and markers of its format (dict/<target>.dict), and the fuzzer follows
# the values compared (-use_cmp) and the distance of each comparison from its other side
# (-use_value_profile): a check of two bytes at once is then reached a step at a time instead of
# by chance. That table of distances has room for 512 places in the code, shared by every
# comparison the program makes, so in the larger targets a step is often lost among the others: more
# runs help there, and fewer comparisons outside the reader. The summary gives, per target, the runs
# made, runs per second and the coverage found beyond the seeds, and for a crash when it was found.
#
#   tests/fuzz/run_fuzz.sh [seconds per target] [target ...]
#
# FUZZ_JOBS=n runs n fuzzing processes per target at once, each searching on its own (default: half
# the processors, at least 1, at most 4): a comparison reached a step at a time is passed sooner with
# more runs. FUZZ_MIN_RUNS is the number of runs a target must reach (default 10000). Work files (the
# build, the grown corpora, crash inputs, logs) go to build-fuzz/ at the top of the repository.
# Exits non-zero when a target fails to build, finds a crash, stays below FUZZ_MIN_RUNS or finds no
# input of its own.
# A crash input worth keeping goes into corpus/<target>/ once the crash is fixed.
set -euo pipefail

seconds="${1:-60}"
shift || true
jobs="${FUZZ_JOBS:-$(($(nproc) / 2))}"
((jobs > 4)) && jobs=4
((jobs < 1)) && jobs=1
min_runs="${FUZZ_MIN_RUNS:-10000}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="${root}/build-fuzz"
cxx="${CXX_FUZZ:-clang++}"
mkdir -p "${work}"

# clang and its libFuzzer runtime come from Debian; installed here when missing (as root).
if ! command -v "${cxx}" >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends clang libclang-rt-14-dev
  elif command -v sudo >/dev/null; then
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends clang libclang-rt-14-dev
  else
    echo "${cxx} or libFuzzer not found (Debian: apt-get install -y clang libclang-rt-14-dev)" >&2
    exit 2
  fi
fi

flags="-O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "${root}" -B "${work}/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="${cxx}" \
  -DCMAKE_CXX_FLAGS="${flags}" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVQ_BUILD_TESTS=OFF -DVQ_BUILD_FUZZ=ON "${launcher[@]}" >/dev/null
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for source in "${root}"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "${source}" .cpp)"); done
fi
# Only the targets asked for are built (each links only the layer it reads).
cmake --build "${work}/build" --target "${targets[@]}" -j "${FUZZ_BUILD_JOBS:-4}"

status=0
summary=()
export QT_QPA_PLATFORM=offscreen
# The readers make many small strings and tables: filling each new block with a pattern, and keeping
# 256 MB of freed blocks aside (so that fresh memory is faulted in all the time), cost them most of
# each run. Freed blocks stay aside for 16 MB of later allocations, far more than one run makes, so
# a use after free within a run is still caught; a fuzzer finds more with two or three times the runs.
export ASAN_OPTIONS="max_malloc_fill_size=0:quarantine_size_mb=16${ASAN_OPTIONS:+:${ASAN_OPTIONS}}"
# The targets that still read through files (cue, scene, fixture map) write them on every run: in
# memory that costs little.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  TMPDIR="$(mktemp -d /dev/shm/vq-fuzz.XXXXXX)"
  export TMPDIR
  trap 'rm -rf "${TMPDIR}"' EXIT
fi
for name in "${targets[@]}"; do
  binary="${work}/build/fuzz/${name}"
  seeds="${root}/tests/fuzz/corpus/${name}"
  # Each run grows a corpus of its own from the committed seeds, which stay as they are.
  corpus="${work}/corpus/${name}"
  rm -rf "${corpus}" "${corpus}".* "${work}/logs/${name}" "${work}/artifacts/${name}-"*
  mkdir -p "${corpus}" "${work}/artifacts" "${work}/logs/${name}"
  cp "${seeds}"/* "${corpus}/"
  seeded="$(find "${corpus}" -type f | wc -l)"
  log="${work}/${name}.log"
  max_len=8192
  [[ ${name} == cue_file_fuzz ]] && max_len=12400  # ten cue records
  [[ ${name} == fixture_map_fuzz ]] && max_len=8193  # the channel-count byte and a whole map
  options=(-max_total_time="${seconds}" -max_len="${max_len}" -timeout=10 -rss_limit_mb=2048
    -use_value_profile=1 -use_cmp=1 -use_memmem=1 -artifact_prefix="${work}/artifacts/${name}-"
    -print_final_stats=1)
  dict="${root}/tests/fuzz/dict/${name}.dict"
  [[ -f ${dict} ]] && options+=(-dict="${dict}")
  echo "== running ${name} for ${seconds} s with ${jobs} job(s)"
  started="$(date +%s)"
  # Each job searches on its own, from the seeds, in a corpus of its own: jobs that take in each
  # other's finds spread every search over a corpus several times larger, and a check of two bytes
  # at once is then passed later, not sooner. What they found is gathered afterwards.
  pids=()
  for ((k = 0; k < jobs; ++k)); do
    mkdir -p "${corpus}.${k}"
    cp "${seeds}"/* "${corpus}.${k}/"
    "${binary}" "${corpus}.${k}" "${options[@]}" >"${work}/logs/${name}/fuzz-${k}.log" 2>&1 &
    pids+=("$!")
  done
  rc=0
  for pid in "${pids[@]}"; do wait "${pid}" || rc=$?; done
  for ((k = 0; k < jobs; ++k)); do
    cp -n "${corpus}.${k}"/* "${corpus}/"
    rm -rf "${corpus}.${k}"
  done
  all_logs=("${work}/logs/${name}"/fuzz-*.log)
  cat "${all_logs[@]}" >"${log}"
  # One count of runs per job, whether it ran its time or stopped at a crash: their sum is the total.
  # Coverage (edges) and features (edges, their counts and the compared values' distances) are the
  # largest seen; what the seeds alone reached is the "INITED" line.
  runs="$(cat "${all_logs[@]}" | grep -Eo 'stat::number_of_executed_units: [0-9]+' | grep -Eo '[0-9]+' |
    awk '{s+=$1} END {print s+0}')"
  largest() { cat "${all_logs[@]}" | grep -Eo "$1 [0-9]+" | grep -Eo '[0-9]+' | sort -n | tail -1; }
  seeded_of() { cat "${all_logs[@]}" | grep -E 'INITED' | grep -Eo "$1 [0-9]+" | grep -Eo '[0-9]+' | sort -n | head -1; }
  cov="$(largest 'cov:')" ft="$(largest 'ft:')"
  cov0="$(seeded_of 'cov:')" ft0="$(seeded_of 'ft:')"
  cov="${cov:-0}" ft="${ft:-0}" cov0="${cov0:-${cov}}" ft0="${ft0:-${ft}}"
  dictionary="no dictionary"
  [[ -f ${dict} ]] && dictionary="dictionary of $(grep -c '^[^#]' "${dict}") entries"
  grep -q 'ParseDictionaryFile: error' "${log}" && dictionary="DICTIONARY NOT READ"
  grown="$(($(find "${corpus}" -type f | wc -l) - seeded))"
  line="${name}: ${runs} runs ($((runs / (seconds > 0 ? seconds : 1)))/s), coverage ${cov} edges (+$((cov - cov0)) over the seeds' ${cov0}), features ${ft} (+$((ft - ft0))), corpus ${seeded} seeds + ${grown} found, ${dictionary}"
  if [[ ${rc} -ne 0 ]] || ls "${work}/artifacts/${name}-"* >/dev/null 2>&1; then
    status=1
    # When the first input that failed was written, and how many runs its job had made by then.
    found=""
    first="$(ls -tr "${work}/artifacts/${name}-"* 2>/dev/null | head -1)"
    if [[ -n ${first} ]]; then
      crashed="$(grep -l -E 'ERROR: (libFuzzer|AddressSanitizer|UndefinedBehaviorSanitizer)|runtime error' \
        "${all_logs[@]}" | head -1)"
      job_runs="$(grep -Eo 'stat::number_of_executed_units: [0-9]+' "${crashed:-/dev/null}" | grep -Eo '[0-9]+' | tail -1)"
      found=", found after $(($(stat -c %Y "${first}") - started)) s (its job's run ${job_runs:-?})"
    fi
    summary+=("${line}: FAILED (exit ${rc})${found}, see ${log} and ${work}/artifacts/")
    tail -40 "${log}" >&2
  elif [[ ${dictionary} == "DICTIONARY NOT READ" ]]; then
    status=1
    summary+=("${line}: FAILED, see ${log}")
  elif ((runs < min_runs)); then
    status=1
    summary+=("${line}: FAILED, fewer than ${min_runs} runs")
  elif ((grown < 1)); then
    status=1
    summary+=("${line}: FAILED, no input of its own found")
  else
    summary+=("${line}, no crash")
  fi
done

echo "== summary"
printf '%s\n' "${summary[@]}"
exit "${status}"
