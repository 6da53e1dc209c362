#!/bin/sh
# Answers as Debian 12's own Node does when asked its version, and fails at anything else: the
# web build must stop at configure time, naming both versions, before it would run this.
[ "$1" = --version ] && echo v18.20.4 && exit 0
echo "old_node.sh: not a Node to run anything with" >&2
exit 1
