# shellcheck shell=bash
# scripts/survey's work, run by it with the user's locale variables held as ERA_PROBE_SURVEY_<name>.
# What it shows is the README's section "The survey"; the locales it compiles go to build/locales,
# each into the folder whose name glibc looks up for it, and are used again.
set -euo pipefail
unset CDPATH
started=$PWD
cd -- "$(dirname -- "${BASH_SOURCE[0]}")/../.."
here=$PWD
source scripts/lib/setup.sh
sources=/usr/share/i18n/locales
charmaps=/usr/share/i18n/charmaps
probe=$here/build/era-probe
locales=$here/build/locales
ascii=ANSI_X3.4-1968

# held NAME: the user's value of the locale variable NAME, empty where unset, in `value`, as it
# was set (a command substitution would drop a trailing newline).
held() {
    local kept=ERA_PROBE_SURVEY_$1
    value=${!kept:-}
}
# said VALUE: VALUE as the user would type it: quoted where it holds a byte that does not print.
said() {
    if [[ $1 == *[![:print:]]* ]]; then
        printf '%q\n' "$1"
    else
        printf '%s\n' "$1"
    fi
}

# first_held NAME...: the first of the NAMEs that the user set, not empty; fails where none is.
first_held() {
    local name
    for name; do
        held "$name"
        [ -z "$value" ] || { printf '%s\n' "$name" && return 0; }
    done
    return 1
}

# The parts of a locale name, language[_territory][.codeset][@modifier]: its code set, its code
# set as glibc normalizes it (letters in lower case and digits: UTF-8, utf8 and UTF8 are one), and
# the folder glibc looks up for it (ja_JP.UTF-8 finds ja_JP.utf8).
codeset_of() {
    local rest=${1%%@*}
    [[ $rest == *.* ]] && printf '%s\n' "${rest#*.}"
    return 0
}
normalized() {
    tr -cd '[:alnum:]' <<<"$1" | tr '[:upper:]' '[:lower:]'
}
folder_of() {
    local base=${1%%[.@]*} modifier='' codeset
    [[ $1 == *@* ]] && modifier=@${1#*@}
    codeset=$(codeset_of "$1")
    printf '%s\n' "$base${codeset:+.$(normalized "$codeset")}$modifier"
}

# aliased NAME: the name glibc takes NAME for, by its locale.alias (ja_JP is ja_JP.eucJP), which
# the locales package installs.
aliased() {
    awk -v name="$1" '$1 == name { print $2; found = 1; exit } END { if (!found) print name }' \
        /usr/share/locale/locale.alias
}

# listed NAME: the host's line for the locale NAME in its list of those it can install ("name
# charmap"), by glibc's spelling: a name with a code set matches any spelling of it, one without
# matches the line without (th_TH is TIS-620).
listed() {
    local name charmap spelled wanted codeset
    wanted=$(folder_of "$1") codeset=$(codeset_of "$1")
    while read -r name charmap; do
        [ "${name%%[.@]*}" = "${1%%[.@]*}" ] || continue
        spelled=$name
        # A line without a code set stands for the name with its charmap's.
        [ -n "$(codeset_of "$name")" ] || [ -z "$codeset" ] || spelled=${name%%@*}.$charmap${name#"${name%%@*}"}
        [ "$(folder_of "$spelled")" = "$wanted" ] || continue
        printf '%s %s\n' "$name" "$charmap"
        return 0
    done </usr/share/i18n/SUPPORTED
    return 1
}

# loads CATEGORY LOCPATH NAME: whether glibc finds NAME's CATEGORY (era-probe reads LC_TIME alone),
# under LOCPATH where that is not empty: 0 where it does, 1 where locale(1) says it cannot set it,
# 2 where locale(1) failed, which tells nothing. What it says is read whole before it is looked at.
loads() {
    local said
    said=$(env -i PATH="$PATH" ${2:+"LOCPATH=$2"} "$1=$3" locale 2>&1 >/dev/null) || return 2
    [[ $said != *"Cannot set"* ]]
}
# codeset CATEGORY LOCPATH NAME: the code set of NAME's CATEGORY, LC_CTYPE or LC_TIME, as loads()
# looks it up.
codeset() {
    local keyword=charmap
    [ "$1" = LC_CTYPE ] || keyword=time-codeset
    env -i PATH="$PATH" ${2:+"LOCPATH=$2"} "$1=$3" locale "$keyword" 2>/dev/null
}
# has_eras LOCPATH NAME: whether NAME's LC_TIME has an era calendar, by glibc's word.
has_eras() {
    [ -n "$(env -i PATH="$PATH" ${1:+"LOCPATH=$1"} "LC_TIME=$2" locale era 2>/dev/null)" ]
}

# from_started LOCPATH: the folders of LOCPATH, each relative one taken from the folder the survey
# was started in, as era-probe started there reads it.
from_started() {
    local entries entry out=()
    IFS=: read -ra entries <<<"$1"
    for entry in "${entries[@]}"; do
        [[ -z $entry || $entry == /* ]] || entry=$started/$entry
        out+=("$entry")
    done
    (IFS=: && printf '%s\n' "${out[*]}")
}

# root_command COMMAND...: COMMAND as this user runs it as root, and how.
root_command() {
    if [ "$(id -u)" -eq 0 ]; then
        echo "$*"
    elif command -v sudo >/dev/null; then
        echo "sudo $*"
    else
        echo "$* (as root)"
    fi
}

# build: the program in build/, saying so where it is not built yet.
build() {
    [ -x "$probe" ] || echo "era-probe's survey: building build/ (some seconds)"
    cmake -S . -B build >/dev/null
    cmake --build build --parallel "$(nproc)" --target era-probe >/dev/null
}

# plan_table: the locales to show in table, a line each: name|source|charmap|ours; and in aliases,
# the names the host's list gives without a code set (th_TH is TIS-620), each a link to the
# folder it stands for.
plan_table() {
    local source name charmap
    table=() aliases=()
    for source in $(grep -l '^era[[:space:]]' "$sources"/* | xargs -n1 basename | sort); do
        table+=("$source.UTF-8|$source|UTF-8|")
        while read -r name charmap; do
            case $name in "$source" | "$source".*) ;; *) continue ;; esac
            [ "$name" = "$source" ] && aliases+=("$source|$(folder_of "$source.$charmap")")
            [ "$charmap" = UTF-8 ] || table+=("$source.$charmap|$source|$charmap|")
        done </usr/share/i18n/SUPPORTED
    done
    # The platform's ANSI code page for Japanese, code page 932, is Shift JIS, which the host does
    # not list for ja_JP.
    if [ -f "$sources/ja_JP" ] && [ -f "$charmaps/SHIFT_JIS.gz" ]; then
        table+=("ja_JP.SJIS|ja_JP|SHIFT_JIS|")
    fi
    table+=("xx_LATE.UTF-8|$here/tests/locales/xx_LATE|UTF-8|ours")
}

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

# compile_table: every locale of the table that is not compiled yet, at once, saying so first.
compile_table() {
    local entry name folder uncompiled=0
    for entry in "${table[@]}"; do
        [ -f "$locales/$(folder_of "${entry%%|*}")/LC_TIME" ] || uncompiled=$((uncompiled + 1))
    done
    if [ "$uncompiled" -gt 0 ]; then
        echo "era-probe's survey: compiling $uncompiled locales into $locales (some seconds)"
        mkdir -p "$locales"
        export -f compile folder_of codeset_of normalized
        export locales
        # shellcheck disable=SC2016 # the line is the little script's own argument, read there
        printf '%s\n' "${table[@]}" |
            xargs -d '\n' -P "$(nproc)" -n 1 bash -c 'IFS="|" read -r n s c _ <<<"$0"; compile "$n" "$s" "$c"'
    fi
    for entry in "${aliases[@]}"; do
        IFS='|' read -r name folder <<<"$entry"
        [ -f "$locales/$folder/LC_TIME" ] && ln -sfn "$folder" "$locales/$name"
    done
    return 0
}

# read_terminal: the terminal's code set, as the user's setting for characters chooses it, in
# terminal, and the variable it comes from in ctype_variable. Where that names a locale the host
# does not have, the name still says what the terminal writes (fr_FR.UTF-8 is a UTF-8 terminal;
# th_TH is TIS-620, as the host lists it). A code set that does not write ASCII as ASCII (UTF-16)
# is no terminal's: then, as with none, ASCII.
read_terminal() {
    local ctype named='' listing
    terminal=$ascii
    ctype_variable=$(first_held LC_ALL LC_CTYPE LANG) || { ctype_variable= && return 0; }
    held "$ctype_variable"
    ctype=$value
    if loads LC_CTYPE "${LOCPATH:-}" "$ctype"; then
        named=$(codeset LC_CTYPE "${LOCPATH:-}" "$ctype")
    elif [ -n "$(codeset_of "$ctype")" ]; then
        named=$(codeset_of "$ctype")
    elif listing=$(listed "$(aliased "$ctype")"); then
        named=${listing#* }
    fi
    if [ -n "$named" ] && [ "$(printf 'az09' | iconv -t "$named" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 617a3039 ]; then
        terminal=$named
    elif [ -n "$named" ]; then
        echo "Your $ctype_variable names the code set $named, in which no terminal writes ASCII: the survey writes ASCII."
    fi
}

# shown TEXT CODESET: TEXT, in CODESET, as the terminal writes it; fails where it cannot.
shown() {
    iconv -f "$2" -t "$terminal" < <(printf '%s' "$1") 2>/dev/null
}
# bytes TEXT: TEXT's bytes in hexadecimal.
bytes() {
    od -An -tx1 < <(printf '%s' "$1") | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}
# answer CODESET [ENV-ARGUMENT...]: era-probe's three lines under the user's variables and what
# the ENV-ARGUMENTs (NAME=VALUE, -u NAME) say, indented, its text as the terminal can show it (in
# CODESET, the code set of the locale that answers), else its bytes.
answer() {
    local codeset=$1 out text written
    shift
    out=$("${user[0]}" "$@" "${user[@]:1}" "$probe")
    sed -n '1,2s/^/    /p' <<<"$out"
    text=$(sed -n 3p <<<"$out")
    if written=$(shown "$text" "$codeset"); then
        echo "    $written"
    else
        echo "    (not shown) $(bytes "$text")"
    fi
}

# no_eras NAME: says that the locale NAME has no era calendar.
no_eras() {
    echo "$1 has no era calendar: era-probe answers with the year of the Gregorian calendar and no era name, by design."
}

# source_of NAME: the host's source for the locale NAME, its language and territory with its
# modifier where the host has a source of that (sr_RS@latin), else without.
source_of() {
    local base=${1%%[.@;]*} modifier=''
    [[ $1 == *@* ]] && modifier=@${1#*@}
    if [ -n "$modifier" ] && [ -f "$sources/$base$modifier" ]; then
        echo "$base$modifier"
    else
        echo "$base"
    fi
}

# install_advice SETTING: how to install a locale of SETTING for the whole system, where the host
# has its source.
install_advice() {
    local base line
    base=$(source_of "$1")
    [ -f "$sources/$base" ] || return 0
    echo "To install a locale of $base for the whole system, choose it in the configuration of Debian's locales package:"
    echo "    $(root_command dpkg-reconfigure locales)"
    line=$(listed "$(aliased "$1")") || return 0
    if grep -qxF "$line" /etc/locale.gen 2>/dev/null; then
        echo "or, as /etc/locale.gen has the line \"$line\" already, run: $(root_command locale-gen)"
    elif grep -qxF "# $line" /etc/locale.gen 2>/dev/null; then
        echo "or uncomment the line \"# $line\" in /etc/locale.gen and run: $(root_command locale-gen)"
    else
        echo "or add the line \"$line\" to /etc/locale.gen and run: $(root_command locale-gen)"
    fi
}

# report_setting: the user's setting, resolved as the program resolves it, whether glibc finds its
# LC_TIME as era-probe asks for it (under the user's LOCPATH), and era-probe's answer under it.
report_setting() {
    local name setting='' from='' overridden='' status=0 line source alias
    for name in LC_ALL LC_TIME LANG; do
        held "$name"
        [ -n "$value" ] || continue
        if [ -z "$setting" ]; then
            setting=$value from="$name=$(said "$value")"
        else
            overridden="${overridden:+$overridden, and }your $name=$(said "$value")"
        fi
    done
    [ -z "$overridden" ] || from="$from (which overrides $overridden)"
    echo
    if [ -z "$setting" ]; then
        echo "Your setting: none of LC_ALL, LC_TIME and LANG is set, so era-probe answers in the C locale:"
        answer "$ascii"
        return 0
    fi
    loads LC_TIME "${LOCPATH:-}" "$setting" || status=$?
    if [ "$status" -eq 2 ]; then
        echo "Your setting: $from; whether a locale of this host serves it cannot be told, for locale(1) failed. era-probe prints:"
        answer "$ascii"
    elif [ "$status" -eq 0 ]; then
        if [ -n "${LOCPATH:-}" ] && ! loads LC_TIME "" "$setting"; then
            echo "Your setting: $from, a locale found through your LOCPATH. era-probe prints:"
        else
            echo "Your setting: $from, a locale of this host. era-probe prints:"
        fi
        answer "$(codeset LC_TIME "${LOCPATH:-}" "$setting")"
        has_eras "${LOCPATH:-}" "$setting" || no_eras "$setting"
    elif [ -n "${LOCPATH:-}" ] && loads LC_TIME "" "$setting"; then
        echo "Your setting: $from, a locale of this host that your LOCPATH hides: with LOCPATH set, glibc reads" \
            "no locale archive, where locale-gen installs locales. era-probe prints the C locale's answer:"
        answer "$ascii"
        echo "Without LOCPATH, the host's locale gives:"
        echo "    $(printf 'env -u LOCPATH %q' "$probe")"
        answer "$(codeset LC_TIME "" "$setting")" -u LOCPATH
        has_eras "" "$setting" || no_eras "$setting"
    else
        echo "Your setting: $from, which names no locale installed on this host, so era-probe prints the C locale's answer:"
        answer "$ascii"
        # A locale the host lists and has the source of, compiled to ask glibc of its calendar,
        # into the folder glibc looks up for the name it takes the setting for.
        alias=$(aliased "$setting")
        source=$(source_of "$alias")
        if ! loads LC_TIME "$locales" "$setting" && [ -f "$sources/$source" ] && line=$(listed "$alias"); then
            compile "$alias" "$source" "${line#* }" >/dev/null
        fi
        if loads LC_TIME "$locales" "$setting"; then
            echo "The survey compiled $(said "$setting") into $locales; this gives your answer:"
            echo "    $(printf 'LOCPATH=%q %q' "$locales" "$probe")"
            answer "$(codeset LC_TIME "$locales" "$setting")" LOCPATH="$locales"
            if ! has_eras "$locales" "$setting"; then
                no_eras "$setting"
                echo "Installing it would change nothing here."
                return 0
            fi
        fi
        install_advice "$setting"
    fi
}

# print_table: era-probe's answer in every locale of the table that is compiled, and, where the
# terminal cannot write some rows, the command that shows them all.
print_table() {
    local entry name charmap ours out error ret text hex label unshown=0 why rows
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
    [ "$unshown" -gt 0 ] || return 0
    if [ -n "$ctype_variable" ]; then
        why="from $ctype_variable"
    else
        why="the C locale's: none of LC_ALL, LC_CTYPE and LANG is set"
    fi
    echo
    rows="$unshown rows: they say"
    [ "$unshown" -gt 1 ] || rows="1 row: it says"
    echo "The code set of your setting for characters, $terminal ($why), cannot write the text of $rows (not shown), and" \
        "its bytes, in the code set of the row's locale, are in the last column." \
        "In a UTF-8 terminal every row shows its text: $(utf8_command)"
}

# utf8_command: the survey again, in a UTF-8 terminal, under the user's own setting for dates.
utf8_command() {
    local time_setting
    if [ "$ctype_variable" = LC_ALL ]; then
        # LC_ALL would override the terminal's setting: it gives its value to LC_TIME instead.
        held LC_ALL
        time_setting=$value
        printf '%q %q %q %q\n' LC_ALL= "LC_TIME=$time_setting" LC_CTYPE=C.UTF-8 "$here/scripts/survey"
    else
        printf '%q %q\n' LC_CTYPE=C.UTF-8 "$here/scripts/survey"
    fi
}

need_packages scripts/survey cmake g++ make locales
as_owner scripts/survey "$here/scripts/survey" "$@"
writable scripts/survey build
# The user's locale variables, as scripts/survey held them, for the programs that answer for the
# user.
user=(env)
for kept in "${!ERA_PROBE_SURVEY_@}"; do
    user+=("${kept#ERA_PROBE_SURVEY_}=${!kept}")
done
if [ -n "${LOCPATH:-}" ]; then
    LOCPATH=$(from_started "$LOCPATH")
    export LOCPATH
fi
build
plan_table
compile_table
read_terminal
report_setting
print_table
