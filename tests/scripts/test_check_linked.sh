#!/usr/bin/env bash
# scripts/check-linked.sh against files planted with code of the wrong layer, built from the built libraries. A host
# that calls one framework function must be named, whether the linker pulls in the library as it was built or just
# the object of that function's source file, as a build that compiles each source file apart gives it; so must a
# plug-in file that carries the window back-ends. The same files without the fault pass: a host may link the
# framework's library as long as it uses none of it. The tests run it (layers.linked-faults); by hand, after a build
# (b=build/release):
#   bash tests/scripts/test_check_linked.sh c++ $b/host/Varomindel-vst3.so $b/framework/libframework.a \
#     $b/framework/graphics/libgraphics.a $b/editorhost/libeditorhost.a $b/editorhost/sdl/libeditorhost_sdl.a
set -euo pipefail
[ $# = 6 ] || {
  echo "usage: test_check_linked.sh COMPILER PLUGIN_FILE FRAMEWORK_LIBRARY GRAPHICS_LIBRARY BACKEND_LIBRARY" \
    "SDL_BACKEND_LIBRARY" >&2
  exit 2
}
cxx=$1 plugin=$2 framework=$3 graphics=$4 backends=$5 sdl=$6
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cxx" -std=c++20 -I"$src" -c -o "$work/calls.o" -x c++ - <<'EOF'
#include "framework/ChunkBuffer.h"
int main(int argc, char** argv) { return ChunkBuffer().PutStr(argc > 1 ? argv[1] : ""); }
EOF
"$cxx" -c -o "$work/calls-nothing.o" -x c++ - <<< 'int main() { return 0; }'
# The library as a build that compiles each source file apart makes it, down to the one file the host needs.
"$cxx" -std=c++20 -I"$src" -c -o "$work/ChunkBuffer.o" "$src/framework/ChunkBuffer.cpp"
ar rcs "$work/libframework-by-file.a" "$work/ChunkBuffer.o"

# The planted files are read, never run: whatever their libraries need from elsewhere stays unresolved. A host holds
# the back-ends, as the real one does.
plant_host() {
  local out=$1
  shift
  "$cxx" -o "$out" "$@" -Wl,--whole-archive "$backends" -Wl,--no-whole-archive -Wl,--unresolved-symbols=ignore-all
}
plant_host "$work/clean-host" "$work/calls-nothing.o"

failed=0
fail() {
  echo "FAIL: $1"
  failed=1
}
# the planted file | what it is built from | the layer the check must name in it (none: it passes)
cases=(
  'host|calls-nothing.o framework|none'
  'host|calls.o framework|the plug-in framework'
  'host|calls.o framework-by-file|the plug-in framework'
  'plugin|framework|none'
  'plugin|framework backends|the host'"'"'s window back-ends'
)
for case in "${cases[@]}"; do
  IFS='|' read -r kind parts layer <<< "$case"
  inputs=()
  for part in $parts; do
    case $part in
      *.o) inputs+=("$work/$part") ;;
      framework) inputs+=("$framework") ;;
      framework-by-file) inputs+=("$work/libframework-by-file.a") ;;
      backends) inputs+=("$backends") ;;
    esac
  done
  planted=$work/planted-$kind
  if [ "$kind" = host ]; then
    plant_host "$planted" "${inputs[@]}"
    files=(--host "$planted" --plugins "$plugin")
  else
    "$cxx" -shared -o "$planted" -Wl,--whole-archive "${inputs[@]}" -Wl,--no-whole-archive
    files=(--host "$work/clean-host" --plugins "$planted")
  fi
  status=0
  out=$(bash "$src/scripts/check-linked.sh" "${files[@]}" --framework "$framework" "$graphics" \
    --backends "$backends" "$sdl" 2>&1) || status=$?
  if [ "$layer" = none ]; then
    [ "$status" = 0 ] || fail "a $kind from $parts fails the check: $out"
  elif [ "$status" != 1 ] || ! grep -qE "^$planted: holds [0-9]+ symbols of $layer:" <<< "$out"; then
    fail "a $kind from $parts: exit status $status, and $layer not named in it: $out"
  fi
done
exit $failed
