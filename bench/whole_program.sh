#!/usr/bin/env bash
# One whole run of riduci on its costliest input, through a pipe, timed by hyperfine beside
# programs that only read two integers and print them (in C++ as riduci does, and as a static C
# program: the cost of starting any process), and beside the line of Python a user might run
# instead. Prints hyperfine's tables and the ratios.
# Usage: whole_program.sh [--short] RIDUCI ECHO_TERMS ECHO_TERMS_C (--short: a few runs each)
set -euo pipefail
warmup=(50 5) runs=(500 50)
if [ "$1" = --short ]; then
  warmup=(5 1) runs=(20 3)
  shift
fi
riduci=$1
echo_terms=$2
echo_terms_c=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A common factor of two primes near 46341: the divisor climbs through every prime below it.
echo "2146654199 2146654199" >"$work/input"

hyperfine --style basic --warmup "${warmup[0]}" --min-runs "${runs[0]}" --export-markdown "$work/readers.md" \
  --export-json "$work/readers.json" \
  --command-name "riduci" "$riduci <$work/input >/dev/null" \
  --command-name "read and print two integers (C++)" "$echo_terms <$work/input >/dev/null" \
  --command-name "read and print two integers (static C)" "$echo_terms_c <$work/input >/dev/null"
# Python needs no input, so it runs without a shell in between.
hyperfine --style basic -N --warmup "${warmup[1]}" --min-runs "${runs[1]}" --export-markdown "$work/python.md" \
  --export-json "$work/python.json" \
  --command-name "Python's Fraction(12, 18)" \
  "python3 -c 'from fractions import Fraction; print(Fraction(12, 18))'"
cat "$work/readers.md" "$work/python.md"
python3 - "$work/readers.json" "$work/python.json" <<'PY'
import json, sys
mean = {r["command"]: r["mean"] for f in sys.argv[1:] for r in json.load(open(f))["results"]}
riduci = mean["riduci"]
print(f"\nriduci / static C reader: {riduci / mean['read and print two integers (static C)']:.2f}")
print(f"riduci / C++ reader: {riduci / mean['read and print two integers (C++)']:.2f}")
print(f"Python's Fraction / riduci: {mean[next(k for k in mean if 'Python' in k)] / riduci:.1f}")
PY
