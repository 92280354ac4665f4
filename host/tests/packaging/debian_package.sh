#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks it with lintian, unpacks it into a
# temporary root and starts the unpacked program under Xvfb until its page is drawn (the
# integration script's `window` case).
#   debian_package.sh <build folder> <host_integration.sh> <close_window helper>
set -uo pipefail
build=$1
integration=$2
close_window=$3
app_id=org.pendalo.Pendalo
work=$(mktemp -d /tmp/pendalo-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not build the package"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$work/out/pendalo_${version}_amd64.deb
[[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$work/out")"

# lintian says so when it runs as root; that is not a finding.
lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges'
[[ ${PIPESTATUS[0]} -eq 0 ]] || fail "lintian reports errors"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libgtk-3-0 libwebkit2gtk-4.1-0 libbrotli1; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb cannot unpack the package"
for file in usr/bin/pendalo "usr/share/applications/$app_id.desktop" \
  "usr/share/metainfo/$app_id.metainfo.xml" "usr/share/icons/hicolor/256x256/apps/$app_id.png" \
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg" "usr/share/mime/packages/$app_id.xml" \
  usr/share/doc/pendalo/copyright; do
  [[ -f $root/$file ]] || fail "the package lacks /$file"
done
grep -qx 'Exec=/usr/bin/pendalo %u' "$root/usr/share/applications/$app_id.desktop" ||
  fail "the packaged entry does not start /usr/bin/pendalo: $(grep Exec= "$root/usr/share/applications/$app_id.desktop")"

bash "$integration" window "$root/usr/bin/pendalo" "$close_window" ||
  fail "the unpacked program did not show its page"
echo "PASS: Debian package"
