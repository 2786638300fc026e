# shellcheck shell=sh
# Sourced by the scripts that clean up in an EXIT trap: SIGHUP, SIGINT and SIGTERM end them
# through exit, which runs that trap, as sh runs none when a signal ends it.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
