#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Idempotent; quiet when all are present.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev libgl-dev libsqlite3-dev sqlite3 zlib1g-dev unixodbc-dev unixodbc libsqliteodbc
      libxml2-dev libxml2-utils python3-zeep python3-lxml poppler-utils fonts-liberation fonts-dejavu-core
      libharfbuzz-dev libfontconfig-dev qpdf libgtest-dev unzip python3-openpyxl clang-14 libclang-rt-14-dev
      xvfb openbox xdotool x11-utils x11-xserver-utils ccache qt6-translations-l10n
      qt6-l10n-tools)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y -q "${missing[@]}" >/dev/null 2>&1 || {
  $SUDO apt-get update -q >/dev/null
  $SUDO apt-get install -y -q "${missing[@]}" >/dev/null
}
