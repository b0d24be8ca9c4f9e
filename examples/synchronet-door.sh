#!/bin/sh
# Synchronet, an online program: Native Executable Yes (Native Executable/Script before 2025),
# Multiple Concurrent Users Yes for more than one node, drop file type DOOR32.SYS, and
#   I/O Method Standard:  /var/games/dustmarrow/synchronet-door.sh %f %#
#   I/O Method Socket:    /var/games/dustmarrow/synchronet-door.sh %f %# %H
# %f is the drop file's path, %# the node, %H the socket handle. --stdio is required with Standard
# I/O (Synchronet writes comm type 0 then). The socket it hands is a pass-through on which it has
# done the telnet already, hence --no-telnet. Leave the character set at cp437: Synchronet's
# "Translate Character Set" turns it into UTF-8 for its UTF-8 callers. Start-up refusals and
# --verbose go to standard error, which is Synchronet's log.
cd /var/games/dustmarrow || exit 1
if [ -n "$3" ]; then
  exec /usr/local/bin/dustmarrow --socket "$3" --no-telnet --node "$2" "$1"
fi
exec /usr/local/bin/dustmarrow --stdio --node "$2" "$1"
