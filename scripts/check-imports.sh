#!/usr/bin/env bash
# Fails when a Windows program imports a DLL or a function that the allow-list does not name:
# what Windows 7 SP1 offers (win/windows7-imports.txt). The loader refuses to start a program
# with an import the system lacks ("entry point not found"), so the check reads the import table
# itself rather than trusting the headers.
#   check-imports.sh OBJDUMP PROGRAM.exe ALLOW-LIST
set -euo pipefail

objdump="$1"
program="$2"
allowed="$3"

# "dll function" a line, the DLL in lower case as Windows matches it; an import by number alone
# shows as "#number".
imports="$("$objdump" -p "$program" | awk '
  /^The Import Tables/ { table = 1 }
  /^The (Export|Resource|Exception|Delay)|^PE File Base Relocations/ { table = 0 }
  table && /DLL Name:/ { dll = tolower($3) }
  table && dll && /^\t[0-9a-f]+\t/ { print dll, ($3 == "" ? "#" $2 : $3) }' | sort -u)"
if [ -z "$imports" ]; then
  echo "No imports read from $program: is $objdump the objdump of its system?" >&2
  exit 1
fi
listed="$(sed -e 's/#.*//' "$allowed" | awk 'NF >= 2 { print tolower($1), $2 }' | sort -u)"

unlisted="$(comm -23 <(printf '%s\n' "$imports") <(printf '%s\n' "$listed"))"
if [ -n "$unlisted" ]; then
  while read -r dll function; do
    echo "$(basename "$program") imports $dll!$function, which is not on the Windows 7 SP1 list" \
      "($allowed)" >&2
  done <<<"$unlisted"
  exit 1
fi
echo "$(basename "$program"): $(wc -l <<<"$imports") imports, all on the Windows 7 SP1 list"
