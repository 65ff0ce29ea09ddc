# fish completion of tarnix. The candidates come from tarnix itself, from the same
# table as its parser and help: tarnix __complete =CURRENT WORD...
function __tarnix_complete
    set -l before (commandline -opc)
    set -l candidates (tarnix __complete "="(commandline -ct) $before[2..-1] 2>/dev/null)
    if test "$candidates[1]" = __files__
        __fish_complete_path (commandline -ct)
    else
        printf '%s\n' $candidates
    end
end
complete -c tarnix -f -a '(__tarnix_complete)'
