#!/usr/bin/env bash
# fetch_ctree.sh DIR -- unpacks a real C source tree (the GNU C library's
# sources, Debian package glibc-source) under DIR for the benchmarks, once.
# Prints the tree's path.  Nothing of it is committed.
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
tree=$(find . -maxdepth 1 -type d -name 'glibc-*' | head -n 1)
if [ -z "$tree" ]; then
  rm -rf pkg glibc-source_*.deb
  apt-get download -qq glibc-source >/dev/null 2>&1 || {
    [ "$(id -u)" = 0 ] && apt-get update -qq && apt-get download -qq glibc-source >/dev/null
  }
  dpkg-deb -x glibc-source_*.deb pkg
  tar -xf "$(find pkg -name 'glibc-*.tar.*' | head -n 1)"
  rm -rf pkg glibc-source_*.deb
  tree=$(find . -maxdepth 1 -type d -name 'glibc-*' | head -n 1)
fi
echo "$dir/${tree#./}"
