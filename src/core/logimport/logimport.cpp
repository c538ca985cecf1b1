/*
 * Turns the rows of a query log into sheets of the register, or only reports what that would give.
 * dryRun() and run() share pass(), which opens the file, finds the headings, converts each row and
 * puts it through the same checks; only with `write` set does it open a transaction and store. A
 * row that fails a check is noted and skipped, while a problem with the file ends the pass.
 * startingMapping() supplies the column mapping that a pass needs, from a saved one or from a
 * guess.
 */
#include "core/logimport/logimport.h"

#include "base/errors.h"
#include "base/text.h"
#include "core/companies/companies.h"
#include "core/logimport/logfile.h"
#include "core/logimport/logtable.h"
#include "core/logimport/savedmappings.h"
#include "core/queries/recipients.h"
#include "core/queries/sheetsave.h"
#include "storage/database.h"
#include "storage/memotext.h"
#include "storage/tables.h"

#include <QHash>

namespace LogImport {

namespace {

// Adds a row's sheet and its recipients; the refusal when the sheet's key is taken.
QString store(Database &db, const LogSheetRows::Sheet &sheet) {
    // Only the sheet's own insert is guarded, so a taken key refuses one row and the pass goes on.
    // An exception from a recipient's insert leaves pass() before the commit. The sheet goes
    // first, as the recipients' rows are made from its key.
    try {
        Tables::insert(db, sheet.record);
    } catch (const DuplicateKeyError &) {
        return QStringLiteral("the key is already in the register");
    }
    for (const LogRecipient &r : sheet.recipients) {
        Record row = Recipients::newRow(sheet.key(), r.level, r.ref);
        row.set(QStringLiteral("DEALTWITH"), r.dealtWith);
        // Comments of nothing but blanks are stored as a null string; other text is encoded as it
        // stands, untrimmed.
        row.set(QStringLiteral("COMMENTS"),
                r.comments.trimmed().isEmpty() ? QString() : encodeText(r.comments));
        Tables::insert(db, row);
    }
    return {};
}

void addCompany(Database &db, const LogCompany &c) {
    Record entry(Schema::table(QStringLiteral("POPNM")));
    entry.set(QStringLiteral("NAMEREF"), c.ref)
        .set(QStringLiteral("NAME"), c.name)
        .set(QStringLiteral("TQPREFIX"), c.prefix);
    Companies::add(db, entry);
}

Result pass(Database &db, const Source &source, const LogMapping &mapping, const Options &options,
            bool write) {
    Result result;
    LogFile::Opened log = LogFile::open(source.path, source.sheet);
    if (!log.reader) {
        result.problem = log.problem;
        return result;
    }
    const QHash<QString, LogField> aliases = LogMappings::typeLabels(db, mapping.defaultType);
    QList<LogRow> pending;
    result.headings = LogTable::readHeadings(log, aliases, &result.headingRow, &pending);
    if (!log.reader->problem().isEmpty()) {
        result.problem = log.reader->problem();
        return result;
    }
    if (result.headingRow == 0) {
        result.problem = QStringLiteral("The file holds no rows: there is nothing to import");
        return result;
    }
    LogSheetRows rows(db, mapping, result.headings);
    if (!rows.problem().isEmpty()) {
        result.problem = rows.problem();
        return result;
    }

    // Stays empty in a dry run. In an import it spans every row, and each return before the commit
    // at the end leaves the register as it was.
    std::optional<Transaction> transaction;
    if (write)
        transaction.emplace(db);
    // Keys met in this log, and the row that had each first.
    QHash<QString, qint64> keys;
    // What SheetSave::validate() answered for each kind of sheet met so far; an empty optional
    // means that the sheet may be saved.
    QHash<QString, std::optional<QString>> verdicts;
    const auto refuse = [&](qint64 row, const QString &why) {
        ++result.refusedCount;
        const RowNote note{row, why};
        // Only the list stops at maxListed: the count and the callback still take in every refused
        // row.
        if (result.refused.size() < maxListed)
            result.refused << note;
        if (options.onRefused)
            options.onRefused(note);
    };
    LogRow row;
    qsizetype next = 0;
    // Looking for the headings may already have read rows from the file. Those wait in `pending`
    // and must come first, or they would be lost, since the reader goes on after them.
    const auto take = [&]() {
        if (next < pending.size()) {
            row = pending.at(next++);
            return true;
        }
        return log.reader->next(row);
    };
    while (take()) {
        if (row.isBlank())
            continue;
        ++result.rowsRead;
        // The first row and then every 256th after it: rows 1, 257, 513 and so on, not counting
        // blank ones.
        if (options.progress && result.rowsRead % 256 == 1)
            options.progress(row.number);
        LogSheetRows::Converted converted = rows.convert(row);
        if (!converted.sheet) {
            refuse(row.number, converted.refusal);
            continue;
        }
        const LogSheetRows::Sheet &sheet = *converted.sheet;
        const QuerySheets::SheetKey key = sheet.key();
        const QString shown =
            QStringLiteral("%1 %2 %3")
                .arg(withoutTrailingBlanks(key.madeby), withoutTrailingBlanks(key.type),
                     withoutTrailingBlanks(key.queryno));
        // Asked before the register is. A dry run stores nothing, so only this finds two rows with
        // one key; in an import the earlier row is already stored, and the register's answer could
        // not name that row.
        if (const auto earlier = keys.constFind(key.text()); earlier != keys.cend()) {
            refuse(row.number,
                   QStringLiteral("the key %1 is the same as row %2's").arg(shown).arg(*earlier));
            continue;
        }
        if (QuerySheets::exists(db, key)) {
            refuse(row.number, QStringLiteral("the key %1 is already in the register").arg(shown));
            continue;
        }
        // The rule the sheet editor's Save keeps: a type that labels the details asks for them.
        // It judges a sheet by its type and whether its details are empty, so its answer is
        // kept for each of those (asking it for every row would read the type every time).
        const SheetSave::Edits edits = SheetSave::editsOf(sheet.record);
        // The type followed by 0 for empty details or 1 for filled ones, so a type needs at most
        // two validations however many rows carry it.
        const QString judged = key.type + (memoTrim(edits.details).isEmpty() ? u'0' : u'1');
        auto verdict = verdicts.constFind(judged);
        if (verdict == verdicts.cend())
            verdict = verdicts.insert(judged, SheetSave::validate(db, key, edits));
        // The first star reaches the remembered optional, the second the refusal text inside it.
        if (*verdict) {
            refuse(row.number, **verdict);
            continue;
        }
        // Recorded only once the checks are passed: a row refused by them does not claim its key,
        // so a later row with the same key can still be added.
        keys.insert(key.text(), row.number);
        if (write) {
            const QString problem = store(db, sheet);
            if (!problem.isEmpty()) {
                refuse(row.number, problem);
                continue;
            }
        }
        // Reached only by rows that are accepted, so the cuts of a refused row are not listed.
        for (const QString &cut : converted.notes) {
            if (result.cuts.size() < maxListed)
                result.cuts << RowNote{row.number, cut};
        }
        ++result.added;
    }
    if (!log.reader->problem().isEmpty()) {
        // A file damaged part of the way: nothing of it is stored.
        result.problem = log.reader->problem();
        // The rows counted so far are given up with the transaction; the lists of refused rows and
        // cuts stay in the result.
        result.added = 0;
        return result;
    }
    if (result.rowsRead == 0) {
        result.problem = QStringLiteral("The file holds its headings but no rows below them: "
                                        "there is nothing to import");
        return result;
    }
    // Filled in a dry run too, so that the user can see which companies are unknown before
    // choosing to add them. An import adds them inside the same transaction as the sheets.
    result.newCompanies = rows.newCompanies();
    if (write) {
        if (options.addCompanies) {
            for (const LogCompany &c : result.newCompanies)
                addCompany(db, c);
        }
        transaction->commit();
    }
    return result;
}

} // namespace

Result dryRun(Database &db, const Source &source, const LogMapping &mapping,
              const Options &options) {
    // No read transaction around the whole file: a long dry run must not keep other
    // workstations from saving meanwhile.
    return pass(db, source, mapping, options, false);
}

Result run(Database &db, const Source &source, const LogMapping &mapping, const Options &options) {
    return pass(db, source, mapping, options, true);
}

LogMapping startingMapping(Database &db, const QString &dataFolder, const QStringList &headings,
                           const QList<LogRow> &firstRows, const QString &defaultType, bool usDates,
                           bool *saved) {
    if (std::optional<LogMapping> found = SavedMappings::find(dataFolder, headings)) {
        if (saved)
            *saved = true;
        // A saved mapping may cover fewer columns than this log has; the rest are ignored. It is
        // returned as saved, without a look at the default type or the dates.
        while (found->columns.size() < headings.size())
            found->columns << LogField::Ignore;
        return *found;
    }
    if (saved)
        *saved = false;
    LogMapping mapping;
    mapping.defaultType = defaultType;
    mapping.columns = LogMappings::guess(headings, LogMappings::typeLabels(db, defaultType));
    QStringList dateTexts;
    // Needs the columns guessed above, as only cells under a date field count. Cells of another
    // kind than text are passed over: just a written date leaves the order of day and month open.
    for (const LogRow &row : firstRows) {
        for (int c = 0; c < mapping.columns.size(); ++c) {
            if (LogFields::isDate(mapping.columns.at(c)) && row.cell(c).kind == LogCell::Kind::Text)
                dateTexts << row.cell(c).text;
        }
    }
    const LogDates::Format projectFormat =
        usDates ? LogDates::Format::MonthDayYear : LogDates::Format::DayMonthYear;
    mapping.dateFormat = LogDates::guess(dateTexts, projectFormat);
    return mapping;
}

QString lineOf(const RowNote &note) {
    return QStringLiteral("row %1: %2").arg(note.row).arg(note.text);
}

} // namespace LogImport
