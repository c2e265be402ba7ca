#!/bin/sh
# Makes the package and storage fixtures of the extended catalogue with real
# programs: LibreOffice (OOXML and OpenDocument, their templates, and
# macro-enabled forms), pandoc (EPUB, DOCX, ODT), the JDK's jar, zip (an Android-like
# package, and an OpenDocument file rezipped with its members in another
# order) and msitools' wixl (a Windows Installer package). Run from
# anywhere; writes beside this script, with expected.tsv. The results are
# committed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
need=""
command -v soffice >/dev/null 2>&1 || need="$need libreoffice-writer libreoffice-calc libreoffice-impress libreoffice-draw"
command -v pandoc >/dev/null 2>&1 || need="$need pandoc"
command -v jar >/dev/null 2>&1 || need="$need openjdk-17-jdk-headless"
command -v zip >/dev/null 2>&1 || need="$need zip"
command -v wixl >/dev/null 2>&1 || need="$need wixl"
if [ -n "$need" ]; then
    apt-get install -y -o DPkg::Lock::Timeout=600 --no-install-recommends $need
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="file://$work/profile"
cd "$work"
rm -f "$here"/*.docx "$here"/*.docm "$here"/*.dotx "$here"/*.xlsx "$here"/*.xlsm "$here"/*.xltx \
    "$here"/*.pptx "$here"/*.pptm "$here"/*.potx "$here"/*.od? "$here"/*.ot? \
    "$here"/*.epub "$here"/*.jar "$here"/*.apk "$here"/*.msi

# --- sources ----------------------------------------------------------------
. "$here/../../office-sources.sh"
office_sources "$work"
sed 's/presentation/graphics/g; s/office:presentation/office:drawing/g' slides.fodp > drawing.fodg
sed -i 's/<office:graphics>/<office:drawing>/; s/<\/office:graphics>/<\/office:drawing>/' drawing.fodg
printf '# A small book\n\nOne paragraph of text.\n' > book.md

rows=""
row() {  # file, expected ID, made by
    rows="$rows$1	$2	$3
"
}

# --- LibreOffice --------------------------------------------------------------
convert() {  # filter, source, output name
    soffice -env:UserInstallation="$profile" --headless --convert-to "$1" --outdir "$work/out" "$2" >/dev/null 2>&1
    base=$(basename "$2"); base=${base%.*}
    ext=${1%%:*}
    mv "$work/out/$base.$ext" "$here/$3"
}
convert docx letter.txt libreoffice.docx;   row libreoffice.docx 6600 "LibreOffice --convert-to docx"
convert odt letter.txt libreoffice.odt;     row libreoffice.odt 6620 "LibreOffice --convert-to odt"
convert ott letter.txt libreoffice.ott;     row libreoffice.ott 6621 "LibreOffice --convert-to ott"
convert xlsx sheet.csv libreoffice.xlsx;    row libreoffice.xlsx 6602 "LibreOffice --convert-to xlsx"
convert ods sheet.csv libreoffice.ods;      row libreoffice.ods 6622 "LibreOffice --convert-to ods"
convert ots sheet.csv libreoffice.ots;      row libreoffice.ots 6623 "LibreOffice --convert-to ots"
convert pptx slides.fodp libreoffice.pptx;  row libreoffice.pptx 6604 "LibreOffice --convert-to pptx"
convert odp slides.fodp libreoffice.odp;    row libreoffice.odp 6624 "LibreOffice --convert-to odp"
convert odg drawing.fodg libreoffice.odg;   row libreoffice.odg 6626 "LibreOffice --convert-to odg"
# Templates and macro-enabled forms, told by the main part's content type in
# the (compressed) content-type list. LibreOffice writes no VBA project for
# a document without macros: only that list says macro-enabled.
convert "docm:MS Word 2007 XML VBA" letter.txt libreoffice-no-macros.docm
row libreoffice-no-macros.docm 6601 "LibreOffice --convert-to docm (no VBA project)"
convert "dotx:MS Word 2007 XML Template" letter.txt libreoffice.dotx
row libreoffice.dotx 6606 "LibreOffice --convert-to dotx"
convert "xlsm:Calc MS Excel 2007 VBA XML" sheet.csv libreoffice-no-macros.xlsm
row libreoffice-no-macros.xlsm 6603 "LibreOffice --convert-to xlsm (no VBA project)"
convert "xltx:Calc MS Excel 2007 XML Template" sheet.csv libreoffice.xltx
row libreoffice.xltx 6608 "LibreOffice --convert-to xltx"
convert "pptm:Impress MS PowerPoint 2007 XML VBA" slides.fodp libreoffice-no-macros.pptm
row libreoffice-no-macros.pptm 6605 "LibreOffice --convert-to pptm (no VBA project)"
convert "potx:Impress MS PowerPoint 2007 XML Template" slides.fodp libreoffice.potx
row libreoffice.potx 6610 "LibreOffice --convert-to potx"

# --- pandoc -------------------------------------------------------------------
pandoc -o "$here/pandoc.epub" --metadata title="A small book" book.md;  row pandoc.epub 6640 "pandoc -o book.epub"
pandoc -o "$here/pandoc.docx" book.md;  row pandoc.docx 6600 "pandoc -o book.docx"
pandoc -o "$here/pandoc.odt" book.md;   row pandoc.odt 6620 "pandoc -o book.odt"

# --- an OpenDocument file with its members in another order -----------------
# [trash] first and the stored mimetype last: only the directory finds it.
mkdir reorder && (cd reorder && unzip -q "$here/libreoffice.odt" && mkdir -p '[trash]' &&
    printf 'old\n' > '[trash]/deleted.txt' &&
    zip -q -X -D "$here/reordered.odt" '[trash]/deleted.txt' content.xml styles.xml meta.xml \
        META-INF/manifest.xml && zip -q -X -0 "$here/reordered.odt" mimetype)
row reordered.odt 6620 "zip: [trash] first, stored mimetype last"

# --- Java archive and an Android-like package ---------------------------------
mkdir -p java && cat > java/Hello.java <<'JAVA'
public class Hello { public static void main(String[] a) { System.out.println("hello"); } }
JAVA
(cd java && javac -d . Hello.java && jar cfe "$here/hello.jar" Hello Hello.class)
row hello.jar 6641 "jar cfe (OpenJDK)"
mkdir -p apk/META-INF apk/res
printf '\003\000\010\000' > apk/AndroidManifest.xml   # the binary-XML chunk header
printf 'dex\n035\000' > apk/classes.dex
printf '\002\000\014\000' > apk/resources.arsc
printf 'Manifest-Version: 1.0\r\n\r\n' > apk/META-INF/MANIFEST.MF
printf 'png' > apk/res/icon.png
(cd apk && zip -q -X "$here/android.apk" AndroidManifest.xml classes.dex resources.arsc res/icon.png META-INF/MANIFEST.MF)
row android.apk 6642 "zip: AndroidManifest.xml, classes.dex, resources.arsc"

# --- structured storages ----------------------------------------------------------
cat > hello.wxs <<'WXS'
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Hello" Language="1033" Version="1.0.0" Manufacturer="fid tests"
           UpgradeCode="5d5d5d5d-1111-2222-3333-444444444444">
    <Package InstallerVersion="200" Compressed="yes"/>
    <Media Id="1" Cabinet="hello.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder"><Directory Id="INSTALLDIR" Name="Hello">
        <Component Id="Readme" Guid="6e6e6e6e-1111-2222-3333-444444444444"><File Id="ReadmeTxt" Source="letter.txt"/></Component>
      </Directory></Directory>
    </Directory>
    <Feature Id="Main" Level="1"><ComponentRef Id="Readme"/></Feature>
  </Product>
</Wix>
WXS
wixl -o "$here/hello.msi" hello.wxs;  row hello.msi 6661 "msitools wixl"
# No Debian program here writes an encrypted OOXML document (LibreOffice 7.4
# exports no password to OOXML, msoffcrypto-tool 5.0 only decrypts): the
# tests build that storage themselves.

{
    echo "# Packages and storages made by real programs; regenerate with make.sh."
    echo "# path	extended-mode ID	made by"
    printf '%s' "$rows"
} > "$here/expected.tsv"
ls -l "$here"
