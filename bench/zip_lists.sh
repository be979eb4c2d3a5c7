#!/usr/bin/env bash
# Packs a data set made by generate_lists.py as one ZIP per BBS list
# (deflate, zip -9) into a new directory, with the master list as it is and
# a NOVRAK.CFG that names the ZIPs where the set's names its lists. A run
# there gives the same new-files list as a run on the unpacked set.
#
# Usage: bench/zip_lists.sh DATA_DIR ZIPPED_DIR
set -euo pipefail
[[ $# -eq 2 ]] || { sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
command -v zip >/dev/null || { echo "zip_lists.sh: zip is not installed" >&2; exit 1; }
data=$(cd "$1" && pwd)
mkdir -p "$2"
zipped=$(cd "$2" && pwd)
cp "$data/UPLOADS.DIR" "$zipped/"
for list in "$data"/BBS*.LST; do
  name=$(basename "$list" .LST)
  rm -f "$zipped/$name.ZIP"
  (cd "$data" && zip -q -9 "$zipped/$name.ZIP" "$name.LST")
done
sed 's/^\(\/ADDLIST=BBS[0-9]*\)\.LST/\1.ZIP/' "$data/NOVRAK.CFG" >"$zipped/NOVRAK.CFG"
