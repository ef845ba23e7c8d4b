#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the demo: the four
# plug-ins called from Octave on a copy of demo/template.xlsx. Every file the
# demo makes goes to build/demo/, printed pages included (the built-in PDF
# printer writes there); the shipped template is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

out="$(pwd)/build/demo"
mkdir -p "$out"
before=$(sha256sum demo/template.xlsx)
echo
echo "Demo: the plug-ins called from Octave; outputs go to $out"
PDF_PRINTER_DIR="$out" DEMO_OUT="$out" DEMO_MODULES="$(pwd)/build/octave" \
  octave-cli --no-gui --norc --no-history --eval "run('demo/demo.m')"
if [ "$(sha256sum demo/template.xlsx)" = "$before" ]; then
  echo "The shipped template demo/template.xlsx is unchanged."
else
  echo "The shipped template demo/template.xlsx was changed." >&2
  exit 1
fi
