#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Quenvar on the embedded default database.
source "$(dirname "$0")/common.sh"
quenvar_install "${QUENVAR_PACKAGES[@]}"
quenvar_build -DQUENVAR_BUILD_TESTS=OFF -DQUENVAR_BUILD_BENCH=OFF

data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/Quenvar"
database="$data_dir/Quenvar.fdb"
if [ ! -f "$database" ]; then
    mkdir -p "$data_dir"
    echo "Creating the demo practice in $database"
    "$QUENVAR_BUILD/app/quenvar-cli" demo create "$database" --clients 2000
fi
exec "$QUENVAR_BUILD/app/quenvar" "$@"
