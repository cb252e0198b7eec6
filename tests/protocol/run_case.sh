#!/usr/bin/env bash
# Runs one protocol case: run_case.sh [--progress-sweep] ENGINE DIR NAME
#
# NAME.in is the session, NAME.out the exact output expected, NAME.status the
# exit status (0 when absent), NAME.env the environment variables (one
# NAME=VALUE per line), NAME.timeout the seconds after which the engine is
# stopped (for a query that does not end: the status is then 124).
#
# Progress records carry figures of the process and the host, so the output
# is compared with every run of consecutive records written as one line
# "(progress records)", a record cut short by the stop at the very end left
# out, and, when the session starts with getSystemInfo, its figures written
# as "(host memory)".
#
# --progress-sweep replays the case as the graphical client runs it:
# getSystemInfo first and a progress record at every step
# (ORVELT_PROGRESS_EVERY_STEP); the replies must be those of NAME.out apart
# from progress records and the getSystemInfo reply.
set -u
sweep=0
if [ "${1:-}" = --progress-sweep ]; then sweep=1; shift; fi
engine=$1 dir=$2 name=$3
expected_status=0
[ -f "$dir/$name.status" ] && expected_status=$(tr -d ' \n' < "$dir/$name.status")
envs=()
if [ -f "$dir/$name.env" ]; then
  while IFS= read -r line; do [ -n "$line" ] && envs+=("$line"); done < "$dir/$name.env"
fi
limit=()
[ -f "$dir/$name.timeout" ] && limit=(timeout "$(tr -d ' \n' < "$dir/$name.timeout")")
out=$(mktemp) err=$(mktemp) in=$(mktemp) expected=$(mktemp)
trap 'rm -f "$out" "$err" "$in" "$expected"' EXIT

cp "$dir/$name.in" "$in"
cp "$dir/$name.out" "$expected"
if [ $sweep = 1 ]; then
  envs+=(ORVELT_PROGRESS_EVERY_STEP=1)
  [ "$(head -n 1 "$in")" = getSystemInfo ] || { echo getSystemInfo; cat "$dir/$name.in"; } > "$in"
fi

normalise() {
  perl -0777 -pi -e '
    s/\Aok\n\.\nok\n\d+ \d+ \d+\n\.\n/ok\n.\nok\n(host memory)\n.\n/ if $ENV{HOST_REPLY};
    s/^progress(?:\n[-\d ]*(?: \.)?)?\z//m;
    s/^(?:progress\n-?\d+(?: \d+){9} \.\n)+/(progress records)\n/mg;
  ' "$1"
}
# The sweep compares replies only.
drop_progress() {
  perl -0777 -pi -e 's/\Aok\n\.\nok\n\(host memory\)\n\.\n/ok\n.\n/; s/^\(progress records\)\n//mg' "$1"
}

env "${envs[@]}" "${limit[@]}" "$engine" < "$in" > "$out" 2> "$err"
status=$?
[ "$(head -n 1 "$in")" = getSystemInfo ] && export HOST_REPLY=1
normalise "$out"
if [ $sweep = 1 ]; then
  drop_progress "$out"
  drop_progress "$expected"
fi
fail=0
if ! cmp -s "$out" "$expected"; then
  echo "output differs from $name.out:"
  diff <(cat -A "$expected") <(cat -A "$out") | head -n 60
  fail=1
fi
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  fail=1
fi
if [ $fail = 1 ] && [ -s "$err" ]; then echo "stderr:"; head -n 20 "$err"; fi
# A sanitizer report fails the case even when the replies match.
if grep -q "Sanitizer" "$err"; then
  [ $fail = 1 ] || { echo "stderr:"; head -n 40 "$err"; }
  fail=1
fi
exit $fail
