#!/bin/sh
# Synchronet, an online program: Native Executable/Script Yes, drop file type DOOR32.SYS, and
#   I/O Method Standard:  /var/games/dustmarrow/synchronet-door.sh %f %#
#   I/O Method Socket:    /var/games/dustmarrow/synchronet-door.sh %f %# %H
# %f is the drop file's path, %# the node, %H the socket handle. The line option is given either
# way: a board that hands the caller on standard I/O may still write its socket into DOOR32.SYS.
cd /var/games/dustmarrow || exit 1
if [ -n "$3" ]; then
  exec /usr/local/bin/dustmarrow --socket "$3" --node "$2" "$1"
fi
exec /usr/local/bin/dustmarrow --stdio --node "$2" "$1"
