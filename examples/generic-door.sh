#!/bin/sh
# Any board: DOOR32.SYS if the board writes it, else DOOR.SYS, and the option for the way the board
# hands the caller over. Call it with the drop file's full path and the node, in the board's own
# placeholders, and choose one line below.
cd /var/games/dustmarrow || exit 1
# The caller on standard I/O (the board made a pseudo-terminal for the door):
exec /usr/local/bin/dustmarrow --stdio --node "$2" "$1"
# A socket handle, the board's placeholder as the third argument:
#exec /usr/local/bin/dustmarrow --socket "$3" --node "$2" "$1"
# A server of the board on this machine, its port as the third argument:
#exec /usr/local/bin/dustmarrow --connect "127.0.0.1:$3" --node "$2" "$1"
