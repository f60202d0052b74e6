#!/usr/bin/env bash
# Builds the Debian package of a finished Release build: the VST3 and LV2
# plug-ins, the standalone app and ozo-render, installed system-wide.
#   package.sh [BUILD_DIR] [OUT_DIR]       (default: build/ and out/)
#   -> OUT_DIR/ozo-vantrel-guitar_<version>_amd64.deb
# The package's version is the CMake project's, the one version every
# artefact carries: we package our own sources (a native package).
source "$(dirname "$0")/common.sh"

build="${1:-$OZO_ROOT/build}"
out="${2:-$OZO_ROOT/out}"
artefacts="$build/OzoVantrelGuitar_artefacts/Release"
name="OZO Vantrel Guitar"
package=ozo-vantrel-guitar
maintainer="Halvesk <packages@halvesk.com>"
version="$(ozo_version)"

for built in "$artefacts/VST3/$name.vst3" "$artefacts/LV2/$name.lv2" "$artefacts/Standalone/$name" "$build/tools/render/ozo-render"; do
    [ -e "$built" ] || { echo "package.sh: not built: $built" >&2; exit 1; }
done

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
root="$stage/root"
doc="$root/usr/share/doc/$package"
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/lib/vst3" "$root/usr/lib/lv2" "$doc" \
    "$root/usr/share/applications" "$root/usr/share/icons/hicolor/256x256/apps" "$root/usr/share/man/man1" \
    "$root/usr/share/lintian/overrides"

cp -R "$artefacts/VST3/$name.vst3" "$root/usr/lib/vst3/"
cp -R "$artefacts/LV2/$name.lv2" "$root/usr/lib/lv2/"
cp "$artefacts/Standalone/$name" "$root/usr/bin/$package"
cp "$build/tools/render/ozo-render" "$root/usr/bin/ozo-render"
sed "s|@EXEC@|$package|" "$OZO_ROOT/packaging/linux/$package.desktop.in" >"$root/usr/share/applications/$package.desktop"
cp "$OZO_ROOT/packaging/linux/$package.png" "$root/usr/share/icons/hicolor/256x256/apps/"
cp "$OZO_ROOT/packaging/linux/copyright" "$doc/"
cp "$OZO_ROOT/packaging/linux/$package.lintian-overrides" "$root/usr/share/lintian/overrides/$package"
for page in "$package" ozo-render; do
    gzip -9n <"$OZO_ROOT/packaging/linux/$page.1" >"$root/usr/share/man/man1/$page.1.gz"
done

# One entry for the version packaged, dated by the commit it is built from.
when="${SOURCE_DATE_EPOCH:-$(git -C "$OZO_ROOT" log -1 --format=%ct 2>/dev/null || date +%s)}"
printf '%s (%s) bookworm; urgency=medium\n\n  * OZO Vantrel Guitar %s.\n\n -- %s  %s\n' \
    "$package" "$version" "$version" "$maintainer" "$(LC_ALL=C date -R -u -d "@$when")" \
    | gzip -9n >"$doc/changelog.gz"

# The programs and the plug-ins' shared objects, stripped as Debian's
# dh_strip does (no symbol tables, .comment or .note sections): the code
# stays what the build made.
mapfile -d '' binaries < <(find "$root/usr/bin" "$root/usr/lib" -type f \( -path '*/usr/bin/*' -o -name '*.so' \) -print0)
strip --remove-section=.comment --remove-section=.note --strip-unneeded "${binaries[@]}"

# Owned by root (dpkg-deb --root-owner-group); folders 755, files 644, the programs 755.
find "$root" -type d -exec chmod 755 {} +
find "$root/usr" -type f -exec chmod 644 {} +
chmod 755 "$root/usr/bin/"*

# The libraries the programs and plug-ins link to, as Debian package names.
# JUCE opens the X11 libraries (every window) and JACK (one of the app's
# audio drivers) itself at run time, where dpkg-shlibdeps cannot see them.
mkdir -p "$stage/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: amd64\n' "$package" "$package" >"$stage/debian/control"
depends="$(cd "$stage" && dpkg-shlibdeps -O "${binaries[@]}")"
depends="${depends#shlibs:Depends=}"
for lib in libx11-6 libxext6 libxcursor1 libxinerama1 libxrandr2 libxrender1; do
    case ", $depends, " in
        *", $lib, "* | *", $lib ("*) ;;
        *) depends+=", $lib" ;;
    esac
done

cat >"$root/DEBIAN/control" <<EOF
Package: $package
Version: $version
Architecture: amd64
Maintainer: $maintainer
Installed-Size: $(du -sk "$root/usr" | cut -f1)
Depends: $depends
Recommends: libjack-jackd2-0 | libjack-0.125
Section: sound
Priority: optional
Homepage: https://halvesk.com
Description: guitar resonance suppressor and tube channel strip (VST3, LV2)
 OZO Vantrel Guitar is a guitar effect built around a resonance suppressor:
 press Learn and, for three seconds, it looks for up to four steady, narrow,
 prominent peaks between 1.5 and 12 kHz in the guitar signal and notches each
 one it locks, as deep as the Depth knob says. Around it sit input and output
 gain, a three-band EQ, an oversampled tube saturation, high-pass and low-pass
 switches, PRE or POST routing and a bypass footswitch.
 .
 This package contains the VST3 and LV2 plug-ins, the standalone app
 ozo-vantrel-guitar (ALSA or JACK) and ozo-render, which runs the effect on
 WAV and AIFF files from the command line.
EOF
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$out"
deb="$out/${package}_${version}_amd64.deb"
dpkg-deb --root-owner-group --build "$root" "$deb" >/dev/null
echo "==> Debian package: $deb"
