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
[ ${#files[@]} -gt 0 ] || exit 0

case $mode in
  fix)
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$CLANG_FORMAT" -i --style=file
    ;;
  check)
    unformatted=()
    for f in "${files[@]}"; do
      [ -f "$f" ] || continue
      if ! "$CLANG_FORMAT" --style=file "$f" | cmp -s - "$f"; then unformatted+=("$f"); fi
    done
    if [ ${#unformatted[@]} -gt 0 ]; then
      echo "not formatted (run make format):"
      printf '  %s\n' "${unformatted[@]}"
      exit 1
    fi
    ;;
  *)
    echo "usage: $0 fix|check" >&2
    exit 2
    ;;
esac
