# shellcheck shell=sh
# Sourced by the scripts whose scratch is the file or folder $work, set once it is made: it is
# removed when the script exits, and SIGHUP, SIGINT and SIGTERM end the script through exit, as
# sh runs no EXIT trap when a signal ends it.
work=
trap 'rm -rf -- "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
