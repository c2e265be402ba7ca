#!/bin/bash
# Real markup, mail and vCard files, written by the programs that make them.
# Run from anywhere; writes next to this script. Installs missing tools.
set -euo pipefail
cd "$(dirname "$0")"

need() {  # need <command> <package>
    command -v "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$2"
}
need pandoc pandoc
need xsltproc xsltproc
need xmllint libxml2-utils
need dot graphviz
need rsvg-convert librsvg2-bin
need soffice libreoffice-writer-nogui
dpkg -s libreoffice-calc-nogui >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 libreoffice-calc-nogui
# Debian's own Python, for the packages that Debian ships for it.
PY=/usr/bin/python3
$PY -c 'import vobject' 2>/dev/null || apt-get install -y -o DPkg::Lock::Timeout=600 python3-vobject

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf html xml mail vcard
mkdir -p html xml mail vcard

# ---- HTML and XHTML
cat > "$work/notes.md" <<'EOF'
# Release notes

The reader keeps a *2048-byte* window; see the [manual](https://example.org/manual).

- faster refills
- fewer host calls
EOF
pandoc -s --metadata title="Release notes" -t html5 -o html/pandoc-html5.html "$work/notes.md"
pandoc -s --metadata title="Release notes" -t html4 -o html/pandoc-html4.html "$work/notes.md"
pandoc -t html5 -o html/pandoc-fragment.html "$work/notes.md"   # a fragment: no leading tag decides
pandoc -o "$work/notes.odt" "$work/notes.md"
printf 'name,qty\napple,3\npear,5\n' > "$work/stock.csv"
(cd "$work" && HOME="$work" soffice --headless --convert-to html notes.odt >/dev/null 2>&1)
(cd "$work" && HOME="$work" soffice --headless --convert-to 'xhtml:XHTML Writer File:UTF8' notes.odt >/dev/null 2>&1)
(cd "$work" && HOME="$work" soffice --headless --convert-to html stock.csv >/dev/null 2>&1)
(cd "$work" && HOME="$work" soffice --headless --convert-to 'xml:MS Excel 2003 XML' --outdir excel stock.csv >/dev/null 2>&1)
cp "$work/notes.html" html/libreoffice-writer.html
cp "$work/notes.xhtml" html/libreoffice-writer.xhtml
cp "$work/stock.html" html/libreoffice-calc.html
cp "$work/excel/stock.xml" xml/libreoffice-excel2003.xml

# Debian's documentation: DocBook and Texinfo output as installed.
[ -f /usr/share/doc/base-passwd/users-and-groups.html ] &&
    cp /usr/share/doc/base-passwd/users-and-groups.html html/docbook-users-and-groups.html
[ -f /usr/share/doc/libffi8/html/The-Basics.html ] &&
    cp /usr/share/doc/libffi8/html/The-Basics.html html/texinfo-libffi-basics.html

cat > "$work/parts.xml" <<'EOF'
<parts><part id="reader" size="2048">Buffered reader</part><part id="scratch" size="4096">Scratch block</part></parts>
EOF
cat > "$work/parts.xsl" <<'EOF'
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns="http://www.w3.org/1999/xhtml">
  <xsl:output method="xml" indent="yes"
    doctype-public="-//W3C//DTD XHTML 1.0 Strict//EN"
    doctype-system="http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd"/>
  <xsl:template match="/parts">
    <html><head><title>Parts</title></head>
      <body><ul><xsl:for-each select="part"><li><xsl:value-of select="."/> (<xsl:value-of select="@size"/>)</li></xsl:for-each></ul></body>
    </html>
  </xsl:template>
</xsl:stylesheet>
EOF
xsltproc -o html/xsltproc-xhtml.html "$work/parts.xsl" "$work/parts.xml"

# ---- XML and SVG
pandoc -s --metadata title="Release notes" -t docbook5 -o xml/pandoc-docbook5.xml "$work/notes.md"
xmllint --format -o xml/xmllint-format.xml "$work/parts.xml"
echo 'digraph fid { reader -> checker; }' | dot -Tsvg -o xml/graphviz.svg
rsvg-convert -f svg -o xml/rsvg-cairo.svg xml/graphviz.svg

# ---- Mail, CR LF line ends as sent on the wire
$PY - <<'EOF'
from email.message import EmailMessage
from email import policy

m = EmailMessage(policy=policy.SMTP)
m["From"] = "Build Robot <robot@example.org>"
m["To"] = "Developers <dev@example.org>"
m["Subject"] = "Nightly build passed"
m["Date"] = "Tue, 22 Dec 2026 03:00:00 +0000"
m["Message-ID"] = "<nightly-1@example.org>"
m.set_content("All 44 tests passed.\n")
open("mail/python-plain.eml", "wb").write(m.as_bytes())

m = EmailMessage(policy=policy.SMTP)
m["Return-Path"] = "<ann@example.org>"
m["Date"] = "Tue, 22 Dec 2026 09:15:00 +0000"
m["Subject"] = "Sample files attached"
m["from"] = "Ann <ann@example.org>"
m["to"] = "Bob <bob@example.org>"
m.set_content("The samples are attached.\n")
m.add_attachment(b"GIF89a\x01\x00\x01\x00", maintype="image", subtype="gif", filename="dot.gif")
open("mail/python-multipart.eml", "wb").write(m.as_bytes())

# The same message with LF line ends, as a mail spool keeps it: not a message
# on the wire.
m = EmailMessage(policy=policy.default)
m["From"] = "Ann <ann@example.org>"
m["To"] = "Bob <bob@example.org>"
m["Subject"] = "Spool copy"
m.set_content("Kept with LF line ends.\n")
open("mail/python-lf.eml", "wb").write(m.as_bytes())
EOF

# ---- vCards
$PY - <<'EOF'
import vobject

card = vobject.vCard()
card.add("n").value = vobject.vcard.Name(family="Lovelace", given="Ada")
card.add("fn").value = "Ada Lovelace"
card.add("email").value = "ada@example.org"
card.email.type_param = "INTERNET"
open("vcard/vobject-single.vcf", "w", newline="").write(card.serialize())

cards = []
for given, family, tel in (("Grace", "Hopper", "+1 555 0100"), ("Alan", "Turing", "+44 20 7946 0000")):
    c = vobject.vCard()
    c.add("n").value = vobject.vcard.Name(family=family, given=given)
    c.add("fn").value = f"{given} {family}"
    c.add("tel").value = tel
    cards.append(c.serialize())
open("vcard/vobject-two.vcf", "w", newline="").write("".join(cards))
EOF

ls -l html xml mail vcard
