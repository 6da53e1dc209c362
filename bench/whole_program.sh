#!/usr/bin/env bash
# One whole run of riduci on its costliest input, through a pipe, timed by hyperfine beside a
# program that only reads two integers and prints them.
# Usage: whole_program.sh RIDUCI ECHO_TERMS
set -euo pipefail
riduci=$1
echo_terms=$2

input=$(mktemp)
table=$(mktemp)
trap 'rm -f "$input" "$table"' EXIT
# A common factor of two primes near 46341: the divisor climbs through every prime below it.
echo "2146654199 2146654199" >"$input"

hyperfine --style basic --warmup 50 --min-runs 500 --export-markdown "$table" \
  --command-name "riduci" "$riduci <$input >/dev/null" \
  --command-name "read and print two integers" "$echo_terms <$input >/dev/null"
cat "$table"
