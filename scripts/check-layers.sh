#!/usr/bin/env bash
# Includes run downward only. The rules below name, per folder, what its files may include besides their own
# folder; an include of any other folder of the tree is reported with its file and line, and the check fails. So
# does a source file in a folder no rule names, and a circle in the rules themselves (two folders, or more in a
# ring, that may include each other). The tests run it (layers.includes); by hand:
#   bash scripts/check-layers.sh [SOURCE_ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The folders the plug-in files are built from.
product='platform/ lice/ vocab/ framework/ dsp/ gui/ analyser/ editor/ plugin/ plugin/formats/'
# testkit/ holds fixtures without a test framework, so that the benchmarks share them with the tests and still reach
# nothing of tests/. The tests and the benchmarks drive editors through the host's window back-ends (editorhost/).
tested="$product editorhost/ testkit/ tests/common/"

# folders: what they may include besides themselves (several folders may share a line). An entry ending in / is a
# folder; any other entry is one file. A folder with a rule of its own (plugin/formats) is not part of the folder
# around it.
rules="
platform:
# Text drawing decodes its UTF-8 with the platform's helper.
lice: platform/
vocab: platform/
framework: platform/ lice/
dsp: vocab/
gui: framework/ lice/ platform/ vocab/
analyser: gui/ dsp/ vocab/ framework/ lice/ platform/
editor: gui/ dsp/ vocab/ framework/ lice/ platform/
plugin: analyser/ editor/ gui/ dsp/ vocab/ framework/ lice/ platform/
# The files' entry points and the AAX description stand over the plug-in, which never reaches up to them.
plugin/formats: plugin/ analyser/ editor/ gui/ dsp/ vocab/ framework/ lice/ platform/
# The host's window back-ends see the plug-in through its entry interface alone, as the host does.
editorhost: framework/PluginEntry.h lice/ platform/
host: vocab/ platform/ lice/ framework/PluginEntry.h editorhost/
testkit: $product
bench: $product editorhost/ testkit/
# The fuzz targets and the tools are built from these alone (the image tool draws a frame per filter type).
fuzz: vocab/ platform/
tools: lice/ vocab/
# tests/x tests x (tests/graphics framework/graphics and the window back-ends that show it, tests/formats
# plugin/formats). The analyser's tests run it in a plug-in through the plug-in tests' rigs, and check its pictures
# with the bitmap tests' helpers.
tests/common: $product
tests/platform tests/lice tests/vocab tests/framework tests/graphics tests/dsp tests/gui tests/editor: $tested
tests/plugin: $tested
tests/analyser: $tested tests/plugin/ tests/lice/
tests/formats: $tested tests/plugin/
tests/host: $tested host/
"

declare -A allowed   # folder -> its entries
folders=()
while IFS=: read -r left right; do
  read -ra entries <<< "$right"
  for folder in $left; do
    [ -d "$folder" ] || { echo "check-layers: a rule names $folder/, which is not in the tree" >&2; exit 2; }
    folders+=("$folder")
    allowed[$folder]="${entries[*]}"
  done
done < <(grep -v '^#' <<< "$rules" | grep :)

# REPLY: the folder with a rule that holds path, the longest such (empty if none).
declare -A owner_of_dir
owner() {
  local dir=. folder best=
  if [[ $1 == */* ]]; then dir=${1%/*}; fi
  if [ -z "${owner_of_dir[$dir]+set}" ]; then
    for folder in "${folders[@]}"; do
      if [[ "$dir/" == "$folder/"* && ${#folder} -gt ${#best} ]]; then best=$folder; fi
    done
    owner_of_dir[$dir]=$best
  fi
  REPLY=${owner_of_dir[$dir]}
}
# REPLY: the folder an entry of a rule stands for.
entry_owner() {
  if [[ $1 == */ ]]; then owner "$1x"; else owner "$1"; fi
}

status=0

# The rules as edges between folders, which may form no circle of any length.
declare -A edges
for folder in "${folders[@]}"; do
  for entry in ${allowed[$folder]}; do
    [ -e "$entry" ] || { echo "check-layers: the rule of $folder/ names $entry, which is not in the tree" >&2; exit 2; }
    entry_owner "$entry"
    if [ "$REPLY" != "$folder" ]; then edges[$folder]+=" $REPLY"; fi
  done
done
declare -A seen   # 1 while on the trail, 2 when done
trail=()
visit() {
  local folder=$1 next i ring
  seen[$folder]=1
  trail+=("$folder")
  for next in ${edges[$folder]:-}; do
    if [ "${seen[$next]:-0}" = 1 ]; then
      ring=
      for ((i = ${#trail[@]} - 1; i >= 0; --i)); do
        ring="${trail[i]}/ -> $ring"
        if [ "${trail[i]}" = "$next" ]; then break; fi
      done
      echo "check-layers: the rules go round in a circle, each folder may include the next: $ring$next/"
      status=1
    elif [ "${seen[$next]:-0}" = 0 ]; then
      visit "$next"
    fi
  done
  unset 'trail[-1]'
  seen[$folder]=2
}
for folder in "${folders[@]}"; do
  if [ "${seen[$folder]:-0}" = 0 ]; then visit "$folder"; fi
done

# Every include of the tree, in both forms, in every C or C++ file: headers and the files they pull in (.inl, .ipp)
# too. A quoted path is taken beside the including file first; otherwise a path is the tree's when its first
# component is a folder of the tree (<vector> and <gtest/gtest.h> are not). A path is judged by the file it names,
# with any . and .. resolved. Build trees (they hold CMakeCache.txt) and hidden folders hold no sources; the build
# trees are found in the same walk, as a test per folder would cost a process each.
mapfile -t found < <(find . -name '.?*' -prune -o -type f \( -name CMakeCache.txt \
  -o -name '*.[ch]' -o -name '*.[ch]pp' -o -name '*.[ch]xx' -o -name '*.cc' -o -name '*.hh' -o -name '*.inl' \
  -o -name '*.ipp' -o -name '*.tpp' \) -print | sed 's|^\./||' | sort)
builds=()
for file in "${found[@]}"; do
  if [[ $file == CMakeCache.txt || $file == */CMakeCache.txt ]]; then builds+=("${file%CMakeCache.txt}"); fi
done
sources=()
for file in "${found[@]}"; do
  for build in "${builds[@]}"; do
    if [[ $file == "$build"* ]]; then continue 2; fi
  done
  sources+=("$file")
done
for file in "${sources[@]}"; do
  owner "$file"
  if [ -z "$REPLY" ]; then
    echo "$file: no rule names its folder"
    status=1
  fi
done
while IFS=: read -r file line text; do
  owner "$file"
  folder=$REPLY
  [ -n "$folder" ] || continue
  text=${text#*include}
  text=${text#"${text%%[\"<]*}"}
  form=${text:0:1}
  path=${text:1}
  path=${path%%[\">]*}
  beside=${file%/*}/$path
  if [ "$form" = '"' ] && [ -e "$beside" ]; then
    path=$beside
  elif [[ $path != */* || $path == .* || ! -d ${path%%/*} ]]; then
    continue
  fi
  if [[ $path == *./* ]]; then
    path=$(realpath -m --relative-to=. "$path")
    [[ $path != ../* ]] || continue
  fi
  owner "$path"
  target=$REPLY
  [ "$target" != "$folder" ] || continue
  ok=0
  for entry in ${allowed[$folder]}; do
    if [[ $entry == */ && $path == "$entry"* ]]; then
      entry_owner "$entry"
      if [ "$REPLY" = "$target" ]; then ok=1; fi
    elif [ "$path" = "$entry" ]; then
      ok=1
    fi
    if [ "$ok" = 1 ]; then break; fi
  done
  if [ "$ok" = 0 ]; then
    if [ "$form" = '"' ]; then shown="\"$path\""; else shown="<$path>"; fi
    echo "$file:$line: includes $shown, which $folder/ may not (it may include: ${allowed[$folder]:-nothing else})"
    status=1
  fi
done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${sources[@]}" || true)
exit $status
