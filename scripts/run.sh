#!/usr/bin/env bash
# Builds, writes the demo data set into demo/ and opens the editor on it.
#   scripts/run.sh            the full editor (tessarol)
#   scripts/run.sh quelmont   the static-only editor
# With no display, the window is shown headless, the data set is loaded, a tile
# with a patched picture is selected and a screenshot is saved; its path is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

program="${1:-tessarol}"
case "$program" in
  tessarol|quelmont) ;;
  *) echo "usage: scripts/run.sh [tessarol|quelmont]" >&2; exit 2 ;;
esac

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tessarol-cli "$program"

build="$root/build/default"
"$build/programs/tessarol-cli/tessarol-cli" sample "$root/demo" --force

cd "$root/demo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: showing the window headless and saving a screenshot." >&2
  QT_QPA_PLATFORM=offscreen "$build/programs/$program/$program" --screenshot "$root/demo/screenshot.png"
else
  exec "$build/programs/$program/$program"
fi
