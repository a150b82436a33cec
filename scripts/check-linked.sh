#!/usr/bin/env bash
# What the built files hold: no plug-in file carries the host's window back-ends (editorhost/), and the host program
# carries none of the plug-in framework, as it reaches the plug-in through framework/PluginEntry.h alone. Each file
# must also show symbols it is known to hold, so that a stripped file cannot pass unread. The tests run it
# (layers.linked); by hand, after a build:
#   bash scripts/check-linked.sh build/release/host/varomindel-host build/release/host/Varomindel-*.so
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: check-linked.sh HOST_PROGRAM PLUGIN_FILE..." >&2; exit 2; }

# Classes of the plug-in framework (framework/, framework/graphics/), and the host's window back-ends.
framework='\b(IPlug[A-Za-z0-9]*|PlugParam|IGraphics[A-Za-z]*|IControl)::'
backends='\b(HeadlessEditor|SdlEditorWindow)::'

status=0
# The symbols of the file read last, so that a file's checks read it once.
read_file= symbols=
# FILE, then "holds" or "lacks", a pattern, and what the pattern stands for.
expect() {
  local file=$1 want=$2 pattern=$3 what=$4 count
  if [ "$file" != "$read_file" ]; then
    symbols=$(nm -C "$file")
    read_file=$file
  fi
  count=$(grep -cE "$pattern" <<< "$symbols" || true)
  if [ "$want" = holds ] && [ "$count" = 0 ]; then
    echo "$file: shows no symbol of $what, which it holds (is it stripped?)"
    status=1
  elif [ "$want" = lacks ] && [ "$count" != 0 ]; then
    echo "$file: holds $count symbols of $what:"
    grep -m 5 -E "$pattern" <<< "$symbols" | sed "s/^/  /"
    status=1
  fi
}

host=$1
shift
expect "$host" holds "$backends" "the window back-ends"
expect "$host" lacks "$framework" "the plug-in framework"
for plugin in "$@"; do
  expect "$plugin" holds "$framework" "the plug-in framework"
  expect "$plugin" lacks "$backends" "the host's window back-ends"
done
exit $status
