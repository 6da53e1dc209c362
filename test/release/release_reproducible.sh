#!/usr/bin/env bash
# Builds the release (release/release.py) from the commit checked out here in fresh clones that
# differ in everything a build must not depend on, and compares every file of the two. On any
# difference it prints diffoscope's account of it and fails.
#
#            the first build          the second build
# folder     a short path             a longer one, seen through disorderfs, which lists every
#                                     folder in another order
# clock      now                      a year ahead (faketime)
# zone       UTC                      America/Los_Angeles
# locale     C.UTF-8                  it_IT.UTF-8
# umask      022                      002
# host name  this machine's           another (its own UTS namespace, as root)
# time       SOURCE_DATE_EPOCH unset: SOURCE_DATE_EPOCH set to that time
#            the last commit's time
#
# Given the folder of the tested builds (build, after the workflows windows-x86, package,
# linux-arm64, linux-armhf and web), the first release is not built but gathered from them
# (release.py --from-builds): the second is then compared with the very files that were tested,
# built in the environment that tested them.
#
# Needs faketime, disorderfs (with FUSE) and diffoscope: apt-get install faketime disorderfs
# diffoscope-minimal. Usage: test/release/release_reproducible.sh [TESTED_BUILDS]
set -euo pipefail
source=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
for needed in faketime disorderfs diffoscope fusermount; do
  command -v "$needed" >/dev/null || {
    echo "release_reproducible.sh: $needed is missing" >&2
    exit 1
  }
done

work=$(mktemp -d /tmp/riduci-reproducible.XXXXXX)
mounted=
cleanup() {
  [ -z "$mounted" ] || fusermount -u "$mounted" || true
  rm -rf "$work"
}
trap cleanup EXIT

first=$work/a
second=$work/a-folder-with-a-much-longer-name/and/deeper/b
git clone --quiet --no-hardlinks "$source" "$first"
git clone --quiet --no-hardlinks "$source" "$second.real"
mkdir -p "$second"
disorderfs --quiet --shuffle-dirents=yes --multi-user=yes "$second.real" "$second" >/dev/null
mounted=$second
epoch=$(git -C "$source" log -1 --format=%ct)

# The environment a build sees is only what is named here, so that the builder's own settings
# weigh on neither.
build() {
  local folder=$1
  shift
  (cd "$folder" && env -i PATH="$PATH" HOME="$HOME" "$@" python3 release/release.py) \
    >"$folder.log" 2>&1 || {
    tail -n 40 "$folder.log"
    echo "release_reproducible.sh: the build in $folder failed (log above)" >&2
    exit 1
  }
}

if [ -n "${1:-}" ]; then
  tested=$(cd "$1" && pwd)
  echo "first release, gathered from the tested builds in $tested"
  python3 "$first/release/release.py" --from-builds "$tested" --output "$first/build/dist" \
    >"$first.log" 2>&1 || {
    tail -n 40 "$first.log"
    echo "release_reproducible.sh: the tested builds in $tested hold no whole release" >&2
    exit 1
  }
else
  echo "first build, in $first"
  (umask 022 && build "$first" TZ=UTC LC_ALL=C.UTF-8)
fi

echo "second build, in $second (files listed in another order)"
other_host=()
if [ "$(id -u)" = 0 ] && unshare --uts true 2>/dev/null; then
  other_host=(unshare --uts sh -c 'hostname riduci-other-builder && exec "$@"' sh)
else
  echo "  (the same host name: changing it needs root)"
fi
(umask 002 && build "$second" TZ=America/Los_Angeles LC_ALL=it_IT.UTF-8 SOURCE_DATE_EPOCH="$epoch" \
  "${other_host[@]}" faketime -f +365d)

# Every file of either release, compared with its namesake in the other.
different=()
names=$( (cd "$first/build/dist" && find . -type f) ; (cd "$second/build/dist" && find . -type f))
names=$(sort -u <<<"$names")
printf '\n| file | the same? |\n|---|---|\n'
while IFS= read -r name; do
  if cmp -s "$first/build/dist/$name" "$second/build/dist/$name"; then
    printf '| %s | yes |\n' "${name#./}"
  else
    printf '| %s | NO |\n' "${name#./}"
    different+=("$name")
  fi
done <<<"$names"

if [ ${#different[@]} -gt 0 ]; then
  for name in "${different[@]}"; do
    printf '\n%s differs:\n' "${name#./}"
    diffoscope --no-progress "$first/build/dist/$name" "$second/build/dist/$name" | head -n 200 || true
  done
  echo "release_reproducible.sh: ${#different[@]} file(s) differ between two builds of one commit" >&2
  exit 1
fi
echo "Two builds of $(git -C "$source" rev-parse --short HEAD) are the same, bit for bit."
