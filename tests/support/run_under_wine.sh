#!/bin/sh
# Runs a Qt Test program of a Windows build under Wine:
#   run_under_wine.sh PROGRAM.exe [ARGS...]
# Wine hands a Windows program none of the Unix environment's variables
# whose names start with QT_, so the script sets those again on the Windows
# side (cmd's set). And a Qt Test program's log does not come through a pipe
# under Wine, so the program writes it to a file, shown afterwards.
set -u
program=$1
shift
log=$(mktemp)
sets=""
for var in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
  sets="${sets}set $var=$(printenv "$var")&& "
done
wine cmd /c "${sets}$(winepath -w "$program") -o $(winepath -w "$log"),txt $*"
code=$?
cat "$log"
rm -f "$log"
exit $code
