# Sourced by the scripts that play the game on a real X server. Set `display` (":N")
# before calling start_x.
#   start_x [SIZE]       an Xvfb on $display (SIZE, default 640x480x24) with openbox on it
#   stop_x               ends both
#   wait_exit PID TENTHS waits up to TENTHS tenths of a second for PID (a child of the
#                        calling shell) to end; sets exit_status to its status, or to
#                        "timeout" once it has been killed
xpids=()

start_x() {
  Xvfb "$display" -screen 0 "${1:-640x480x24}" -nolisten tcp 2>/dev/null &
  xpids+=($!)
  for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
  DISPLAY=$display openbox >/dev/null 2>&1 &
  xpids+=($!)
  sleep 0.5
}

stop_x() {
  for p in "${xpids[@]}"; do kill "$p" 2>/dev/null; done
  wait "${xpids[@]}" 2>/dev/null
  xpids=()
}

wait_exit() {
  exit_status=timeout
  for _ in $(seq "$2"); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      exit_status=$?
      return
    fi
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null
}
