#!/bin/sh
# Soak runs: RUNS seeded autoplay runs of SECONDS game seconds each (defaults 20 and 300), in
# parallel over the cores, each on a scratch data folder; after each run the save is read back
# with the strict reader (save show). Prints one table row per run (seed, exit code, save check,
# summary) and then every failing seed with the command that replays it, then what the runs did
# between them: continues taken for dreams and by video (from the runs' logs), upgrades bought,
# runs that reached the boss and beat it. Exits 1 when a run crashed, got stuck (exit 3), logged
# an error, or left a save the strict reader refuses.
#   QB_APP      the program (default build/debug/app/quillbarrow)
#   SOAK_SEED   the first seed (default 1); runs take SOAK_SEED, SOAK_SEED+1, ...
#   SOAK_JOBS   parallel runs (default: the number of cores)
set -eu
cd "$(dirname "$0")/.."
runs="${1:-20}"
seconds="${2:-300}"
app="${QB_APP:-build/debug/app/quillbarrow}"
first="${SOAK_SEED:-1}"
cores="$(nproc 2>/dev/null || echo 2)"
jobs="${SOAK_JOBS:-$cores}"
case "$runs$seconds$first$jobs" in *[!0-9.]*) echo "usage: scripts/soak.sh [RUNS] [SECONDS]" >&2; exit 2 ;; esac
[ -x "$app" ] || { echo "soak: $app is not built (cmake --build --preset debug)" >&2; exit 2; }
scratch="$(mktemp -d "${TMPDIR:-/tmp}/qb-soak.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT INT TERM

# One run: its row goes to $scratch/<seed>.row as "seed code save summary".
one() {
  seed="$1"
  dir="$scratch/run-$seed"
  code=0
  "$app" --headless --autoplay --seed "$seed" --seconds "$seconds" --data-dir "$dir" \
    >"$dir.out" 2>"$dir.err" || code=$?
  save=ok
  if [ -e "$dir" ] && ! "$app" save show --data-dir "$dir" >"$dir.save" 2>&1; then save=unreadable; fi
  summary="$(grep '^seed=' "$dir.out" | tail -n 1)"
  [ -n "$summary" ] || summary="(no summary line)"
  printf '%s %s %s %s\n' "$seed" "$code" "$save" "$summary" >"$scratch/$seed.row"
  video=0 dreams=0
  if [ -f "$dir/quillbarrow.log" ]; then
    video="$(grep -c 'autoplay: continue taken (video)' "$dir/quillbarrow.log" || true)"
    dreams="$(grep -c 'autoplay: continue taken (dreams)' "$dir/quillbarrow.log" || true)"
  fi
  echo "$video $dreams" >"$scratch/$seed.continues"
}

seq "$first" $((first + runs - 1)) | {
  running=0
  while read -r seed; do
    one "$seed" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait; running=0; fi
  done
  wait
}

printf '%-8s %-5s %-11s %s\n' seed exit save summary
crashes=0 stuck=0 errors=0 unreadable=0 failing=""
video=0 dreams=0 upgrades=0 boss=0 beaten=0 bossUp=0 beatenUp=0
for seed in $(seq "$first" $((first + runs - 1))); do
  read -r s code save summary <"$scratch/$seed.row"
  printf '%-8s %-5s %-11s %s\n' "$s" "$code" "$save" "$summary"
  bad=0
  case "$code" in
    0) ;;
    3) stuck=$((stuck + 1)); bad=1 ;;
    1) errors=$((errors + 1)); bad=1 ;;
    *) crashes=$((crashes + 1)); bad=1 ;;
  esac
  [ "$save" = ok ] || { unreadable=$((unreadable + 1)); bad=1; }
  [ "$bad" = 0 ] || failing="$failing $seed"
  read -r v d <"$scratch/$seed.continues"
  video=$((video + v)) dreams=$((dreams + d))
  # key=value pairs of the summary line, as shell words
  up=0 reached=0 won=0
  for pair in $summary; do
    case "$pair" in
      upgrades=*) up="${pair#upgrades=}" ;;
      furthest_stage=8) reached=1 ;;
      kills_boss=*) [ "${pair#kills_boss=}" -gt 0 ] && won=1 ;;
    esac
  done
  upgrades=$((upgrades + up)) boss=$((boss + reached)) beaten=$((beaten + won))
  if [ "$up" -gt 0 ]; then bossUp=$((bossUp + reached)) beatenUp=$((beatenUp + won)); fi
done
echo "runs=$runs seconds=$seconds crashes=$crashes stuck=$stuck errors=$errors unreadable_saves=$unreadable"
echo "continues_dreams=$dreams continues_video=$video upgrades=$upgrades boss_reached=$boss boss_beaten=$beaten" \
  "boss_reached_upgraded=$bossUp boss_beaten_upgraded=$beatenUp"
if [ -n "$failing" ]; then
  echo "failing seeds:"
  for seed in $failing; do
    echo "  $seed: $app --headless --autoplay --seed $seed --seconds $seconds --data-dir /tmp/qb-replay-$seed --log"
  done
  exit 1
fi
