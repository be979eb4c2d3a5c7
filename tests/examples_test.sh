#!/bin/sh
# examples/NEWFILES.DIR must be exactly what `novrak /B` writes for the example
# board, the example files must keep their CR LF line ends, and README.md
# must show the example configuration as it is.
# Usage: examples_test.sh NOVRAK SOURCE_DIR
set -eu
novrak=$1
examples=$2/examples

work=$(mktemp -d "${TMPDIR:-/tmp}/novrak-examples.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

failed=0
cr=$(printf '\r')
for file in $(cd "$examples" && find . -type f | sort); do
  lines=$(tr -cd '\n' <"$examples/${file#./}" | wc -c)
  crlf_lines=$(grep -c "$cr\$" "$examples/${file#./}" || true)
  if [ "$lines" -eq 0 ] || [ "$lines" -ne "$crlf_lines" ]; then
    echo "examples/${file#./}: $lines lines, $crlf_lines of them end with CR LF"
    failed=1
  fi
done

# The README shows the example configuration as it stands in examples/.
sed -n '/^An annotated configuration, `examples\/NOVRAK.CFG`:$/,/^```$/p' \
  "$2/README.md" | sed '1,3d;$d' >"$work/readme.cfg"
tr -d '\r' <"$examples/NOVRAK.CFG" >"$work/example.cfg"
if ! cmp -s "$work/example.cfg" "$work/readme.cfg"; then
  echo "README.md shows another examples/NOVRAK.CFG; differences (file, then README):"
  diff "$work/example.cfg" "$work/readme.cfg" || true
  failed=1
fi

mkdir "$work/board"
cp -R "$examples/." "$work/board/"
rm -f "$work/board/NEWFILES.DIR"
status=0
(cd "$work/board" && "$novrak" /B </dev/null >"$work/console.txt" 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  echo "novrak /B ended with exit status $status; its output:"
  cat "$work/console.txt"
  exit 1
fi
if ! cmp "$examples/NEWFILES.DIR" "$work/board/NEWFILES.DIR"; then
  echo "examples/NEWFILES.DIR is not what the program writes; differences (expected, then written):"
  diff "$examples/NEWFILES.DIR" "$work/board/NEWFILES.DIR" || true
  echo "Refresh it with: (cd examples && ../build/novrak /B >/dev/null)"
  failed=1
fi
exit "$failed"
