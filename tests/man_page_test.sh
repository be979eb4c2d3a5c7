#!/bin/sh
# The manual page must format without a single warning, and name the version
# that the program reports.
# Usage: man_page_test.sh NOVRAK SOURCE_DIR
set -eu
novrak=$1
page=$2/novrak.1

if ! command -v groff >/dev/null 2>&1; then
  echo "skipped: groff is not installed"
  exit 77
fi

failed=0
warnings=$(groff -man -ww -z "$page" 2>&1) || failed=1
if [ -n "$warnings" ]; then
  echo "groff -man -ww -z novrak.1:"
  echo "$warnings"
  failed=1
fi

if command -v mandoc >/dev/null 2>&1; then
  lint=$(mandoc -T lint -W warning "$page" 2>&1) || true
  if [ -n "$lint" ]; then
    echo "mandoc -T lint novrak.1:"
    echo "$lint"
    failed=1
  fi
fi

version=$("$novrak" --version)
number=${version#NOVRAK version }
if ! grep -q "^\.TH NOVRAK 1 .*\"NOVRAK $number\"" "$page"; then
  echo "novrak --version says '$version', but the page's .TH line is:"
  grep '^\.TH' "$page" || true
  failed=1
fi
exit "$failed"
