#!/usr/bin/env bash
# The bash completion of both programs: sub-commands, options, option values and file names.
set -uo pipefail
source_dir=$(realpath "$1")
library=/usr/share/bash-completion/bash_completion
if [[ ! -f $library ]]; then
  echo "skipped: bash-completion is missing (tools/setup.sh installs it)"
  exit 77
fi
source "$library" 2>/dev/null
source "$source_dir/doc/completion/zentra"
source "$source_dir/doc/completion/vantorex"
cd "$source_dir/share"

failures=0
# Each case: the completion function, the expected words, then the command line (the last word
# is the one being completed).
check() {
  local function=$1 expected=$2
  shift 2
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function"
  local got="${COMPREPLY[*]}"
  if [[ $got != "$expected" ]]; then
    echo "FAIL: '$*': expected '$expected', got '$got'" >&2
    failures=$((failures + 1))
  fi
}
check _zentra "show response impedance plot print snap zma netlist tolerance optimize" zentra ""
check _zentra "--output --format --style --size --adapter --resolution --range --interp --overlay --date --frd --zma --impedance --help" zentra plot --
check _zentra "--impedance" zentra plot M --imp
check _zentra "--plot" zentra impedance M --pl
check _zentra "svg pdf png" zentra plot M --format ""
check _zentra "screen report" zentra plot M -o x.png --style ""
check _zentra "--printer" zentra print M --pr
check _zentra "table csv frd" zentra response M --format ""
check _zentra "table csv zma" zentra impedance M --format ""
check _zentra "impedance" zentra im
check _zentra "--ppo" zentra response M --pp
check _zentra "--driver" zentra impedance M --dr
check _zentra "--frd" zentra response M --fr
check _zentra "--alone" zentra response M --driver 1 --al
check _zentra "hercules" zentra --adapter h
check _zentra "XFILES" zentra show XF
check _zentra "XFILES/TWOWAY.MOD" zentra show XFILES/TW
check _zentra "--keys --keys-file" zentra --k
check _zentra "--series" zentra snap M --se
check _zentra "E24" zentra snap M --series E2
check _zentra "--output" zentra snap M --o
check _zentra "--coil-resistance" zentra snap M --co
check _zentra "" zentra snap M --coil-resistance ""
check _zentra "zma" zentra z
check _zentra "--qms --qes" zentra zma --re 6 --q
check _zentra "" zentra zma --fs ""
check _zentra "--output" zentra zma --o
check _zentra "netlist" zentra n
check _zentra "--ts" zentra netlist M --t
check _zentra "" zentra netlist M --ts ""
check _zentra "--resolution --range" zentra netlist M --r
check _zentra "XFILES/TWOWAY.MOD" zentra netlist M -o XFILES/TW
check _zentra "--runs" zentra tolerance M --ru
check _zentra "uniform normal" zentra tolerance M --distribution ""
check _zentra "table csv" zentra tolerance M --format ""
check _zentra "" zentra tolerance M --tolerance ""
check _zentra "--plot" zentra tolerance M --pl
check _zentra "--frd" zentra tolerance M --fr
check _zentra "" zentra tolerance M --zma ""
check _zentra "XFILES/TWOWAY.MOD" zentra tolerance M --plot XFILES/TW
check _zentra "optimize" zentra o
check _zentra "--max-parts-change" zentra optimize M --m
check _zentra "--vary" zentra optimize M --va
check _zentra "--frd" zentra optimize M --f
check _zentra "--coil-resistance" zentra optimize M --c
check _zentra "all" zentra optimize M --vary ""
check _zentra "E6 E12 E24" zentra optimize M --series ""
check _zentra "--range --report" zentra optimize M --r
check _zentra "flat" zentra optimize M --target f
check _zentra "XFILES/TWOWAY.MOD" zentra optimize M --weight XFILES/TW
check _zentra "" zentra optimize M --level ""
check _vantorex "design" vantorex d
check _vantorex "design zobel notch" vantorex ""
check _vantorex "--le" vantorex zobel --re 6 --l
check _vantorex "--fs --qms --qes --re --help" vantorex notch --
check _vantorex "" vantorex notch --qes ""
check _vantorex "--family" vantorex design --fam
check _vantorex "apc lr cpc butterworth" vantorex design --family ""
check _vantorex "butterworth" vantorex design --family b
check _vantorex "XFILES" vantorex design --tables X
check _vantorex "--schematic" vantorex design --sch
check _vantorex "XFILES/TWOWAY.MOD" vantorex design --schematic XFILES/TW
check _vantorex "--series" vantorex design --ser
check _vantorex "--netlist" vantorex design --net
check _vantorex "XFILES/TWOWAY.MOD" vantorex design --netlist XFILES/TW
check _vantorex "E6 E12 E24" vantorex design --series ""
check _vantorex "--coil-resistance" vantorex design --co
check _vantorex "" vantorex design --series E12 --coil-resistance ""
check _vantorex "--style --size --schematic --series" vantorex design --s
check _vantorex "report" vantorex design --plot x.png --style r
check _vantorex "--keys --keys-file" vantorex --k
[[ $failures -eq 0 ]] || exit 1
echo "completion: ok"
