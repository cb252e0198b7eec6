#!/usr/bin/env bash
# Runs one protocol case: run_case.sh ENGINE DIR NAME
set -u
engine=$1 dir=$2 name=$3
expected_status=0
[ -f "$dir/$name.status" ] && expected_status=$(tr -d ' \n' < "$dir/$name.status")
envs=()
if [ -f "$dir/$name.env" ]; then
  while IFS= read -r line; do [ -n "$line" ] && envs+=("$line"); done < "$dir/$name.env"
fi
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
env "${envs[@]}" "$engine" < "$dir/$name.in" > "$out" 2> "$err"
status=$?
fail=0
if ! cmp -s "$out" "$dir/$name.out"; then
  echo "output differs from $name.out:"
  diff <(cat -A "$dir/$name.out") <(cat -A "$out") | head -n 60
  fail=1
fi
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  fail=1
fi
if [ $fail = 1 ] && [ -s "$err" ]; then echo "stderr:"; head -n 20 "$err"; fi
exit $fail
