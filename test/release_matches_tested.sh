#!/usr/bin/env bash
# The release holds the very packages that the tested builds made: each package of the windows-x86,
# package (release), linux-arm64 and linux-armhf workflows, and the page of the web workflow, is
# the same, byte for byte, as the file of that name in build/dist. Run it after those workflows
# and a release built with no key (test/release_signing.sh ends with one).
#
# Usage: test/release_matches_tested.sh
set -euo pipefail
cd "$(git -C "$(dirname "$0")" rev-parse --show-toplevel)/build"
status=0
for package in windows-x86/riduci-*-win32.{zip,msi} release/riduci[-_]*.{deb,tar.gz} \
  linux-arm64/riduci[-_]*.{deb,tar.gz} linux-armhf/riduci[-_]*.{deb,tar.gz} web/riduci.html; do
  if cmp "$package" "dist/$(basename "$package")"; then
    echo "$package: the same"
  else
    status=1
  fi
done
exit $status
