#!/usr/bin/env bash
# What the built files hold: no plug-in file carries the host's window back-ends (editorhost/), and the host program
# carries none of the plug-in framework, as it reaches the plug-in through framework/PluginEntry.h alone. A file
# carries a layer's code when it holds a symbol of the layer's classes, or any symbol the layer's libraries define
# for themselves: the latter holds however the libraries were compiled, whether the linker pulls in one object with
# all of a library or one per source file. Each file must also show symbols it is known to hold, so that a stripped
# file cannot pass unread. The tests run it (layers.linked); by hand, after a build (b=build/release):
#   bash scripts/check-linked.sh --host $b/host/varomindel-host --plugins $b/host/Varomindel-*.so \
#     --framework $b/framework/libframework.a $b/framework/graphics/libgraphics.a \
#     --backends $b/editorhost/libeditorhost.a $b/editorhost/sdl/libeditorhost_sdl.a
set -euo pipefail
usage() {
  echo "usage: check-linked.sh --host PROGRAM --plugins FILE... --framework LIBRARY... --backends LIBRARY..." >&2
  exit 2
}
host=() plugins=() framework_libraries=() backend_libraries=()
group=
for arg; do
  case $arg in
    --host | --plugins | --framework | --backends) group=${arg#--} ;;
    *)
      case $group in
        host) host+=("$arg") ;;
        plugins) plugins+=("$arg") ;;
        framework) framework_libraries+=("$arg") ;;
        backends) backend_libraries+=("$arg") ;;
        *) usage ;;
      esac
      ;;
  esac
done
if [ ${#host[@]} != 1 ] || [ ${#plugins[@]} = 0 ] || [ ${#framework_libraries[@]} = 0 ] ||
  [ ${#backend_libraries[@]} = 0 ]; then
  usage
fi

# The classes of the plug-in framework (framework/, framework/graphics/), and of the host's window back-ends: their
# inline functions land in whatever file includes their headers.
framework_classes='(^|[^A-Za-z0-9_])(IPlug[A-Za-z0-9]*|PlugParam|IGraphics[A-Za-z]*|IControl)::'
backend_classes='(^|[^A-Za-z0-9_])(HeadlessEditor|SdlEditorWindow)::'

# The names of the symbols the libraries define for themselves, one a line. Weak ones (inline functions, templates,
# the standard library's) and unique ones (the statics of inline functions) are left out, as every file that
# includes the same header defines them too.
defined=$(mktemp -d)
trap 'rm -rf "$defined"' EXIT
defined_by() {
  nm -C -g --defined-only "$@" | awk '$1 ~ /^[0-9a-f]+$/ && $2 ~ /^[BDGRSTi]$/ { sub(/^[0-9a-f]+ . /, ""); print }'
}
defined_by "${framework_libraries[@]}" > "$defined/framework"
defined_by "${backend_libraries[@]}" > "$defined/backends"

# FILE: each of its symbols of the framework or the back-ends, as "framework" or "backends", a tab and nm's line.
layer_symbols() {
  nm -C --defined-only "$1" | awk -v framework="$framework_classes" -v backends="$backend_classes" \
    -v framework_defined="$defined/framework" -v backends_defined="$defined/backends" '
    FILENAME == framework_defined { in_framework[$0]; next }
    FILENAME == backends_defined { in_backends[$0]; next }
    {
      name = $0
      sub(/^[0-9a-f]+ . /, "", name)
      if (name in in_framework || name ~ framework) print "framework\t" $0
      if (name in in_backends || name ~ backends) print "backends\t" $0
    }' "$defined/framework" "$defined/backends" -
}

status=0
# FILE, the layer it must hold and what that stands for, then the layer it must lack and what that stands for.
expect() {
  local file=$1 holds=$2 holds_what=$3 lacks=$4 lacks_what=$5 layer line held=0 lacked=()
  while IFS=$'\t' read -r layer line; do
    if [ "$layer" = "$holds" ]; then held=1; fi
    if [ "$layer" = "$lacks" ]; then lacked+=("$line"); fi
  done < <(layer_symbols "$file")
  if [ "$held" = 0 ]; then
    echo "$file: shows no symbol of $holds_what, which it holds (is it stripped?)"
    status=1
  fi
  if [ ${#lacked[@]} != 0 ]; then
    echo "$file: holds ${#lacked[@]} symbols of $lacks_what:"
    printf '  %s\n' "${lacked[@]:0:5}"
    status=1
  fi
}

expect "${host[0]}" backends "the window back-ends" framework "the plug-in framework"
for plugin in "${plugins[@]}"; do
  expect "$plugin" framework "the plug-in framework" backends "the host's window back-ends"
done
exit $status
