#!/usr/bin/env bash
# Draws kuaishou-dl.ico, the Windows program's icon, from the same shapes as
# packaging/kuaishou-dl.svg (ImageMagick's own drawing: Debian's ImageMagick reads no SVG
# without a further delegate). The .ico is kept in the tree; run this after changing the SVG.
#   packaging/windows/make_icon.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# The SVG's 128-unit box, drawn at 256 pixels: every coordinate twice the SVG's.
convert -size 256x256 xc:none \
    \( -size 224x224 gradient:'#ff8a1f-#f2520c' \) -geometry +16+16 -compose over -composite \
    "$tmp/gradient.png"
convert -size 256x256 xc:none -fill white -draw "roundrectangle 16,16 239,239 52,52" "$tmp/mask.png"
convert "$tmp/gradient.png" "$tmp/mask.png" -compose copy_opacity -composite \
    -fill white -stroke white -strokewidth 12 -draw "stroke-linejoin round polygon 100,52 176,94 100,136" \
    -fill none -strokewidth 16 -draw "stroke-linecap round stroke-linejoin round line 128,152 128,196" \
    -draw "stroke-linecap round stroke-linejoin round polyline 106,176 128,198 150,176" \
    -draw "stroke-linecap round line 72,212 184,212" \
    "$tmp/icon256.png"
convert "$tmp/icon256.png" -define icon:auto-resize=256,64,48,32,24,16 "$here/kuaishou-dl.ico"
