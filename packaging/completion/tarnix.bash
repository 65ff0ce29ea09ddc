# bash completion of tarnix. The candidates come from tarnix itself, from the same
# table as its parser and help: tarnix __complete =CURRENT WORD...
_tarnix()
{
    local current=${COMP_WORDS[COMP_CWORD]}
    local IFS=$'\n'
    local candidates=($(tarnix __complete "=$current" "${COMP_WORDS[@]:1:COMP_CWORD-1}" 2>/dev/null))
    if [[ ${candidates[0]} == __files__ ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$current"))
    else
        COMPREPLY=("${candidates[@]}")
    fi
}
complete -F _tarnix tarnix
