#!/bin/sh
# Renders the PNG sizes of the application icon from its SVG into hicolor/<size>x<size>/apps/.
# Run it after changing the SVG (needs rsvg-convert from librsvg2-bin); the PNGs are kept in
# the sources so that building the package needs no renderer.
set -e
here=$(cd "$(dirname "$0")" && pwd)
name=io.github.tollivant.Tollivant
for size in 16 32 48 64 128 256; do
    folder="$here/hicolor/${size}x${size}/apps"
    mkdir -p "$folder"
    rsvg-convert -w "$size" -h "$size" "$here/$name.svg" -o "$folder/$name.png"
done
