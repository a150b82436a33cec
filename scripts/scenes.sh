#!/usr/bin/env bash
# The scene table: renders the editor in a fixed set of scenes (2D and 3D, 320x240 to 5120x2880 and an odd size,
# fills, blends, received lanes, hover windows, the preset manager; every scene with a short test signal played
# through, so spectra are drawn) as OUT/<scene>.png with build/release/host/varomindel-host render-editor, then,
# given BASE, compares OUT with BASE pixel for pixel: exit status 1 and one line per differing scene (differing
# pixels, their bounding box).
#   bash scripts/scenes.sh [-j JOBS] OUT [BASE]       (JOBS scenes at once, 3 by default)
# Build first (the release build): cmake --build build/release -j 3 --target varomindel-host scene-check
set -euo pipefail
cd "$(dirname "$0")/.."

jobs_at_once=3
if [ "${1:-}" = "-j" ]; then
  jobs_at_once=$2
  shift 2
fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: bash scripts/scenes.sh [-j JOBS] OUT [BASE]" >&2
  exit 2
fi
out=$1
base=${2:-}
host=build/release/host/varomindel-host
check=build/release/tools/scene-check
for tool in "$host" "$check"; do
  [ -x "$tool" ] || { echo "scenes.sh: $tool is missing; build it first (see the top of this script)" >&2; exit 2; }
done

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The plug-in's data folder (where each instance writes its factory presets) is a scratch one per scene.
export VAROMINDEL_APPDATA="$work/appdata"
"$check" signal "$work/signal.wav"
# An instance that sends on channel 5 and receives it in its slots shows its own audio as received lanes: the only
# way one render-editor process has to draw them. A host cannot choose the send channel; a restored state can.
"$host" save-state --set "Channel send=5" --out "$work/send5.bin" > /dev/null
printf 'move 563 333\nframes 2\n' > "$work/hover-handle.txt"   # the BAND handle at 1024x600
printf 'move 58 34\nframes 2\n' > "$work/hover-label.txt"      # the first received lane's label at 1024x600
printf 'move 58 307\nframes 2\n' > "$work/hover-own-label.txt" # the own lane's label under the received ones
# The BAND's window: its lock clicked, then pinned by a right click on the handle; it stays when the mouse leaves.
printf '%s\n' 'move 563 333' 'frames 2' 'move 591 273' 'press 591 273' 'release 591 273' 'move 563 333' 'frames 1' \
  'press 563 333 right' 'release 563 333' 'move 300 150' 'frames 2' > "$work/locked-pinned.txt"
# The preset manager opened by its button, on the factory bank with a slot and a preset selected.
printf '%s\n' 'press 191 476' 'release 191 476' 'press 133 43' 'release 133 43' 'press 110 111' 'release 110 111' \
  'press 330 143' 'release 330 143' 'frames 2' > "$work/factory-presets.txt"

filters=(--filter "type=LOW CUT,freq=80,order=4" --filter "type=BAND,freq=1000,gain=-9,q=2"
         --filter "type=HIGH SHELF,freq=8000,gain=4")
three_d=(--set "3d mode=1")
turned=(--set "3d mode=1" --set "Rotation X spec=20" --set "Rotation Y spec=335")
received=(--state "$work/send5.bin" --set "Channel receive=5" --set "Channel receive 2=5" --set "Parallel on/off=1")

failed="$work/failed"
render() {
  local name=$1
  shift
  mkdir -p "$VAROMINDEL_APPDATA/$name"
  if ! VAROMINDEL_APPDATA="$VAROMINDEL_APPDATA/$name" "$host" render-editor --out "$out/$name.png" \
      --in "$work/signal.wav" "${filters[@]}" "$@" > "$work/$name.log" 2>&1; then
    echo "scene $name failed:" >&2
    cat "$work/$name.log" >&2
    touch "$failed"
  fi
}
scene() {
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do wait -n || true; done
  render "$@" &
}

for size in 320x240 1024x600 1920x1080 5120x2880 1277x731; do
  scene "2d-$size" --size "$size"
  scene "3d-$size" --size "$size" "${three_d[@]}"
done
scene 3d-turned-1024x600 --size 1024x600 "${turned[@]}"
scene 3d-turned-1920x1080 --size 1920x1080 "${turned[@]}"
scene 2d-unfilled --size 1024x600 --set "Filled on/off=0"
scene 3d-unfilled --size 1024x600 "${three_d[@]}" --set "Filled on/off=0"
scene 2d-blend-type2 --size 1024x600 --set "Blend=-0.6" --set "Blend Method=TYPE 2"
scene 2d-blend-type5 --size 1024x600 --set "Blend=0.7" --set "Blend Method=TYPE 5"
scene 3d-blend-type3 --size 1024x600 "${turned[@]}" --set "Blend=0.5" --set "Blend Method=TYPE 3"
scene 2d-two-channels --size 1024x600 --set "2 channels on/off=1" --set "Hide SC on/off=0"
scene 2d-received --size 1024x600 "${received[@]}"
scene 2d-received-1920x1080 --size 1920x1080 "${received[@]}" --set "Hide SC on/off=0"
scene 2d-received-overlaid --size 1024x600 "${received[@]}" --set "Parallel on/off=0" --set "Extern fill=0"
scene 3d-received --size 1024x600 "${received[@]}" "${turned[@]}"
scene 2d-analyser-alone --size 1024x600 --display-mode 2
scene 2d-hover-handle --size 1024x600 --events "$work/hover-handle.txt"
scene 2d-hover-lane-label --size 1024x600 "${received[@]}" --events "$work/hover-label.txt"
scene 2d-hover-own-lane-label --size 1024x600 "${received[@]}" --events "$work/hover-own-label.txt"
scene 2d-hover-handle-locked-pinned --size 1024x600 --events "$work/locked-pinned.txt"
scene 2d-preset-manager-factory --size 1024x600 --events "$work/factory-presets.txt"
wait
[ ! -e "$failed" ] || exit 2
echo "Rendered $(ls "$out"/*.png | wc -l) scenes into $out"

[ -n "$base" ] || exit 0
"$check" compare "$base" "$out"
