#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages) when it is missing, then
# configures and builds into the given folder.
#   scripts/setup.sh BUILD_DIR [cmake options...]
#   scripts/setup.sh --target NAME BUILD_DIR [cmake options...]
# With --target only that target and what it links are built and a folder already configured is
# not configured again; the first build says so in one line before it starts, every build shows
# what it compiles and the compiler's warnings as it goes, and a failing step shows its errors.
# Nothing is printed when all is up to date.
set -euo pipefail
cd "$(dirname "$0")/.."

target=""
if [ "${1:-}" = "--target" ]; then
  target=$2
  shift 2
fi

# VISTREL_EXTRA_PACKAGES adds packages a caller needs besides these (tools/fuzz: clang).
packages=(g++ cmake make pkg-config libtiff-dev libgtest-dev zint imagemagick libtiff-tools python3
  ${VISTREL_EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}" >&2
  $sudo apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}" >&2
fi

build_dir=$1
shift
if [ -z "$target" ]; then
  cmake -S . -B "$build_dir" "$@" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" >&2
  exit 0
fi

log=$(mktemp)
failed=$(mktemp)
trap 'rm -f "$log" "$failed"' EXIT
progress='^\[ *[0-9]+%\] (Building|Linking)'
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  echo "setup: first run: configuring and building $target into $build_dir (a minute or so; later runs start at once)" >&2
  if ! cmake -S . -B "$build_dir" "$@" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
fi
# The steps as they compile, and each compiler warning with the lines that go with it.
{ cmake --build "$build_dir" --target "$target" -j "$(nproc)" 2>&1 || echo failed >"$failed"; } |
  tee "$log" | awk '/^\[ *[0-9]+%\] (Building|Linking)/ { w = 0; print; fflush(); next }
                    /^\[ *[0-9]+%\]/ { w = 0; next } /warning:/ { w = 1 } w { print; fflush() }' >&2
if [ -s "$failed" ]; then
  grep -v -E "$progress" "$log" >&2
  exit 1
fi
