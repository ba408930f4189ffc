#!/usr/bin/env bash
# The README's first command: installs what it needs, builds, generates the demo catalogue, serves
# it over HTTPS on 127.0.0.1 with the demo CA and runs the demo driver on a fresh root
# (build/<compiler>/demo/root). Exits with the driver's code: 0 when every step went as expected.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
COMPILER=${COMPILER:-gcc}
BUILD=build/$COMPILER
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
if [ "$COMPILER" = clang ]; then CC_PAIR=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang); else CC_PAIR=(-DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc); fi
# A build folder configured before keeps its compiler (naming it again would rebuild everything).
if [ -f "$BUILD/CMakeCache.txt" ]; then CC_PAIR=(); fi
cmake -S . -B "$BUILD" -G Ninja "${CC_PAIR[@]}" "${LAUNCHER[@]}" >/dev/null
# The demo data first: its update key is built into the program, as a shipped program has the
# publisher's (the same key again changes nothing).
cmake --build "$BUILD" -j "$(nproc)" --target veltrane_demo_data
cmake -S . -B "$BUILD" -DVELTRANE_UPDATE_PUBLIC_KEY="$(cat "$BUILD/demo/data/update_key.txt")" >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target veltrane serve_folder veltrane_demo veltrane_demo_data

DEMO=$PWD/$BUILD/demo  # absolute: the program and the driver run with paths of their own
DATA=$DEMO/data
ROOT=$DEMO/root
rm -rf "$ROOT" "$DEMO/server"
mkdir -p "$ROOT" "$DEMO/server"
CONTROL=$DEMO/server/control
OUTPUT=$DEMO/server/output.txt
mkfifo "$CONTROL"
"$BUILD/tools/serve_folder" "$DATA/gen1" "$DATA/server.pem" "$DATA/server.key" <"$CONTROL" >"$OUTPUT" 2>&1 &
SERVER=$!
exec 7>"$CONTROL"  # keeps the server's input open between the driver's commands
# The driver stops the server itself; a stop sent to a server already gone must not end the script.
trap '(echo stop >&7) 2>/dev/null || true; exec 7>&-; wait "$SERVER" 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q '^port ' "$OUTPUT" 2>/dev/null && break; sleep 0.05; done
PORT=$(awk '/^port /{print $2}' "$OUTPUT")
[ -n "$PORT" ] || { echo "The folder server did not start:"; cat "$OUTPUT"; exit 1; }

# With a display the window is left open on the demo catalogue at the end, until the user closes
# it; VELTRANE_DEMO_CLOSE=1 (the test script under Xvfb) ends the demo without it.
KEEP_OPEN=()
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${VELTRANE_DEMO_CLOSE:-0}" != 1 ]; then KEEP_OPEN=(--keep-open 1); fi

set +e
# The display's authority file goes along (xvfb-run makes one of its own): without it the X server
# refuses the program and the window steps fail saying so.
env -i PATH=/usr/bin:/bin HOME="$HOME" DISPLAY="${DISPLAY:-}" WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-}" \
  XAUTHORITY="${XAUTHORITY:-}" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-}" \
  VELTRANE_ROOT="$ROOT" VELTRANE_SERVER="https://127.0.0.1:$PORT" VELTRANE_CA_FILE="$DATA/ca.pem" \
  "$BUILD/tools/demo/veltrane_demo" --program "$BUILD/app/veltrane" --data "$DATA" --root "$ROOT" \
  --control "$CONTROL" --server-output "$OUTPUT" "${KEEP_OPEN[@]}"
STATUS=$?
set -e
exit $STATUS
