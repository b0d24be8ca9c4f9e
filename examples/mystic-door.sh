#!/bin/sh
# Mystic, a D3 menu command (a DOOR32.SYS door) with the data: /var/games/dustmarrow/mystic-door.sh %3
# %3 is the node. Mystic writes DOOR32.SYS in the node's temp directory; its lines 1 and 2 say
# whether the caller is on the telnet socket or (SSH) on standard I/O, so no line option is needed.
MYSTIC=/mystic
cd /var/games/dustmarrow || exit 1
exec /usr/local/bin/dustmarrow --node "$1" "$MYSTIC/temp$1/DOOR32.SYS"
