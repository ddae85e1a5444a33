# Sourced by the benchmark scripts: /proc figures summed over a process and all its descendants.
#   tree_kib <file under /proc/PID> <field> <pid>...      e.g. tree_kib status VmRSS "$pid"
#   tree_cpu_ticks <pid>...                                user plus system time, in clock ticks
#   tree_pids <pid>...                                     the processes and all their descendants
#   process_cpu_ticks <pid>                                user plus system time of one process
tree_kib() {
  local file=$1 field=$2 total=0 pid kids
  shift 2
  for pid in "$@"; do
    if [ -r "/proc/$pid/$file" ]; then
      total=$(( total + $(awk -v f="$field:" '$1 == f { v = $2 } END { print v + 0 }' "/proc/$pid/$file" 2>/dev/null || echo 0) ))
    fi
    kids=$(pgrep -P "$pid" || true)
    [ -n "$kids" ] && total=$(( total + $(tree_kib "$file" "$field" $kids) ))
  done
  echo $total
}

process_cpu_ticks() {
  # The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
  local ticks
  ticks=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }')
  echo "${ticks:-0}"
}

tree_cpu_ticks() {
  local total=0 pid
  for pid in $(tree_pids "$@"); do
    total=$(( total + $(process_cpu_ticks "$pid") ))
  done
  echo $total
}

tree_pids() {
  local pid kids
  for pid in "$@"; do
    echo "$pid"
    kids=$(pgrep -P "$pid" || true)
    [ -n "$kids" ] && tree_pids $kids
  done
  return 0
}
