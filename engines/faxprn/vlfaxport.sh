#!/bin/sh
# The fax printer's port. Wine's spooler pipes every job's PostScript into this script (and
# the fax library hands it the jobs that Wine wrote into an output file): Ghostscript
# renders the pages at 204 x 196 dots per inch, and the driver side makes them a fax
# document and does the transaction calls.
#
#   vlfaxport.sh WINE-LOADER DRIVER-EXE     the job's PostScript on the standard input
set -u
PATH=/usr/local/bin:/usr/bin:/bin${PATH:+:$PATH}
loader=$1
driver=$2
job=$(mktemp -d "${TMPDIR:-/tmp}/vlfaxjob.XXXXXX") || exit 1
trap 'rm -rf "$job"' EXIT
cat >"$job/job.ps" || exit 1
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r204x196 \
   -sOutputFile="$job/page-%03d.pbm" "$job/job.ps" >"$job/gs.log" 2>&1 || {
  cat "$job/gs.log" >&2; exit 1; }
"$loader" "$driver" "Z:$(printf '%s' "$job" | tr '/' '\\')"
