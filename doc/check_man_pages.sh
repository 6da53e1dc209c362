#!/bin/sh
# Renders each manual page as groff and as man -l would, and fails on any warning from either.
# Usage: check_man_pages.sh PAGE...
set -u
status=0
for page; do
  warnings=$({
    groff -ww -z -man "$page"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >/dev/null
  } 2>&1)
  if [ -n "$warnings" ]; then
    printf '%s:\n%s\n' "$page" "$warnings"
    status=1
  else
    echo "$page: no warnings"
  fi
done
exit $status
