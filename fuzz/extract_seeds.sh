#!/usr/bin/env bash
# Extracts fuzzing seeds from the protocol sessions: extract_seeds.sh PROTOCOL_DIR OUT_DIR
# Every block sent after newXMLSystem2/newXMLSystem3 becomes a file in
# OUT_DIR/load, every query sent after modelCheck in OUT_DIR/query; the
# hand-written queries in fuzz/query_seeds join the latter.
set -eu
protocol=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/load" "$out/query"
for session in "$protocol"/*.in; do
  awk -v load="$out/load/$(basename "$session" .in)" -v query="$out/query/$(basename "$session" .in)" '
    mode == "" && ($0 == "newXMLSystem2" || $0 == "newXMLSystem3") { mode = load; n++; file = mode "-" n; printf "" > file; next }
    mode == "" && $0 == "modelCheck" { mode = query; n++; file = mode "-" n; printf "" > file; next }
    mode != "" && $0 == "." { close(file); mode = ""; next }
    mode != "" { print >> file }
  ' "$session"
done
cp "$here"/query_seeds/* "$out/query/"
