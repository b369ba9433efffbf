#!/usr/bin/env bash
# Makes the window's pictures with ImageMagick: the banner (600 x 119, progressive JFIF
# JPEG, three components), the Help button's question mark (18 x 18) and the application
# icon (32 x 32, 16 colours). The banner and the question mark are also drawn at twice the
# size (name@2x), from the same artwork, for screens that scale by two; the icon, from the
# same design in full colour, at the sizes of the desktop's icon theme (icons/N.png).
set -euo pipefail
cd "$(dirname "$0")"

bold=$(fc-match -f '%{file}' 'DejaVu Sans:bold')

# Every length of the artwork times the scale: "$(x 82)" is 82 at 1x and 164 at 2x.
scale=1
x() { echo $(($1 * scale)); }
offset() { printf '%+d%+d' "$(x "$1")" "$(x "$2")"; }

for scale in 1 2; do
    suffix=
    [ "$scale" -eq 1 ] || suffix="@${scale}x"

    # Raised letters: a dark edge below right, a light edge above left, the face between.
    convert -size "$(x 600)x$(x 119)" gradient:'#6e3b16-#ffffff' \
        -font "$bold" -pointsize "$(x 82)" -gravity center \
        -fill '#2e1606' -annotate "$(offset 3 3)" 'Brevasto' \
        -fill '#fff3dc' -annotate "$(offset -2 -2)" 'Brevasto' \
        -fill '#a8612a' -annotate +0+0 'Brevasto' \
        -strip -colorspace sRGB -type TrueColor -sampling-factor 1x1 \
        -interlace Plane -quality 92 "banner$suffix.jpg"

    # The Help button's question mark.
    convert -size "$(x 18)x$(x 18)" xc:none \
        -fill '#00007f' -font "$bold" -pointsize "$(x 17)" -gravity center -annotate +0+0 '?' \
        "help$suffix.png"
done

scale=1
convert -size 32x32 xc:none \
    -fill '#6e3b16' -draw 'roundrectangle 1,1 30,30 6,6' \
    -fill '#ffffff' -font "$bold" -pointsize 24 -gravity center -annotate +0+1 'B' \
    -colors 16 PNG8:MAINICON.png

# The same icon for the desktop's menus and docks: every length of the 32-pixel design
# times N/32, its rounded square covering pixels 1 to 30 of 32.
mkdir -p icons
for size in 16 22 24 32 48 64 128 256; do
    f() { echo "scale=3; $1 * $size / 32" | bc; }
    convert -size "${size}x${size}" xc:none \
        -fill '#6e3b16' -draw "roundrectangle $(f 1),$(f 1) $(echo "$(f 31) - 1" | bc),$(echo "$(f 31) - 1" | bc) $(f 6),$(f 6)" \
        -fill '#ffffff' -font "$bold" -pointsize "$(f 24)" -gravity center -annotate "+0+$(f 1)" 'B' \
        -strip "PNG32:icons/$size.png"
done
