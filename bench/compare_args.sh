# Sourced by the comparison scripts with their arguments, after they set
# usage: BIN_DIR [--check] [--base OLD_BIN_DIR] into bin, check and base.
bin=${1:?$usage}
shift
check=
base=
while [ $# -gt 0 ]; do
    case $1 in
    --check) check=1 ;;
    --base)
        base=${2:?$usage}
        shift
        ;;
    *)
        echo "$usage" >&2
        exit 2
        ;;
    esac
    shift
done
