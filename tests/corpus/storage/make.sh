#!/bin/sh
# Makes the structured-storage fixtures with real office programs:
# LibreOffice (Word 97 document, Excel 97 workbook, PowerPoint 97
# presentation, all with their class IDs) and Gnumeric (Excel 5/95 and
# Excel 97 workbooks, and the dual-stream kind, with an all-zero class ID).
# LibreOffice 7.4 writes neither Word 95 nor Excel 5/95 any more.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
need=""
command -v soffice >/dev/null 2>&1 || need="$need libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui"
command -v ssconvert >/dev/null 2>&1 || need="$need gnumeric"
if [ -n "$need" ]; then
    apt-get install -y -o DPkg::Lock::Timeout=600 --no-install-recommends $need
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="file://$work/profile"

. "$here/../office-sources.sh"
office_sources "$work"

convert() {  # filter, source, output name
    soffice -env:UserInstallation="$profile" --headless --convert-to "$1" --outdir "$work/out" "$2" >/dev/null 2>&1
    base=$(basename "$2"); base=${base%.*}
    ext=${1%%:*}
    mv "$work/out/$base.$ext" "$here/$3"
}
convert 'doc:MS Word 97' "$work/letter.txt" libreoffice-word97.doc
convert 'xls:MS Excel 97' "$work/sheet.csv" libreoffice-excel97.xls
convert 'ppt:MS PowerPoint 97' "$work/slides.fodp" libreoffice-powerpoint97.ppt

ssconvert --export-type=Gnumeric_Excel:excel_biff7 "$work/sheet.csv" "$here/gnumeric-excel95.xls" 2>/dev/null
ssconvert --export-type=Gnumeric_Excel:excel_biff8 "$work/sheet.csv" "$here/gnumeric-excel97.xls" 2>/dev/null
ssconvert --export-type=Gnumeric_Excel:excel_dsf "$work/sheet.csv" "$here/gnumeric-excel-dual.xls" 2>/dev/null
