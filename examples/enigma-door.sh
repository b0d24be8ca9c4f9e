#!/bin/sh
# ENiGMA½, the abracadabra module (examples/enigma-menu.hjson): the door in its game directory with
# the arguments of the menu entry: always --stdio --node {node} {dropFilePath} with io: stdio
# (ENiGMA½ writes comm type 0 and COM0: for its remote callers), or
# --connect 127.0.0.1:{srvPort} --node {node} {dropFilePath} with io: socket.
cd /var/games/dustmarrow || exit 1
exec /usr/local/bin/dustmarrow "$@"
