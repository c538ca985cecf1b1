#!/bin/sh
# Times the archiver arkvo against Info-ZIP on the same data folder, in the same run:
#   arkvo -a ARCHIVE FOLDER      against  zip -r ARCHIVE FOLDER   (zip's default level)
#   arkvo -e -p ARCHIVE FOLDER   against  unzip ARCHIVE -d FOLDER
# The data folder holds a project database of about DB_MB megabytes (default 200) with
# register-like rows, and DOCS documents (default 1000): RTF sheets and templates that compress
# well, and PDF attachments that do not. Each command runs RUNS times (default 3), interleaved;
# the best time of each counts. The goal: arkvo within 1.3 times Info-ZIP both ways.
#
# usage: bench/arkvo_vs_zip.sh BIN_FOLDER [WORK_FOLDER]
#   BIN_FOLDER   the build's bin folder holding arkvo
#   WORK_FOLDER  where the data and the archives go (default: a new temporary folder, removed
#                afterwards); a data folder already there is used again
# Needs zip, unzip and python3 (for making the data).
set -eu

bin=${1:?usage: $0 BIN_FOLDER [WORK_FOLDER]}
arkvo=$bin/arkvo
runs=${RUNS:-3}
db_mb=${DB_MB:-200}
docs=${DOCS:-1000}
if [ $# -ge 2 ]; then
    work=$2
    keep=1
else
    work=$(mktemp -d)
    keep=0
fi
for tool in "$arkvo" zip unzip python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 1; }
done
mkdir -p "$work"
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
echo "data folder: $sizes MB, database $dbsize MB, $files files"

now() { date +%s.%N; }
# seconds COMMAND...: runs the command and prints the seconds it took.
seconds() {
    start=$(now)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

zip_a= ; arkvo_a= ; unzip_e= ; arkvo_e=
i=0
while [ $i -lt "$runs" ]; do
    i=$((i + 1))
    rm -f "$work/info.zip" "$work/arkvo.zip"
    rm -rf "$work/out-unzip" "$work/out-arkvo"
    sync
    t=$(cd "$work" && seconds zip -r -q info.zip data); zip_a=$(best "$zip_a" "$t")
    sync
    t=$(seconds "$arkvo" -a "$work/arkvo.zip" "$data"); arkvo_a=$(best "$arkvo_a" "$t")
    sync
    t=$(seconds unzip -q "$work/info.zip" -d "$work/out-unzip"); unzip_e=$(best "$unzip_e" "$t")
    sync
    t=$(seconds "$arkvo" -e -p "$work/arkvo.zip" "$work/out-arkvo"); arkvo_e=$(best "$arkvo_e" "$t")
    echo "run $i: zip -r $zip_a s, arkvo -a $arkvo_a s, unzip $unzip_e s, arkvo -e -p $arkvo_e s (best so far)"
done
cmp "$data/Tollivant.DBC" "$work/out-arkvo/Tollivant.DBC"
echo "archives: zip $(du -m "$work/info.zip" | cut -f1) MB, arkvo $(du -m "$work/arkvo.zip" | cut -f1) MB"
awk -v za="$zip_a" -v aa="$arkvo_a" -v ue="$unzip_e" -v ae="$arkvo_e" 'BEGIN {
    printf "arkvo -a    / zip -r : %.3f s / %.3f s = %.2f (goal <= 1.30)\n", aa, za, aa / za
    printf "arkvo -e -p / unzip  : %.3f s / %.3f s = %.2f (goal <= 1.30)\n", ae, ue, ae / ue
}'
[ "$keep" -eq 1 ] || rm -rf "$work"
