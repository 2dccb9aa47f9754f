#!/bin/sh
# How the example drivers' files were made, by zentra itself: the FRDs are the sample two-way's
# woofer and tweeter alone (without network, depth and polarity) as its parametric model gives
# them; the ZMAs are impedances worked out from Thiele-Small parameters chosen to suit them. No
# driver was measured. Run in this folder: sh make-examples.sh (ZENTRA=path/to/zentra to use a
# zentra that is not on PATH).
set -e
zentra=${ZENTRA:-zentra}
model=../XFILES/TWOWAY.MOD
"$zentra" response "$model" --driver 1 --alone --format frd --ppo 48 >woofer.frd
"$zentra" response "$model" --driver 2 --alone --format frd --ppo 48 >tweeter.frd
"$zentra" zma --re 6.2 --le 0.85 --fs 55 --qms 3.2 --qes 0.65 -o woofer.zma
"$zentra" zma --re 4.9 --le 0.06 --fs 950 --qms 2.4 --qes 1.4 -o tweeter.zma
