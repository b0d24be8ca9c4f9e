#!/bin/sh
# ENiGMA½, the abracadabra module (examples/enigma-menu.hjson): the door in its game directory with
# the arguments of the menu entry, such as --stdio --node {node} {dropFilePath}, or
# --connect 127.0.0.1:{srvPort} --node {node} {dropFilePath} with io: socket.
cd /var/games/dustmarrow || exit 1
exec /usr/local/bin/dustmarrow "$@"
