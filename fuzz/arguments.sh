# shellcheck shell=sh
# What fuzz/run and fuzz/check-memory share, sourced by each with its arguments, TARGET SEEDS
# WORK SECONDS: SECONDS is FUZZ_SECONDS from the environment instead, where that is set, and 0
# ends the script with exit 77, which ctest counts as skipped, saying that $skipped.
# shellcheck disable=SC2034,SC2154 # set for the script that sources this, and by it
target=$1
seeds=$2
work=$3
seconds=${FUZZ_SECONDS:-$4}
case $seconds in
'' | *[!0-9]*) echo "FUZZ_SECONDS is '$seconds': it takes a whole number of seconds" >&2; exit 1 ;;
esac
if [ "$seconds" -eq 0 ]; then
    echo "FUZZ_SECONDS is 0: $skipped"
    exit 77
fi
