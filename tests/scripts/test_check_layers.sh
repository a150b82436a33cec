#!/usr/bin/env bash
# scripts/check-layers.sh against faults put into a copy of the tree, one at a time: an include a rule forbids must
# fail the check with its file and line, a circle put into the rules must fail it with the folders of the circle,
# and the copy without a fault passes, as does an include whose path passes through a forbidden folder but lands in
# an allowed one. The tests run it (layers.faults); by hand:
#   bash tests/scripts/test_check_layers.sh [SOURCE_ROOT]
set -euo pipefail
src=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
tar -C "$src" --exclude-tag-all=CMakeCache.txt --exclude=.git -cf - . | tar -C "$copy" -xf -
script=$copy/scripts/check-layers.sh
cp "$script" "$copy/rules-as-found"

failed=0
fail() {
  echo "FAIL: $1"
  failed=1
}
# Runs the check on the copy; REPLY: what it printed. Returns its exit status.
check() {
  local status=0
  REPLY=$(bash "$script" "$copy" 2>&1) || status=$?
  return $status
}

check || fail "the tree as it is fails the check: $REPLY"

# the new file | the include it holds on its line 2
includes=(
  'dsp/LayerProbe.h|#include <plugin/Varomindel.h>'
  'dsp/LayerProbe.h|#include "../plugin/Varomindel.h"'
  'vocab/LayerProbe.h|  #  include "host/Json.h"'
  'plugin/LayerProbe.h|#include "plugin/formats/AaxDescription.h"'
  'bench/LayerProbe.h|#include "tests/common/FileBytes.h"'
  'bench/LayerProbe.h|#include <tests/analyser/PictureRig.h>'
  'testkit/LayerProbe.h|#include "tests/common/FileBytes.h"'
  'tests/dsp/LayerProbe.h|#include "tests/analyser/PictureRig.h"'
  'tests/plugin/LayerProbe.h|#include "tests/analyser/PictureRig.h"'
  'fuzz/LayerProbe.h|#include "plugin/Varomindel.h"'
  # Headers and the files they pull in, under every name they go by.
  'dsp/LayerProbe.hh|#include "plugin/Varomindel.h"'
  'dsp/LayerProbe.hpp|#include "plugin/Varomindel.h"'
  'dsp/LayerProbe.inl|#include "plugin/Varomindel.h"'
  'dsp/LayerProbe.ipp|#include "plugin/Varomindel.h"'
  # A path is judged by where it lands, not by the folder it passes through.
  'gui/LayerProbe.h|#include "gui/../plugin/Varomindel.h"'
  'editor/LayerProbe.h|#include <gui/../plugin/Varomindel.h>'
  'plugin/LayerProbe.h|#include "dsp/./../host/Json.h"'
)
for case in "${includes[@]}"; do
  probe=${case%%|*}
  printf '#pragma once\n%s\n' "${case#*|}" > "$copy/$probe"
  status=0
  check || status=$?
  if [ "$status" != 1 ] || ! grep -qF "$probe:2: " <<< "$REPLY"; then
    fail "${case#*|} in $probe: exit status $status, and not named as $probe:2: $REPLY"
  fi
  rm "$copy/$probe"
done

# Includes that pass on their way through a folder the including one may not reach, and land in one it may.
passing=(
  'dsp/LayerProbe.h|#include "gui/../vocab/FilterTypes.h"'
  'dsp/LayerProbe.h|#include <plugin/../dsp/BiquadChain.h>'
)
for case in "${passing[@]}"; do
  probe=${case%%|*}
  printf '#pragma once\n%s\n' "${case#*|}" > "$copy/$probe"
  check || fail "${case#*|} in $probe fails the check: $REPLY"
  rm "$copy/$probe"
done

mkdir "$copy/unruled"
echo '#include <vector>' > "$copy/unruled/Probe.cpp"
status=0
check || status=$?
if [ "$status" != 1 ] || ! grep -qF "unruled/Probe.cpp: no rule" <<< "$REPLY"; then
  fail "a source in a folder without a rule: exit status $status: $REPLY"
fi
rm -r "$copy/unruled"

# rule line | the entry put into it | the circle that makes, folder by folder
circles=(
  'vocab|dsp/|vocab dsp'
  'platform|dsp/|platform dsp vocab'
  'plugin|plugin/formats/|plugin plugin/formats'
  'tests/plugin|tests/analyser/|tests/plugin tests/analyser'
  'tests/common|tests/host/|tests/common tests/host'
)
for case in "${circles[@]}"; do
  IFS='|' read -r rule entry ring <<< "$case"
  sed "s|^$rule:|$rule: $entry|" "$copy/rules-as-found" > "$script"
  if cmp -s "$script" "$copy/rules-as-found"; then
    fail "no rule line for $rule/"
    continue
  fi
  status=0
  check || status=$?
  circle=$(grep -F 'circle' <<< "$REPLY" || true)
  read -ra folders <<< "$ring"
  for ((i = 0; i < ${#folders[@]}; ++i)); do
    step="${folders[i]}/ -> ${folders[(i + 1) % ${#folders[@]}]}/"
    if [ "$status" != 1 ] || ! grep -qF -- "$step" <<< "$circle"; then
      fail "$entry in the rule of $rule/: exit status $status, and no circle through $step: $REPLY"
      break
    fi
  done
done
cp "$copy/rules-as-found" "$script"

exit $failed
