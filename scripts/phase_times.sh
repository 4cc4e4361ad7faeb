# Phase timing for scripts/test (sourced): `phase NAME command...` runs the
# command and notes its wall time and the CPU time (user + system) of every
# process it started; the table prints when the script ends, passed or not.
phase_rows=()
phase_start_us=${EPOCHREALTIME/./}
phase_ticks_per_s=$(getconf CLK_TCK)

# CPU ticks of this shell's waited-for children (fields cutime and cstime).
phase_child_ticks() {
  local stat
  read -r stat </proc/$$/stat
  set -- ${stat##*) }
  echo $(( ${14} + ${15} ))
}

phase_tenths() { # value per_second
  local t=$(( $1 * 10 / $2 ))
  printf '%d.%d' $(( t / 10 )) $(( t % 10 ))
}

phase_row() { # name wall_us cpu_ticks
  printf '%-24s %8s s wall %8s s CPU' "$1" \
    "$(phase_tenths "$2" 1000000)" "$(phase_tenths "$3" "$phase_ticks_per_s")"
}

phase() {
  local name=$1 wall0 cpu0 status=0
  shift
  wall0=${EPOCHREALTIME/./}
  cpu0=$(phase_child_ticks)
  "$@" || status=$?
  phase_rows+=("$(phase_row "$name" $(( ${EPOCHREALTIME/./} - wall0 )) $(( $(phase_child_ticks) - cpu0 )))")
  echo "phase: ${phase_rows[-1]}"
  return "$status"
}

phase_report() {
  echo "== phase times"
  printf '%s\n' "${phase_rows[@]}"
  phase_row total $(( ${EPOCHREALTIME/./} - phase_start_us )) "$(phase_child_ticks)"
  echo
}
trap phase_report EXIT
