#!/bin/sh
# Installs the Debian packages that building and testing need, when they are missing.
set -e
packages="cmake ninja-build g++ pkg-config ccache qt6-base-dev libgl-dev libsqlite3-dev libzip-dev
libbenchmark-dev clang-format fonts-liberation2
poppler-utils fonts-dejavu-core time xvfb xauth xdotool dbus-x11 at-spi2-core python3-pyatspi
qt6-charts-dev libxlsxwriter-dev libcurl4-openssl-dev libsecret-1-dev libical-dev libpq-dev
postgresql unzip zlib1g-dev"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
