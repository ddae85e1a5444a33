#!/usr/bin/env bash
# The real program quit by Ctrl+C (SIGINT) or a termination request (SIGTERM) at moments spread from
# 0.05 s to 8 s after it started (log-spaced, so every stage of the start is hit: libraries still
# loading, the windows being made, the setup, the loop running), while a GTK form holds the
# accessibility focus: every run ends with 0, with no GTK CRITICAL, no assertion and no core. A run
# still there 3 s after its signal hangs: the quit may spend up to 2 s finishing a save, and on a
# loaded machine tearing down the web processes alone has taken just over 1 s. Run by run_desktop.sh:
#   quit_by_signal.sh --out <folder> --compositor-pid <pid> <program> <form app>
set -uo pipefail
out=$2; program=$5; form_app=$6
rounds=20
# The accessibility bridge is on, as on a desktop: the form and the program both speak AT-SPI.
unset NO_AT_BRIDGE
"$form_app" entry "$out/entry.txt" >"$out/form.log" 2>&1 &
form=$!
for _ in $(seq 1 500); do [ -s "$out/entry.txt" ] && break; sleep 0.02; done
failures=0
for i in $(seq 0 $((rounds - 1))); do
  delay=$(awk -v i="$i" -v n="$rounds" 'BEGIN { printf "%.3f", 0.05 * exp(log(8 / 0.05) * i / (n - 1)) }')
  signal=$([ $((i % 2)) -eq 0 ] && echo INT || echo TERM)
  log="$out/run-$i.log"
  "$program" >"$log" 2>&1 &
  pid=$!
  # The moments count from the program's first instruction, where its launcher takes the stop
  # signals (SigBlk holds SIGINT and SIGTERM, 0x4002): a signal before it meets another program.
  until [ $(( 0x$(awk '/^SigBlk/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0) & 0x4002 )) -eq $((0x4002)) ]; do
    kill -0 "$pid" 2>/dev/null || break
  done
  sleep "$delay"
  kill -s "$signal" "$pid"
  signalled=$(date +%s%N)
  while kill -0 "$pid" 2>/dev/null && [ $(( ($(date +%s%N) - signalled) / 1000000 )) -lt 3000 ]; do sleep 0.01; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL run $i: SIG$signal at ${delay} s: still running 3 s later"
    kill -s KILL "$pid"
    wait "$pid" 2>/dev/null
    failures=$((failures + 1))
    continue
  fi
  wait "$pid"
  code=$?
  took=$(( ($(date +%s%N) - signalled) / 1000000 ))
  # WebKit's web process, cut off by the quit while it is still joining the accessibility bus
  # (about 1.5 to 2 s in), finds that bus's connection closed under it and says so (about one
  # quit in 250 on a loaded machine, with or without the program's own accessibility wake). The
  # program runs no code there; those two lines are shown, not counted.
  web_bus_closed='^\(WebKitWebProcess:[0-9]+\): GLib-(GIO-CRITICAL \*\*: [0-9:.]+: Error while sending AddMatch\(\) message: The connection is closed|GObject-CRITICAL \*\*: [0-9:.]+: g_object_ref: assertion .G_IS_OBJECT \(object\). failed)$'
  grep -E "$web_bus_closed" "$log" | sed "s/^/note run $i: /"
  problems=$(grep -E "CRITICAL|[Aa]ssertion|core dumped" "$log" | grep -vE "$web_bus_closed" | head -3)
  if [ "$code" -ne 0 ] || [ -n "$problems" ]; then
    echo "FAIL run $i: SIG$signal at ${delay} s: exit $code after ${took} ms ${problems}"
    failures=$((failures + 1))
  else
    echo "ok run $i: SIG$signal at ${delay} s: exit 0 within ${took} ms"
  fi
done
kill "$form" 2>/dev/null
wait "$form" 2>/dev/null
echo "$failures of $rounds quits failed"
[ "$failures" -eq 0 ]
