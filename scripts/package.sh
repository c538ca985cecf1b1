#!/bin/sh
# Builds the Debian package: installs what is missing, makes a Release build with Debian's
# hardening flags in build-package/ (or $TOLLIVANT_PACKAGE_DIR), runs CPack and checks the menu
# entry, the AppStream data and the package with the tools Debian uses. The last line printed
# is the absolute path of the .deb. Needs root or sudo for missing packages.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLLIVANT_PACKAGE_DIR:-$here/build-package}
jobs=${TOLLIVANT_JOBS:-$(nproc)}
app_id=io.github.tollivant.Tollivant

"$here/scripts/install-deps.sh"
# What making and checking the package needs beyond the build: dpkg-shlibdeps (dpkg-dev, file)
# finds the dependencies, the validators check the files a desktop reads.
tools="dpkg-dev file desktop-file-utils appstream lintian"
missing=""
for p in $tools; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
fi

eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DTOLLIVANT_BENCH=OFF -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/tollivant_*.deb
(cd "$build" && cpack -G DEB >cpack.log) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/tollivant_*.deb)

echo "desktop-file-validate:"
desktop-file-validate "$here/packaging/$app_id.desktop"
echo "appstreamcli validate --no-net:"
appstreamcli validate --no-net "$here/packaging/$app_id.metainfo.xml"
echo "lintian:"
lintian --display-info "$deb"
echo "$deb"
