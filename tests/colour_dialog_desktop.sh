#!/usr/bin/env bash
# A swatch's colour dialog, opened and cancelled under the GTK platform theme that many desktops
# set, leaves the player's configuration as it was: GTK's own colour chooser, which that theme
# would put in place of the toolkit's dialog, writes its colours into ~/.config/dconf/user. Runs
# the Qt test of the colour dialog on a virtual X display of its own, in a session bus of its own
# (where the desktop's settings service starts on demand), with a fresh home folder, and then
# looks at that home folder. Without the GTK theme plugin, Xvfb or dbus-run-session it is
# skipped (status 77). Usage: colour_dialog_desktop.sh UI_TESTS QT_PLATFORMTHEMES_FOLDER
set -euo pipefail
ui_tests="$1"
themes="$2"
for needed in Xvfb dbus-run-session; do
  if ! command -v "$needed" >/dev/null; then
    echo "skipped: $needed is not installed" >&2
    exit 77
  fi
done
if [ ! -f "$themes/libqgtk3.so" ]; then
  echo "skipped: no GTK platform theme in $themes (Debian package qt6-gtk-platformtheme)" >&2
  exit 77
fi
scratch="$(mktemp -d "${TMPDIR:-/tmp}/zorvia-colour-dialog.XXXXXX")"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

mkdir -m 700 "$scratch/home" "$scratch/runtime"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 \
  </dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
[ -s "$scratch/display" ] || { echo "Xvfb did not start" >&2; exit 1; }

# The bus's daemon, started as root, says that it cannot raise its file limit: left out.
status=0
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u DBUS_SESSION_BUS_ADDRESS \
  HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" DISPLAY=":$(head -n1 "$scratch/display")" \
  QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 \
  timeout 60 dbus-run-session -- "$ui_tests" --gtest_filter='QtPrompts.ColourDialog*' \
  --gtest_brief=1 >"$scratch/output" 2>&1 || status=$?
grep -v 'Failed to set fd limit' "$scratch/output" || true
if ((status != 0)); then
  echo "The colour dialog's test failed (status $status)" >&2
  exit 1
fi

left="$(cd "$scratch/home" && find . -mindepth 1 | sort)"
if [ -n "$left" ]; then
  echo "The colour dialog left this in the home folder:" >&2
  echo "$left" >&2
  exit 1
fi
echo "The home folder is as it was."
