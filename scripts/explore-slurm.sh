#!/usr/bin/env bash
# Runs `zorv explore` on a Slurm cluster: the seeds cut into slices, one task of a job array per
# slice, then a job that starts once the whole array has ended and merges the slices into one
# summary. The script submits itself for both steps (sbatch keeps its own copy), so only the out
# folder and the zorv binary need to be on storage the nodes share.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/explore-slurm.sh --out DIR [options] [-- SBATCH-ARGS...]

Submits `zorv explore` as a Slurm job array: task K runs the K-th of SLICES slices of the
seeds into DIR/shard-K, and a merge job that starts when every task has ended writes the
summary of all seeds to DIR/summary.json (and DIR/summary.txt). Logs go to DIR/logs/.

  --sessions N     sessions in all; session i runs with seed B+i (default 2000)
  --seconds S      simulated seconds per session (default 600)
  --seed B         first seed (default 1)
  --slices M       tasks of the array (default 16)
  --cpus C         cores per task: sbatch --cpus-per-task and zorv explore --jobs (default 1)
  --out DIR        a new or empty folder that every node sees at the same path (required)
  --zorv PATH      the zorv binary, at a path every node can run (default: build/src/zorv)
  --partition P    the Slurm partition (default: the cluster's own default)
  --wait           wait for the merge, print the summary, exit with the merge's code
  -h, --help       this text

Anything after -- is given to both sbatch calls as it stands, e.g. -- --time=02:00:00 --account=studio.
Exit codes: 0 submitted (with --wait: merged, or zorv explore's own code), 2 a bad option, a
failed submission or an out folder a node cannot see, 3 (with --wait) some slice wrote no results.
EOF
}

fail() {
  echo "explore-slurm: $*" >&2
  exit 2
}

# Plain numbers only: each value ends up on a command line run on every node.
whole() {
  [[ $2 =~ ^[0-9]+$ ]] || fail "$1 must be a whole number, not '$2'"
}

# A count the script itself sums with: base 10 even with leading zeros, and small enough to sum.
count() {
  whole "$1" "$2"
  [[ $2 =~ ^0*[0-9]{1,9}$ ]] || fail "$1 must be below 1000000000, not '$2'"
}

# The submitting host made OUT/logs: a node that cannot see it does not share the folder, and
# what it wrote would be lost on its own disk.
shared_out() {
  if [[ ! -d $1/logs ]]; then
    echo "explore-slurm: $1 is not on storage that $(hostname -s) shares with the submitting host" >&2
    exit 2
  fi
}

# `--task shard|merge`: what the submitted copy runs inside the job.
run_shard() {
  local zorv=$1 sessions=$2 seconds=$3 seed=$4 slices=$5 cpus=$6 out=$7
  local k=${SLURM_ARRAY_TASK_ID:?explore-slurm: a shard runs as a task of the job array}
  if [[ ! -x $zorv ]]; then
    echo "explore-slurm: $zorv cannot be run on $(hostname -s): build it on storage the nodes share" >&2
    exit 2
  fi
  shared_out "$out"
  # A requeued task starts again from nothing, so the merge never reads half of an old run.
  rm -rf -- "$out/shard-$k"
  mkdir -p -- "$out/shard-$k"
  # The cores Slurm gave the task, should extra sbatch arguments have changed them.
  exec "$zorv" explore --sessions "$sessions" --seconds "$seconds" --seed "$seed" --jobs "${SLURM_CPUS_PER_TASK:-$cpus}" \
    --shard "$k/$slices" --out "$out/shard-$k"
}

run_merge() {
  local zorv=$1 slices=$2 out=$3
  local dirs=() missing=() k
  shared_out "$out"
  for ((k = 0; k < slices; k++)); do
    dirs+=("$out/shard-$k")
    [[ -f $out/shard-$k/results.json ]] || missing+=("$k")
  done
  # The array ends however its tasks end; a slice that failed must not pass for a smaller run.
  if ((${#missing[@]})); then
    echo "explore-slurm: slices ${missing[*]} of $slices wrote no results (see $out/logs/shard-K.log); nothing merged" >&2
    exit 3
  fi
  local rc=0
  "$zorv" explore --merge "${dirs[@]}" --json >"$out/summary.json.part" || rc=$?
  if [[ -s $out/summary.json.part ]]; then mv -f -- "$out/summary.json.part" "$out/summary.json"; fi
  rm -f -- "$out/summary.json.part"
  "$zorv" explore --merge "${dirs[@]}" >"$out/summary.txt" || true
  exit "$rc"
}

if [[ ${1:-} == --task ]]; then
  case ${2:-} in
    shard) shift 2; run_shard "$@" ;;
    merge) shift 2; run_merge "$@" ;;
    *) fail "unknown task '${2:-}'" ;;
  esac
fi

here=$(cd "$(dirname "$0")" && pwd)
sessions=2000 seconds=600 seed=1 slices=16 cpus=1 out="" zorv="$here/../build/src/zorv" partition="" wait=0
extra=()
while (($#)); do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --wait) wait=1; shift ;;
    --) shift; extra=("$@"); break ;;
    --sessions | --seconds | --seed | --slices | --cpus | --out | --zorv | --partition)
      (($# >= 2)) || fail "$1 needs a value"
      case $1 in
        --sessions) sessions=$2 ;;
        --seconds) seconds=$2 ;;
        --seed) seed=$2 ;;
        --slices) slices=$2 ;;
        --cpus) cpus=$2 ;;
        --out) out=$2 ;;
        --zorv) zorv=$2 ;;
        --partition) partition=$2 ;;
      esac
      shift 2 ;;
    *) fail "unknown option '$1' (see --help)" ;;
  esac
done

count --sessions "$sessions"
count --slices "$slices"
count --cpus "$cpus"
sessions=$((10#$sessions)) slices=$((10#$slices)) cpus=$((10#$cpus))
[[ $seconds =~ ^[0-9]+(\.[0-9]+)?$ ]] || fail "--seconds must be a number of seconds, not '$seconds'"
# The seed stays text: zorv takes seeds past what shell sums hold.
whole --seed "$seed"
((sessions > 0)) || fail "--sessions must be at least 1"
((slices > 0)) || fail "--slices must be at least 1"
((slices <= sessions)) || fail "--slices ($slices) must not exceed --sessions ($sessions)"
((cpus > 0)) || fail "--cpus must be at least 1"
[[ -n $out ]] || fail "--out DIR is required: a folder every node sees at the same path"
command -v sbatch >/dev/null 2>&1 || fail "sbatch not found: run this on a host that submits Slurm jobs"

# Absolute paths, since the tasks run elsewhere; symlinks are kept, the nodes may mount them.
[[ -x $zorv && ! -d $zorv ]] || fail "no zorv binary at $zorv (build it, or give --zorv PATH)"
zorv="$(cd "$(dirname "$zorv")" && pwd)/$(basename "$zorv")"
"$zorv" explore --help >/dev/null 2>&1 || fail "$zorv has no explore command"
mkdir -p -- "$out" || fail "cannot make $out"
out=$(cd "$out" && pwd)
if [[ -n $(ls -A -- "$out") ]]; then
  fail "$out is not empty: give a new or empty folder, so no slice of an older run is merged"
fi
mkdir -p -- "$out/logs"

self="$here/$(basename "$0")"
# sbatch reads % in file names as a pattern; a literal one is %%.
logs=${out//%/%%}/logs
common=(--parsable --chdir="$out")
if [[ -n $partition ]]; then common+=(--partition="$partition"); fi

array=$(sbatch "${common[@]}" --job-name=zorv-explore --array="0-$((slices - 1))" --cpus-per-task="$cpus" \
  --output="$logs/shard-%a.log" "${extra[@]}" \
  "$self" --task shard "$zorv" "$sessions" "$seconds" "$seed" "$slices" "$cpus" "$out") ||
  fail "the job array was not submitted"
array=${array%%;*}
[[ $array =~ ^[0-9]+$ ]] || fail "sbatch answered '$array' instead of a job id"

# afterany: the merge also runs after a failed task, and says which slices are missing.
merge_args=("${common[@]}" --job-name=zorv-explore-merge --dependency="afterany:$array" --cpus-per-task=1
  --output="$logs/merge.log" "${extra[@]}" "$self" --task merge "$zorv" "$slices" "$out")
if ((wait == 0)); then
  merge=$(sbatch "${merge_args[@]}") || fail "the merge job was not submitted (the array $array runs on: scancel $array)"
  merge=${merge%%;*}
  echo "explore-slurm: job array $array ($slices slices of $sessions sessions), merge job $merge"
  echo "explore-slurm: the summary will be in $out/summary.json (squeue -j $array,$merge)"
  exit 0
fi
echo "explore-slurm: job array $array ($slices slices of $sessions sessions), waiting for the merge"
rc=0
sbatch --wait "${merge_args[@]}" >/dev/null || rc=$?
if [[ -f $out/summary.txt ]]; then cat -- "$out/summary.txt"; fi
if ((rc != 0)); then
  echo "explore-slurm: the merge ended with code $rc (see $out/logs/merge.log)" >&2
  if [[ -f $out/logs/merge.log ]]; then cat -- "$out/logs/merge.log" >&2; fi
fi
exit "$rc"
