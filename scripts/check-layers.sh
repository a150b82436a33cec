#!/usr/bin/env bash
# Includes run downward only. Each folder below names what its files may include besides their own folder; an
# include of any other folder of the tree is reported with its file and line, and the check fails. The tests run
# it (layers.includes); by hand:
#   bash scripts/check-layers.sh [SOURCE_ROOT]
# host/, bench/, fuzz/, tools/ and tests/ stand on top and are not listed: nothing below may include them.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# folder: what it may include besides itself. An entry ending in / is a folder; any other entry is one file.
rules='
platform:
lice:
vocab: platform/
framework: platform/ lice/
dsp: vocab/
gui: framework/ lice/ platform/ vocab/
analyser: gui/ dsp/ vocab/ framework/ lice/ platform/
editor: gui/ dsp/ vocab/ framework/ lice/ platform/
plugin: aax/ analyser/ editor/ gui/ dsp/ vocab/ framework/ lice/ platform/
aax: plugin/ analyser/ editor/ gui/ dsp/ vocab/ framework/ lice/ platform/
host: vocab/ platform/ lice/ framework/PluginEntry.h framework/graphics/HeadlessEditor.h framework/graphics/sdl/
'

status=0
while IFS=: read -r folder allowed; do
  [ -n "$folder" ] || continue
  allowed=${allowed# }
  [ -d "$folder" ] || { echo "check-layers: no folder $folder" >&2; exit 2; }
  while IFS=: read -r file line text; do
    path=${text#*\"}
    path=${path%%\"*}
    case $path in
      */*) ;;
      *) continue ;;  # beside the including file
    esac
    [[ $path == "$folder/"* ]] && continue
    ok=0
    for entry in $allowed; do
      if [[ $entry == */ && $path == "$entry"* ]] || [[ $path == "$entry" ]]; then
        ok=1
        break
      fi
    done
    if [ "$ok" = 0 ]; then
      echo "$file:$line: includes \"$path\", which $folder/ may not (it may include: ${allowed:- nothing else})"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" --include='*.h' --include='*.cpp' || true)
done <<< "$rules"
exit $status
