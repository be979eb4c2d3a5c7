#!/bin/sh
# Builds the Debian package with cpack, unpacks it into a temporary root and
# checks that the program is there stripped, the manual page compressed, the
# copyright file present and the example configuration as written and passing
# the program's own --check on a board laid out for it, that
# lintian (when installed) finds no error, and that the unpacked program does
# the example board's run.
# Usage: package_test.sh NOVRAK SOURCE_DIR BUILD_DIR
set -eu
source_dir=$2
build_dir=$3

for tool in cpack dpkg-deb readelf gzip; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/novrak-package.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/package" >"$work/cpack.txt" 2>&1; then
  echo "cpack -G DEB failed:"
  cat "$work/cpack.txt"
  exit 1
fi
set -- "$work"/package/novrak_1.0_*.deb
if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
  echo "expected one package novrak_1.0_<architecture>.deb, found:"
  ls "$work/package"
  exit 1
fi
deb=$1

failed=0
check_field() {
  value=$(dpkg-deb -f "$deb" "$1")
  if [ "$value" != "$2" ]; then
    echo "package field $1 is '$value', expected '$2'"
    failed=1
  fi
}
check_field Package novrak
check_field Version 1.0
check_field Section utils
# libarchive is loaded at run time, which dpkg-shlibdeps cannot see.
case "$(dpkg-deb -f "$deb" Depends)" in
  *libarchive13*) ;;
  *) echo "package Depends does not name libarchive13: $(dpkg-deb -f "$deb" Depends)"; failed=1 ;;
esac
if [ -z "$(dpkg-deb -f "$deb" Maintainer)" ] || [ -z "$(dpkg-deb -f "$deb" Description)" ]; then
  echo "package has no Maintainer or no Description"
  failed=1
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
novrak=$root/usr/bin/novrak
if [ ! -x "$novrak" ]; then
  echo "usr/bin/novrak is missing from the package; it holds:"
  dpkg-deb -c "$deb"
  exit 1
fi
# A stripped program has neither a symbol table nor debugging sections.
if readelf -S --wide "$novrak" | grep -q -e '\.symtab' -e '\.debug_'; then
  echo "usr/bin/novrak is not stripped; its sections:"
  readelf -S --wide "$novrak"
  failed=1
fi
man_page=$root/usr/share/man/man1/novrak.1.gz
if [ ! -f "$man_page" ] || ! gzip -dc "$man_page" | cmp -s - "$source_dir/novrak.1"; then
  echo "usr/share/man/man1/novrak.1.gz is missing from the package or does not hold novrak.1"
  failed=1
fi
if [ -e "$root/usr/share/man/man1/novrak.1" ]; then
  echo "the package also holds an uncompressed usr/share/man/man1/novrak.1"
  failed=1
fi
copyright=$root/usr/share/doc/novrak/copyright
if [ ! -f "$copyright" ]; then
  echo "usr/share/doc/novrak/copyright is missing from the package"
  failed=1
elif ! head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  ! grep -q '^Copyright: 2026 The NOVRAK authors$' "$copyright" ||
  ! grep -q '^ Permission is hereby granted' "$copyright"; then
  echo "usr/share/doc/novrak/copyright is not the licence in Debian's copyright format:"
  cat "$copyright"
  failed=1
fi

example=$root/usr/share/doc/novrak/examples/NOVRAK.CFG
if [ ! -f "$example" ] || ! cmp -s "$example" "$source_dir/doc/NOVRAK.CFG"; then
  echo "usr/share/doc/novrak/examples/NOVRAK.CFG is missing from the package or does not hold doc/NOVRAK.CFG"
  failed=1
else
  # The example passes the packaged program's own check on a board laid
  # out as it describes (drive C: is the directory the run starts in).
  mkdir -p "$work/example/BBS" "$work/example/LISTS" "$work/example/CDROM/UTILS" \
    "$work/example/INCOMING"
  cp "$example" "$work/example/NOVRAK.CFG"
  for list in BBS/UPLOADS.DIR LISTS/NIGHTOWL.LST LISTS/ARCADE.LST CDROM/UTILS/FILES.BBS \
    INCOMING/WEEK.LST; do
    printf 'FILE.ZIP  1  A file\r\n' >"$work/example/$list"
  done
  report=$(cd "$work/example" && "$novrak" --check NOVRAK.CFG </dev/null 2>&1) || true
  if [ "$report" != "4 lists, 0 problems" ]; then
    echo "novrak --check on a board laid out for the example configuration says:"
    echo "$report"
    failed=1
  fi
  for feature in '^/ADDLIST=.*[*?]' '^/HEADER=.*M! ' '^/MULTILINE'; do
    if ! grep -q -e "$feature" "$example"; then
      echo "the example configuration shows no line like '$feature'"
      failed=1
    fi
  done
fi

if command -v lintian >/dev/null 2>&1; then
  lintian "$deb" >"$work/lintian.txt" 2>&1 || true
  if grep -q '^E:' "$work/lintian.txt"; then
    echo "lintian reports errors:"
    cat "$work/lintian.txt"
    failed=1
  fi
else
  echo "lintian is not installed: the package is not linted"
fi

version=$("$novrak" --version)
if [ "$version" != "NOVRAK version 1.0" ]; then
  echo "the packaged novrak --version says '$version'"
  failed=1
fi

mkdir "$work/board"
cp -R "$source_dir/examples/." "$work/board/"
rm -f "$work/board/NEWFILES.DIR"
status=0
(cd "$work/board" && "$novrak" /B </dev/null >"$work/console.txt" 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  echo "the packaged novrak /B ended with exit status $status; its output:"
  cat "$work/console.txt"
  failed=1
elif ! cmp "$source_dir/examples/NEWFILES.DIR" "$work/board/NEWFILES.DIR"; then
  echo "the packaged novrak wrote a NEWFILES.DIR that differs from examples/NEWFILES.DIR"
  failed=1
fi
exit "$failed"
