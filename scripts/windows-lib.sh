# Shared by scripts/cross-windows and scripts/package-windows: the Windows
# dependencies, built once per version from Debian's source packages with
# Debian's MinGW-w64 compilers into a cache outside the repository, and the
# Wine prefix the Windows programs are tried in.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

PELLUGO_CACHE="${PELLUGO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pellugo}"
PELLUGO_TOOLCHAIN="$PELLUGO_ROOT/cmake/MinGW.cmake"

# Installs the cross compilers for $1 (x86_64 or i686) and Wine to run what
# they build; 32-bit programs need Wine's i386 half.
install_windows_tools() {
    local arch="$1"
    local wine=(wine wine64)
    if [[ $arch == i686 ]]; then
        if ! dpkg --print-foreign-architectures | grep -qx i386; then
            run_as_root dpkg --add-architecture i386
            run_as_root apt-get update -qq
        fi
        wine+=(wine32:i386)
    fi
    install_missing "g++-mingw-w64-${arch//_/-}-posix" "${wine[@]}" ninja-build dpkg-dev
}

# Makes `apt-get source` work: when the configured sources offer no source
# packages, adds a deb-src entry beside each Debian entry of this release,
# with the same address, suites and keys (nothing is written by hand).
enable_source_packages() {
    if [[ -n "$(apt-cache showsrc libxml2 2>/dev/null | sed -n 's/^Package: //p')" ]]; then
        return
    fi
    local codename
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    local derived=/etc/apt/sources.list.d/pellugo-deb-src.sources
    echo "Adding source packages to apt's sources: $derived"
    {
        echo "# Source packages for the Debian entries beside this file; written by Pellugo's scripts/cross-windows."
        local file
        for file in /etc/apt/sources.list.d/*.sources; do
            [[ -f $file && $file != "$derived" ]] || continue
            # One stanza per paragraph; keep those of this release that fetch
            # binary packages, and ask for their sources instead.
            awk -v codename="$codename" '
                BEGIN { RS = ""; FS = "\n" }
                {
                    binary = 0; release = 0
                    for (i = 1; i <= NF; i++) {
                        if ($i ~ /^Types:/ && $i ~ /[[:space:]]deb([[:space:]]|$)/) binary = 1
                        if ($i ~ /^Suites:/) {
                            n = split(substr($i, 8), suites, /[[:space:]]+/)
                            for (s = 1; s <= n; s++)
                                if (suites[s] == codename || index(suites[s], codename "-") == 1) release = 1
                        }
                        if ($i ~ /^Enabled:[[:space:]]*no/) binary = 0
                    }
                    if (!binary || !release) next
                    for (i = 1; i <= NF; i++) {
                        if ($i ~ /^#/) continue
                        if ($i ~ /^Types:/) print "Types: deb-src"; else print $i
                    }
                    print ""
                }' "$file"
        done
        if [[ -f /etc/apt/sources.list ]]; then
            sed -n -E "s/^[[:space:]]*deb[[:space:]]+(.*[[:space:]]$codename(-[a-z]+)?[[:space:]].*)$/Types: deb-src\nX: \1\n/p" \
                /etc/apt/sources.list | awk '
                /^X: / {
                    line = substr($0, 4); options = ""
                    if (line ~ /^\[/) { options = substr(line, 2, index(line, "]") - 2); line = substr(line, index(line, "]") + 1) }
                    n = split(line, f, /[[:space:]]+/); k = (f[1] == "" ? 2 : 1)
                    print "URIs: " f[k]; print "Suites: " f[k + 1]
                    components = ""; for (i = k + 2; i <= n; i++) components = components " " f[i]
                    print "Components:" components
                    if (options ~ /signed-by=/) { sub(/.*signed-by=/, "", options); sub(/[[:space:]].*/, "", options); print "Signed-By: " options }
                    next
                }
                { print }'
        fi
    } | run_as_root tee "$derived" >/dev/null
    run_as_root apt-get update -qq
}

# The newest version of Debian's source package $1 in apt's sources.
debian_source_version() {
    local version
    version="$(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n1)"
    [[ -n $version ]] || { echo "No source package $1 in apt's sources" >&2; return 1; }
    echo "$version"
}

# Unpacks Debian's source of package $1 below $PELLUGO_CACHE/sources once per
# version and prints the folder.
debian_source() {
    local package="$1" version folder
    version="$(debian_source_version "$package")" || return 1
    folder="$PELLUGO_CACHE/sources/$package-$version"
    if [[ ! -f $folder/.unpacked ]]; then
        rm -rf "$folder" && mkdir -p "$folder"
        (cd "$folder" && apt-get source -qq "$package=$version" >/dev/null 2>&1) \
            || { echo "apt-get source $package=$version failed" >&2; return 1; }
        touch "$folder/.unpacked"
    fi
    local tree
    tree="$(find "$folder" -mindepth 1 -maxdepth 1 -type d | head -n1)"
    echo "$tree"
}

# Configures, builds and installs the CMake project in $1 for Windows $2 into
# $3, unless its stamp says it is there; further arguments go to cmake.
build_windows_dependency() {
    local source="$1" arch="$2" prefix="$3"
    shift 3
    [[ -f $prefix/.built ]] && return
    local build="$prefix.build"
    rm -rf "$build" "$prefix"
    mkdir -p "$(dirname "$prefix")"
    echo "Building $(basename "$prefix") for Windows $arch (once; kept in $PELLUGO_CACHE)"
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PELLUGO_TOOLCHAIN" \
        -DPELLUGO_WINDOWS_ARCH="$arch" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$build.log" 2>&1 \
        && cmake --build "$build" -j "$(nproc)" >>"$build.log" 2>&1 \
        && cmake --install "$build" >>"$build.log" 2>&1 \
        || { tail -n 40 "$build.log" >&2; echo "Building $(basename "$prefix") failed; the whole log: $build.log" >&2; return 1; }
    rm -rf "$build"
    touch "$prefix/.built"
}

# Builds Debian's source package $1 for Windows $2 into
# $PELLUGO_CACHE/windows/$2/$1-VERSION, further arguments going to cmake, and
# prints that prefix. The source is fetched and unpacked only when the prefix
# is not built yet: a cache that holds it needs nothing downloaded.
build_windows_debian_source() {
    local package="$1" arch="$2"
    shift 2
    local version prefix source
    version="$(debian_source_version "$package")" || return 1
    prefix="$PELLUGO_CACHE/windows/$arch/$package-$version"
    if [[ ! -f $prefix/.built ]]; then
        source="$(debian_source "$package")" || return 1
        build_windows_dependency "$source" "$arch" "$prefix" "$@" >&2 || return 1
    fi
    echo "$prefix"
}

# Static libxml2 (no iconv, compression, network or Python), GoogleTest and
# the JSON parser the tests check output with, for Windows $1, below
# $PELLUGO_CACHE/windows/$1; prints the prefixes joined by ';'.
build_windows_core_dependencies() {
    local arch="$1" xml_prefix
    xml_prefix="$(build_windows_debian_source libxml2 "$arch" \
        -DBUILD_SHARED_LIBS=OFF -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_ZLIB=OFF \
        -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_PYTHON=OFF \
        -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_MODULES=OFF)" || return 1
    local gtest_version
    gtest_version="$(dpkg-query -W -f='${Version}' googletest)"
    local gtest_prefix="$PELLUGO_CACHE/windows/$arch/googletest-$gtest_version"
    build_windows_dependency /usr/src/googletest "$arch" "$gtest_prefix" -DBUILD_SHARED_LIBS=OFF >&2 || return 1
    local json_prefix
    json_prefix="$(build_windows_debian_source nlohmann-json3 "$arch" -DJSON_BuildTests=OFF -DJSON_Install=ON)" \
        || return 1
    echo "$xml_prefix;$gtest_prefix;$json_prefix"
}

# Qt's base (Core, Gui, Widgets, Test and the Windows platform plugin) for
# Windows $1 from Debian's qt6-base source, below $PELLUGO_CACHE/windows/$1;
# prints the prefix. The build's tools (moc, rcc, uic) are the build
# machine's own Qt of the same version. Takes 15 to 30 minutes, once.
build_windows_qt() {
    local arch="$1" version host_version
    version="$(debian_source_version qt6-base)" || return 1
    host_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
    if [[ $host_version != "$version" ]]; then
        echo "Qt for Windows must match the build machine's Qt: qt6-base $version source, qt6-base-dev $host_version" >&2
        return 1
    fi
    # Bundled third-party parts, since no MinGW packages offer them; OpenGL
    # stays on, as the Windows platform plugin does not build without it.
    # No tablet events: Debian's source leaves out the Wintab header they
    # need (its licence forbids changes).
    build_windows_debian_source qt6-base "$arch" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
        -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_opengl=ON -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
        -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_jpeg=OFF -DFEATURE_system_doubleconversion=OFF
}

# Wine's own loader for $1's programs. Debian's `wine` picks the 32-bit one
# whenever it is installed, which cannot start 64-bit programs' prefixes on
# every machine, so each architecture names its own.
wine_loader() {
    if [[ $1 == x86_64 ]]; then echo /usr/lib/wine/wine64; else echo /usr/lib/wine/wine; fi
}

# True when this machine starts Wine's loader for $1 at all: a kernel built
# without 32-bit support refuses the 32-bit one.
wine_can_run() {
    "$(wine_loader "$1")" --version >/dev/null 2>&1
}

# Makes the Wine prefix $1 for $2's programs (once) and keeps one Wine server
# and Wine's own services running for it until the script ends: Wine
# rewrites the user's folders in the registry whenever its server starts
# anew, and services started by a test would hold on to ctest's output.
# Wine's menu builder stays off: a shortcut made in the prefix must not
# become a menu entry of the build machine's desktop.
start_wine_prefix() {
    export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
    export WINELOADER="$(wine_loader "$2")"
    mkdir -p "$WINEPREFIX"
    trap '/usr/lib/wine/wineserver64 --kill 2>/dev/null || true' EXIT
    if [[ ! -f $WINEPREFIX/system.reg || ! -f $WINEPREFIX/user.reg ]]; then
        echo "Making the Wine prefix $WINEPREFIX"
        /usr/lib/wine/wineserver64 --persistent
        "$WINELOADER" wineboot --init </dev/null >/dev/null 2>&1
        # The server holds the registry in memory and writes its files only
        # now and then and when it stops, but the Linux programs tried
        # beside the Windows ones read the prefix through those files: stop
        # it once, so that they are on disk before anything looks.
        /usr/lib/wine/wineserver64 --kill 2>/dev/null || true
        /usr/lib/wine/wineserver64 --wait 2>/dev/null || true
        wait_for_registry_files "$WINEPREFIX" || return 1
    fi
    /usr/lib/wine/wineserver64 --persistent
    "$WINELOADER" wineboot </dev/null >/dev/null 2>&1
}

# Waits up to 30 s for the Wine prefix $1's registry files, and says which
# is missing when they do not come.
wait_for_registry_files() {
    local prefix="$1" tries file
    for ((tries = 0; tries < 60; ++tries)); do
        [[ -s $prefix/system.reg && -s $prefix/user.reg ]] && return 0
        sleep 0.5
    done
    for file in system.reg user.reg; do
        [[ -s $prefix/$file ]] || echo "Wine did not write $prefix/$file within 30 s of making the prefix" >&2
    done
    return 1
}

# Runs the Windows program $1 under Wine with the further arguments; Wine
# exits 0 even for a program it cannot load, so callers check its output.
wine_run() {
    "$WINELOADER" "$@"
}

# Runs pellugo-cli of the Linux build (build/) and of the Windows build $1
# on the same lists, in a folder whose name is not ASCII, and fails unless
# both print and write the same bytes.
compare_with_linux_build() {
    local build="$1"
    local linux="$PELLUGO_ROOT/build/cli/pellugo-cli" windows="$build/cli/pellugo-cli.exe"
    local work="$build/compare"
    rm -rf "$work"
    local fixture
    for fixture in two-addons windows-1252 utf16 node-kinds; do
        local side
        for side in linux windows; do
            mkdir -p "$work/$side/Flüge $fixture"
            cp "$PELLUGO_ROOT/tests/data/$fixture.xml" "$work/$side/Flüge $fixture/exe.xml"
        done
        (cd "$work/linux" && "$linux" dump "Flüge $fixture/exe.xml" >"dump-$fixture" \
            && "$linux" rewrite "Flüge $fixture/exe.xml")
        (cd "$work/windows" && wine_run "$windows" dump "Flüge $fixture/exe.xml" >"dump-$fixture" \
            && wine_run "$windows" rewrite "Flüge $fixture/exe.xml")
        [[ -s $work/windows/dump-$fixture ]] || { echo "pellugo-cli.exe printed nothing for $fixture" >&2; return 1; }
    done
    # The lists, their backups and the dumps, byte for byte.
    if ! diff -r "$work/linux" "$work/windows"; then
        echo "pellugo-cli.exe and the Linux build differ (above)" >&2
        return 1
    fi
    echo "dump and rewrite: the same bytes as the Linux build ($(find "$work/windows" -type f | wc -l) files)"

    # Both read the same prefix: Linux its registry files, Windows the
    # registry through the Win32 API.
    local linux_where windows_where
    linux_where="$(WINEPREFIX="$WINEPREFIX" "$linux" where)"
    windows_where="$(wine_run "$windows" where)"
    echo "$windows_where" | sed 's/^/  windows: /'
    local key
    for key in "settings folder" "language"; do
        if [[ "$(grep "^$key:" <<<"$linux_where")" != "$(grep "^$key:" <<<"$windows_where" | tr -d '\r')" ]]; then
            echo "where: \"$key\" differs: Linux build: $(grep "^$key:" <<<"$linux_where")" >&2
            return 1
        fi
    done
    echo "where: the same settings folder and language as the Linux build"
}

# Starts a stand-in simulator in the build's Wine prefix, which starts a
# stand-in add-on, and fails unless `status` of the Linux build (reading
# /proc) and of the Windows build (reading the system's process list) both
# find the simulator running, the add-on started after it, and a second
# add-on not running. Only Windows can say that the simulator started it:
# Wine starts each program apart from its starter, so Linux sees an orphan.
try_status_under_wine() {
    local build="$1"
    local linux="$PELLUGO_ROOT/build/cli/pellugo-cli" windows="$build/cli/pellugo-cli.exe"
    local trial="$WINEPREFIX/drive_c/PellugoStatus"
    rm -rf "$trial"
    mkdir -p "$trial/FSX" "$trial/Tools"
    cp "$build/cli/tests/pellugo-fake-program.exe" "$trial/FSX/fsx.exe"
    cp "$build/cli/tests/pellugo-fake-program.exe" "$trial/Tools/radar.exe"
    printf '%s\r\n' '<?xml version="1.0" encoding="Windows-1252"?>' \
        '<SimBase.Document Type="Launch" version="1,0">' '  <Descr>Launch</Descr>' '  <Filename>exe.xml</Filename>' \
        '  <Disabled>False</Disabled>' '  <Launch.ManualLoad>False</Launch.ManualLoad>' \
        '  <Launch.Addon>' '    <Name>Radar</Name>' '    <Path>C:\PellugoStatus\Tools\radar.exe</Path>' '  </Launch.Addon>' \
        '  <Launch.Addon>' '    <Name>Map</Name>' '    <Path>C:\PellugoStatus\Tools\map.exe</Path>' '  </Launch.Addon>' \
        '</SimBase.Document>' >"$trial/exe.xml"

    wine_run "$trial/FSX/fsx.exe" 60 'C:\PellugoStatus\Tools\radar.exe' &
    local simulator=$!
    local linux_status="" tries
    for ((tries = 0; tries < 60; ++tries)); do
        linux_status="$("$linux" status --file "$trial/exe.xml" 2>&1)" || true
        grep -q $'^1\tRadar\t.*\truns\t' <<<"$linux_status" && break
        sleep 0.5
    done
    local windows_status
    windows_status="$(wine_run "$windows" status --file 'C:\PellugoStatus\exe.xml' 2>&1 | tr -d '\r')" || true
    # The stand-ins end by the process ids the Linux status found: the
    # shell's background job is not the simulator itself, and Wine starts
    # the add-on apart from the simulator. One that was not found ends by
    # itself after its 60 s.
    local ids
    ids="$(grep -E $'^(simulator|1\tRadar)\t' <<<"$linux_status" | grep -oE 'process [0-9]+' | cut -d' ' -f2)" \
        || true
    kill "$simulator" $ids 2>/dev/null || true
    wait "$simulator" 2>/dev/null || true

    local side output started failed=0
    for side in linux windows; do
        output="$linux_status" started="by it or not cannot be told"
        [[ $side == windows ]] && output="$windows_status" started="started by it"
        echo "$output" | sed "s/^/  $side: /"
        if ! grep -q $'^simulator\t.*fsx.exe.*\truns\t' <<<"$output" \
            || ! grep -q $'^1\tRadar\t.*\truns\t.*after the simulator, '"$started" <<<"$output" \
            || ! grep -q $'^2\tMap\t.*\tdoes not run' <<<"$output"; then
            echo "status of the $side build did not find the simulator and its add-on (above)" >&2
            failed=1
        fi
    done
    rm -rf "$trial"
    ((!failed)) || return 1
    echo "status: both builds find the simulator and the add-on started after it, Windows that it started it"
}

# Puts the editor with everything it needs to start on Windows into
# $1/deploy: the programs, Qt's DLLs, the platform and style plugins, the
# compiler's runtime DLLs Qt's DLLs use, Qt's own translations for the
# languages the editor speaks besides English (its standard buttons and
# dialogs), and a qt.conf that makes Qt look for plugins and translations
# beside the program only (never in the folder Qt was built into, nor
# wherever QT_PLUGIN_PATH points).
deploy_windows_editor() {
    local build="$1" qt="$2" arch="$3"
    local deploy="$build/deploy"
    rm -rf "$deploy"
    mkdir -p "$deploy/platforms" "$deploy/styles"
    cp "$build/window/pellugo.exe" "$build/cli/pellugo-cli.exe" "$deploy/"
    cp "$qt/bin/Qt6Core.dll" "$qt/bin/Qt6Gui.dll" "$qt/bin/Qt6Widgets.dll" "$deploy/"
    cp "$qt/plugins/platforms/qwindows.dll" "$deploy/platforms/"
    cp "$qt/plugins/styles/"*.dll "$deploy/styles/"
    local compiler="${arch}-w64-mingw32-g++-posix" runtime
    local gcc_runtime=libgcc_s_seh-1.dll
    [[ $arch == i686 ]] && gcc_runtime=libgcc_s_dw2-1.dll
    for runtime in libstdc++-6.dll "$gcc_runtime" libwinpthread-1.dll; do
        local found
        found="$("$compiler" -print-file-name="$runtime")"
        [[ -f $found ]] || found="/usr/${arch}-w64-mingw32/lib/$runtime"
        cp "$found" "$deploy/"
    done
    # The same catalogues the Linux build loads: Debian's, from
    # qt6-translations-l10n, where the build machine's Qt keeps them; the
    # Windows Qt is built from the same Qt version.
    local translations language
    translations="$(/usr/lib/qt6/bin/qtpaths6 --query QT_INSTALL_TRANSLATIONS)"
    mkdir -p "$deploy/translations"
    for language in de; do
        [[ -s $translations/qtbase_$language.qm ]] \
            || { echo "No $translations/qtbase_$language.qm: is qt6-translations-l10n installed?" >&2; return 1; }
        cp "$translations/qtbase_$language.qm" "$deploy/translations/"
    done
    printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$deploy/qt.conf"
    echo "The editor with what it needs: $deploy"
}

# Starts the editor in $2 (default: the deployed one, $1/deploy) under Wine
# on a virtual display with the lists of tests/data in the Wine prefix's
# settings folder, waits for its window and keeps a screenshot in
# $1/pellugo-windows.png.
screenshot_windows_editor() {
    local build="$1" program_folder="${2:-$1/deploy}"
    local settings="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/FSX"
    mkdir -p "$settings"
    cp "$PELLUGO_ROOT/tests/data/two-addons.xml" "$settings/exe.xml"
    local display=:$((90 + RANDOM % 9))
    Xvfb "$display" -screen 0 1024x720x24 -nolisten tcp >/dev/null 2>&1 &
    local xvfb=$!
    sleep 2
    (cd "$program_folder" && DISPLAY="$display" "$WINELOADER" pellugo.exe >"$build/pellugo-windows.log" 2>&1) &
    local editor=$!
    local window="" waited
    for waited in $(seq 1 90); do
        window="$(DISPLAY="$display" xdotool search --onlyvisible --name 'exe.xml' 2>/dev/null | head -n1)" || true
        [[ -n $window ]] && break
        sleep 1
    done
    if [[ -n $window ]]; then
        sleep 3
        DISPLAY="$display" import -window "$window" "$build/pellugo-windows.png" 2>/dev/null \
            || DISPLAY="$display" import -window root "$build/pellugo-windows.png"
    fi
    DISPLAY="$display" xdotool key --window "$window" Escape >/dev/null 2>&1 || true
    kill "$editor" 2>/dev/null || true
    "$WINELOADER" taskkill /f /im pellugo.exe >/dev/null 2>&1 || true
    kill "$xvfb" 2>/dev/null || true
    if [[ -z $window ]]; then
        echo "pellugo.exe showed no window within ${waited}s under Wine; what it said:" >&2
        cat "$build/pellugo-windows.log" >&2
        return 1
    fi
    echo "pellugo.exe showed its window under Wine: $build/pellugo-windows.png"
}
