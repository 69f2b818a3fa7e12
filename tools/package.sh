#!/usr/bin/env bash
# Builds the Windows programs and packs the product folder into Vemtra.zip
# for Windows users: the folder "Vemtra" (the programs and 部品) and a short
# Japanese read-me. The same sources give the same zip, byte for byte.
#   tools/package.sh [OUTPUT_ZIP]   (default: build/Vemtra.zip)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
output=${1:-$root/build/Vemtra.zip}
"$root/tools/build.sh" win >/dev/null
python3 "$root/tools/package/package_zip.py" "$root/build/win/Vemtra" \
  "$root/tools/package/はじめにお読みください.txt" "$output"
echo "package: $output"
