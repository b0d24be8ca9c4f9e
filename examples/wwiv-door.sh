#!/bin/sh
# WWIV, a chain with exec mode STDIO: this script with the full path of the drop file WWIV writes
# for the node (DOOR32.SYS or DOOR.SYS). The caller is on standard I/O; the node is the drop
# file's own.
cd /var/games/dustmarrow || exit 1
exec /usr/local/bin/dustmarrow --stdio "$1"
