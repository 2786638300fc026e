# shellcheck shell=bash
# scripts/survey's work, run by it with the user's locale variables held as ERA_PROBE_SURVEY_<name>
# (see there). Installs what building needs where it is missing (root or sudo for apt alone: run
# by root in another user's clone, it builds as that user), builds build/, prints era-probe's
# three lines under the user's setting, then its answer in every locale of this host whose
# sources have era entries: in UTF-8, in the legacy code sets the host lists for it, in the code
# set that stands for the platform's own ANSI code page, and in a locale of ours whose eras all
# begin after 1100. Only the two categories the probe reads are compiled
# (scripts/compile-locale), in parallel, into build/locales, each into the folder whose name
# glibc looks up for it; what is there is used again.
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

echo "era-probe's survey: building build/ and the host's era calendars in build/locales (some seconds the first time)"
need_packages scripts/survey cmake g++ make locales
as_owner scripts/survey "$here/scripts/survey" "$@"
writable scripts/survey build

cmake -S . -B build >/dev/null
cmake --build build --parallel "$(nproc)" --target era-probe >/dev/null
probe=$here/build/era-probe
locales=$here/build/locales
mkdir -p "$locales"
# What a command for root starts with: nothing for root, sudo for anyone else.
root_prefix=
[ "$(id -u)" -eq 0 ] || root_prefix="sudo "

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
# The host's list of the locales it can install, a line each, "name charmap".
mapfile -t listed <"$supported"

# The locales to show, a line each: name|source|charmap|ours. And the names the host's list
# gives without a code set (th_TH is TIS-620), each a link to the folder it stands for.
table=()
aliases=()
for source in $(grep -l '^era[[:space:]]' "$sources"/* | xargs -n1 basename | sort); do
    table+=("$source.UTF-8|$source|UTF-8|")
    for line in "${listed[@]}"; do
        name=${line%% *} charmap=${line#* }
        case $name in "$source" | "$source".*) ;; *) continue ;; esac
        [ "$name" = "$source" ] && aliases+=("$source|$(folder_of "$source.$charmap")")
        [ "$charmap" = UTF-8 ] && continue
        table+=("$source.$charmap|$source|$charmap|")
    done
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

# loads LOCPATH NAME: whether setlocale finds a locale for NAME (locale(1) says "Cannot set ..."
# where it does not), under LOCPATH where that is not empty. What locale says is read whole
# before it is looked at.
loads() {
    local said
    said=$(env -i PATH="$PATH" ${1:+"LOCPATH=$1"} "LC_ALL=$2" locale 2>&1 >/dev/null) || true
    [[ $said != *"Cannot set"* ]]
}
# charmap LOCPATH NAME: the code set of the locale setlocale finds for NAME, as loads() looks it up.
charmap() {
    env -i PATH="$PATH" ${1:+"LOCPATH=$1"} "LC_ALL=$2" locale charmap 2>/dev/null
}

# The terminal's code set, as the user's setting for characters chooses it. Where that names a
# locale the host does not have, locale(1) falls back to ASCII, but the name still says what
# the terminal writes (fr_FR.UTF-8 is a UTF-8 terminal).
ctype_variable=
for name in LC_ALL LC_CTYPE LANG; do
    if [ -n "$(held "$name")" ]; then
        ctype_variable=$name
        break
    fi
done
ctype=
[ -z "$ctype_variable" ] || ctype=$(held "$ctype_variable")
terminal=$("${user[@]}" locale charmap 2>/dev/null) || terminal=ANSI_X3.4-1968
if [ -n "$ctype" ] && ! loads "${LOCPATH:-}" "$ctype" && [[ "$ctype" == *.* ]]; then
    named=$(codeset_of "$ctype")
    if printf 'a' | iconv -t "$named" >/dev/null 2>&1; then
        terminal=$named
    fi
fi

# shown TEXT CODESET: TEXT, in CODESET, as the terminal writes it; fails where it cannot.
shown() {
    iconv -f "$2" -t "$terminal" < <(printf '%s' "$1") 2>/dev/null
}
# bytes TEXT: TEXT's bytes in hexadecimal.
bytes() {
    od -An -tx1 < <(printf '%s' "$1") | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}
# answer CODESET [NAME=VALUE...]: era-probe's three lines under the user's variables and the
# given ones, indented, its text as the terminal can show it (in CODESET, the code set of the
# locale that answers), else its bytes.
answer() {
    local codeset=$1 out text written
    shift
    out=$("${user[@]}" "$@" "$probe")
    sed -n '1,2s/^/    /p' <<<"$out"
    text=$(sed -n 3p <<<"$out")
    if written=$(shown "$text" "$codeset"); then
        echo "    $written"
    else
        echo "    (not shown) $(bytes "$text")"
    fi
}

# Your setting, resolved as the program does, and whether the C library finds a locale for it.
setting=
from=
overridden=
for name in LC_ALL LC_TIME LANG; do
    value=$(held "$name")
    [ -n "$value" ] || continue
    if [ -z "$setting" ]; then
        setting=$value
        from="$name=$value"
    else
        overridden="${overridden:+$overridden, and }your $name=$value"
    fi
done
[ -z "$overridden" ] || from="$from (which overrides $overridden)"
echo
if [ -z "$setting" ]; then
    echo "Your setting: none of LC_ALL, LC_TIME and LANG is set, so era-probe answers in the C locale:"
    answer ANSI_X3.4-1968
elif loads "${LOCPATH:-}" "$setting"; then
    echo "Your setting: $from, a locale of this host. era-probe prints:"
    answer "$(charmap "${LOCPATH:-}" "$setting")"
else
    echo "Your setting: $from, which names no locale installed on this host, so era-probe prints the C locale's answer:"
    answer ANSI_X3.4-1968
    if loads "$locales" "$setting"; then
        echo "The survey compiled $setting into $locales; this gives your answer:"
        echo "    $(printf 'LOCPATH=%q %q' "$locales" "$probe")"
        answer "$(charmap "$locales" "$setting")" LOCPATH="$locales"
    fi
    base=${setting%%[.@;]*}
    if [ -f "$sources/$base" ]; then
        echo "To install a locale of $base for the whole system, choose it in the configuration of Debian's locales package:"
        echo "    ${root_prefix}dpkg-reconfigure locales"
        for line in "${listed[@]}"; do
            [ "${line%% *}" = "$setting" ] || continue
            if grep -qxF "# $line" /etc/locale.gen 2>/dev/null; then
                echo "or uncomment the line \"# $line\" in /etc/locale.gen and run: ${root_prefix}locale-gen"
            else
                echo "or add the line \"$line\" to /etc/locale.gen and run: ${root_prefix}locale-gen"
            fi
            break
        done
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
    hex=
    if [ -n "$text" ]; then
        hex=$(bytes "$text")
        if ! text=$(shown "$text" "$charmap"); then
            text="(not shown)"
            unshown=$((unshown + 1))
        elif [ "$charmap" = UTF-8 ]; then
            hex=
        fi
    fi
    label="\`$name\`"
    [ -n "$ours" ] && label="$label (ours: its eras all begin after 1100)"
    echo "| $label | $error | $ret | ${text:-(empty)} | $hex |"
done
if [ "$unshown" -gt 0 ]; then
    if [ -n "$ctype_variable" ]; then
        why="from $ctype_variable"
    else
        why="the C locale's: no locale variable is set"
    fi
    echo
    echo "This terminal's code set, $terminal ($why), cannot write the text of $unshown rows:" \
        "they say (not shown), and their bytes, in the code set of the row's locale, are in the last column." \
        "In a UTF-8 terminal every row shows its text: $(printf '%q %q' "${ctype_variable:-LANG}=C.UTF-8" "$here/scripts/survey")"
fi
