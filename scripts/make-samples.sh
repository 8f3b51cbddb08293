#!/usr/bin/env bash
# Makes the sample images of samples/ with zint and ImageMagick: one symbol of each family the
# reader knows, as small bilevel BMPs (and one two-page TIFF), each with the bytes a read of it
# gives in NAME.expected, and samples/manifest.tsv naming for every read the image, the property
# writes it needs and its expected bytes. The files are committed; run this only to remake them.
#   scripts/make-samples.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/samples"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
rm -f "$out"/*.bmp "$out"/*.tif "$out"/*.expected "$out"/manifest.tsv

# symbol NAME "ZINT OPTIONS" DATA: the symbol as $tmp/NAME.png, 2 pixels a module, zint's own
# quiet zones widened by a white border.
symbol() {
  printf '%s' "$3" >"$tmp/$1.txt"
  zint --scale=1.5 $2 -i "$tmp/$1.txt" -o "$tmp/$1.png" >/dev/null
}

# sample NAME "ZINT OPTIONS" DATA "PROPERTY WRITES" EXPECTED: NAME.bmp, NAME.expected and its
# manifest line ("-" for no property writes). EXPECTED is printf's format for the bytes read (GS1 data: element strings,
# with GS 29 after a variable-length field that another one follows).
sample() {
  symbol "$1" "$2" "$3"
  convert "$tmp/$1.png" -bordercolor white -border 12 -colorspace Gray -threshold 50% -type Bilevel \
    BMP3:"$out/$1.bmp"
  expect "$1" "$1.bmp" "$4" "$5"
}

# expect NAME FILE "PROPERTY WRITES" EXPECTED
expect() {
  # shellcheck disable=SC2059
  printf "$4" >"$out/$1.expected"
  printf '%s\t%s\t%s\n' "$2" "${3:--}" "$1.expected" >>"$out/manifest.tsv"
}

printf 'image\tsettings\texpected\n' >"$out/manifest.tsv"
sample qr "-b QRCODE --vers=2" "https://example.com/vistrel" "" "https://example.com/vistrel"
sample microqr "-b MICROQR" "VISTREL M4" "CodeKind=2" "VISTREL M4"
sample datamatrix "-b DATAMATRIX --square" "Data Matrix sample" "CodeKind=4" "Data Matrix sample"
sample pdf417 "-b PDF417 --cols=3" "PDF417 sample text" "CodeKind=8" "PDF417 sample text"
sample micropdf417 "-b MICROPDF417 --cols=2" "MicroPDF417 sample" "CodeKind=32" "MicroPDF417 sample"
sample composite "-b GS1_128_CC --height=15 --mode=1 --primary=[01]12345678901231" "[10]ABC123" "CodeKind=64" \
  "011234567890123110ABC123"
sample code128 "-b CODE128 --scale=1 --height=30" "VISTREL-128" "CodeKind=16" "VISTREL-128"
sample ean13-addon "-b EANX --scale=1 --height=40" "590123412345+12345" "CodeKind=16 BarProperty=4096" "590123412345712345"
sample databar-expanded-stacked "-b DBAR_EXPSTK --scale=1 --cols=2" "[01]98898765432106[10]LOT42[21]SN7" "CodeKind=16" \
  '019889876543210610LOT42\x1d21SN7'

# A two-page TIFF (CCITT G4): Code 128 on page 1, QR Code on page 2.
symbol page1 "-b CODE128 --scale=1 --height=30" "PAGE-1"
symbol page2 "-b QRCODE --vers=1" "page 2"
for p in page1 page2; do
  convert "$tmp/$p.png" -bordercolor white -border 12 -colorspace Gray -threshold 50% -type Bilevel "$tmp/$p.tif"
done
convert "$tmp/page1.tif" "$tmp/page2.tif" -compress Group4 "$out/two-pages.tif"
expect two-pages-1 two-pages.tif "CodeKind=16" "PAGE-1"
expect two-pages-2 two-pages.tif "PageNo=2" "page 2"

ls -l "$out"
