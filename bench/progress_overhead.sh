#!/usr/bin/env bash
# What progress records cost: runs four checks as whole engine sessions,
# without and with "getSystemInfo" before the document (the client sends it
# before its first check, and it turns the records on), in pairs and in turn.
#   bench/progress_overhead.sh [ENGINE] [PAIRS]   (default: build/orvelt-engine, 7)
# Per check it prints how many sessions make one side of a pair (a check that
# ends within a second runs several times, so that each side takes about a
# second), the median seconds of one session without and with records, and
# the median of the pairs' ratios (with / without). The target is a ratio of
# at most 1.03; a ratio above it is marked "over" but does not fail the run,
# since timings on a shared machine vary by a few percent.
# The checks:
#   fischer8   Fischer's protocol (k = 2), 8 processes P(1) .. P(8),
#              "A[] not (P(1).cs and P(2).cs)": the whole state space
#   traingate5 the train-gate controller with 5 trains (bench/models), "A[] true"
#   fischer10  the same safety query on Fischer's protocol with 10 processes
#   smc6       Fischer's protocol with 6 processes and an exponential rate of
#              1 on every location without an invariant, "E[<=1000; 1000](max: id)"
# Within a pair the sessions alternate, so that neither side always runs on a
# warmer machine. The run fails when a session gives no verdict (T or F) or
# the two sides answer differently, records and the getSystemInfo reply apart
# (every statistical run ends with the same maximum, so that reply repeats
# too).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
engine=${1:-$here/../build/orvelt-engine}
pairs=${2:-7}
models=$here/models
[ -x "$engine" ] || { echo "progress_overhead: no engine at $engine (build it first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Fischer's protocol (k = 2) with N processes of one template; RATE, when
# given, is the exponential rate of A, wait and cs.
fischer() {
  local n=$1 rate=${2:-} label=""
  [ -n "$rate" ] && label="<label kind=\"exponentialrate\">$rate</label>"
  cat <<EOF
<nta>
<declaration>const int N = $n;
typedef int[1,N] id_t;
int id;</declaration>
<template><name>P</name><parameter>const id_t pid</parameter>
<declaration>clock x;
const int k = 2;</declaration>
<location id="A"><name>A</name>$label</location>
<location id="req"><name>req</name><label kind="invariant">x &lt;= k</label></location>
<location id="wait"><name>wait</name>$label</location>
<location id="cs"><name>cs</name>$label</location>
<init ref="A"/>
<transition><source ref="A"/><target ref="req"/><label kind="guard">id == 0</label><label kind="assignment">x = 0</label></transition>
<transition><source ref="req"/><target ref="wait"/><label kind="assignment">x = 0, id = pid</label></transition>
<transition><source ref="wait"/><target ref="req"/><label kind="guard">id == 0</label><label kind="assignment">x = 0</label></transition>
<transition><source ref="wait"/><target ref="cs"/><label kind="guard">x &gt; k &amp;&amp; id == pid</label></transition>
<transition><source ref="cs"/><target ref="A"/><label kind="assignment">id = 0</label></transition>
</template>
<system>system P;</system>
</nta>
EOF
}

# Writes the session of a check (DOCUMENT, QUERY) to standard output; with
# "on" as the first argument the session starts with getSystemInfo.
session() {
  [ "$1" = on ] && printf 'getSystemInfo\n'
  printf 'newXMLSystem3\n'
  cat "$2"
  printf '\n.\nmodelCheck\n%s\n.\nquit\n' "$3"
}

fischer 8 > "$work/fischer8.xml"
fischer 10 > "$work/fischer10.xml"
fischer 6 1 > "$work/smc6.xml"
cp "$models/traingate5.xml" "$work/traingate5.xml"
checks=(
  "fischer8|A[] not (P(1).cs and P(2).cs)"
  "traingate5|A[] true"
  "fischer10|A[] not (P(1).cs and P(2).cs)"
  "smc6|E[<=1000; 1000](max: id)"
)

# Runs one session and adds its microseconds to the variable named by TOTAL.
# The replies, without records and the getSystemInfo reply, go to REPLIES.
run() {
  local side=$1 input=$2 replies=$3 total=$4 start end
  start=${EPOCHREALTIME/./}
  "$engine" < "$input" > "$work/out" 2> /dev/null
  end=${EPOCHREALTIME/./}
  (( $total += end - start ))
  if [ "$side" = on ]; then
    # Drops the progress records and the getSystemInfo reply (the reply after the greeting).
    awk '/^progress$/ { getline; next }
         /^ok$/ { replies++; if (replies == 2) { info = 1; next } }
         info { if ($0 == ".") info = 0; next }
         { print }' "$work/out" > "$replies"
  else
    cp "$work/out" "$replies"
  fi
}

# The verdict letter: the line after the last "ok".
verdict() { awk '/^ok$/ { ok = NR; next } ok && NR == ok + 1 { letter = $0 } END { print letter }' "$1"; }

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-11s %5s %10s %10s %8s\n' check runs off_s on_s on/off
status=0
for entry in "${checks[@]}"; do
  name=${entry%%|*} query=${entry#*|}
  session off "$work/$name.xml" "$query" > "$work/off.in"
  session on "$work/$name.xml" "$query" > "$work/on.in"
  : > "$work/off.times"; : > "$work/on.times"; : > "$work/ratios"
  # A short check is run several times a sample, so that each side of a pair
  # takes about a second.
  t=0; run off "$work/off.in" "$work/off.replies" t
  reps=$(( t >= 1000000 ? 1 : 1000000 / (t + 1) + 1 ))
  for ((p = 0; p < pairs; ++p)); do
    off=0 on=0
    for ((r = 0; r < reps; ++r)); do
      if (((p + r) % 2 == 0)); then
        run off "$work/off.in" "$work/off.replies" off; run on "$work/on.in" "$work/on.replies" on
      else
        run on "$work/on.in" "$work/on.replies" on; run off "$work/off.in" "$work/off.replies" off
      fi
    done
    echo "scale=6; $off / $reps / 1000000" | bc >> "$work/off.times"
    echo "scale=6; $on / $reps / 1000000" | bc >> "$work/on.times"
    echo "scale=6; $on / $off" | bc >> "$work/ratios"
    for side in off on; do
      case $(verdict "$work/$side.replies") in T|F) ;; *) echo "progress_overhead: $name ($side): no verdict" >&2; status=1 ;; esac
    done
    cmp -s "$work/off.replies" "$work/on.replies" || { echo "progress_overhead: $name: replies differ" >&2; status=1; }
  done
  ratio=$(median < "$work/ratios")
  mark=""
  [ "$(echo "$ratio > 1.03" | bc)" = 1 ] && mark="  over"
  printf '%-11s %5d %10.3f %10.3f %8.3f%s\n' "$name" "$reps" "$(median < "$work/off.times")" "$(median < "$work/on.times")" "$ratio" "$mark"
done
exit $status
