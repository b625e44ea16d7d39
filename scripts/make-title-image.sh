#!/usr/bin/env bash
# Draws the title image assets/Vireloup.jpg: the "Vireloup" wordmark on the
# window's dark grey (#575757), with a loop of level-meter bars beside it.
# Needs ImageMagick and the Liberation fonts (scripts/install-deps.sh).
# The program scales it down to fit 600x200.
set -euo pipefail
cd "$(dirname "$0")/.."

width=1200
height=360
bg='#575757'
font=$(fc-match -f '%{file}' 'Liberation Sans:style=Bold Italic')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The wordmark's mask, and its fill: a warm gradient from coral to gold.
convert -size ${width}x${height} xc:black -font "$font" -pointsize 190 -fill white \
  -gravity center -annotate +80-10 'Vireloup' "$work/mask.png"
convert -size ${height}x${width} gradient:'#FF6B6B-#FFD166' -rotate 90 "$work/fill.png"

# Level-meter bars left of the word: heights of a decaying loop.
bars=()
heights=(40 70 110 150 120 90 60 95 130 80 50)
x=90
for h in "${heights[@]}"; do
  top=$(( 170 - h / 2 ))
  bottom=$(( 170 + h / 2 ))
  bars+=(-draw "roundrectangle $x,$top $((x + 10)),$bottom 4,4")
  x=$((x + 18))
done

convert -size ${width}x${height} xc:"$bg" \
  -fill '#808080' "${bars[@]}" \
  \( "$work/mask.png" -fill '#2B2B2B' -colorize 100 "$work/mask.png" -compose CopyOpacity -composite \
     -background none -shadow 70x6+8+8 \) -geometry -8-8 -compose over -composite \
  \( "$work/fill.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite \) -compose over -composite \
  -quality 92 -sampling-factor 4:4:4 -strip assets/Vireloup.jpg

echo "assets/Vireloup.jpg: $(identify -format '%wx%h' assets/Vireloup.jpg)"
