# The linker for scripts/test and scripts/sanitizer-build (sourced): lld when
# it is installed. The build links some ninety programs over the same large
# libraries (the test programs, and a fuzz target per reader under the
# sanitizers), and GNU ld spent minutes of a two-core run on them.
linker_flags=()
if command -v ld.lld >/dev/null 2>&1; then
  linker_flags=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
else
  linker_flags=(-DCMAKE_EXE_LINKER_FLAGS=)
fi
