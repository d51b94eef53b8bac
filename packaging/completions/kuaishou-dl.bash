# bash completion for kuaishou-dl, loaded on demand by bash-completion from
# share/bash-completion/completions/kuaishou-dl.
#
# A new option goes into one of the lists below: flags, options whose value the user types,
# or options whose value is a file. tests/package/test_manual_and_completion.py checks that
# every option --help lists is here.

_kuaishou_dl() {
    # shellcheck disable=SC2034  # words and cword are set by _init_completion, unused here
    local cur prev words cword split
    _init_completion -s || return

    local flags='-n --no-gui -a --add-path --sync --all --check --minimized -V --version -h --help'
    local typed='-u --user-id -p --max-pages -j --jobs --retries --cookies-from-browser --metadata'
    local files='--cookies --follow-file'

    # The value of an option: file names where it names a file, nothing to offer where the
    # user types it (a user id, a number).
    if [[ " $files " == *" $prev "* ]]; then
        _filedir
        return
    fi
    if [[ " $typed " == *" $prev "* ]]; then
        return
    fi
    $split && return

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$flags $typed $files" -- "$cur")
    fi
} &&
    complete -F _kuaishou_dl kuaishou-dl
