#!/usr/bin/env bash
# Asks the engine binary for sup and inf bounds on the train-gate controller
# with 4 trains and a global clock t that nothing resets
# (bench/models/traingate4_time.xml), as a client would: one session per
# query that loads the document (newXMLSystem3) and checks the query
# (modelCheck) with the default options, then ends.
#   bench/bound_queries.sh [ENGINE]          (default: build/orvelt-engine)
# Per query it prints the bound of the reply and the seconds of the session
# (the load included). Sessions longer than 120 seconds are ended: their bound
# reads "timeout".
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
engine=${1:-$here/../build/orvelt-engine}
model=$here/models/traingate4_time.xml
[ -x "$engine" ] || { echo "bound_queries: no engine at $engine (build it first)" >&2; exit 2; }

queries=(
  "inf{Train0.Cross}: t"
  "sup{Gate.Occ}: t"
  "sup{Train0.Cross}: Train0.x"
)

out=$(mktemp) input=$(mktemp)
trap 'rm -f "$out" "$input"' EXIT
printf '%-20s %8s  %s\n' bound seconds query
status=0
for query in "${queries[@]}"; do
  { printf 'newXMLSystem3\n'; cat "$model"; printf '\n.\nmodelCheck\n%s\n.\n' "$query"; } > "$input"
  start=$(date +%s.%N)
  timeout 120 "$engine" < "$input" > "$out"
  code=$?
  seconds=$(echo "$(date +%s.%N) - $start" | bc -l)
  # The line after the message head "M sup{...}:" (dots of the payload doubled).
  bound=$(awk '/^M / { m = NR; next } m && NR == m + 1 { print; exit }' "$out" | sed 's/\.\./\./g')
  [ $code = 124 ] && { bound=timeout; status=1; }
  printf '%-20s %8.3f  %s\n' "$bound" "$seconds" "$query"
done
exit $status
