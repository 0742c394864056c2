#!/bin/sh
# The transcript of a fixed set of runs of the command-line program: each
# run's arguments, output, messages and exit status. The program of every
# package must give the transcript of the x86-64 Linux one, byte for byte.
#   command_line_transcript.sh FOLDER PROGRAM-COMMAND...
# FOLDER receives the input files and is the runs' working folder (the files
# are named relatively, as a user types them). PROGRAM-COMMAND is the program,
# by an absolute path, with whatever runs it (qemu-user, wine).
set -eu
folder=$1
shift
program_words=$#
mkdir -p "$folder"
cd "$folder"

cat >measurements.csv <<'CSV'
name,measured,reference,tolerance
U1,1.0000004,1,0.000001
U2,-2.5e-3,-0.0025,0
U3,1e300,1.0000001e300,1e294
U4,5e-324,0,1e-320
U5,.1,0.2,5E-2
U6,12345.678901234567,12345.6789,0.0001
U7,0.30000000000000004441,0.3,1e-17
CSV
cat >percent.csv <<'CSV'
norm_value,reference,measured,tolerance
10,5,5.01,0.5
10,5,5.2,1
100,0,1e-3,0.0015
-3,1,1.00001,0.02
CSV
printf 'measured;reference;tolerance\n1,5;1,4;0,2\n-0,25;-0,5;0,125\n' >european.csv
printf 'name,measured,reference,tolerance\nU1,1.5,1,0.1\nU2,1.5e,1,0.1\n' >bad.csv
# 64 code words over the whole 14-bit range, little-endian, the top bits set in some.
i=0
: >capture.bin
while [ $i -lt 64 ]; do
    code=$((i * 1031 % 65536))
    printf "\\$(printf %03o $((code % 256)))\\$(printf %03o $((code / 256)))" >>capture.bin
    i=$((i + 1))
done

run() {
    # The arguments without the program's command, which differs by platform.
    label=$(word=0; for argument in "$@"; do
        word=$((word + 1))
        [ $word -le $program_words ] || printf ' %s' "$argument"
    done)
    echo "==$label"
    status=0
    "$@" >out.txt 2>err.txt || status=$?
    cat out.txt
    echo "-- messages"
    # Messages are text lines in the platform's own line ending (CR LF on
    # Windows, as Python's text-mode stderr wrote them): compared as lines.
    sed 's/\r$//' err.txt
    echo "-- exit $status"
}

run "$@" check-abs measurements.csv
run "$@" check-abs measurements.csv --tolerance 1e-3
run "$@" check-percent percent.csv
run "$@" translate capture.bin --full-scale 10
run "$@" translate capture.bin --full-scale 2.5 --float32
run "$@" check-abs european.csv --delimiter ';' --decimal-comma
run "$@" check-abs bad.csv
