#!/usr/bin/env bash
# Cross-builds the plug-in for 64-bit Windows with Debian's MinGW-w64 and
# proves it in a Windows host under Wine.
#
#   build-win-deps/  static MinGW libpng and libjpeg-turbo, built once from
#                    Debian's source packages and kept between runs
#   build-win/       the cross build: the bundle, the test host, Wine's
#                    throwaway prefix, the editor snapshot and, in
#                    installer/, the installer
#                    OZO-Vantrel-Guitar-<version>-Windows-x64-Setup.exe
#
# OZO_WIN_BUILD and OZO_WIN_DEPS move those folders.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/windows-installer.sh"

OZO_WIN_BUILD="${OZO_WIN_BUILD:-$OZO_ROOT/build-win}"
OZO_WIN_DEPS="${OZO_WIN_DEPS:-$OZO_ROOT/build-win-deps}"
OZO_TOOLCHAIN="$OZO_ROOT/cmake/MinGW-w64-x86_64.cmake"
MINGW_SYSROOT=/usr/x86_64-w64-mingw32
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

# Debian source packages the picture libraries are built from. A security
# update replaces a Debian revision in the archive; the upstream release stays.
PNG_SOURCE=libpng1.6
PNG_VERSION="1.6.39-2+deb12u5"
JPEG_SOURCE=libjpeg-turbo
JPEG_VERSION="1:2.1.5-2"
# Bumped whenever the way the libraries are built changes.
DEPS_RECIPE=2

WIN_PACKAGES=(
    cmake ninja-build ccache dpkg-dev
    juce-modules-source
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    libz-mingw-w64-dev
    wine64
    xvfb xauth
    # The installer: NSIS, and ImageMagick for its icon.
    nsis imagemagick binutils
)

say() { echo "==> [windows] $*"; }

# ---------------------------------------------------------------- sources
# apt-get source needs a deb-src entry; mirror the Debian archive's own entry
# (same URI, suites and components), leaving the security archive out.
ensure_deb_src() {
    local list=/etc/apt/sources.list.d/ozo-debian-src.sources
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if apt-cache showsrc "$PNG_SOURCE" 2>/dev/null | grep -q '^Version:'; then
        return
    fi
    say "adding a deb-src entry for the Debian archive ($list)"
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -e "$f" ] || continue
            [ "$f" = "$list" ] && continue
            # deb822 paragraphs of type deb on the main archive, as deb-src.
            awk 'BEGIN { RS = ""; ORS = "\n\n" }
                 /(^|\n)Types:[^\n]*deb([ \n]|$)/ && /(^|\n)URIs:[^\n]*\/debian\/?([ \n]|$)/ && !/(^|\n)Enabled: *no/ {
                     sub(/(^|\n)Types:[^\n]*/, "Types: deb-src"); print }' "$f"
        done
        if [ -f /etc/apt/sources.list ]; then
            # One-line entries, converted to deb822.
            awk '$1 == "deb" && $2 ~ /\/debian\/?$/ {
                     printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $2, $3
                     for (i = 4; i <= NF; i++) printf " %s", $i
                     printf "\n\n" }' /etc/apt/sources.list
        fi
    } | $sudo tee "$list.new" >/dev/null
    if ! grep -q '^Types: deb-src' "$list.new"; then
        $sudo rm -f "$list.new"
        echo "windows.sh: found no Debian archive entry to mirror as deb-src" >&2
        exit 1
    fi
    $sudo mv "$list.new" "$list"
    $sudo apt-get update -qq
}

# The pinned version if the archive has it, else the same upstream release.
pick_source_version() {
    local pkg=$1 pinned=$2 versions
    versions=$(apt-cache showsrc "$pkg" | awk '/^Version:/ { print $2 }')
    if grep -qxF "$pinned" <<<"$versions"; then
        echo "$pinned"
        return
    fi
    local upstream=${pinned%-*}
    local other
    other=$(grep -F "$upstream-" <<<"$versions" | head -n 1 || true)
    if [ -z "$other" ]; then
        echo "windows.sh: $pkg $pinned (or any $upstream revision) is not in the archive" >&2
        exit 1
    fi
    echo "windows.sh: $pkg $pinned is gone from the archive, using $other" >&2
    echo "$other"
}

fetch_source() {
    local pkg=$1 version=$2 into=$3
    mkdir -p "$into"
    (cd "$into" && apt-get source -qq "$pkg=$version" >/dev/null 2>"$into/apt-get-source.log") || {
        cat "$into/apt-get-source.log" >&2
        exit 1
    }
    find "$into" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# ---------------------------------------------------------------- picture libraries
build_deps() {
    local prefix="$OZO_WIN_DEPS/prefix"
    local png_version jpeg_version stamp
    if [ -f "$prefix/.built" ] && grep -q "^recipe $DEPS_RECIPE$" "$prefix/.built" \
        && grep -q "^$PNG_SOURCE " "$prefix/.built" && grep -q "^$JPEG_SOURCE " "$prefix/.built"; then
        say "picture libraries cached: $(paste -sd ' ' "$prefix/.built")"
        return
    fi

    ensure_deb_src
    png_version=$(pick_source_version "$PNG_SOURCE" "$PNG_VERSION")
    jpeg_version=$(pick_source_version "$JPEG_SOURCE" "$JPEG_VERSION")
    stamp="recipe $DEPS_RECIPE"$'\n'"$PNG_SOURCE $png_version"$'\n'"$JPEG_SOURCE $jpeg_version"

    say "building static MinGW $PNG_SOURCE $png_version and $JPEG_SOURCE $jpeg_version"
    rm -rf "$OZO_WIN_DEPS"
    mkdir -p "$OZO_WIN_DEPS/src" "$prefix/lib" "$prefix/include"

    local cross=(
        -G Ninja
        -DCMAKE_TOOLCHAIN_FILE="$OZO_TOOLCHAIN"
        -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix"
        -DCMAKE_C_COMPILER_LAUNCHER=ccache
    )

    local jpeg_src
    jpeg_src=$(fetch_source "$JPEG_SOURCE" "$jpeg_version" "$OZO_WIN_DEPS/src/jpeg")
    cmake -S "$jpeg_src" -B "$OZO_WIN_DEPS/work/jpeg" "${cross[@]}" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
        -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include >"$OZO_WIN_DEPS/jpeg-configure.log"
    cmake --build "$OZO_WIN_DEPS/work/jpeg" --parallel "$OZO_JOBS" --target jpeg-static
    install -m 644 "$OZO_WIN_DEPS/work/jpeg/libjpeg.a" "$prefix/lib/libjpeg.a"
    # JUCE asks for the library's internals (JPEG_INTERNALS): jpeglib.h then
    # includes jpegint.h, which a normal installation leaves out.
    install -m 644 "$OZO_WIN_DEPS/work/jpeg/jconfig.h" \
        "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$jpeg_src/jpegint.h" \
        "$prefix/include/"
    # The Windows jconfig.h skips its "boolean" typedef when <rpcndr.h> came
    # first, which it always has in JUCE; but JUCE includes jpeglib.h inside a
    # namespace of its own and names jpeglibNamespace::boolean, so the typedef
    # has to stay (it is the same unsigned char either way).
    perl -0pi -e 's/#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;)\n#endif\n/$1\n/' \
        "$prefix/include/jconfig.h"
    if grep -q '__RPCNDR_H__' "$prefix/include/jconfig.h" \
        || ! grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"; then
        echo "windows.sh: unexpected jconfig.h from $JPEG_SOURCE $jpeg_version" >&2
        exit 1
    fi

    local png_src
    png_src=$(fetch_source "$PNG_SOURCE" "$png_version" "$OZO_WIN_DEPS/src/png")
    cmake -S "$png_src" -B "$OZO_WIN_DEPS/work/png" "${cross[@]}" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
        -DZLIB_INCLUDE_DIR="$MINGW_SYSROOT/include" -DZLIB_LIBRARY="$MINGW_SYSROOT/lib/libz.a" \
        >"$OZO_WIN_DEPS/png-configure.log"
    cmake --build "$OZO_WIN_DEPS/work/png" --parallel "$OZO_JOBS"
    cmake --install "$OZO_WIN_DEPS/work/png" >/dev/null

    for f in lib/libpng16.a lib/libjpeg.a include/png.h include/pngconf.h include/pnglibconf.h \
        include/jpeglib.h include/jconfig.h include/jpegint.h; do
        [ -f "$prefix/$f" ] || { echo "windows.sh: $prefix/$f was not built" >&2; exit 1; }
    done
    printf '%s\n' "$stamp" >"$prefix/.built"
}

# ---------------------------------------------------------------- cross build
win_module() {
    echo "$OZO_WIN_BUILD/OzoVantrelGuitar_artefacts/Release/VST3/OZO Vantrel Guitar.vst3/Contents/x86_64-win/OZO Vantrel Guitar.vst3"
}

build_plugin() {
    say "cross-building the plug-in and the Windows test host in $OZO_WIN_BUILD"
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$OZO_ROOT}"
    cmake -S "$OZO_ROOT" -B "$OZO_WIN_BUILD" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$OZO_TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release \
        -DOZO_BUILD_TESTS=OFF -DOZO_BUILD_BENCHMARKS=OFF \
        -DOZO_WIN_DEPS="$OZO_WIN_DEPS/prefix" >"$OZO_WIN_BUILD/configure.log" 2>&1 || {
        cat "$OZO_WIN_BUILD/configure.log" >&2
        exit 1
    }
    cmake --build "$OZO_WIN_BUILD" --parallel "$OZO_JOBS" --target OzoVantrelGuitar_VST3 ozo-windows-host ozo-analysis-digest
}

# ---------------------------------------------------------------- the module file
# A PE32+ DLL that exports the VST3 entry points and needs nothing but Windows
# itself: every DLL it imports must be one Windows keeps in system32 (Wine's
# fresh prefix has the same set), and none of MinGW's runtime DLLs.
check_module() {
    local module system32="$WINEPREFIX/drive_c/windows/system32" headers failed=0
    module=$(win_module)
    say "checking $(basename "$module")"
    [ -f "$module" ] || { echo "windows.sh: $module was not built" >&2; exit 1; }
    headers=$(x86_64-w64-mingw32-objdump -p "$module")

    if grep -q '^Magic[[:space:]]*020b' <<<"$headers" && grep -q '^Characteristics.*' <<<"$headers" \
        && grep -A12 '^Characteristics' <<<"$headers" | grep -q 'DLL'; then
        echo "  ok    PE32+ DLL"
    else
        echo "  FAIL  not a PE32+ DLL"; failed=1
    fi

    local exports
    exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && /^[ \t]*\[/ { print $NF; next } on { on = 0 }' <<<"$headers" | sort | paste -sd ' ')
    if [ "$exports" = "ExitDll GetPluginFactory InitDll" ]; then
        echo "  ok    exports: $exports"
    else
        echo "  FAIL  exports: '$exports', want 'ExitDll GetPluginFactory InitDll'"; failed=1
    fi
    if grep -q "^Name[[:space:]].*OZO Vantrel Guitar.vst3" <<<"$headers"; then
        echo "  ok    export table names the module OZO Vantrel Guitar.vst3"
    else
        echo "  FAIL  export table name: $(grep -m1 '^Name' <<<"$headers")"; failed=1
    fi

    local dll imports=() foreign=0
    mapfile -t imports < <(awk '/DLL Name:/ { print $3 }' <<<"$headers" | sort -fu)
    for dll in "${imports[@]}"; do
        if [[ "${dll,,}" =~ ^(libstdc\+\+|libgcc|libwinpthread|zlib|libpng|libjpeg) ]] \
            || [ -z "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
            echo "  FAIL  imports $dll, which Windows does not ship"; foreign=1
        fi
    done
    if [ ${#imports[@]} -eq 0 ]; then
        echo "  FAIL  found no import table"; foreign=1
    fi
    if [ "$foreign" -eq 0 ]; then
        echo "  ok    imports only system DLLs: ${imports[*]}"
    fi
    failed=$((failed | foreign))
    [ "$failed" -eq 0 ] || { echo "windows.sh: the module check failed" >&2; exit 1; }
}

# ---------------------------------------------------------------- under Wine
start_wine() {
    export WINEPREFIX="$OZO_WIN_BUILD/wineprefix"
    export WINEDEBUG=-all
    export WINEARCH=win64
    # No .NET or HTML engine: their installers would ask on first start.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    rm -rf "$WINEPREFIX"
    say "starting a fresh Wine prefix in $WINEPREFIX"
    # timeout only guards against a Wine that hangs; it measures nothing.
    timeout 300 "$WINE64" wineboot --init >/dev/null 2>&1
    timeout 120 "$WINESERVER" -w
}

stop_wine() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        "$WINESERVER" -k 2>/dev/null || true
    fi
}

# The editor needs a display: use the caller's, or a private Xvfb.
ensure_display() {
    if [ -n "${DISPLAY:-}" ]; then
        return
    fi
    local fifo="$OZO_WIN_BUILD/xvfb.display"
    rm -f "$fifo"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    WIN_XVFB_PID=$!
    local number=""
    read -r number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
        echo "windows.sh: Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$number"
    say "started Xvfb on $DISPLAY"
}

cleanup() {
    stop_wine
    if [ -n "${WIN_XVFB_PID:-}" ]; then
        kill "$WIN_XVFB_PID" 2>/dev/null || true
    fi
}

windows_path() {
    echo "Z:${1//\//\\}"
}

# ---------------------------------------------------------------- the installer
win_bundle() {
    dirname "$(dirname "$(dirname "$(win_module)")")"
}

# Builds the installer, proves it in a prefix of its own (install, upgrade,
# reinstall, uninstall), then installs it silently into the host test's
# prefix, from where the host test loads the plug-in.
build_and_install() {
    local version installer
    version="$(ozo_version)"
    say "building the installer for $version"
    ozo_windows_installer "$(win_bundle)" "$version" "$OZO_WIN_BUILD/installer"
    installer="$OZO_WIN_BUILD/installer/OZO-Vantrel-Guitar-$version-Windows-x64-Setup.exe"
    say "installer: $installer"
    say "the installer under Wine, in a prefix of its own"
    bash "$OZO_ROOT/tests/install/windows_installer_test.sh" "$installer" "$(win_bundle)"
    say "installing it silently for the host test"
    timeout 300 "$WINE64" "$installer" /S
    timeout 120 "$WINESERVER" -w
}

installed_module() {
    echo 'C:\Program Files\Common Files\VST3\OZO Vantrel Guitar.vst3\Contents\x86_64-win\OZO Vantrel Guitar.vst3'
}

# The analysis under Wine against this machine's: the same digest of the
# same synthetic takes (every frame's bins, Learn's peaks, what Find weighs
# and reports; tests/windows/AnalysisDigestMain.cpp), bit for bit. The takes
# are made here and read there, so both analyse the very same samples.
compare_analysis() {
    local linux="$OZO_BUILD/tests/ozo-analysis-digest" takes="$OZO_WIN_BUILD/analysis-takes" here there
    # Brought up to date with the sources the Windows build was made from.
    if ! grep -qs '^OZO_BUILD_TESTS:BOOL=ON$' "$OZO_BUILD/CMakeCache.txt"; then
        say "configuring $OZO_BUILD with its tests, for the Linux analysis digest"
        ozo_configure -DOZO_BUILD_TESTS=ON >/dev/null
    fi
    ozo_build --target ozo-analysis-digest
    say "comparing the analysis under Wine with this machine's"
    rm -rf "$takes"
    mkdir -p "$takes"
    here=$("$linux" --write "$takes")
    there=$(timeout 300 "$WINE64" "$OZO_WIN_BUILD/tests/windows/ozo-analysis-digest.exe" --read "$(windows_path "$takes")" | tr -d '\r')
    if [ "$here" != "$there" ]; then
        echo "windows.sh: the analysis differs under Wine (Linux <, Windows >):" >&2
        diff <(echo "$here") <(echo "$there") >&2 || true
        exit 1
    fi
    say "the analysis is the same under Wine, bit for bit ($(wc -l <<<"$here") digests)"
}

run_host() {
    local snapshots="$OZO_WIN_BUILD/snapshots"
    mkdir -p "$snapshots"
    say "running the Windows host test under Wine on the installed plug-in (editor snapshot in $snapshots)"
    timeout 600 "$WINE64" "$OZO_WIN_BUILD/tests/windows/ozo-windows-host.exe" \
        "$(installed_module)" "$(windows_path "$snapshots")" | tr -d '\r'
}

main() {
    local started=$SECONDS
    ozo_install_missing "${WIN_PACKAGES[@]}"
    build_deps
    mkdir -p "$OZO_WIN_BUILD"
    build_plugin
    trap cleanup EXIT
    ensure_display
    start_wine
    check_module
    compare_analysis
    say "Windows bundle: $(win_bundle)"
    build_and_install
    say "built and checked in $((SECONDS - started)) s"
    # The host's summary line ("N passed, N failed") closes the output.
    run_host
}

main "$@"
