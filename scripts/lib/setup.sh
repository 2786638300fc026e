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
# part, installing packages, by then. An owner without an account is named by number; the script
# goes on with the ids of the clone's owner and group.
as_owner() {
    local who=$1 uid gid account name home groups=(--init-groups)
    shift
    uid=$(stat -c %u .) gid=$(stat -c %g .)
    [ "$(id -u)" -eq 0 ] && [ "$uid" -ne 0 ] || return 0
    if account=$(getent passwd "$uid"); then
        name=$(cut -d: -f1 <<<"$account") home=$(cut -d: -f6 <<<"$account")
        echo "$who: building as $name, who owns this clone"
    else
        name=$uid home=/ groups=(--clear-groups)
        echo "$who: building as uid $uid, who owns this clone and has no account here"
    fi
    exec setpriv --reuid="$uid" --regid="$gid" "${groups[@]}" -- \
        env HOME="$home" USER="$name" "$@"
}

# owner_of FILE: the name of FILE's owner, or its number where it has no account.
owner_of() {
    local name
    name=$(stat -c %U "$1")
    [ "$name" != UNKNOWN ] || name="uid $(stat -c %u "$1")"
    printf '%s\n' "$name"
}

# writable WHO FOLDER...: stops, saying how to mend it, where the script cannot write a folder it
# builds in: the clone, where the folder is still to be made, or the folder, read-only or another
# user's as after an earlier run as root.
writable() {
    local who=$1 folder
    shift
    for folder; do
        [ -e "$folder" ] || folder=.
        [ -w "$folder" ] && continue
        if [ "$(stat -c %u "$folder")" = "$(id -u)" ]; then
            echo "$who: $(realpath "$folder") is read-only here: run $who in a clone you can write to" >&2
        elif [ ! -w . ]; then
            echo "$who: this clone, $PWD, belongs to $(owner_of .): run $who in a clone of your own, or as root" >&2
        else
            echo "$who: $folder belongs to $(owner_of "$folder"), perhaps from a run as root;" \
                "remove it as root ($(printf 'rm -rf %q' "$PWD/$folder")) and run $who again" >&2
        fi
        exit 1
    done
}
