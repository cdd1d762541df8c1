#!/usr/bin/env bash
# Formats the tree's C and C++ sources with clang-format and the repository's .clang-format.
#   scripts/format.sh          reformat every source in place
#   scripts/format.sh --check  change nothing; name each source that is not formatted and exit 1
#                              when there is one (the first stage of scripts/test.sh runs this)
# The tree is formatted with clang-format 14 (clang-format-14, which scripts/install-deps.sh
# installs; other versions lay some lines out differently). Without it on the machine the script
# says so and exits 0: formatting is then not checked. CLANG_FORMAT=PROGRAM chooses another one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

tool=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$tool" >/dev/null 2>&1; then
  echo "format: $tool is not installed; the formatting of the sources is not checked"
  exit 0
fi

# The sources: what git tracks (and the new files it does not ignore), else every file below.
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h'
  else
    find . -path './build*' -prune -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) \
      -print0
  fi
}

jobs=${ZIVO_JOBS:-$(nproc)}
if [ "$check" = 0 ]; then
  list_sources | xargs -0 -r -n 16 -P "$jobs" "$tool" -i --style=file
  exit 0
fi

# One line per file that clang-format would change.
unformatted=$(list_sources | xargs -0 -r -n 1 -P "$jobs" sh -c \
  '"$0" --style=file "$1" | cmp -s - "$1" || printf "%s\n" "$1"' "$tool" | sort)
if [ -n "$unformatted" ]; then
  echo "format: these files are not formatted as .clang-format says (run scripts/format.sh):"
  printf '%s\n' "$unformatted" | sed 's/^/  /'
  exit 1
fi
echo "format: every C and C++ source is formatted"
