#!/bin/sh
# Runs a Qt Test program of a Windows build under Wine:
#   run_under_wine.sh PROGRAM.exe [ARGS...]
# Wine hands a Windows program none of the Unix environment's variables
# whose names start with QT_, so the script sets those again on the Windows
# side (cmd's set). And a Qt Test program's log does not come through a pipe
# under Wine, so the program writes it to a file, shown afterwards.
#
# Now and then Wine fails to start a process at all: cmd then says it
# "Can't recognize" the program and exits with 9009 (49 as a byte), and the
# program has written no log. Such a start is tried again, up to three times;
# a program that ran and failed is never run again.
set -u
program=$1
shift
log=$(mktemp)
sets=""
for var in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
  sets="${sets}set $var=$(printenv "$var")&& "
done
for try in 1 2 3; do
  wine cmd /c "${sets}$(winepath -w "$program") -o $(winepath -w "$log"),txt $*"
  code=$?
  if [ "$code" -ne 49 ] || [ -s "$log" ]; then
    break
  fi
  echo "run_under_wine.sh: Wine did not start $program (try $try of 3)" >&2
  sleep 2
done
cat "$log"
rm -f "$log"
exit $code
