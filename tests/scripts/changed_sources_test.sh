#!/usr/bin/env bash
# Checks which .cpp files scripts/changed-sources picks for the include check,
# over a throwaway git repository: changed files, files including a changed
# header through others, and every file when the recorded commit is unknown.
#   changed_sources_test.sh <path of scripts/changed-sources>
set -euo pipefail
select="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
record="$work/record"
mkdir "$work/repo" && cd "$work/repo"
git init -q .
git config user.email test@localhost
git config user.name test

# src/world/b.cpp includes base/a.h through world/b.h (include folders);
# tests/world/t_test.cpp and bench/x_bench.cpp reach tests/global.h through
# the fixture beside the test ("../" includes).
mkdir -p src/base src/world tests/world bench
printf '#pragma once\n' >src/base/a.h
printf '#include "base/a.h"\n' >src/world/b.h
printf '#include "world/b.h"\n' >src/world/b.cpp
printf '#include "other.h"\nint c;\n' >src/world/c.cpp
printf '#pragma once\n' >src/world/other.h
printf 'int lone;\n' >src/world/lone.cpp
printf '#pragma once\n' >tests/global.h
printf '  #  include "../global.h"\n' >tests/world/fixture.h
printf '#include "fixture.h"\n' >tests/world/t_test.cpp
printf '#include "../tests/world/fixture.h"\n' >bench/x_bench.cpp
git add -A && git commit -qm base
base=$(git rev-parse HEAD)
echo "$base" >"$record"
everything=$'bench/x_bench.cpp\nsrc/world/b.cpp\nsrc/world/c.cpp\nsrc/world/lone.cpp\ntests/world/t_test.cpp'

failures=0
# Each case: a name, the change made after the recorded commit, the files expected.
check() {
  local name="$1" change="$2" expected="$3" got
  git reset -q --hard "$base" && git clean -qfd && echo "$base" >"$record"
  eval "$change"
  got=$("$select" "$record" 2>/dev/null)
  if [ "$got" != "$expected" ]; then
    printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "$name" "${expected//$'\n'/ }" "${got//$'\n'/ }"
    failures=$((failures + 1))
  fi
}
check "nothing changed" ':' ''
check "a committed .cpp" 'echo "int d;" >>src/world/c.cpp && git commit -qam c' 'src/world/c.cpp'
check "an edited header, two includes deep" 'echo "//" >>src/base/a.h' 'src/world/b.cpp'
check "a header reached by ../ includes" 'echo "//" >>tests/global.h && git add -A' \
  $'bench/x_bench.cpp\ntests/world/t_test.cpp'
check "a new .cpp not yet added" 'echo "int n;" >src/world/new.cpp' 'src/world/new.cpp'
check "a deleted header and a deleted .cpp" 'git rm -q src/world/other.h src/world/lone.cpp && git commit -qm gone' \
  'src/world/c.cpp'
check "a commit not in the clone" 'echo 0123456789abcdef0123456789abcdef01234567 >"$record"' "$everything"
check "no record" 'rm "$record"' "$everything"

# A commit it cannot see is said, not passed over.
echo 0123456789abcdef0123456789abcdef01234567 >"$record"
if ! "$select" "$record" 2>&1 >/dev/null | grep -q "not in this clone"; then
  echo "FAIL an unknown commit is not reported"
  failures=$((failures + 1))
fi
[ "$failures" = 0 ] && echo "changed-sources: every case passed"
exit $((failures > 0))
