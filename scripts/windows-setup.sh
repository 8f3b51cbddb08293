#!/usr/bin/env bash
# Installs what the Windows build and its Wine tests need (Debian packages): the mingw-w64
# cross compilers for both bitnesses, widl, Wine with its 32-bit half, Xvfb for the tests
# that open windows, and a deb-src line so that libtiff's source package can be fetched.
# Nothing happens when all is there.
set -euo pipefail

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

packages=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools wine wine64 libwine-dev wine32:i386
          dpkg-dev cmake make xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

# libtiff's source comes from the distribution's own archive: the deb-src entries are copies of
# the system's deb entries for its own suite (codename, -updates, -security), addresses and
# keys as the system has them.
. /etc/os-release
src_list=/etc/apt/sources.list.d/vistrel-deb-src
need_update=0
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  # One-line entries (deb [options] URI SUITE COMPONENT...) into a .list file.
  lines=$({ cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
    awk -v c="$VERSION_CODENAME" '$1 == "deb" {
        i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) ~ ("^" c "(-|$)")) { sub(/^deb/, "deb-src"); print } }')
  # deb822 stanzas (blank-line separated fields) into a .sources file.
  stanzas=$(for f in /etc/apt/sources.list.d/*.sources; do
      if [ -f "$f" ]; then cat "$f"; echo; fi
    done | awk -v c="$VERSION_CODENAME" 'BEGIN { RS = ""; FS = "\n" } {
      types = 0; own = 0; off = 0; out = ""
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^#/) continue
        if ($i ~ /^Types:/) { types = $i ~ /[: ]deb( |$)/; continue }
        if ($i ~ /^Enabled: *no/) off = 1
        if ($i ~ /^Suites:/) { n = split($i, w, " "); for (j = 2; j <= n; j++) if (w[j] ~ ("^" c "(-|$)")) own = 1 }
        out = out $i "\n"
      }
      if (types && own && !off) printf "Types: deb-src\n%s\n", out }')
  if [ -z "$lines$stanzas" ]; then
    echo "windows-setup: no package source for $VERSION_CODENAME to take a deb-src entry from" >&2
    exit 1
  fi
  [ -z "$lines" ] || printf '%s\n' "$lines" | $sudo tee "$src_list.list" >/dev/null
  [ -z "$stanzas" ] || printf '%s\n' "$stanzas" | $sudo tee "$src_list.sources" >/dev/null
  need_update=1
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  $sudo apt-get update -q >&2
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi
