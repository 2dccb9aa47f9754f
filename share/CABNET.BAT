# No program is installed for this menu command.
echo "No program is installed for CABNET.BAT."
printf "Press Enter to return to ZENTRA. "
read -r answer
