#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need.
# Does nothing when they are all present; needs root otherwise.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libzip-dev libexpat1-dev zlib1g-dev libisal-dev
  clang libclang-rt-dev
  libcairo2-dev libgdk-pixbuf-2.0-dev libjpeg-dev libwmf0.2-7-gtk
  libpango1.0-dev
  # Faces with the metrics of the fonts that workbooks name (Calibri, Cambria, Arial, Times
  # New Roman, Courier New), and a fallback that covers most scripts.
  fonts-crosextra-carlito fonts-crosextra-caladea fonts-liberation2 fonts-dejavu-core
  libcups2-dev cups printer-driver-cups-pdf
  libpoppler-glib-dev
  # Windows where a display is present, and the tests that drive them on a display of their own.
  libgtk-3-dev xvfb xdotool
  python3-openpyxl libxlsxwriter-dev
  # The workbook benchmark times unzip inflating a sheet beside the model opening it.
  unzip
  octave liboctave-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
