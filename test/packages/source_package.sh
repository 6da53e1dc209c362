#!/usr/bin/env bash
# Builds the Debian source package as a distribution would, and checks it: from a fresh clone of
# the commit checked out here, with the release's source tarball (packaging/source_tarball.py)
# as its orig tarball, dpkg-buildpackage -us -uc builds it, the native program's tests running
# under dh_auto_test; lintian --pedantic finds no tag at all in the source or the binaries, but
# those overridden beside a reason; the binary's AppStream metainfo passes appstreamcli
# validate-tree --pedantic; and the package's autopkgtest (debian/tests) runs on the
# package installed on this machine, by autopkgtest's null server, which takes root. The
# package is removed again at the end.
#
# Needs what debian/control's Build-Depends names, lintian and autopkgtest (.ci/install).
# Usage: test/packages/source_package.sh
set -euo pipefail
source=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
[ "$(id -u)" = 0 ] || { echo "source_package.sh: run it as root, for autopkgtest" >&2; exit 1; }

work=$(mktemp -d /tmp/riduci-source-package.XXXXXX)
installed=
cleanup() {
  [ -z "$installed" ] || dpkg -r riduci >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tarball=$(python3 "$source/packaging/source_tarball.py" "$source" "$work")
name=$(basename "$tarball" .tar.gz)           # riduci-X.Y.Z
version=${name#riduci-}
mv "$tarball" "$work/riduci_$version.orig.tar.gz"
git clone --quiet --no-hardlinks "$source" "$work/$name"

echo "dpkg-buildpackage -us -uc, in $work/$name"
(cd "$work/$name" && dpkg-buildpackage -us -uc) >"$work/build.log" 2>&1 || {
  tail -n 60 "$work/build.log"
  echo "source_package.sh: dpkg-buildpackage failed (log above)" >&2
  exit 1
}
grep -E '^(100% tests passed|[0-9]+% tests passed)' "$work/build.log"

changes=$(echo "$work"/riduci_"$version"-*_"$(dpkg --print-architecture)".changes)
echo "lintian --pedantic $(basename "$changes")"
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$changes"

deb=$(echo "$work"/riduci_"$version"-*_"$(dpkg --print-architecture)".deb)
echo "appstreamcli validate-tree --pedantic, over $(basename "$deb")"
dpkg-deb -x "$deb" "$work/unpacked"
appstreamcli validate-tree --pedantic --no-net "$work/unpacked"

echo "autopkgtest, on this machine (null)"
installed=yes
autopkgtest --no-built-binaries "$deb" "$work/$name" -- null
echo "The source package builds, is lintian-clean and passes its autopkgtest."
