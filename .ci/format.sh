#!/usr/bin/env bash
# Formats the project's C++ sources with clang-format and the .clang-format at
# the top of the tree.
#   .ci/format.sh fix     rewrites every file in place
#   .ci/format.sh check   rewrites nothing; lists the files clang-format would
#                         change and exits 1 when there is one
# The files are the .h and .cpp files of src/, tests/ and bench/; generated
# sources (the grammar and the scanner, written under the build tree) and the
# grammar and scanner inputs (.y, .l) are not formatted.
set -euo pipefail
mode=${1:-check}
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
command -v "$CLANG_FORMAT" >/dev/null || { echo "format: $CLANG_FORMAT not found (make deps installs it)" >&2; exit 2; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
    'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp')
else
  mapfile -t files < <(find src tests bench -name '*.h' -o -name '*.cpp' | sort)
fi
# Files deleted from the work tree but still in the index are skipped.
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
files=("${existing[@]}")
[ ${#files[@]} -gt 0 ] || exit 0

case $mode in
  fix)
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$CLANG_FORMAT" -i --style=file
    ;;
  check)
    # Batches of files run in parallel; clang-format reports each unformatted
    # file as "FILE:LINE:COL: error: code should be clang-formatted".
    # xargs answers 123 when some batch found an unformatted file; any other
    # failure (clang-format killed or missing) is reported below.
    status=0
    report=$(printf '%s\0' "${files[@]}" |
      xargs -0 -n 40 -P "$(nproc)" "$CLANG_FORMAT" --style=file --dry-run --Werror --ferror-limit=1 2>&1) || status=$?
    mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
    if [ ${#unformatted[@]} -gt 0 ]; then
      echo "not formatted (run make format):"
      printf '  %s\n' "${unformatted[@]}"
      exit 1
    fi
    # Anything else clang-format said (an unreadable file, a bad style file) is a failure too.
    if [ "$status" != 0 ] || grep -q . <<<"$report"; then
      echo "format: clang-format failed (status $status):"
      printf '%s\n' "$report"
      exit 1
    fi
    ;;
  *)
    echo "usage: $0 fix|check" >&2
    exit 2
    ;;
esac
