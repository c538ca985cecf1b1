/*
 * Makes a register of invented data that comes out the same for the same settings and seed. build
 * creates the tables in one transaction, stores the structure version and then calls fill, which
 * writes names, types, holidays and finally the sheets with their recipients in a second
 * transaction. One random generator runs through the whole of fill, so adding, removing or moving
 * a draw changes all the data drawn after it.
 */
#include "syntheticregister.h"

#include "storage/memotext.h"
#include "storage/projectdatabase.h"
#include "storage/tables.h"
#include "storage/systemparameters.h"

#include <QDate>
#include <random>

namespace {
const char *const words[] = {"the",      "drawing",  "shows",  "beam",     "level",
                             "column",   "detail",   "please", "confirm",  "fire",
                             "stopping", "ductwork", "clash",  "revision", "steel",
                             "slab",     "opening",  "grid",   "setting",  "out"};

// A separator goes before each word but the first, and a line break replaces the blank after every
// fourteenth word, so longer texts have several lines.
QString sentence(std::mt19937 &rng, int wordsWanted) {
    std::uniform_int_distribution<int> pick(0, int(std::size(words)) - 1);
    QString text;
    for (int i = 0; i < wordsWanted; ++i) {
        if (i)
            text += QLatin1Char(i % 14 == 0 ? '\n' : ' ');
        text += QLatin1String(words[pick(rng)]);
    }
    return text;
}
} // namespace

// Index 17 gives "C0000017": eight characters, the width to which fill pads the references it
// binds.
QString SyntheticRegister::companyRef(int index) {
    return QStringLiteral("C%1").arg(index, 7, 10, QLatin1Char('0'));
}

// Indexes past the six listed codes get a made-up one: 6 gives "T6".
QString SyntheticRegister::typeCode(int index) {
    static const char *const codes[] = {"TQ", "RFI", "SQ", "CVI", "SI", "AI"};
    return index < int(std::size(codes)) ? QString::fromLatin1(codes[index])
                                         : QStringLiteral("T%1").arg(index);
}

void SyntheticRegister::build(const QString &folder) const {
    auto db = ProjectDatabase::open(folder, true);
    {
        // The block ends this transaction before updateStpm and fill run; fill opens its own.
        Transaction t(*db);
        for (const TableDef &table : Schema::projectTables())
            Tables::create(*db, table, 102);
        t.commit();
    }
    SystemParameters::updateStpm(*db, QStringLiteral("1.02"));
    fill(*db);
}

void SyntheticRegister::fill(Database &db) const {
    std::mt19937 rng(seed);
    Transaction t(db);
    const TableDef &popnm = Schema::table(QStringLiteral("POPNM"));
    Tables::insert(db, Record(popnm)
                           .set(QStringLiteral("NAMEREF"), projectOwnRef)
                           .set(QStringLiteral("NAME"), QStringLiteral("SYNTHETIC PROJECT")));
    for (int i = 0; i < companies; ++i) {
        Record r(popnm);
        r.set(QStringLiteral("NAMEREF"), companyRef(i))
            .set(QStringLiteral("NAME"), QStringLiteral("COMPANY %1 LIMITED").arg(i))
            .set(QStringLiteral("ADDRESS1"), QStringLiteral("%1 High Street").arg(i % 300))
            .set(QStringLiteral("ADDRESS2"), QStringLiteral("Town %1").arg(i % 50))
            .set(QStringLiteral("TFNO"), QStringLiteral("0161 %1").arg(100000 + i))
            .set(QStringLiteral("TQPREFIX"),
                 QStringLiteral("P%1").arg(i % 100, 2, 10, QLatin1Char('0')))
            .set(QStringLiteral("TQRETND"), qint64(i % 12));
        Tables::insert(db, r);
    }
    const TableDef &poptqtyp = Schema::table(QStringLiteral("POPTQTYP"));
    for (int i = 0; i < types; ++i) {
        Record r(poptqtyp);
        r.set(QStringLiteral("CODE"), typeCode(i))
            .set(QStringLiteral("DESC"), QStringLiteral("Type %1").arg(typeCode(i)));
        // Each of these label columns holds its own name as its text.
        for (const char *label :
             {"MADEBY", "QUERYNO", "DETAILS", "ACTION", "DATERECD", "ISSUDATE", "RETNDATE",
              "RETEDATE", "RETURNDATE", "FURTHER", "ACTIONBY", "MCINO"})
            r.set(QString::fromLatin1(label), QString::fromLatin1(label));
        Tables::insert(db, r);
    }
    const TableDef &pophol = Schema::table(QStringLiteral("POPHOL"));
    const QDate start(2020, 1, 6);
    // 37 days is five weeks and two days, so the holidays move through the weekdays: Monday 6
    // January 2020, then Wednesday 12 February.
    for (int i = 0; i < holidays; ++i)
        Tables::insert(db, Record(pophol).set(QStringLiteral("HDATE"), start.addDays(i * 37)));

    Statement sheet = db.prepare(QStringLiteral(
        "INSERT INTO POPTQ (MADEBY, QUERYNO, DETAILS, DATERECD, ISSUDATE, RETNDATE, RETEDATE, "
        "RETURNDATE, FURTHER, MCINO, TYPE, DEALTWITH, VALUEEST, COSTEST) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    Statement recipient = db.prepare(QStringLiteral(
        "INSERT INTO POPTQACT (TYPE, MADEBY, QUERYNO, LEVEL, NAMEREF, DEALTWITH, COMMENTS) "
        "VALUES (?,?,?,?,?,?,?)"));
    // Needs at least one company, since the upper bound would otherwise lie below the lower.
    std::uniform_int_distribution<int> company(0, companies - 1);
    std::uniform_int_distribution<int> days(0, 2000);
    std::uniform_int_distribution<int> length(20, 160);
    // The next sheet number for each pair of originator and type, all starting at 1.
    std::vector<int> nextNumber(size_t(companies) * size_t(types), 1);
    for (int i = 0; i < sheets; ++i) {
        // Sheets go round the companies first and then the types. With 2000 companies and 4 types,
        // sheets 0 to 1999 have type 0 and sheet 2000 is company 0 with type 1; sheet 8000 comes
        // back to company 0 and type 0, and gets number 00002.
        const int originator = i % companies;
        const int type = (i / companies) % types;
        int &number = nextNumber[size_t(originator) * size_t(types) + size_t(type)];
        const QString queryno =
            padded(QStringLiteral("%1").arg(number++, 5, 10, QLatin1Char('0')), 8);
        const QString madeby = padded(companyRef(originator), 8);
        const QString code = padded(typeCode(type), 3);
        const QDate received = start.addDays(days(rng));
        // Sheets 0, 3, 6 and so on are dealt with and carry both return dates; the others get null
        // dates there.
        const bool dealt = i % 3 == 0;
        sheet.reset();
        // A braced list is evaluated from left to right, so the two texts draw from the generator
        // in a fixed order. Details run to 20 to 160 words, the further action to 5 to 40.
        sheet.bindAll({madeby, queryno, encodeText(sentence(rng, length(rng))), received,
                       received.addDays(1), received.addDays(10),
                       dealt ? received.addDays(8) : QDate(), dealt ? received.addDays(9) : QDate(),
                       encodeText(sentence(rng, length(rng) / 4)), padded(QString(), 15), code,
                       dealt, qint64(i) * 1000, qint64(i) * 800});
        while (sheet.step()) {
        }
        for (int k = 0; k < recipientsPerSheet; ++k) {
            // The recipients lie 1 to 5, 8 to 12 and 15 to 19 places after the originator for k of
            // 0, 1 and 2. These ranges do not meet when there are 20 companies or more; with fewer
            // the remainder can bring two of them to the same company.
            const int who = (originator + 1 + k * 7 + company(rng) % 5) % companies;
            recipient.reset();
            // The last recipient gets a blank level and those before it "A". The first counts as
            // dealt with even on an open sheet.
            recipient.bindAll(
                {code, madeby, queryno,
                 k == recipientsPerSheet - 1 ? QStringLiteral(" ") : QStringLiteral("A"),
                 padded(companyRef(who), 8), dealt || k == 0,
                 encodeText(sentence(rng, length(rng) / 3))});
            // An exception from the step drops this one recipient and the loop goes on; one from
            // bindAll, outside the try, leaves fill.
            try {
                while (recipient.step()) {
                }
            } catch (const std::exception &) {
                // The same recipient drawn twice for one sheet is left out.
            }
        }
    }
    // Reached only when every row has been gone through; an exception that leaves fill skips it.
    t.commit();
}
