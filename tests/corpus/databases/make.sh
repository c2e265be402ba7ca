#!/bin/sh
# Regenerates the dBASE tables with LibreOffice Calc's dBASE export. Run from
# any directory; writes next to this script. The results are committed, so
# this is needed only to refresh them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
command -v soffice >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 libreoffice-calc-nogui
# The dBASE export goes through LibreOffice's dBASE database driver.
[ -e /usr/lib/libreoffice/program/libdbaselo.so ] ||
    apt-get install -y -o DPkg::Lock::Timeout=600 libreoffice-base-drivers

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The first column decides the type of the first field: C (text), N (number)
# or D (date). A text cell longer than 254 characters becomes a
# memo field, which makes LibreOffice mark the table as having a memo file.
printf 'NAME,CITY,QTY\nAda,London,3\nLinus,Helsinki,7\n' > text-first.csv
printf 'QTY,NAME\n3,Ada\n7,Linus\n' > number-first.csv
# Seventy fields make a header longer than 2048 bytes.
{
    seq -f 'F%g' 1 70 | paste -sd, -
    seq 1 70 | paste -sd, -
} > wide.csv
{
    printf 'WHEN,NOTE\n'
    printf '2024-01-05,%s\n' "$(printf '%0300d' 0 | tr 0 x)"
    printf '2024-02-06,short\n'
} > date-memo.csv

mkdir -p "$here/dbase"
for t in text-first number-first date-memo wide; do
    soffice --headless -env:UserInstallation="file://$work/profile" --convert-to dbf "$t.csv" --outdir out >/dev/null 2>&1
    cp "out/$t.dbf" "$here/dbase/$t.dbf"
done
