# Shared by the scripts in this folder: installs what the build needs from
# Debian packages, then configures and builds out of tree.

set -euo pipefail

PELLUGO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PELLUGO_BUILD="${PELLUGO_BUILD:-$PELLUGO_ROOT/build}"

PELLUGO_PACKAGES=(
    cmake g++ make pkg-config
    libxml2-dev libxml2-utils
    googletest libgtest-dev libbenchmark-dev nlohmann-json3-dev
    qt6-base-dev libgl-dev qt6-translations-l10n
    fonts-dejavu-core fonts-liberation2
    g++-mingw-w64-x86-64-posix
)

# Runs the command as root, through sudo unless it is root already.
run_as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# Installs the packages that are not there yet; needs root only when some are missing.
install_missing() {
    local missing=()
    for package in "${PELLUGO_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        run_as_root apt-get update -qq
        DEBIAN_FRONTEND=noninteractive run_as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
}

# Configures and builds into $PELLUGO_BUILD: every target, or only those named
# by `--target NAME` (repeatable); other arguments go to cmake.
build_all() {
    local targets=() cmake_args=()
    while (($#)); do
        case "$1" in
            --target) targets+=(--target "$2"); shift 2 ;;
            *) cmake_args+=("$1"); shift ;;
        esac
    done
    cmake -S "$PELLUGO_ROOT" -B "$PELLUGO_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_args[@]}" >/dev/null
    cmake --build "$PELLUGO_BUILD" -j "$(nproc)" "${targets[@]}"
}

# Debian's build flags, hardened as Debian builds its own packages, as cmake
# arguments in PELLUGO_DEBIAN_FLAGS; needs dpkg-dev.
debian_build_flags() {
    export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
    PELLUGO_DEBIAN_FLAGS=(
        "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
        "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
    )
}
