#pragma once

#include <QDate>
#include <QString>
#include <functional>

class Database;

// A made-up register that looks like a real one, for trying the program out and for the
// benchmarks: companies of a construction project with addresses, contacts and response days,
// the standard query types, the bank holidays, and sheets over the two years up to `until` with
// their actionees and recipients for further action, ticks, comments, amounts and every status
// from outstanding to returned. The same settings and seed always give the same register.
//
// The sheets are written in key order in batches, one transaction each, through statements
// prepared once; the indexes of the sheet tables are dropped while they are written and built
// once at the end.
class DemoRegister {
public:
    int companies = 40;
    // The first `types` of the standard codes (TQ, RFI, SQ, CVI, SI, AI, then T6, T7, ...).
    int types = 6;
    qint64 sheets = 2000;
    quint64 seed = 1;
    // The last day of the register; empty: today.
    QDate until;
    // 0: one to three actionees and up to two recipients for further action, as types allow;
    // otherwise exactly this many per sheet (the last one for further action).
    int recipientsPerSheet = 0;
    // Every company originates about as many sheets as every other, the types in turn; otherwise
    // a few companies originate most of them, as on a real project.
    bool evenSpread = false;

    // The most sheets the companies and types can number (99,999 for each originator and type).
    qint64 capacity() const;

    // What fill() tells while it works: the step ("Companies", "Sheets", "Indexes") and, for the
    // sheets, how many are written of how many.
    using Progress = std::function<void(const QString &step, qint64 done, qint64 total)>;

    // Fills a project database in the current structure whose register is empty: the companies
    // (the project's own record is added when missing), the query types that are missing, the
    // holidays, the sheets and their recipients. Throws TollivantError when it cannot be written.
    void fill(Database &db, const Progress &progress = {}) const;
    // Makes `folder`/Tollivant.DBC in the current structure (the folder must exist and hold no
    // database) and fills it.
    void build(const QString &folder) const;

    // The reference of the company with that index ("ARCH0001", ...), the same for any seed.
    static QString companyRef(int index);
    static QString typeCode(int index);
};
