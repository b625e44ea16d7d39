#!/usr/bin/env bash
# Prints why each skipped test was skipped, from a CTest log
# (build/PRESET/Testing/Temporary/LastTest.log): one "NAME: reason" line a
# test (a reason of several lines is joined with " / "), under a heading;
# nothing when no test was skipped.
# Usage: scripts/skip-reasons.sh LAST_TEST_LOG
set -euo pipefail
log=${1:?usage: skip-reasons.sh LAST_TEST_LOG}
[ -f "$log" ] || exit 0
awk '
  # "18/479 Testing: NAME" opens each test of the log.
  /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); reason = ""; taking = 0; next }
  # GoogleTest: "FILE:LINE: Skipped", the reason, then "[  SKIPPED ] NAME (N ms)".
  /: Skipped$/ { taking = 1; reason = ""; next }
  taking && /^\[  SKIPPED \]/ {
    taking = 0
    if (!(name in seen)) {
      seen[name] = 1
      if (reason == "") reason = "(no reason given)"
      lines[++count] = "  " name ": " reason
    }
    next
  }
  taking { reason = reason == "" ? $0 : reason " / " $0 }
  END {
    if (count == 0) exit
    print ""
    print "Skipped tests and why:"
    for (i = 1; i <= count; ++i) print lines[i]
  }
' "$log"
