#!/bin/sh
# Runs a test program (the arguments after the first) as every test runs, whatever the
# caller's session holds: on SDL's dummy drivers, in the home folder named first, and
# with nothing of a desktop (an X or Wayland display, a session bus, a sound server, the
# XDG folders) nor any of the program's own settings. A test that needs a display or a
# sound server starts one of its own and names it to the program it runs.
home=$1
shift
mkdir -p "$home"
exec env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u XDG_RUNTIME_DIR \
  -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_DIRS -u XDG_DATA_DIRS \
  -u DBUS_SESSION_BUS_ADDRESS -u PULSE_SERVER -u PULSE_RUNTIME_PATH -u PIPEWIRE_REMOTE \
  -u QUILLOMAR_REGISTRY -u QUILLOMAR_USER_DIR -u QUILLOMAR_DEVICE_ROOT -u QUILLOMAR_SCRIPT \
  -u QUILLOMAR_SCRIPT_PACE -u QUILLOMAR_TRACE -u QUILLOMAR_RECORD -u QUILLOMAR_AUDIO_TAP \
  -u QUILLOMAR_DRIVER -u QUILLOMAR_STOP_AT -u QUILLOMAR_WAKELET_POLL_MS \
  HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@"
