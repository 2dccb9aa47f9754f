# No program is installed for this menu command.
echo "No program is installed for SPARE.BAT."
printf "Press Enter to return to ZENTRA. "
read -r answer
