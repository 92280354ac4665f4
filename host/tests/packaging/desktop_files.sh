#!/usr/bin/env bash
# Installs the build into temporary prefixes (a plain one, one with a space, one with a '%')
# and checks what a desktop finds there: the desktop entry and the AppStream file pass their
# validators, the entry starts the program by its installed path, and the type of scheme files
# is registered for it.
#   desktop_files.sh <build folder>
set -uo pipefail
build=$1
app_id=org.pendalo.Pendalo
work=$(mktemp -d /tmp/pendalo-desktop-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# What Exec must say for the program at <prefix>/bin/pendalo: quoted when the path holds a
# space, with '%' doubled.
expected_exec() {
  local program=${1//%/%%}/bin/pendalo
  [[ $program == *" "* ]] && program="\"$program\""
  echo "Exec=$program %u"
}

for prefix in "$work/plain" "$work/with space" "$work/per%cent"; do
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cannot install into '$prefix'"; }
  entry=$prefix/share/applications/$app_id.desktop
  [[ -f $entry ]] || fail "no desktop entry under '$prefix'"
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry under '$prefix'"
  exec_line=$(grep '^Exec=' "$entry")
  [[ $exec_line == "$(expected_exec "$prefix")" ]] ||
    fail "under '$prefix' the entry says '$exec_line', not '$(expected_exec "$prefix")'"
  [[ -x $prefix/bin/pendalo ]] || fail "no program at '$prefix/bin/pendalo'"
  mime=$prefix/share/mime/packages/$app_id.xml
  xmllint --noout "$mime" || fail "the type file under '$prefix' is not well-formed XML"
  update-mime-database "$prefix/share/mime" >/dev/null 2>&1 || fail "update-mime-database refuses '$mime'"
  grep -qx 'application/x-pendalo:\*\.pendalo' "$prefix/share/mime/globs" ||
    fail "*.pendalo is not registered as application/x-pendalo under '$prefix'"
  grep -q '^MimeType=.*application/x-pendalo;' "$entry" || fail "the entry does not open application/x-pendalo"
  appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli refuses the AppStream file under '$prefix'"
done
echo "PASS: desktop files"
