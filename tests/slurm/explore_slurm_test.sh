#!/usr/bin/env bash
# explore_slurm_test.sh ZORV EXPLORE_SLURM SAME_SUMMARY [faults]
# Starts a single-node Slurm cluster of its own (munged, slurmctld, slurmd in the foreground, all
# state in a temporary folder, ports of its own, talking over the loopback address), runs a 4-slice array
# through scripts/explore-slurm.sh and checks the merged summary equals a local run of the same
# seeds. With `faults` (for the stand-in explorer, which can fail a slice on demand) it also checks
# that a folder holding a run is refused before anything is submitted, and that a slice that fails
# makes the merge say so and the script end with code 3 instead of waiting. Exit 77: skipped.
set -euo pipefail
zorv=$1 explore_slurm=$2 same_summary=$3 mode=${4:-}
limit=110 # seconds for the whole test; CTest's own timeout stands behind it
sessions=8 seconds=30 seed=11 slices=4
cmake=${CMAKE_COMMAND:-cmake}

skip() {
  echo "SKIP: $*"
  exit 77
}
if ! "$zorv" explore --help >/dev/null 2>&1; then
  skip "$zorv has no explore command yet ('zorv explore --help' fails)"
fi
for tool in munged mungekey slurmctld slurmd sbatch sinfo squeue scancel runuser; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool not found: sh scripts/setup.sh installs slurm-wlm and munge"
done
[[ $(id -u) == 0 ]] || skip "slurmd runs jobs as their users, so this test runs as root"
id munge >/dev/null 2>&1 || skip "no munge user (the munge package makes it)"

# Seconds left, at least 1 (timeout 0 would wait for ever).
left() { echo $((SECONDS < limit ? limit - SECONDS : 1)); }
die() {
  echo "FAIL: $*" >&2
  exit 1
}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zorv-slurm.XXXXXX")
runuser_pid="" ctld_pid="" slurmd_pid="" child=""

# Polls until the process is gone, TERM first, KILL after a few seconds.
stop() {
  local pid=$1 i
  [[ -n $pid ]] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

cleanup() {
  local rc=$?
  trap - EXIT INT TERM HUP
  # A command cut short by a signal: timeout passes it on to everything it started.
  stop "$child"
  if [[ -n $ctld_pid ]] && kill -0 "$ctld_pid" 2>/dev/null; then
    # Jobs still running would outlive slurmd.
    timeout 5 scancel --quiet --partition=zorvtest 2>/dev/null || true
  fi
  stop "$slurmd_pid"
  stop "$ctld_pid"
  # munged runs under runuser: stop the daemon itself, by the id it wrote.
  if [[ -f $tmp/munge/munged.pid ]]; then
    local munged_pid
    munged_pid=$(cat "$tmp/munge/munged.pid" 2>/dev/null || true)
    if [[ $munged_pid =~ ^[0-9]+$ ]]; then stop "$munged_pid"; fi
  fi
  stop "$runuser_pid"
  local pid
  for pid in $child $slurmd_pid $ctld_pid $runuser_pid; do wait "$pid" 2>/dev/null || true; done
  if ((rc != 0 && rc != 77)); then
    for log in "$tmp"/log/*.log "$tmp"/out*/logs/*.log; do
      [[ -f $log ]] || continue
      echo "--- $log"
      tail -n 30 "$log"
    done
  fi
  rm -rf -- "$tmp"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Runs a command within the time left, in the background so that a signal ends the test at once.
bounded() {
  local rc=0
  timeout "$(left)" "$@" &
  child=$!
  wait "$child" || rc=$?
  child=""
  return "$rc"
}

# Ports nobody listens on, below the range the system hands out for outgoing connections.
free_port() {
  local p i
  for ((i = 0; i < 100; i++)); do
    p=$((20000 + RANDOM % 12000))
    if ! (: </dev/tcp/127.0.0.1/$p) 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  die "no free port found"
}
ctld_port=$(free_port)
slurmd_port=$(free_port)
while [[ $slurmd_port == "$ctld_port" ]]; do slurmd_port=$(free_port); done

host=$(hostname -s)
# The munge user must reach its own folders; the key folder is its alone, the socket's open to all.
chmod 755 "$tmp"
mkdir -p "$tmp/munge" "$tmp/run" "$tmp/state" "$tmp/spool" "$tmp/log"
chown munge:munge "$tmp/munge" "$tmp/run"
chmod 700 "$tmp/munge"
chmod 755 "$tmp/run"
runuser -u munge -- mungekey --create --keyfile="$tmp/munge/munge.key" >/dev/null
socket=$tmp/run/munge.socket
runuser -u munge -- munged --foreground --socket="$socket" --key-file="$tmp/munge/munge.key" \
  --pid-file="$tmp/munge/munged.pid" --log-file="$tmp/log/munged.log" --seed-file="$tmp/munge/munged.seed" \
  >"$tmp/log/munged.out" 2>&1 &
runuser_pid=$!

cat >"$tmp/slurm.conf" <<EOF
ClusterName=zorvtest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/log/slurmctld.log
SlurmdLogFile=$tmp/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
MailProg=/bin/true
# slurmd on the loopback address only; slurmctld takes every address, behind the test's own munge key.
CommunicationParameters=NoInAddrAny
ReturnToService=2
SlurmdParameters=config_overrides
NodeName=$host NodeAddr=127.0.0.1 CPUs=$slices State=UNKNOWN
PartitionName=zorvtest Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
# Every Slurm command of this test, and of the script it runs, talks to this cluster only, with
# nothing of a surrounding job or of the caller's sbatch defaults.
for var in "${!SLURM_@}" "${!SBATCH_@}"; do unset "$var"; done
export SLURM_CONF=$tmp/slurm.conf

for ((i = 0; i < 100; i++)); do
  [[ -S $socket ]] && break
  kill -0 "$runuser_pid" 2>/dev/null || die "munged did not start"
  sleep 0.1
done
[[ -S $socket ]] || die "munged made no socket within 10 s"

slurmctld -D -f "$SLURM_CONF" >"$tmp/log/slurmctld.out" 2>&1 &
ctld_pid=$!
slurmd -D -f "$SLURM_CONF" >"$tmp/log/slurmd.out" 2>&1 &
slurmd_pid=$!

# The node is up once it reports idle.
state=""
while ((SECONDS < 40)); do
  kill -0 "$ctld_pid" 2>/dev/null || die "slurmctld ended: $(tail -n 5 "$tmp/log/slurmctld.out")"
  kill -0 "$slurmd_pid" 2>/dev/null || die "slurmd ended: $(tail -n 5 "$tmp/log/slurmd.out")"
  state=$(timeout 5 sinfo -h -n "$host" -o %T 2>/dev/null || true)
  [[ $state == idle ]] && break
  sleep 0.5
done
[[ $state == idle ]] || die "the node did not come up (state '$state')"
echo "cluster up in ${SECONDS} s: slurmctld on port $ctld_port, slurmd on $slurmd_port"

bounded "$zorv" explore --sessions "$sessions" --seconds "$seconds" --seed "$seed" --jobs "$slices" --json \
  --out "$tmp/local" >"$tmp/local.json" || true
[[ -s $tmp/local.json ]] || die "the local run printed no summary"

rc=0
bounded "$explore_slurm" --sessions "$sessions" --seconds "$seconds" --seed "$seed" \
  --slices "$slices" --out "$tmp/out" --zorv "$zorv" --partition zorvtest --wait || rc=$?
((rc != 124)) || die "the array and its merge did not finish within ${limit} s"
for ((k = 0; k < slices; k++)); do
  [[ -f $tmp/out/shard-$k/results.json ]] || die "slice $k wrote no results"
done
"$cmake" -DMERGED="$tmp/out/summary.json" -DLOCAL="$tmp/local.json" -P "$same_summary" ||
  die "the merged summary is not the local run's"
echo "explore-slurm.sh ended with code $rc; merged summary equals the local run (${SECONDS} s)"

if [[ $mode == faults ]]; then
  rc=0
  bounded "$explore_slurm" --sessions "$sessions" --seconds "$seconds" --seed "$seed" --slices "$slices" \
    --out "$tmp/out" --zorv "$zorv" --wait >"$tmp/again.txt" 2>&1 || rc=$?
  ((rc == 2)) || die "a folder holding a run was taken (code $rc): $(cat "$tmp/again.txt")"
  grep -q "is not empty" "$tmp/again.txt" || die "no reason given for refusing the folder: $(cat "$tmp/again.txt")"
  [[ -z $(squeue -h -o %A) ]] || die "jobs were submitted into a folder holding a run"
  rc=0
  bounded env ZORV_FAKE_FAIL_SLICE=2 "$explore_slurm" --sessions "$sessions" --seconds "$seconds" \
    --seed "$seed" --slices "$slices" --out "$tmp/out-failing" --zorv "$zorv" --wait \
    >"$tmp/failing.txt" 2>&1 || rc=$?
  ((rc != 124)) || die "a failed slice left the merge waiting past ${limit} s"
  ((rc == 3)) || die "a failed slice ended the script with code $rc, not 3: $(cat "$tmp/failing.txt")"
  grep -q "slices 2 of 4 wrote no results" "$tmp/failing.txt" || die "the merge did not name slice 2: $(cat "$tmp/failing.txt")"
  [[ ! -e $tmp/out-failing/summary.json ]] || die "a summary was written without slice 2"
  echo "a failed slice: code 3 and slice 2 named (${SECONDS} s)"
fi
