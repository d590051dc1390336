#!/bin/sh
# Test double of `zorv explore` for the Slurm test: honours the command's shard, merge and local
# forms with a summary of the seeds it ran, so the array, the dependency and the merge are proved
# without the game. ZORV_FAKE_FAIL_SLICE=K makes slice K fail without results.
set -eu
[ "${1:-}" = explore ] || { echo "fake zorv: only explore" >&2; exit 2; }
shift
sessions="" seconds="" seed="" shard="" out="" json=0 merge=0 dirs=""
while [ $# -gt 0 ]; do
  case $1 in
    --help) echo "zorv explore (test double)"; exit 0 ;;
    --sessions) sessions=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --jobs) shift 2 ;;
    --shard) shard=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --json) json=1; shift ;;
    --merge) merge=1; shift ;;
    -*) echo "fake zorv: unknown option $1" >&2; exit 2 ;;
    *) [ "$merge" = 1 ] || { echo "fake zorv: stray $1" >&2; exit 2; }; dirs="$dirs $1"; shift ;;
  esac
done

# Prints the summary of the seeds on standard input, one a line.
summary() {
  seeds=$(sort -n | paste -sd, -)
  count=$(printf '%s' "$seeds" | tr ',' '\n' | grep -c . || true)
  if [ "$json" = 1 ]; then
    printf '{"sessions": %s, "seconds": %s, "seeds": [%s], "timing": {"wallSeconds": %s}}\n' \
      "$count" "$1" "$seeds" "$$"
  else
    printf 'sessions run: %s of %s s\n' "$count" "$1"
  fi
}

if [ "$merge" = 1 ]; then
  seconds=""
  for d in $dirs; do
    [ -f "$d/results.json" ] || { echo "fake zorv: no results in $d" >&2; exit 2; }
    seconds=$(sed -n 's/^"seconds": \(.*\),$/\1/p' "$d/results.json")
  done
  for d in $dirs; do grep -E '^[0-9]+,?$' "$d/results.json" | tr -d ,; done | summary "$seconds"
  exit 0
fi
if [ -z "$sessions" ] || [ -z "$seconds" ] || [ -z "$seed" ] || [ -z "$out" ]; then
  echo "fake zorv: missing option" >&2
  exit 2
fi
mkdir -p "$out"
seeds() { i=0; while [ "$i" -lt "$sessions" ]; do
  if [ -z "$shard" ] || [ $((i % ${shard#*/})) = "${shard%/*}" ]; then echo $((seed + i)); fi
  i=$((i + 1)); done; }
if [ -z "$shard" ]; then seeds | summary "$seconds"; exit 0; fi
[ "${ZORV_FAKE_FAIL_SLICE:-}" != "${shard%/*}" ] || { echo "fake zorv: slice ${shard%/*} fails as asked" >&2; exit 1; }
{ printf '{\n"seconds": %s,\n"seeds": [\n' "$seconds"; seeds | paste -sd, - | tr , '\n' | sed '$!s/$/,/'; printf ']}\n'; } > "$out/results.json"
