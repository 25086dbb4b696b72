# shellcheck shell=bash
# Interleaved rounds of whole processes for the benchmarks that set commands side by side: the
# order is reversed every other round, so that a slow moment of the machine lands on all of
# them alike.
#   source rounds.sh; command_row NAME LINE ...; run_rounds ROUNDS RUNS WARMUP FOLDER
# Each round runs every command of lines[], named as in names[], RUNS times after WARMUP
# runs, and leaves hyperfine's results in FOLDER/round-N.json, for rounds.py to sum up.
names=()
lines=()
command_row() {
  names+=("$1")
  lines+=("$2")
}

run_rounds() {
  local rounds=$1 runs=$2 warmup=$3 folder=$4 round i
  local -a order commands
  for round in $(seq "$rounds"); do
    order=("${!names[@]}")
    if [ $((round % 2)) -eq 0 ]; then
      order=()
      for ((i = ${#names[@]} - 1; i >= 0; i--)); do order+=("$i"); done
    fi
    commands=()
    for i in "${order[@]}"; do commands+=(-n "${names[$i]}" "${lines[$i]}"); done
    hyperfine -N --warmup "$warmup" --runs "$runs" --export-json "$folder/round-$round.json" \
      "${commands[@]}" >/dev/null 2>&1
  done
}
