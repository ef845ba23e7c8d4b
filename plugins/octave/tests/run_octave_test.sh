#!/usr/bin/env bash
# Runs one Octave end-to-end test script in a fresh work folder.
#   run_octave_test.sh OCTAVE_CLI PYTHON MODULE_DIR WORK_DIR SCRIPT
# Standard error goes to WORK_DIR/stderr.log, where the script finds the
# message boxes; it is shown when the test fails. Printed jobs go to
# WORK_DIR/pdf. A hung Octave is stopped after a while and fails the test.
set -u
octave=$1 python=$2 modules=$3 work=$4 script=$5
tests=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work/pdf"
cd "$work" || exit 1
export STDERR_LOG="$work/stderr.log"
export XLSX_PYTHON="$python"
export XLSX_TOOL="$tests/xlsx_tool.py"
export PDF_PRINTER_DIR="$work/pdf"
export MODULE_DIR="$modules"

timeout -k 10 240 "$octave" --no-gui --norc --no-history --eval \
  "addpath('$modules'); addpath('$tests'); addpath('$tests/support'); $script" 2>"$STDERR_LOG"
status=$?
if [ $status -ne 0 ]; then
  [ $status -eq 124 ] && echo "$script did not finish in time" >&2
  echo "---- standard error of $script:" >&2
  cat "$STDERR_LOG" >&2
  exit 1
fi
# Octave reports trouble it ignored while shutting down on standard error.
if grep -q "^error:" "$STDERR_LOG"; then
  echo "---- $script: errors on standard error:" >&2
  cat "$STDERR_LOG" >&2
  exit 1
fi
