# shellcheck shell=bash
# What scripts/test and scripts/survey share, sourced by both: the Debian packages they need,
# installed where missing, with root used for apt alone.

# need_packages WHO PACKAGE...: installs the packages that are missing through apt, as root or
# through sudo, letting apt say first what it will install or upgrade (and ask, at a terminal);
# without root or sudo, says what to install and stops.
need_packages() {
    local who=$1
    shift
    local missing=() package status
    for package; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || status=
        [ "$status" = 'install ok installed' ] || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        # sudo asks for a password at a terminal, and elsewhere may only go on without one.
        local ask_sudo=(sudo -v)
        [ -t 0 ] || ask_sudo=(sudo -n true)
        if ! command -v sudo >/dev/null || ! "${ask_sudo[@]}"; then
            echo "$who needs these Debian packages: ${missing[*]}" >&2
            local command
            command=$(printf '%q ' apt-get install "${missing[@]}")
            echo "install them as root (${command% }) and run it again" >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    local ask=(-y)
    [ -t 0 ] && [ -z "${CI:-}" ] && ask=()
    echo "$who needs ${missing[*]}; apt says what that takes:"
    "${as_root[@]}" apt-get update -q >/dev/null
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install "${ask[@]}" "${missing[@]}"
}

# as_owner WHO SCRIPT ARG...: where root runs a script in a clone that another user owns (sudo in
# one's own clone), goes on as that user, so that what it builds stays theirs; root has done its
# part, installing packages, by then.
as_owner() {
    local who=$1 owner
    shift
    owner=$(stat -c %U .)
    [ "$(id -u)" -eq 0 ] && [ "$owner" != root ] || return 0
    echo "$who: building as $owner, who owns this clone"
    exec runuser -u "$owner" -- env HOME="$(getent passwd "$owner" | cut -d: -f6)" USER="$owner" "$@"
}

# writable WHO FOLDER...: stops, saying how to mend it, where a folder the script builds in is not
# the user's to write, as after an earlier run as root.
writable() {
    local who=$1 folder
    shift
    for folder; do
        if [ -e "$folder" ] && [ ! -w "$folder" ]; then
            echo "$who: $folder belongs to $(stat -c %U "$folder"), perhaps from a run as root;" \
                "remove it as root ($(printf 'rm -rf %q' "$PWD/$folder"), or with sudo) and run $who again" >&2
            exit 1
        fi
    done
}
