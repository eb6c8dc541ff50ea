# bash completion of tessera(1)
_tessera() {
    local cur prev command
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    command=${COMP_WORDS[1]}
    if (( COMP_CWORD == 1 )); then
        COMPREPLY=($(compgen -W "new run pack package keygen dev-server --version --help" -- "$cur"))
        return
    fi
    case "$prev" in
        --home|--dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --settings|--screenshot|--bridge-script) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --device) COMPREPLY=($(compgen -W "phone tablet" -- "$cur")); return ;;
        --screenshot-delay|--load-timeout|--port|--id|--host|--fail|--output) return ;;
    esac
    local options
    case "$command" in
        new) options="--dir --id --help" ;;
        run) options="--home --device --settings --screenshot --screenshot-delay
                      --exit-after-load --load-timeout --open-url --inspect --trace-bridge --watch
                      --quiet --verbose --help" ;;
        pack) options="--settings --encrypt-widgets --bridge-script --help" ;;
        package) options="--deb --output --help" ;;
        keygen) options="--force --help" ;;
        dev-server) options="--port --host --settings --tessera-id --update --fail --slow-ms --help" ;;
    esac
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -o filenames -F _tessera tessera
