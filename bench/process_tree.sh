# Sourced by the benchmark scripts: /proc figures summed over a process and all its descendants.
#   tree_kib <file under /proc/PID> <field> <pid>...      e.g. tree_kib status VmRSS "$pid"
#   tree_cpu_ticks <pid>...                                user plus system time, in clock ticks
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

tree_cpu_ticks() {
  local total=0 pid kids
  for pid in "$@"; do
    # The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    if [ -r "/proc/$pid/stat" ]; then
      total=$(( total + $(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | awk '{ print $12 + $13 }' || echo 0) ))
    fi
    kids=$(pgrep -P "$pid" || true)
    [ -n "$kids" ] && total=$(( total + $(tree_cpu_ticks $kids) ))
  done
  echo $total
}
