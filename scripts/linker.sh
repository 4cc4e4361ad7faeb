# The linker for scripts/test and scripts/sanitizer-build (sourced): lld when
# it is installed. The build links some ninety programs over the same large
# libraries (the test programs, and a fuzz target per reader under the
# sanitizers), and GNU ld spent minutes of a two-core run on them. Each lld
# link runs on one thread, as the build already links several at once, drops
# the sections no program reaches and leaves the debug strings unmerged: the
# sanitizer build's links took a third less CPU time so.
linker_flags=()
if command -v ld.lld >/dev/null 2>&1; then
  linker_flags=("-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -Wl,--threads=1,-O0,--gc-sections")
else
  linker_flags=(-DCMAKE_EXE_LINKER_FLAGS=)
fi
