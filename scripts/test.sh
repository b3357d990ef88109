#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test (embedded and loopback server).
QUENVAR_BUILD_FOLDER=build-test
source "$(dirname "$0")/common.sh"
quenvar_install "${QUENVAR_PACKAGES[@]}" "${QUENVAR_TEST_PACKAGES[@]}"
quenvar_build -DQUENVAR_BUILD_TESTS=ON -DQUENVAR_BUILD_BENCH=ON

# The loopback server's SYSDBA password comes from the environment; a fresh random one otherwise.
if [ -z "${QUENVAR_TEST_SYSDBA_PASSWORD:-}" ]; then
    QUENVAR_TEST_SYSDBA_PASSWORD="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)"
fi
export QUENVAR_TEST_SYSDBA_PASSWORD

cd "$QUENVAR_BUILD"
ctest --output-on-failure -j "$(nproc)" "$@"
