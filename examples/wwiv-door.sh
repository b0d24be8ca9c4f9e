#!/bin/sh
# WWIV, a chain (//CE, or C in the sysop menu) with exec mode STDIO and Multi user Yes, and the
# command line: /var/games/dustmarrow/wwiv-door.sh %R %N
# %R is the path of DOOR.SYS and %N the node. Prefer DOOR.SYS to DOOR32.SYS (%E): WWIV's DOOR32.SYS
# line 9 holds seconds, not minutes. WWIV writes its drop files in lower case in e/<n>/temp/; the
# door takes them whatever the case. --stdio is required.
cd /var/games/dustmarrow || exit 1
exec /usr/local/bin/dustmarrow --stdio --node "$2" "$1"
