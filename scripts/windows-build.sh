#!/usr/bin/env bash
# Cross-builds the control for Windows with mingw-w64, 64-bit and 32-bit: vistrel.dll (the
# in-process COM server with its type library embedded), vistrel.exe (the host) and the
# test clients, into build-win/<arch>/. libtiff is built from Debian's source package for
# each architecture first and kept in build-win/, so later runs reuse it.
# Usage: scripts/windows-build.sh [x86_64|i686 ...]   (default: both)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/windows-setup.sh"

out="$root/build-win"
archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=(x86_64 i686)
jobs="$(nproc)"

# libtiff's Debian source, unpacked with Debian's patches applied. The security archive may
# not serve sources, so the newest version whose source can be fetched is taken. The
# download is removed once unpacked; what dpkg-source says (its signature check among it) is
# shown only when it fails.
tiff_src() {
  local dir="$out/tiff-src" dl="$out/tiff-dl"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$dl"
    mkdir -p "$dl"
    (
      cd "$dl"
      fetched=0
      for v in $(apt-cache showsrc tiff | sed -n 's/^Version: //p' | sort -rV); do
        if apt-get source -q --download-only "tiff=$v" >/dev/null 2>&1; then fetched=1; break; fi
        rm -f ./*
      done
      [ $fetched -eq 1 ] || { echo "windows-build: cannot fetch libtiff's source package" >&2; exit 1; }
      if ! dpkg-source -q --no-copy -x ./*.dsc "$dir" >unpack.log 2>&1; then
        cat unpack.log >&2
        exit 1
      fi
    )
    rm -rf "$dl"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# A static libtiff for the architecture, with the codecs that need no other library (LZW,
# PackBits, CCITT fax) built in.
tiff_lib() {
  local arch=$1 prefix="$out/tiff-$1"
  if [ ! -f "$prefix/lib/libtiff.a" ]; then
    local src
    src="$(tiff_src)"
    rm -rf "$out/tiff-build-$arch"
    cmake -S "$src" -B "$out/tiff-build-$arch" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
      -Dzlib=OFF -Dlibdeflate=OFF -Dpixarlog=OFF -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF \
      -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dcxx=OFF -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
      -Dtiff-docs=OFF >/dev/null
    cmake --build "$out/tiff-build-$arch" -j "$jobs" >/dev/null
    cmake --install "$out/tiff-build-$arch" >/dev/null
  fi
  echo "$prefix"
}

for arch in "${archs[@]}"; do
  tiff="$(tiff_lib "$arch")"
  cmake -S "$root" -B "$out/$arch" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVISTREL_TIFF_PREFIX="$tiff" >/dev/null
  cmake --build "$out/$arch" -j "$jobs" >&2
done
