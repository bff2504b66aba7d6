#!/usr/bin/env bash
# Remakes the seeds in corpus/fuzz_ImgEXIF/ from the seed "plain" (an 8 x 8 JPEG written
# by QImage) with exiftool. A seed is one selector byte (bit 0: the input is
# named .tif, bit 1: an IPTC entry is written too) followed by the file.
# Run: fuzz/make-ImgEXIF-seeds.sh
set -euo pipefail
cd "$(dirname "$0")/corpus/fuzz_ImgEXIF"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tail -c +2 plain > "$work/base.jpg"
tag() { # name, then exiftool arguments
  local name=$1; shift
  cp "$work/base.jpg" "$work/$name.jpg"
  exiftool -q -overwrite_original "$@" "$work/$name.jpg"
}
seed() { # name, selector byte in hex, file
  { printf "\\x$2"; cat "$3"; } > "$1"
}

tag exif -Make=Canon -Model="Canon EOS 5D" -DateTimeOriginal="2023:05:01 12:34:56" \
  -FNumber=5.6 -GPSLatitude=51.5 -GPSLatitudeRef=N -InteropIndex=R98
seed exif 00 "$work/exif.jpg"
tag thumbnail -Make=Canon "-ThumbnailImage<=$work/base.jpg"
seed thumbnail 00 "$work/thumbnail.jpg"
tag iptc -Comment="Hallo Welt" -Keywords=Rhein -Keywords=Köln -Caption-Abstract="Ein Bild"
seed iptc-write 02 "$work/iptc.jpg"
# An XMP packet in the EXIF data, comment tags, byte arrays, the IPTC character set.
cat > "$work/packet.xmp" <<'XMP'
<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>
<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>
<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>
<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Titel</rdf:li></rdf:Alt></dc:title>
<dc:subject><rdf:Bag><rdf:li>Rhein</rdf:li></rdf:Bag></dc:subject>
</rdf:Description></rdf:RDF></x:xmpmeta>
<?xpacket end='w'?>
XMP
tag coded "-IFD0:ApplicationNotes<=$work/packet.xmp" -UserComment="Grüße" \
  -GPSProcessingMethod=GPS -PrintIM=PrintIM0300 -CodedCharacterSet=UTF8 -Keywords=Köln
seed coded 00 "$work/coded.jpg"

# A 2 x 2 grey TIFF, one uncompressed strip, tagged like the JPEG.
printf 'II\x2a\x00\x08\x00\x00\x00\x08\x00' > "$work/exif.tif"
printf '\x00\x01\x03\x00\x01\x00\x00\x00\x02\x00\x00\x00' >> "$work/exif.tif"
printf '\x01\x01\x03\x00\x01\x00\x00\x00\x02\x00\x00\x00' >> "$work/exif.tif"
printf '\x02\x01\x03\x00\x01\x00\x00\x00\x08\x00\x00\x00' >> "$work/exif.tif"
printf '\x03\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00' >> "$work/exif.tif"
printf '\x06\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00' >> "$work/exif.tif"
printf '\x11\x01\x04\x00\x01\x00\x00\x00\x6e\x00\x00\x00' >> "$work/exif.tif"
printf '\x16\x01\x03\x00\x01\x00\x00\x00\x02\x00\x00\x00' >> "$work/exif.tif"
printf '\x17\x01\x04\x00\x01\x00\x00\x00\x04\x00\x00\x00' >> "$work/exif.tif"
printf '\x00\x00\x00\x00\x00\x55\xaa\xff' >> "$work/exif.tif"
exiftool -q -overwrite_original -Make=Nikon -Model=D850 -Keywords=Tiff "$work/exif.tif"
seed tiff 03 "$work/exif.tif"
