#!/bin/sh
# WWIV, a chain with exec mode STDIO: this script with the node and the full path of the drop file
# WWIV writes for it (DOOR32.SYS or DOOR.SYS). The caller is on standard I/O.
cd /var/games/dustmarrow || exit 1
exec /usr/local/bin/dustmarrow --stdio --node "$1" "$2"
