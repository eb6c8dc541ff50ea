#!/usr/bin/env bash
# The runner's .deb (CPack, dependencies from dpkg-shlibdeps) and one application's .deb
# (tessera package) build; dpkg-deb lists their dependencies; the application's desktop
# entry and AppStream metainfo validate.
#
#     check-debs.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tessera="$build/tessera"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/runner" >/dev/null)
runner_deb=$(ls "$scratch"/runner/tessera_*.deb)
runner_info=$(dpkg-deb --info "$runner_deb")
grep -q '^ Package: tessera$' <<<"$runner_info"
grep -q '^ Depends: .*libwebkitgtk-6.0-4' <<<"$runner_info" ||
  { echo "the runner's dependencies lack WebKitGTK:"; echo "$runner_info"; exit 1; }
runner_files=$(dpkg-deb -c "$runner_deb")
grep -q './usr/bin/tessera$' <<<"$runner_files"
grep -q './usr/share/tessera/uex.js$' <<<"$runner_files"

"$tessera" new notes --dir "$scratch/notes" --id org.example.notes >/dev/null
python3 - "$scratch/notes/Info.json" <<'PY'
import json, sys
info = json.load(open(sys.argv[1]))
info["CFBundleURLTypes"] = [{"CFBundleURLSchemes": ["notes"]}]
# A name from outside cannot add lines to the desktop entry or markup to the metainfo.
info["CFBundleName"] = "Notes <b>\nExec=evil"
json.dump(info, open(sys.argv[1], "w"))
PY
"$tessera" pack "$scratch/notes" "$scratch/Notes.app" --settings "$scratch/notes/settings.json" >/dev/null
"$tessera" package "$scratch/Notes.app" --deb --output "$scratch/app" >/dev/null
app_deb="$scratch/app/org.example.notes_1.0.0_all.deb"
app_info=$(dpkg-deb --info "$app_deb")
grep -q '^ Depends: tessera (>= ' <<<"$app_info" || { echo "$app_info"; exit 1; }
dpkg-deb -x "$app_deb" "$scratch/root"
desktop="$scratch/root/usr/share/applications/org.example.notes.desktop"
desktop-file-validate "$desktop"
grep -q '^Exec=org.example.notes %u$' "$desktop"
[[ $(grep -c '^Exec=' "$desktop") == 1 ]]
grep -q '^Name=Notes <b> Exec=evil$' "$desktop"
grep -q '^MimeType=x-scheme-handler/notes;$' "$desktop"
grep -q '^X-Purism-FormFactor=Workstation;Mobile;$' "$desktop"
test -f "$scratch/root/usr/share/icons/hicolor/256x256/apps/org.example.notes.png"
test -x "$scratch/root/usr/bin/org.example.notes"
test -f "$scratch/root/usr/share/tessera/apps/org.example.notes/Settings.json"
appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/org.example.notes.metainfo.xml" >/dev/null

# A bundle whose Info.json cannot make a package is refused with its problems.
sed -i 's/"org.example.notes"/"notes"/' "$scratch/Notes.app/Info.json"
if "$tessera" package "$scratch/Notes.app" --deb --output "$scratch/bad" 2>"$scratch/err"; then
  echo "a bundle without a reverse-DNS identifier was packaged"; exit 1
fi
grep -q 'CFBundleIdentifier' "$scratch/err"
test ! -e "$scratch/bad/notes_1.0.0_all.deb"
echo "the runner's and an application's packages build and validate"
