#!/usr/bin/env bash
# Checks mutual exclusion on the model documents of bench/models with the
# engine binary, as a client would: one session per model that loads the
# document (newXMLSystem3) and checks its query (modelCheck) with the default
# options (breadth-first search, automatic extrapolation), then ends.
#   bench/check_models.sh [BUILD_DIR]          (default: build)
# Per model it prints the verdict letter of the reply (T satisfied, F not
# satisfied, E error; "error: ..." for an error reply), the seconds and the
# peak resident memory of the engine process (the session includes the load,
# which takes milliseconds), and the states a breadth-first search with the
# same chain stores, taken from the search benchmark of the same document
# (model_search_bench); the engine's replies carry no state count.
# Fischer's protocol with 8, 9 and 10 processes (k = 10) and the train-gate
# controller with 5 trains; each query is "A[]" of "not both in the critical
# section" over every pair of processes.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
engine=$build/orvelt-engine
searcher=$build/bench/model_search_bench
models=$here/models
[ -x "$engine" ] || { echo "check_models: no engine at $engine (build it first)" >&2; exit 2; }

# Writes the session for DOCUMENT and QUERY to standard output.
session() {
  printf 'newXMLSystem3\n'
  cat "$1"
  printf '\n.\nmodelCheck\n'
  cat "$2"
  printf '.\n'
}

# The verdict letter of the modelCheck reply: the line after the last "ok"
# line (the load reply comes first), or the error payload.
verdict() {
  awk '
    /^ok$/ { ok = NR; error = 0; next }
    /^error$/ { error = NR; message = ""; next }
    ok && NR == ok + 1 { letter = $0 }
    error && NR == error + 1 { message = $0 }
    END {
      if (error > ok) print "error: " message
      else if (letter != "") print letter
      else print "no reply"
    }' "$1"
}

# The stored states of the benchmark search of MODEL, or "-".
stored() {
  [ -x "$searcher" ] || { echo "-"; return; }
  "$searcher" --benchmark_filter="BM_ModelSearch/$1/" --benchmark_format=json 2>/dev/null |
    awk -F': *' '/"stored"/ { sub(/,$/, "", $2); printf "%d\n", $2 + 0; found = 1; exit } END { if (!found) print "-" }' 
}

out=$(mktemp) err=$(mktemp) usage=$(mktemp) input=$(mktemp)
trap 'rm -f "$out" "$err" "$usage" "$input"' EXIT
printf '%-12s %-8s %10s %12s %14s\n' model verdict seconds peak_MiB stored_states
status=0
for model in fischer8 fischer9 fischer10 traingate5; do
  session "$models/$model.xml" "$models/$model.q" > "$input"
  /usr/bin/time -f '%e %M' -o "$usage" "$engine" < "$input" > "$out" 2> "$err"
  read -r seconds kib < "$usage"
  v=$(verdict "$out")
  [ "$v" = T ] || status=1
  printf '%-12s %-8s %10s %12.1f %14s\n' "$model" "$v" "$seconds" "$(echo "$kib / 1024" | bc -l)" "$(stored "$model")"
done
exit $status
