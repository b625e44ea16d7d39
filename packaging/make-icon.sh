#!/usr/bin/env bash
# Draws the desktop icon (a "V" over an unplugged jack on dark grey).
# Run once after changing it; the PNG is committed.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none \
  -fill '#3A3A3A' -draw 'roundrectangle 8,8 248,248 40,40' \
  -fill '#575757' -draw 'roundrectangle 20,20 236,236 32,32' \
  -font Liberation-Sans-Bold -pointsize 170 -fill '#FF6B6B' -gravity center -annotate +0-8 'V' \
  -fill '#00D4FF' -draw 'circle 196,200 196,214' \
  -stroke '#00D4FF' -strokewidth 8 -draw 'line 196,214 196,236' \
  -depth 8 vireloup.png
