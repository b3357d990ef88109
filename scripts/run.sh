#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Quenvar on the embedded default database.
source "$(dirname "$0")/common.sh"
quenvar_install "${QUENVAR_PACKAGES[@]}"
quenvar_build -DQUENVAR_BUILD_TESTS=OFF -DQUENVAR_BUILD_BENCH=OFF

# The database the program will open (from Firebird.ini when there is one); a demo practice when missing.
database="$("$QUENVAR_BUILD/app/quenvar-cli" db path "$@")"
if [[ "$database" != *:* || "$database" == /* ]] && [ ! -f "$database" ]; then
    mkdir -p "$(dirname "$database")"
    echo "Creating the demo practice in $database"
    "$QUENVAR_BUILD/app/quenvar-cli" demo create "$database" --clients 2000
fi
exec "$QUENVAR_BUILD/app/quenvar" "$@"
