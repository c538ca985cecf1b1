#!/bin/sh
# Times the archiver arkvo against Info-ZIP and pigz on the same data folder, in the same run,
# with hyperfine (RUNS runs each, default 5, after one warm-up run; the mean counts):
#   arkvo -a ARCHIVE FOLDER      against  zip -r -6 ARCHIVE FOLDER
#                                and      tar -cf - FOLDER | pigz -6 -p N   (N = THREADS)
#   arkvo -e -p ARCHIVE FOLDER   against  unzip ARCHIVE -d FOLDER
# arkvo runs on THREADS threads (default: every processor, `nproc`). The data folder holds a
# project database of about DB_MB megabytes (default 200) with register-like rows, and DOCS
# documents (default 1000): RTF sheets and templates that compress well, and PDF attachments
# that do not. The goals: arkvo -a at most 1.5 times tar | pigz, its archive within 2% of zip's
# size, arkvo -e -p at most unzip's time. The archive is also checked: unzip -t, python3 -m
# zipfile -t, the same bytes from a second run and from a run on one thread, and the
# extracted database the same as the original.
#
# usage: bench/arkvo_vs_zip.sh BIN_FOLDER [WORK_FOLDER]
#   BIN_FOLDER   the build's bin folder holding arkvo
#   WORK_FOLDER  where the data and the archives go (default: a new temporary folder, removed
#                afterwards); a data folder already there is used again
# Needs hyperfine, zip, unzip, tar, pigz and python3 (for making the data).
set -eu

bin=${1:?usage: $0 BIN_FOLDER [WORK_FOLDER]}
arkvo=$bin/arkvo
runs=${RUNS:-5}
db_mb=${DB_MB:-200}
docs=${DOCS:-1000}
threads=${THREADS:-$(nproc)}
if [ $# -ge 2 ]; then
    work=$2
    keep=1
else
    work=$(mktemp -d)
    keep=0
fi
for tool in "$arkvo" hyperfine zip unzip tar pigz python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 1; }
done
cleanup() { [ "$keep" -eq 1 ] || rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work"
work=$(cd "$work" && pwd)
data=$work/data

if [ ! -f "$data/Tollivant.DBC" ]; then
    echo "making the data folder in $data ..."
    python3 - "$data" "$db_mb" "$docs" <<'PYTHON'
import os, random, sqlite3, sys

folder, db_mb, docs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(20261222)
os.makedirs(folder, exist_ok=True)
words = ("concrete steel beam column slab drawing revision detail level grid "
         "reinforcement fire stopping facade bracket anchor tolerance site "
         "instruction confirm architect engineer contractor approve query "
         "response please advise dimension setting out drainage services duct "
         "riser louvre membrane screed finish schedule variation cost").split()

def sentence(n):
    return " ".join(rng.choice(words) for _ in range(n)).capitalize() + "."

def pad(text, width):
    return text[:width].ljust(width)

db = sqlite3.connect(os.path.join(folder, "Tollivant.DBC"))
db.execute("PRAGMA journal_mode=DELETE")
db.execute("""CREATE TABLE POPTQ (MADEBY TEXT, TYPE TEXT, QUERYNO TEXT, DETAILS TEXT,
              FURTHER TEXT, ISSUDATE TEXT, RETNDATE TEXT, DEALTWITH INTEGER, VALUE INTEGER)""")
db.execute("CREATE TABLE POPNM (NAMEREF TEXT, NAME TEXT, ADDRESS1 TEXT, ADDRESS2 TEXT, EMAIL TEXT)")
for i in range(2000):
    db.execute("INSERT INTO POPNM VALUES (?,?,?,?,?)",
               (pad("C%07d" % i, 8), pad("Company %d Ltd" % i, 50), pad("%d High Street" % i, 50),
                pad("Town %d" % (i % 97), 50), pad("office%d@example.com" % i, 50)))
target = db_mb * 1024 * 1024
n = 0
while True:
    rows = []
    for _ in range(2000):
        n += 1
        rows.append((pad("C%07d" % rng.randrange(2000), 8), pad("TQ", 3), "%08d" % n,
                     " ".join(sentence(rng.randrange(8, 30)) for _ in range(rng.randrange(2, 9))),
                     sentence(rng.randrange(0, 20)),
                     "2025%02d%02d" % (rng.randrange(1, 13), rng.randrange(1, 29)),
                     "2025%02d%02d" % (rng.randrange(1, 13), rng.randrange(1, 29)),
                     rng.randrange(2), rng.randrange(10 ** 9)))
    db.executemany("INSERT INTO POPTQ VALUES (?,?,?,?,?,?,?,?,?)", rows)
    db.commit()
    size = db.execute("PRAGMA page_count").fetchone()[0] * db.execute("PRAGMA page_size").fetchone()[0]
    if size >= target:
        break
db.execute("CREATE INDEX POPTQ1 ON POPTQ (MADEBY, TYPE, QUERYNO)")
db.commit()
db.close()

for i in range(docs):
    kind = i % 10
    if kind < 6:
        sub, name = "IssueLists", "TQ%05d.DOC" % i
        body = "{\\rtf1\\ansi " + " ".join(sentence(rng.randrange(8, 30)) + "\\par"
                                           for _ in range(rng.randrange(50, 400))) + "}"
        content = body.encode()
    elif kind < 9:
        sub, name = "Attachments", "sheet%05d.pdf" % i
        content = b"%PDF-1.4\n" + os.urandom(rng.randrange(50, 300) * 1024)
    else:
        sub, name = "Templates", "TYPE%03d.DOC" % i
        content = ("{\\rtf1 " + sentence(40) * 200 + "}").encode()
    os.makedirs(os.path.join(folder, sub), exist_ok=True)
    with open(os.path.join(folder, sub, name), "wb") as f:
        f.write(content)
os.makedirs(os.path.join(folder, "DistLists"), exist_ok=True)
PYTHON
fi
sizes=$(du -sm "$data" | cut -f1)
dbsize=$(du -m "$data/Tollivant.DBC" | cut -f1)
files=$(find "$data" -type f | wc -l)
echo "data folder: $sizes MB, database $dbsize MB, $files files; $threads threads"

export ARKVO_THREADS=$threads
# time_of NAME PREPARE COMMAND: hyperfine's mean and standard deviation in seconds for COMMAND,
# with PREPARE before each run. Each run starts after `sync`, with no writes of the run before
# still on their way to the disc (arkvo waits for its archive to reach the disc; the others not).
time_of() {
    hyperfine --style basic --warmup 1 --runs "$runs" --prepare "$2 && sync" \
        --export-json "$work/$1.json" "$3" >"$work/$1.log" 2>&1 || {
        echo "failed: $3" >&2
        cat "$work/$1.log" >&2
        exit 1
    }
    python3 -c 'import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
print("%.3f %.3f" % (r["mean"], r["stddev"]))' "$work/$1.json"
}
mean() { echo "$1" | cut -d' ' -f1; }
show() { printf '%-34s %s s (+- %s)\n' "$1" "$(mean "$2")" "$(echo "$2" | cut -d' ' -f2)"; }

cd "$work"
sync
arkvo_a=$(time_of arkvo-a "rm -f arkvo.zip" "'$arkvo' -a arkvo.zip data")
show "arkvo -a ($threads threads)" "$arkvo_a"
zip_a=$(time_of zip-a "rm -f info.zip" "zip -r -6 -q info.zip data")
show "zip -r -6" "$zip_a"
pigz_a=$(time_of pigz-a "rm -f data.tar.gz" "tar -cf - data | pigz -6 -p $threads >data.tar.gz")
show "tar -cf - | pigz -6 -p $threads" "$pigz_a"
arkvo_e=$(time_of arkvo-e "rm -rf out-arkvo" "'$arkvo' -e -p arkvo.zip out-arkvo")
show "arkvo -e -p" "$arkvo_e"
unzip_e=$(time_of unzip-e "rm -rf out-unzip" "unzip -q info.zip -d out-unzip")
show "unzip" "$unzip_e"

# The archive itself: accepted by other readers, the same bytes again and on one thread.
unzip -tq arkvo.zip >/dev/null || { echo "unzip -t refuses the archive" >&2; exit 1; }
python3 -m zipfile -t arkvo.zip >/dev/null || { echo "python3 zipfile refuses it" >&2; exit 1; }
cmp "$data/Tollivant.DBC" out-arkvo/Tollivant.DBC
"$arkvo" -a again.zip data >/dev/null
ARKVO_THREADS=1 "$arkvo" -a one-thread.zip data >/dev/null
cmp arkvo.zip again.zip && cmp arkvo.zip one-thread.zip && echo "reproducible: the same bytes" \
    "from a second run and from a run on one thread"

bytes() { wc -c <"$1" | tr -d ' '; }
awk -v aa="$(mean "$arkvo_a")" -v za="$(mean "$zip_a")" -v pa="$(mean "$pigz_a")" \
    -v ae="$(mean "$arkvo_e")" -v ue="$(mean "$unzip_e")" -v n="$threads" \
    -v as="$(bytes arkvo.zip)" -v zs="$(bytes info.zip)" -v ps="$(bytes data.tar.gz)" 'BEGIN {
    printf "archives: arkvo %d bytes, zip %d bytes, tar.gz %d bytes\n", as, zs, ps
    printf "arkvo -a    / tar|pigz -p %d : %.3f s / %.3f s = %.2f (goal <= 1.50)\n",
        n, aa, pa, aa / pa
    printf "arkvo -a    / zip -r -6     : %.3f s / %.3f s = %.2f\n", aa, za, aa / za
    printf "arkvo size  / zip -6 size   : %.4f (goal <= 1.02)\n", as / zs
    printf "arkvo -e -p / unzip         : %.3f s / %.3f s = %.2f (goal <= 1.00)\n", ae, ue, ae / ue
}'
