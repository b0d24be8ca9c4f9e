#!/bin/sh
# What the board runs when a caller on node 1 opens the door: the door works in the game
# directory, and reads the caller from the drop file that the door-information file names.
# Uncomment the export for a modem that is not on the first serial port (a USB modem, say).
#export DUSTMARROW_COM1=/dev/ttyUSB0
cd /var/games/dustmarrow || exit 1
exec /usr/local/bin/dustmarrow /etc/bbs/node1/door-info.txt
