# The small sources that the office-program fixture scripts convert: a
# letter, a sheet and a flat OpenDocument presentation. Sourced by
# storage/make.sh and extended/containers/make.sh.
#   office_sources DIR     writes letter.txt, sheet.csv and slides.fodp into DIR
office_sources() {
    printf 'Hello from a small document.\nSecond line.\n' > "$1/letter.txt"
    printf 'a,b,c\n1,2,3\n' > "$1/sheet.csv"
    cat > "$1/slides.fodp" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
  office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:body><office:presentation><draw:page draw:name="page1">
  <draw:frame svg:x="2cm" svg:y="2cm" svg:width="10cm" svg:height="3cm"><draw:text-box><text:p>A small slide</text:p></draw:text-box></draw:frame>
 </draw:page></office:presentation></office:body>
</office:document>
XML
}
