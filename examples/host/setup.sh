#!/usr/bin/env bash
# Lays out a product installation around an installed prefix, the way a
# product's installer does, then runs the example host in it.
#   setup.sh PREFIX HOST-PROGRAM
#
# The library lies in PREFIX/lib, so PREFIX is the install folder: it gets
# identity.ini (which names the product's registry key), ZeStart.ini (which
# product of the family runs) and the product folders. The registry hives
# live in PREFIX/registry; the user's application data and projects live in
# a folder beside PREFIX, so that the real home is never touched.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(cd "$1" && pwd)
host=$2
user="$(dirname "$prefix")/example-user"

key='SOFTWARE\ZelKor\ZeQX\R1.0'
mkdir -p "$prefix/registry" "$user/config" "$user/projects"
for folder in BinR15 BinR16 BinR17 User Dwg Lsp Font Database Sys Sld Resource Help; do
  mkdir -p "$prefix/$folder"
done
# The Word report's template and picture, which the product ships.
cp "$here/report-template.docx" "$here/beam.png" "$prefix/Resource/"

cat >"$prefix/identity.ini" <<INI
[ProductIdentity]
ProductRegistryRootKeyx64=$key
INI

cat >"$prefix/ZeStart.ini" <<INI
[Software]
SoftwareType=1
UserDataFolder=ZeQX
INI

# The product's values under HKEY_LOCAL_MACHINE, in the registry export
# format (a backslash in a key name is single, in a value doubled).
cat >"$prefix/registry/HKLM.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\\$key]
"ProductName"="ZeQX 结构设计"
"ProductId"="12"
"Release"="R1.0"
"UserName"="Example User"
"Organization"="Zel Kor"
"ProfileName"="<<ZeQX>>"
"AcadLocation"="/opt/autocad"
"ProjRootDir"="$user/projects/"
"UserSettingsDir"="$user/settings/"
REG

export ZEQX_REGISTRY_DIR="$prefix/registry"
export XDG_CONFIG_HOME="$user/config"
# The data source's "ADODB.Connection" server.
"$prefix/bin/zeqx-regsvr" "$prefix/lib/libZeQxAdoServer.so"
# The Excel writer's "Excel.Application" server.
"$prefix/bin/zeqx-regsvr" "$prefix/lib/libZeQxExcelServer.so"
# The Word report writer's "Word.Application" server.
"$prefix/bin/zeqx-regsvr" "$prefix/lib/libZeQxWordServer.so"
exec "$host"
