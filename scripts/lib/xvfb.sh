# Sourced by the scripts that need a virtual X server or an accessibility
# bus of their own. Bash.

# Starts Xvfb on a free display (which -displayfd picks and reports), with
# its log in WORK/xvfb.log; sets xvfb_pid and exports DISPLAY. The server
# does not reset when its last client leaves (-noreset): a desktop's server
# never does, and after a reset the next program to connect waits for the
# server to set itself up again.
start_xvfb() {
  local work=$1
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb reported no display"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Starts a session bus and the accessibility bus, with its log in
# WORK/atspi.log, and waits until the registry daemon answers: it starts on
# its first call, and a program that finds no registry never shows on the
# bus. Sets DBUS_SESSION_BUS_PID and atspi_pid.
start_accessibility_bus() {
  local work=$1 address=""
  eval "$(dbus-launch --sh-syntax)"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
  atspi_pid=$!
  for _ in $(seq 100); do
    address=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress 2>/dev/null | sed -n 's/.*string "\(.*\)"/\1/p')
    [ -n "$address" ] && dbus-send --bus="$address" --print-reply \
      --dest=org.a11y.atspi.Registry /org/freedesktop/DBus org.freedesktop.DBus.Peer.Ping \
      >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the accessibility bus did not come up"; cat "$work/atspi.log"; return 1
}
