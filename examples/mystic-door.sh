#!/bin/sh
# Mystic, a D3 menu command (a DOOR32.SYS door) with the data: /var/games/dustmarrow/mystic-door.sh %N
# %N is the node (since 1.12; %3 before). Mystic writes door32.sys, in lower case, in the node's
# temp directory. On Linux it redirects standard I/O for the door, so --stdio is passed.
MYSTIC=/mystic
cd /var/games/dustmarrow || exit 1
exec /usr/local/bin/dustmarrow --stdio --node "$1" "$MYSTIC/temp$1/door32.sys"
