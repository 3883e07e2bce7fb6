#!/usr/bin/env bash
# The README's Slurm array job on a real Slurm: a cluster of one node on this machine (munged,
# slurmctld and slurmd, each with its configuration, state, socket and logs in a temporary folder
# and its ports on the loopback), the README's scenes.sh and scene-task.sh submitted as typed over
# three generated scenes, every task's results held to those of a direct run of the session, and
# a task whose write fails once (the retry status) tried again and then done. Every daemon is
# stopped at the end, when the test fails too.
#   array_job_test.sh ZANDREL README
# Skipped (status 77) when not run as root: the daemons need it.
set -euo pipefail

zandrel=$(realpath "$1")
readme=$(realpath "$2")
scenes=3
# Bounds on the waits, in seconds: the whole test takes some ten on two cores.
start_bound=30
job_bound=90

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the Slurm daemons run as root"
  exit 77
fi

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The packages come with the set-up (scripts/dev.sh); a machine without them gets them here.
missing=()
for package in slurm-wlm munge; do
  case "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)" in
    *"install ok installed"*) ;;
    *) missing+=("$package") ;;
  esac
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
for tool in munged mungekey slurmctld slurmd sbatch squeue scontrol sinfo scancel gdal_translate python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

work=$(mktemp -d /tmp/zandrel-slurm-test.XXXXXX)
# munged wants every folder above its socket searchable by all.
chmod 755 "$work"
pids=()
job=""

# Whether a process still runs (a zombie, ended and waiting to be reaped, does not).
running() {
  local state
  state=$( { awk '{ print $3 }' "/proc/$1/stat"; } 2>/dev/null || true)
  [ -n "$state" ] && [ "$state" != Z ]
}

# The step daemons that this cluster's slurmd started (they carry its configuration's path in
# their environment): they finish a task after the queue shows it done.
cluster_steps() {
  local folder environment
  for folder in /proc/[0-9]*; do
    [ "$( { cat "$folder/comm"; } 2>/dev/null || true)" = slurmstepd ] || continue
    environment=$( { tr '\0' '\n' <"$folder/environ"; } 2>/dev/null || true)
    [[ $environment == *"SLURM_CONF=$work/slurm.conf"* ]] && echo "${folder#/proc/}"
  done
  return 0
}

# Waits up to ten seconds for the processes to end; kills those left and says so.
stop_within_bound() {
  local pid alive
  for _ in $(seq 100); do
    alive=0
    for pid in "$@"; do running "$pid" && alive=1; done
    [ $alive -eq 0 ] && return 0
    sleep 0.1
  done
  for pid in "$@"; do
    if running "$pid"; then
      kill -KILL "$pid" 2>/dev/null || true
      echo "process $pid did not stop: killed" >&2
    fi
  done
  return 1
}

stop_everything() {
  local status=$?
  trap - EXIT
  if [ -n "$job" ]; then scancel "$job" 2>/dev/null || true; fi
  local steps
  steps=$(cluster_steps)
  # shellcheck disable=SC2086
  [ -z "$steps" ] || stop_within_bound $steps || status=1
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  stop_within_bound "${pids[@]}" || status=1
  steps=$(cluster_steps)
  if [ -n "$steps" ]; then
    # shellcheck disable=SC2086
    kill -TERM $steps 2>/dev/null || true
    # shellcheck disable=SC2086
    stop_within_bound $steps || status=1
  fi
  wait 2>/dev/null || true
  if [ $status -ne 0 ]; then
    for log in "$work"/*.log; do
      [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; } >&2
    done
  fi
  rm -rf "$work"
  exit $status
}
trap stop_everything EXIT
# A test stopped from outside (ctest's time-out, Ctrl+C) stops the daemons too.
trap 'exit 130' INT TERM HUP

# --- The README's files ------------------------------------------------------------------------
# The indented blocks of its section "Many scenes", as "NUMBER<tab>LINE".
awk '
  /^## / { inSection = ($0 == "## Many scenes"); inBlock = 0; next }
  !inSection { next }
  /^    / { if (!inBlock) blocks++; inBlock = 1; print blocks "\t" substr($0, 5); next }
  /^$/ { next }
  { inBlock = 0 }
' "$readme" >"$work/blocks.tsv"
# The first block with a line that holds TEXT.
block_with() {
  local number
  number=$(awk -F'\t' -v text="$1" 'index($0, text) { print $1; exit }' "$work/blocks.tsv")
  [ -n "$number" ] || fail "the README's section has no block with '$1'"
  awk -F'\t' -v number="$number" '$1 == number { sub(/^[0-9]+\t/, ""); print }' "$work/blocks.tsv"
}
mkdir -p "$work/job"
block_with "dump " >"$work/job/enhance.txt"
block_with "# scene-task.sh N" >"$work/job/scene-task.sh"
block_with "#SBATCH --job-name" >"$work/job/scenes.sh"
submit=$(block_with "sbatch ")
[[ $submit == sbatch* ]] || fail "the submitting command is not an sbatch line: $submit"

# --- Three scenes of seven bands, each a part of the demonstration scene, placed apart --------
"$zandrel" --write-demo "$work/demo"
{
  echo '<VRTDataset rasterXSize="2048" rasterYSize="2048">'
  for band in 1 2 3 4 5 6 7; do
    echo "  <VRTRasterBand dataType=\"Byte\" band=\"$band\" subClass=\"VRTRawRasterBand\">"
    echo "    <SourceFilename relativeToVRT=\"1\">band$band.raw</SourceFilename>"
    echo "    <ImageOffset>0</ImageOffset><PixelOffset>1</PixelOffset><LineOffset>2048</LineOffset>"
    echo "  </VRTRasterBand>"
  done
  echo '</VRTDataset>'
} >"$work/demo/demo.vrt"
: >"$work/job/scenes.txt"
for k in $(seq "$scenes"); do
  mkdir -p "$work/job/scenes/path$k"
  left=$((500000 + 20000 * k))
  gdal_translate -q -srcwin $((300 * k)) $((200 * k)) 400 400 -a_srs EPSG:32633 \
    -a_ullr "$left" 4100000 $((left + 12000)) 4088000 -co COMPRESS=DEFLATE \
    "$work/demo/demo.vrt" "$work/job/scenes/path$k/scene$k.tif"
  echo "scenes/path$k/scene$k.tif" >>"$work/job/scenes.txt"
done

# The session on each scene alone, for comparison.
for k in $(seq "$scenes"); do
  mkdir -p "$work/direct/$k"
  (cd "$work/direct/$k" &&
    "$zandrel" --settings none --script "$work/job/enhance.txt" --scene "$work/job/scenes/path$k/scene$k.tif" \
      >session.log) || fail "the direct run of scene $k failed"
done
dumps=$(awk '$1 == "dump" { print $NF }' "$work/job/enhance.txt")
[ -n "$dumps" ] || fail "the session script writes nothing"

# --- The cluster -------------------------------------------------------------------------------
read -r controller_port node_port < <(python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in sockets])')
host=$(hostname -s)
mungekey --create --keyfile="$work/munge.key"
munged -F --socket="$work/munge.socket" --key-file="$work/munge.key" --pid-file="$work/munged.pid" \
  --log-file="$work/munged.log" --seed-file="$work/munged.seed" </dev/null >/dev/null 2>&1 &
pids+=($!)
mkdir -p "$work/state" "$work/spool"
cat >"$work/slurm.conf" <<CONF
ClusterName=zandreltest
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$controller_port
SlurmdPort=$node_port
AuthType=auth/munge
AuthInfo=socket=$work/munge.socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
SwitchType=switch/none
MailProg=/bin/true
NodeName=zandrel NodeHostname=$host NodeAddr=127.0.0.1 CPUs=2 RealMemory=2048 State=UNKNOWN
PartitionName=test Nodes=zandrel Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$work/slurm.conf"
for _ in $(seq $((start_bound * 10))); do [ -S "$work/munge.socket" ] && break; sleep 0.1; done
[ -S "$work/munge.socket" ] || fail "munged did not start"
slurmctld -D -i </dev/null >"$work/slurmctld.out.log" 2>&1 &
pids+=($!)
slurmd -D -N zandrel </dev/null >"$work/slurmd.out.log" 2>&1 &
pids+=($!)
state=""
for _ in $(seq $((start_bound * 10))); do
  state=$(sinfo -h -n zandrel -o %t 2>/dev/null || true)
  [ "$state" = idle ] && break
  sleep 0.1
done
[ "$state" = idle ] || fail "the node did not come up (state '$state')"

# --- The array job -----------------------------------------------------------------------------
# Task 2's thermal band cannot be written at first: a folder holds its name, and goes once the
# program has tried (a disk that was full for a moment). The program itself runs, from a stand-in
# first on the path that takes the folder away after it.
mkdir -p "$work/job/results/2/thermal.tif" "$work/bin"
printf '#!/bin/bash\n"%s" "$@"\nstatus=$?\nrmdir thermal.tif 2>/dev/null\nexit $status\n' "$zandrel" >"$work/bin/zandrel"
chmod +x "$work/bin/zandrel"
submitted=$(cd "$work/job" && PATH="$work/bin:$PATH" RETRY_DELAY=1 bash -c "$submit")
job=$(awk '/^Submitted batch job/ { print $4 }' <<<"$submitted")
[ -n "$job" ] || fail "sbatch said: $submitted"
for _ in $(seq $((job_bound * 5))); do
  queued=$(squeue -h -j "$job" 2>/dev/null || true)
  [ -z "$queued" ] && break
  sleep 0.2
done
[ -z "$queued" ] || fail "the job did not finish within $job_bound s: $queued"

states=$(scontrol -o show job "$job")
for k in $(seq "$scenes"); do
  line=$(grep -E "ArrayTaskId=$k( |$)" <<<"$states" || true)
  [[ $line == *JobState=COMPLETED* && $line == *ExitCode=0:0* ]] || fail "task $k did not complete: $line"
  for file in session.log $dumps; do
    cmp -s "$work/job/results/$k/$file" "$work/direct/$k/$file" || fail "task $k: $file differs from a direct run"
  done
done
grep -q "fileName=scene2.tif" "$work/job/results/2/session.log" || fail "task 2 did not run on line 2's scene"
said=$(cat "$work/job/slurm-${job}_2.out")
expected="$work/job/enhance.txt:7: cannot write thermal.tif: Is a directory
task 2: try 1 failed with status 1"
[ "$said" = "$expected" ] || fail "task 2 said '$said', not that its first try failed and it was tried again"
for k in 1 3; do
  [ ! -s "$work/job/slurm-${job}_$k.out" ] || fail "task $k said: $(cat "$work/job/slurm-${job}_$k.out")"
done
echo "the README's array job ran its $scenes tasks on Slurm; task 2 was tried again after status 1"
