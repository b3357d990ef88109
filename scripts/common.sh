# Shared by the set-up, run and test scripts: installs what is missing and builds.
set -euo pipefail

QUENVAR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# run.sh builds the program alone into build/, test.sh everything into build-test/: running one never
# configures away what the other built. QUENVAR_BUILD names another folder.
QUENVAR_BUILD="${QUENVAR_BUILD:-$QUENVAR_ROOT/${QUENVAR_BUILD_FOLDER:-build}}"

QUENVAR_PACKAGES=(
    cmake ninja-build g++ ccache pkg-config
    firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-pdf-dev
    libxkbcommon-dev libgl-dev xvfb xauth poppler-utils fonts-dejavu-core
    libzip-dev libcurl4-openssl-dev libsodium-dev qtkeychain-qt6-dev
    libhunspell-dev hunspell-en-au libmythes-dev mythes-en-au libsane-dev libsane1
    libbenchmark-dev libxlsxwriter-dev
)
QUENVAR_TEST_PACKAGES=(firebird3.0-server procps)

quenvar_install() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then
            sudo=(sudo)
        else
            echo "These Debian packages are missing and sudo is not available: ${missing[*]}" >&2
            exit 1
        fi
    fi
    # The tests start a private server of their own on loopback; a system-wide one the server package
    # may start on a machine with systemd does not get in their way.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

quenvar_build() {
    cmake -S "$QUENVAR_ROOT" -B "$QUENVAR_BUILD" -G Ninja "$@"
    cmake --build "$QUENVAR_BUILD"
}
