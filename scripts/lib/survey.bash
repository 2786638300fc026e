# scripts/survey's work, run by it with the user's locale variables held as ERA_PROBE_SURVEY_<name>
# (see there). Installs what building needs where it is missing (root or sudo for apt alone: run
# by root in another user's clone, it builds as that user), builds build/, prints era-probe's
# three lines under the user's setting, then its answer in every locale of this host whose
# sources have era entries: in UTF-8, in the legacy code sets the host lists for it, in the code
# set that stands for the platform's own ANSI code page, and in a locale of ours whose eras all
# begin after 1100. Only the two categories the probe reads are compiled
# (scripts/compile-locale), in parallel, into build/locales, each into the folder whose name
# glibc looks up for it; what is there is used again.
# shellcheck shell=bash
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
here=$PWD
source scripts/lib/setup.sh
sources=/usr/share/i18n/locales
charmaps=/usr/share/i18n/charmaps
supported=/usr/share/i18n/SUPPORTED

# The user's locale variables, as scripts/survey held them, for the programs that answer for the
# user.
user=(env)
for held in "${!ERA_PROBE_SURVEY_@}"; do
    user+=("${held#ERA_PROBE_SURVEY_}=${!held}")
done
# held NAME: the user's value of the locale variable NAME, empty where unset.
held() {
    local held=ERA_PROBE_SURVEY_$1
    echo "${!held:-}"
}

need_packages scripts/survey cmake g++ make locales
as_owner scripts/survey "$here/scripts/survey" "$@"
writable scripts/survey build

cmake -S . -B build >/dev/null
cmake --build build --parallel "$(nproc)" --target era-probe >/dev/null
probe=$here/build/era-probe
locales=$here/build/locales
mkdir -p "$locales"

# The code set a locale name gives, between its '.' and any '@'.
codeset_of() {
    local codeset=${1#*.}
    echo "${codeset%%@*}"
}
# The folder glibc looks up for a locale name with a code set: the code set as glibc normalizes
# it, letters in lower case, digits, nothing else (ja_JP.UTF-8, ja_JP.utf8 and ja_JP.UTF8 all
# find ja_JP.utf8).
folder_of() {
    local codeset
    codeset=$(codeset_of "$1" | tr -cd '[:alnum:]' | tr '[:upper:]' '[:lower:]')
    echo "${1%%.*}.$codeset"
}

# The locales to show, a line each: name|source|charmap|ours. And the names the host's list
# gives without a code set (th_TH is TIS-620), each a link to the folder it stands for.
table=()
aliases=()
for source in $(grep -l '^era[[:space:]]' "$sources"/* | xargs -n1 basename | sort); do
    table+=("$source.UTF-8|$source|UTF-8|")
    while read -r listed charmap; do
        [ "$listed" = "$source" ] && aliases+=("$source|$(folder_of "$source.$charmap")")
        [ "$charmap" = UTF-8 ] && continue
        table+=("$source.$charmap|$source|$charmap|")
    done < <(grep -E "^${source}[ .]" "$supported")
done
# The platform's ANSI code page for Japanese, code page 932, is Shift JIS, which the host does
# not list for ja_JP.
if [ -f "$sources/ja_JP" ] && [ -f "$charmaps/SHIFT_JIS.gz" ]; then
    table+=("ja_JP.SJIS|ja_JP|SHIFT_JIS|")
fi
table+=("xx_LATE.UTF-8|$here/tests/locales/xx_LATE|UTF-8|ours")

compile() {
    local name=$1 source=$2 charmap=$3 folder
    folder=$locales/$(folder_of "$name")
    [ -f "$folder/LC_TIME" ] && return 0
    if sh scripts/compile-locale "$source" "$charmap" "$folder"; then
        echo "compiled $name"
    else
        echo "could not compile $name" >&2
    fi
}
export -f compile folder_of codeset_of
export locales
# shellcheck disable=SC2016 # the line is the little script's own argument, read there
printf '%s\n' "${table[@]}" |
    xargs -d '\n' -P "$(nproc)" -n 1 bash -c 'IFS="|" read -r n s c _ <<<"$0"; compile "$n" "$s" "$c"'
for alias in "${aliases[@]}"; do
    IFS='|' read -r name folder <<<"$alias"
    [ -f "$locales/$folder/LC_TIME" ] && ln -sfn "$folder" "$locales/$name"
done

# Your setting, resolved as the program does, and whether the C library finds a locale for it.
setting=C
from="none of LC_ALL, LC_TIME and LANG is set"
for name in LC_ALL LC_TIME LANG; do
    value=$(held "$name")
    if [ -n "$value" ]; then
        setting=$value
        from="$name=$value"
        break
    fi
done
# loads LOCPATH NAME: whether setlocale finds a locale for NAME (locale(1) says "Cannot set ..."
# where it does not), under LOCPATH where that is not empty.
loads() {
    ! env -i ${1:+"LOCPATH=$1"} "LC_ALL=$2" locale 2>&1 >/dev/null | grep -q 'Cannot set'
}
echo
if loads "${LOCPATH:-}" "$setting"; then
    echo "Your setting: $from, a locale of this host. era-probe prints:"
    "${user[@]}" "$probe" | sed 's/^/    /'
else
    echo "Your setting: $from, which names no locale installed on this host, so era-probe prints the C locale's answer:"
    "${user[@]}" "$probe" | sed 's/^/    /'
    if loads "$locales" "$setting"; then
        echo "The survey compiled $setting into $locales; this gives your answer:"
        echo "    $(printf 'LOCPATH=%q %q' "$locales" "$probe")"
        "${user[@]}" LOCPATH="$locales" "$probe" | sed 's/^/    /'
    fi
    base=${setting%%[.@;]*}
    if [ -f "$sources/$base" ]; then
        line=$(grep -m1 -E "^${setting//./\\.} " "$supported" || true)
        echo "To install a locale of $base for the whole system, choose it in the configuration of Debian's locales package:"
        echo "    sudo dpkg-reconfigure locales"
        [ -n "$line" ] && echo "or add the line \"$line\" to /etc/locale.gen and run: sudo locale-gen"
    fi
fi

# The terminal's code set, as the user's setting for characters chooses it. Where that names a
# locale the host does not have, locale(1) falls back to ASCII, but the name still says what
# the terminal writes (fr_FR.UTF-8 is a UTF-8 terminal).
ctype_variable=LANG
for name in LC_ALL LC_CTYPE; do
    if [ -n "$(held "$name")" ]; then
        ctype_variable=$name
        break
    fi
done
ctype=$(held "$ctype_variable")
terminal=$("${user[@]}" locale charmap 2>/dev/null || echo ANSI_X3.4-1968)
if [ -n "$ctype" ] && ! loads "${LOCPATH:-}" "$ctype" && [[ "$ctype" == *.* ]]; then
    named=$(codeset_of "$ctype")
    if printf 'a' | iconv -t "$named" >/dev/null 2>&1; then
        terminal=$named
    fi
fi

unshown=0
echo
echo "era-probe in every era calendar of this host ($locales):"
echo
echo "| \`LC_ALL\` | error | ret | text | bytes |"
echo "|---|---|---|---|---|"
for entry in "${table[@]}"; do
    IFS='|' read -r name _ charmap ours <<<"$entry"
    [ -f "$locales/$(folder_of "$name")/LC_TIME" ] || continue
    out=$(env -i LOCPATH="$locales" LC_ALL="$name" "$probe")
    error=$(sed -n 1p <<<"$out" | cut -d' ' -f2)
    ret=$(sed -n 2p <<<"$out" | cut -d' ' -f2)
    text=$(sed -n 3p <<<"$out")
    bytes=
    if [ -n "$text" ]; then
        hex=$(printf '%s' "$text" | od -An -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
        [ "$charmap" != UTF-8 ] && bytes=$hex
        if ! text=$(printf '%s' "$text" | iconv -f "$charmap" -t "$terminal" 2>/dev/null); then
            text="(not shown)"
            bytes=$hex
            unshown=$((unshown + 1))
        fi
    fi
    label="\`$name\`"
    [ -n "$ours" ] && label="$label (ours: its eras all begin after 1100)"
    echo "| $label | $error | $ret | ${text:-(empty)} | $bytes |"
done
if [ "$unshown" -gt 0 ]; then
    echo
    echo "This terminal's code set, $terminal (from $ctype_variable), cannot write the text of $unshown rows:" \
        "they say (not shown), and their bytes, in the code set of the row's locale, are in the last column." \
        "In a UTF-8 terminal every row shows its text: $(printf '%q %q' "$ctype_variable=C.UTF-8" "$here/scripts/survey")"
fi
