#!/usr/bin/env bash
# Asks the engine binary for fastest traces (option trace 3) on the model
# documents of bench/models, as a client would: one session per query that
# sets the option, loads the document (newXMLSystem3) and checks the query
# (modelCheck), then ends.
#   bench/fastest_traces.sh [ENGINE]          (default: build/orvelt-engine)
# Per query it prints the verdict letter of the reply, the least time of the
# trace and the seconds of the session (the load takes milliseconds). The
# reply's trace shows the model's clocks only, so the least time is read from
# the engine's state dump (ORVELT_DUMP_STATE, standard error): the last cost
# the search announced ("-" when no goal was reached). Sessions longer than
# 120 seconds are ended: their verdict reads "timeout".
# Fischer's protocol with 6 processes (k = 10) and the train-gate controller
# with 4 trains: a goal reached at once, goals that need other processes
# waiting, and mutual exclusion ("A[]", whose search meets no goal).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
engine=${1:-$here/../build/orvelt-engine}
models=$here/models
[ -x "$engine" ] || { echo "fastest_traces: no engine at $engine (build it first)" >&2; exit 2; }

# "not both in cs" over every pair of the processes PREFIX1..PREFIXn (or PREFIX0..).
mutex() {
  local prefix=$1 first=$2 last=$3 location=$4 text="" i j
  for ((i = first; i <= last; ++i)); do
    for ((j = i + 1; j <= last; ++j)); do
      text+="${text:+ && }!($prefix$i.$location && $prefix$j.$location)"
    done
  done
  echo "A[] $text"
}

queries=(
  "fischer6|E<> P1.cs"
  "fischer6|E<> P6.cs && P1.wait && P2.wait && P3.wait && P4.wait && P5.wait"
  "fischer6|$(mutex P 1 6 cs)"
  "traingate4|E<> Train0.Cross"
  "traingate4|E<> Train0.Start"
  "traingate4|$(mutex Train 0 3 Cross)"
)

out=$(mktemp) err=$(mktemp) input=$(mktemp)
trap 'rm -f "$out" "$err" "$input"' EXIT
printf '%-11s %-8s %10s %8s  %s\n' model verdict least_time seconds query
status=0
for entry in "${queries[@]}"; do
  model=${entry%%|*} query=${entry#*|}
  { printf 'setOptions\ntrace 3\n.\nnewXMLSystem3\n'; cat "$models/$model.xml"; printf '\n.\nmodelCheck\n%s\n.\n' "$query"; } > "$input"
  start=$(date +%s.%N)
  ORVELT_DUMP_STATE=1 timeout 120 "$engine" < "$input" > "$out" 2> "$err"
  code=$?
  seconds=$(echo "$(date +%s.%N) - $start" | bc -l)
  verdict=$(awk '/^ok$/ { ok = NR; next } ok && NR == ok + 1 { letter = $0 } END { print letter }' "$out")
  [ $code = 124 ] && { verdict=timeout; status=1; }
  time=$(awk -F= '/^cost=/ { c = $2 } END { print (c == "" || c == 1073741823) ? "-" : c }' "$err")
  printf '%-11s %-8s %10s %8.2f  %.60s\n' "$model" "$verdict" "$time" "$seconds" "$query"
done
exit $status
