# Starts the crossover designer; ZENTRA lists XFILES\PASSIVE.TMP when it ends.
vantorex
