#!/usr/bin/env bash
# Runs the Windows build's tests under Wine in a fresh Wine prefix, for each architecture
# built by scripts/windows-build.sh (64-bit, then 32-bit):
#  - regsvr32 registers vistrel.dll and its keys are there;
#  - the type library embedded in the DLL agrees with the control's dispatch map;
#  - a VBScript run by cscript and a late-bound C++ client drive the registered control;
#  - vistrel.exe --json over the sample images (samples/, with their settings) and over
#    ../shared/corpus prints what the Linux host (build/vistrel) prints, the timings aside
#    (the corpus part is skipped when there is no corpus beside the checkout);
#  - a test container sites the control: drawing, in-place activation, persistence, class
#    information, property pages, connection points and the About box;
#  - regsvr32 /u leaves no key of ours, a second /u changes nothing, and the control can no
#    longer be created;
#  - rundll32 vistrel.dll,DllRegisterServer and ,DllUnregisterServer do the same;
#  - with both DLLs registered side by side, unregistering one leaves the other created by
#    its ProgID.
# Windows need a display: without one the script runs itself under Xvfb.
# The architectures run one after the other, then side by side (the ProgID key is shared by
# the 32- and 64-bit views of the registry).
# Usage: tests/windows/run-wine-tests.sh [x86_64|i686 ...]   (default: both)
set -uo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a "$0" "$@"; fi
root="$(cd "$(dirname "$0")/../.." && pwd)"
corpus="$root/../shared/corpus"
linux_host="$root/build/vistrel"
archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=(x86_64 i686)

samples="$root/samples"
# The QR Code image the script and the late-bound client read, relative to samples/.
qr_image='qr.bmp'
qr_expected='qr.expected'
# The keys registration writes: the control's and the property page's classes and ProgIDs,
# the type library and its two dispatch interfaces.
our_keys=(
  'HKCR\CLSID\{23E6676C-8A26-4D37-8511-03047124C8A4}'
  'HKCR\CLSID\{8205D5CE-22E6-4051-AFF2-15F7551DCFF8}'
  'HKCR\VISTREL.VistrelCtrl.1'
  'HKCR\VISTREL.VistrelPropPage.1'
  'HKCR\TypeLib\{BFE66830-D4BD-49F1-8F6D-BC0583CB7213}'
  'HKCR\Interface\{26EBCFE9-F561-41A7-AA36-51DA5619A4D7}'
  'HKCR\Interface\{72DCA083-55F2-4817-8B3A-63986846E43B}'
)

failures=0
fail() {
  echo "FAILED [$arch]: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok [$arch]: $*"; }

# Runs a test program that ends with "N passed, N failed"; it passes only with that line,
# at least one check passed and none failed (cscript exits 0 even when its script fails).
counted() {
  local what=$1 out
  shift
  out="$("$@" 2>&1 | tr -d '\r')"
  local line
  line="$(printf '%s\n' "$out" | grep -E '^[0-9]+ passed, [0-9]+ failed$' | tail -1)"
  if [[ "$line" =~ ^([1-9][0-9]*)\ passed,\ 0\ failed$ ]]; then
    pass "$what: $line"
  else
    printf '%s\n' "$out" >&2
    fail "$what: ${line:-no closing line}"
  fi
}

# The key exists in the view of the architecture's registry tool.
has_key() { "$wine" reg query "$1" >/dev/null 2>&1; }

# Prints those of our keys that are missing (missing_keys) or present (present_keys).
missing_keys() { for key in "${our_keys[@]}"; do has_key "$key" || printf '%s ' "$key"; done; }
present_keys() { for key in "${our_keys[@]}"; do has_key "$key" && printf '%s ' "$key"; done; }

value_of() { "$wine" reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'; }

# The corpus images by the CodeKind of their symbology; images without a symbol are run
# under every family.
corpus_runs() {
  awk -F'\t' 'NR > 1 {
    split("qr=1 microqr=2 datamatrix=4 pdf417=8 micropdf417=32", pairs, " ")
    for (i in pairs) { split(pairs[i], kv, "="); kind[kv[1]] = kv[2] }
    if ($3 == "none") { for (k = 1; k <= 64; k *= 2) print k "\t" $1 "/" $2 ".bmp" }
    else print ($3 in kind ? kind[$3] : 16) "\t" $1 "/" $2 ".bmp"
  }' "$corpus/manifest.tsv" | sort -s -n -k1,1
}

# vistrel.exe --json over the images, the timings dropped; its exit status and standard error
# are kept in $run_status and $run_errors.
windows_json() {
  local errors
  errors="$(mktemp)"
  run_output="$(cd "$images_dir" && "$wine" "$dir/vistrel.exe" --json "$@" 2>"$errors" </dev/null | tr -d '\r' |
                sed 's/"ms":[0-9.]*,//'; exit "${PIPESTATUS[0]}")"
  run_status=$?
  run_errors="$(tail -20 "$errors")"
  rm -f "$errors"
}

# Both hosts over one run of images (in $images_dir): the same lines, the timings aside. Sets
# $same to 0 when they differ.
compare_run() {
  local a b
  a="$(cd "$images_dir" && "$linux_host" --json "$@" </dev/null | sed 's/"ms":[0-9.]*,//')"
  windows_json "$@"
  if [ -z "$run_output" ]; then
    # Nothing at all was printed, not even the first image: the program did not get going
    # under Wine. Say how it ended and run it once more.
    echo "note [$arch]: vistrel.exe printed nothing for $1 (exit $run_status): $run_errors" >&2
    windows_json "$@"
  fi
  b="$run_output"
  if [ -z "$a" ] || [ "$a" != "$b" ]; then
    same=0
    echo "$1: vistrel.exe exit $run_status, standard error: $run_errors" >&2
    diff <(printf '%s\n' "$a") <(printf '%s\n' "$b") | head -20 >&2
  fi
}

compare_samples() {
  local image settings expected count=0
  same=1
  images_dir="$samples"
  while IFS=$'\t' read -r image settings expected; do
    [ "$settings" = - ] && settings=""
    # shellcheck disable=SC2086
    compare_run $settings "$image"
    count=$((count + 1))
  done < <(tail -n +2 "$samples/manifest.tsv")
  if [ $same -eq 1 ]; then pass "vistrel.exe --json matches the Linux host over $count sample runs"
  else fail "vistrel.exe --json differs from the Linux host over the samples"; fi
}

compare_corpus() {
  local kind images count=0
  if [ ! -f "$corpus/manifest.tsv" ]; then
    echo "skipped [$arch]: no corpus at $corpus for the corpus comparison"
    return
  fi
  same=1
  images_dir="$corpus"
  for kind in $(corpus_runs | cut -f1 | uniq); do
    mapfile -t images < <(corpus_runs | awk -F'\t' -v k="$kind" '$1 == k { print $2 }')
    count=$((count + ${#images[@]}))
    compare_run "CodeKind=$kind" "${images[@]}"
  done
  if [ $same -eq 1 ]; then pass "vistrel.exe --json matches the Linux host over $count corpus runs"
  else fail "vistrel.exe --json differs from the Linux host"; fi
}

[ -x "$linux_host" ] || { echo "run-wine-tests: build the Linux host first (tools/run-tests)" >&2; exit 1; }
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX="$(mktemp -d)"
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$WINEPREFIX"' EXIT
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
wineserver -w

for arch in "${archs[@]}"; do
  dir="$root/build-win/$arch"
  if [ "$arch" = x86_64 ]; then wine=/usr/lib/wine/wine64; else wine=/usr/lib/wine/wine; fi
  [ -f "$dir/vistrel.dll" ] || { fail "no $dir/vistrel.dll (scripts/windows-build.sh builds it)"; continue; }

  if (cd "$dir" && "$wine" regsvr32 /s vistrel.dll); then pass "regsvr32 registers"
  else fail "regsvr32 fails"; fi
  missing="$(missing_keys)"
  [ -z "$missing" ] && pass "every key is registered" || fail "not registered: $missing"
  server="$(value_of 'HKCR\CLSID\{23E6676C-8A26-4D37-8511-03047124C8A4}\InprocServer32')"
  [[ "${server,,}" == *'\vistrel.dll' ]] && pass "InprocServer32 is $server" || fail "InprocServer32 is '$server'"
  misc="$(value_of 'HKCR\CLSID\{23E6676C-8A26-4D37-8511-03047124C8A4}\MiscStatus\1')"
  [ "$misc" = 131473 ] && pass "the misc status is 0x20191" || fail "the misc status is '$misc'"

  counted "type library" "$wine" "$dir/typelib_check.exe" "$(cd "$dir" && "$wine" winepath -w vistrel.dll | tr -d '\r')"
  counted "VBScript" bash -c "cd '$samples' && '$wine' cscript //nologo \"\$0\" \"\$1\"" \
    "$("$wine" winepath -w "$root/tests/windows/control.vbs" | tr -d '\r')" "${qr_image//\//\\}"
  counted "late-bound client" bash -c "cd '$samples' && '$wine' '$dir/dispatch_client.exe' '$qr_image' '$qr_expected'"
  counted "container" "$wine" "$dir/container.exe"
  compare_samples
  compare_corpus

  if (cd "$dir" && "$wine" regsvr32 /s /u vistrel.dll); then pass "regsvr32 /u unregisters"
  else fail "regsvr32 /u fails"; fi
  left="$(present_keys)"
  [ -z "$left" ] && pass "no key of ours is left" || fail "left behind: $left"
  # Unregistering again finds nothing to remove: it reports the type library as not
  # unregistered and changes nothing.
  (cd "$dir" && "$wine" regsvr32 /s /u vistrel.dll)
  again=$?
  left="$(present_keys)"
  [ $again -ne 0 ] && [ -z "$left" ] && pass "a second regsvr32 /u finds nothing to remove" ||
    fail "a second regsvr32 /u: status $again, keys ${left:-none}"
  counted "after unregistering" "$wine" "$dir/dispatch_client.exe" --unregistered

  # rundll32 reports nothing of the call's result; the keys tell.
  (cd "$dir" && "$wine" rundll32 vistrel.dll,DllRegisterServer)
  missing="$(missing_keys)"
  [ -z "$missing" ] && pass "rundll32 ...,DllRegisterServer registers" || fail "rundll32 left unregistered: $missing"
  (cd "$dir" && "$wine" rundll32 vistrel.dll,DllUnregisterServer)
  left="$(present_keys)"
  [ -z "$left" ] && pass "rundll32 ...,DllUnregisterServer leaves no key" || fail "rundll32 left behind: $left"
done

# Both side by side: unregistering either bitness leaves the other usable by its ProgID.
loader() { if [ "$1" = x86_64 ]; then echo /usr/lib/wine/wine64; else echo /usr/lib/wine/wine; fi; }
regsvr() { (cd "$root/build-win/$1" && "$(loader "$1")" regsvr32 /s "${@:2}" vistrel.dll); }
if [ ${#archs[@]} -eq 2 ] && [ -f "$root/build-win/x86_64/vistrel.dll" ] && [ -f "$root/build-win/i686/vistrel.dll" ]; then
  for gone in x86_64 i686; do
    if [ $gone = x86_64 ]; then kept=i686; else kept=x86_64; fi
    arch="both, $gone unregistered"
    regsvr x86_64 && regsvr i686 || fail "registering both DLLs"
    regsvr $gone /u || fail "unregistering the $gone DLL"
    wine="$(loader $kept)"
    missing="$(missing_keys)"
    [ -z "$missing" ] && pass "the $kept DLL keeps every key" || fail "the $kept DLL lost: $missing"
    counted "the $kept DLL from its ProgID" bash -c \
      "cd '$samples' && '$wine' '$root/build-win/$kept/dispatch_client.exe' '$qr_image' '$qr_expected'"
    regsvr $kept /u || fail "unregistering the $kept DLL"
    left="$(present_keys)"
    wine="$(loader $gone)"
    left+="$(present_keys)"
    [ -z "$left" ] && pass "no key of ours is left in either view" || fail "left behind: $left"
  done
fi

if [ $failures -gt 0 ]; then
  echo "Wine tests: $failures failed" >&2
  exit 1
fi
echo "Wine tests: all passed"
