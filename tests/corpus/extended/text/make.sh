#!/bin/bash
# Real text files for the extended text rules: copies of small files that
# Debian installs, and the output of xmllint, pandoc, python3, jq, openssl
# and gpg. Run from anywhere; writes next to this script and rewrites
# expected.tsv (path, expected extended-mode ID with the text fallback,
# made by). Installs missing tools.
set -euo pipefail
cd "$(dirname "$0")"

need() {  # need <command> <package>
    command -v "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$2"
}
need xmllint libxml2-utils
need pandoc pandoc
need jq jq
need openssl openssl
need gpg gpg
PY=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf plain markup json scripts armour
mkdir -p plain markup json scripts armour
rows=()
row() { rows+=("$1	$2	$3"); }
# copy <source> <dest> <id> <made by>: only when Debian installed it here.
copy() {
    if [ -f "$1" ]; then
        cp -L "$1" "$2"
        row "$2" "$3" "$4"
    else
        echo "skipped (not installed): $1" >&2
    fi
}

# ---- plain text and encodings
: > plain/empty
row plain/empty 6700 "coreutils : (an empty file)"
copy /usr/share/applications/libreoffice-xsltfilter.desktop plain/libreoffice-xsltfilter.desktop 4022 "Debian libreoffice-common (desktop entry, UTF-8 translations)"
copy /usr/share/common-licenses/GPL-1 plain/GPL-1 4022 "Debian base-files (licence text with form feeds)"
printf '# Notes\n\nCaf\xc3\xa9 cr\xc3\xa8me, na\xc3\xafve r\xc3\xa9sum\xc3\xa9.\n' > "$work/notes.md"
pandoc -t plain -o plain/pandoc-utf8.txt "$work/notes.md"
row plain/pandoc-utf8.txt 4022 "pandoc -t plain (UTF-8 text: one accented letter, classic unidentified)"
$PY -c 'open("plain/python-utf16.txt", "w", encoding="utf-16").write("Grüße aus Köln\nzweite Zeile\n")'
row plain/python-utf16.txt 4022 "python3 open(encoding='utf-16') (UTF-16LE with its mark)"
$PY -c 'open("plain/python-utf8-sig.txt", "w", encoding="utf-8-sig").write("name;price\napple;1\n")'
row plain/python-utf8-sig.txt 4022 "python3 open(encoding='utf-8-sig') (UTF-8 with its mark)"

# ---- markup: XML told from HTML, vocabularies by their root
copy /etc/xml/catalog markup/xml-catalog.xml 1150 "Debian xml-core (XML catalog: declaration, doctype, namespaced root)"
copy /etc/fonts/fonts.conf markup/fonts.conf 1150 "Debian fontconfig-config (XML with a comment; classic HTML)"
copy /usr/share/dbus-1/system.conf markup/dbus-system.conf 1150 "Debian dbus (doctype busconfig, no declaration)"
copy /usr/share/polkit-1/actions/org.dpkg.pkexec.update-alternatives.policy markup/polkit.policy 1150 "Debian dpkg (polkit policy)"
copy /usr/share/icons/Adwaita/scalable/places/folder-symbolic.svg markup/adwaita-folder-symbolic.svg 6710 "Debian adwaita-icon-theme (SVG icon)"
copy /usr/share/doc/libjson-c5/README.html markup/json-c-readme.html 6713 "Debian libjson-c5 (XHTML 1.0 Strict)"
copy /usr/share/doc/adduser/examples/adduser.local.conf.examples/skel.other/index.html markup/adduser-skel-index.html 1101 "Debian adduser (polyglot: HTML5 doctype, XHTML namespace)"
cat > "$work/book.xml" <<'XML'
<?xml version="1.0"?><book><title>Identification</title><chapter><title>Heads</title><para>The first block.</para></chapter></book>
XML
xmllint --format "$work/book.xml" > markup/xmllint-title.xml
row markup/xmllint-title.xml 1150 "xmllint --format (XML with a <title>; classic HTML)"
printf '<svg width="8" height="8"><rect width="8" height="8"/></svg>' > "$work/bare.svg"
xmllint --format "$work/bare.svg" > markup/xmllint-svg.svg
row markup/xmllint-svg.svg 6710 "xmllint --format (SVG with a declaration, no namespace)"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<!-- Grüße -->\n<greeting lang="de">Grüße</greeting>\n' > "$work/greeting.xml"
xmllint --encode windows-1252 "$work/greeting.xml" > markup/xmllint-windows-1252.xml
row markup/xmllint-windows-1252.xml 1150 "xmllint --encode windows-1252 (XML with a comment in a legacy encoding; classic HTML)"
pandoc -s --metadata title="Notes" -t html5 -o markup/pandoc-html5.html "$work/notes.md"
row markup/pandoc-html5.html 1101 "pandoc -t html5 -s (polyglot HTML5 stays HTML)"
pandoc -s -t docbook5 -o markup/pandoc-docbook5.xml "$work/notes.md"
row markup/pandoc-docbook5.xml 1150 "pandoc -t docbook5 -s (DocBook 5)"
$PY - <<'PYEOF'
import xml.etree.ElementTree as ET
def write(root, path):
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)
rss = ET.Element("rss", version="2.0")
ch = ET.SubElement(rss, "channel")
ET.SubElement(ch, "title").text = "fid releases"
ET.SubElement(ch, "link").text = "https://example.org/"
write(rss, "markup/python-rss2.xml")
ET.SubElement(ch, "description").text = "Nachrichten aus Köln"
ET.ElementTree(rss).write("markup/python-rss-latin1.xml", encoding="iso-8859-1", xml_declaration=True)
A = "http://www.w3.org/2005/Atom"
ET.register_namespace("", A)
feed = ET.Element("{%s}feed" % A)
ET.SubElement(feed, "{%s}title" % A).text = "fid releases"
ET.SubElement(feed, "{%s}id" % A).text = "urn:uuid:60a76c80-d399-11d9-b93C-0003939e0af6"
write(feed, "markup/python-atom.xml")
K = "http://www.opengis.net/kml/2.2"
ET.register_namespace("", K)
kml = ET.Element("{%s}kml" % K)
pm = ET.SubElement(ET.SubElement(kml, "{%s}Document" % K), "{%s}Placemark" % K)
ET.SubElement(pm, "{%s}name" % K).text = "Köln"
ET.SubElement(ET.SubElement(pm, "{%s}Point" % K), "{%s}coordinates" % K).text = "6.96,50.94"
write(kml, "markup/python-kml.kml")
S = "http://www.w3.org/2000/svg"
ET.register_namespace("", S)
svg = ET.Element("{%s}svg" % S, width="4", height="4")
ET.SubElement(svg, "{%s}circle" % S, cx="2", cy="2", r="2")
ET.ElementTree(svg).write("markup/python-svg-nodecl.svg", encoding="unicode")
PYEOF
row markup/python-rss2.xml 6711 "python3 xml.etree (RSS 2.0)"
row markup/python-rss-latin1.xml 6711 "python3 xml.etree (RSS 2.0 in a legacy encoding, ISO-8859-1)"
row markup/python-atom.xml 6712 "python3 xml.etree (Atom)"
row markup/python-kml.kml 6714 "python3 xml.etree (KML 2.2, UTF-8)"
row markup/python-svg-nodecl.svg 6710 "python3 xml.etree (SVG without a declaration)"
printf '<?xml version="1.0"?>\n<!-- written by hand -->\n<settings><title>x</title></settings>\n' > markup/xml-comment.xml
row markup/xml-comment.xml 1150 "printf (XML with a comment; classic HTML)"

# ---- JSON
copy /usr/share/doc/nodejs/api/synopsis.json json/nodejs-synopsis.json 6730 "Debian nodejs-doc (API description)"
pandoc -t json -o json/pandoc-ast.json "$work/notes.md"
row json/pandoc-ast.json 6730 "pandoc -t json (one line, UTF-8)"
$PY -c 'import json; json.dump({"name": "fid", "ids": list(range(6700, 6900, 7)), "nested": [[{"a": None, "b": 1.5e-3}]]}, open("json/python-indent.json", "w"), indent=2)'
row json/python-indent.json 6730 "python3 json.dump(indent=2)"
$PY -c 'import json; open("json/python-long.json", "w").write(json.dumps([{"id": i, "name": "entry %d" % i, "ok": i % 2 == 0} for i in range(400)]))'
row json/python-long.json 6730 "python3 json.dumps (larger than the head: cut inside the value)"
jq -n '{formats: [{id: 6730, media: "application/json"}], empty: {}, list: []}' > json/jq.json
row json/jq.json 6730 "jq -n"
$PY -c 'import json; f=open("json/python-lines.jsonl","w"); [f.write(json.dumps({"n": i})+"\n") for i in range(3)]'
row json/python-lines.jsonl 4022 "python3 (JSON Lines: several values, plain text)"

# ---- scripts
copy /usr/bin/pydoc3.11 scripts/pydoc3.11 6752 "Debian python3.11 (#!/usr/bin/python3.11)"
copy /usr/bin/routel scripts/routel 6752 "Debian iproute2 (#! /usr/bin/env python3)"
copy /usr/bin/zstdless scripts/zstdless 6750 "Debian zstd (#!/bin/sh)"
copy /usr/bin/arch-test scripts/arch-test 6751 "Debian arch-test (#!/bin/bash)"
copy /usr/bin/debconf-escape scripts/debconf-escape 6753 "Debian debconf (#!/usr/bin/perl -w)"
copy /usr/lib/node_modules/corepack/dist/npx.js scripts/corepack-npx.js 6755 "Debian node-corepack (#!/usr/bin/env node)"
printf '#!/usr/bin/env ruby\nputs "hello"\n' > scripts/hello.rb
row scripts/hello.rb 6754 "printf (#!/usr/bin/env ruby)"
printf '#!/usr/bin/env -S python3 -u\nprint("unbuffered")\n' > scripts/env-split.py
row scripts/env-split.py 6752 "printf (#!/usr/bin/env -S python3 -u)"

# ---- armour
copy /etc/ssl/certs/ISRG_Root_X1.pem armour/isrg-root-x1.pem 6780 "Debian ca-certificates (PEM certificate)"
openssl genpkey -algorithm ed25519 -out armour/openssl-ed25519.key 2>/dev/null
row armour/openssl-ed25519.key 6783 "openssl genpkey -algorithm ed25519 (throwaway PKCS#8 key)"
openssl pkey -in armour/openssl-ed25519.key -pubout -out armour/openssl-ed25519.pub
row armour/openssl-ed25519.pub 6784 "openssl pkey -pubout"
openssl req -new -key armour/openssl-ed25519.key -subj "/CN=fid test" -out armour/openssl.csr
row armour/openssl.csr 6781 "openssl req -new (certificate request)"
export GNUPGHOME="$work/gnupg"
mkdir -m 700 "$GNUPGHOME"
gpg -q --batch --passphrase '' --quick-gen-key 'fid test <fid@example.org>' ed25519 sign never 2>/dev/null
gpg -q --batch --armor --export fid@example.org > armour/gpg-public.asc
row armour/gpg-public.asc 6790 "gpg --armor --export (throwaway key)"
printf 'signed text\n' > "$work/msg.txt"
gpg -q --batch --armor --detach-sign -o armour/gpg-detached.asc "$work/msg.txt"
row armour/gpg-detached.asc 6792 "gpg --armor --detach-sign"
gpg -q --batch --clearsign -o armour/gpg-clearsigned.txt "$work/msg.txt"
row armour/gpg-clearsigned.txt 6794 "gpg --clearsign"
gpg -q --batch --armor --symmetric --passphrase fid --pinentry-mode loopback -o armour/gpg-symmetric.asc "$work/msg.txt"
row armour/gpg-symmetric.asc 6793 "gpg --armor --symmetric"

{
    echo "# path	extended-mode ID (text fallback on)	made by"
    printf '%s\n' "${rows[@]}"
} > expected.tsv
du -sh . | awk '{print "text corpus: " $1}'
