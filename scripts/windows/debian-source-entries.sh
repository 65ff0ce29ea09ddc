#!/usr/bin/env bash
# Prints the deb-src entries (deb822) that match the machine's own Debian package
# entries: the same addresses, suites and keyring, so that a mirror or a proxy in
# them serves the sources too. Only the release's own suites are taken (CODENAME,
# -updates, -security), never backports or another archive: apt-get source then
# finds the sources of the installed versions.
#
# usage: scripts/windows/debian-source-entries.sh [ROOT]
#   ROOT  the file system whose /etc/apt and /etc/os-release are read (default /)
# Exit status 1, with a message, when no entry of Debian's release is found.
set -euo pipefail

etc=${1:-}/etc
codename=$(sed -n 's/^VERSION_CODENAME=//p' "$etc/os-release" | tr -d '"')
if [[ -z $codename ]]; then
    echo "no VERSION_CODENAME in $etc/os-release" >&2
    exit 1
fi

one_line_files=()
deb822_files=()
[[ -f $etc/apt/sources.list ]] && one_line_files+=("$etc/apt/sources.list")
for file in "$etc"/apt/sources.list.d/*; do
    case $file in
        *.list) one_line_files+=("$file") ;;
        *.sources) deb822_files+=("$file") ;;
    esac
done

# One-line entries: deb [ options ] URI SUITE COMPONENT...
from_one_line() {
    awk -v codename="$codename" '
        function wanted(suite) {
            return suite == codename || suite == codename "-updates" || suite == codename "-security"
        }
        {
            sub(/#.*/, "")
            if ($1 != "deb")
                next
            line = $0
            sub(/^[ \t]*deb[ \t]+/, "", line)
            signed = ""; trusted = ""
            if (line ~ /^\[/) {
                options = substr(line, 2, index(line, "]") - 2)
                line = substr(line, index(line, "]") + 1)
                count = split(options, option, /[ \t]+/)
                for (i = 1; i <= count; i++) {
                    if (option[i] ~ /^signed-by=/) signed = substr(option[i], 11)
                    if (option[i] ~ /^trusted=/) trusted = substr(option[i], 9)
                }
            }
            count = split(line, word, /[ \t]+/)
            start = word[1] == "" ? 2 : 1
            uri = word[start]; suite = word[start + 1]
            if (!wanted(suite))
                next
            components = ""
            for (i = start + 2; i <= count; i++)
                if (word[i] != "") components = components (components == "" ? "" : " ") word[i]
            printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", uri, suite, components
            if (signed != "") printf "Signed-By: %s\n", signed
            if (trusted != "") printf "Trusted: %s\n", trusted
            print ""
        }' "$@"
}

# deb822 stanzas: each one with Types deb is printed again as deb-src with the
# release's suites only, its other fields (a key written inline too) as they are.
from_deb822() {
    awk -v codename="$codename" '
        function wanted(suite) {
            return suite == codename || suite == codename "-updates" || suite == codename "-security"
        }
        function reset() {
            started = 0; fields = 0; keep = 0; types = ""; suiteList = ""; enabled = ""
        }
        function flush(   i, count, suite, suites, type, isDeb) {
            if (!started) return
            isDeb = 0
            count = split(types, type, /[ \t]+/)
            for (i = 1; i <= count; i++) if (type[i] == "deb") isDeb = 1
            suites = ""
            count = split(suiteList, suite, /[ \t]+/)
            for (i = 1; i <= count; i++)
                if (wanted(suite[i])) suites = suites (suites == "" ? "" : " ") suite[i]
            if (isDeb && tolower(enabled) != "no" && suites != "") {
                printf "Types: deb-src\nSuites: %s\n", suites
                for (i = 1; i <= fields; i++) printf "%s", kept[i]
                print ""
            }
            reset()
        }
        BEGIN { reset() }
        FNR == 1 { flush() }
        /^#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { if (keep) kept[fields] = kept[fields] $0 "\n"; next }
        {
            started = 1
            name = tolower(substr($0, 1, index($0, ":") - 1))
            value = substr($0, index($0, ":") + 1)
            gsub(/^[ \t]+|[ \t]+$/, "", value)
            keep = name != "types" && name != "suites" && name != "enabled"
            if (name == "types") types = value
            else if (name == "suites") suiteList = value
            else if (name == "enabled") enabled = value
            else kept[++fields] = $0 "\n"
        }
        END { flush() }' "$@"
}

entries=$( {
    if [[ ${#one_line_files[@]} -gt 0 ]]; then from_one_line "${one_line_files[@]}"; fi
    if [[ ${#deb822_files[@]} -gt 0 ]]; then from_deb822 "${deb822_files[@]}"; fi
} | awk 'BEGIN { RS = ""; ORS = "\n\n" } !seen[$0]++')
if [[ -z $entries ]]; then
    echo "no entry of Debian $codename in $etc/apt/sources.list or $etc/apt/sources.list.d:" \
        "add a deb-src entry for Debian's archive by hand" >&2
    exit 1
fi
printf '%s\n' "$entries"
