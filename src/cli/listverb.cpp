/*
 * Prints the selected sheets of a project as tab-separated lines or as a JSON array.
 * RegisterSelection::forEachSelected hands each record to a lambda, which turns it into a list of
 * texts in the order of the field names and then writes that list in the chosen format. The text
 * passes through a buffer that goes to standard output in large pieces, and write errors are
 * looked for once, after the last flush.
 */
#include "base/text.h"
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "cli/clisession.h"
#include "cli/progressline.h"
#include "cli/selectionoptions.h"
#include "cli/verbcommand.h"
#include "cli/verbs.h"
#include "core/queries/querynumbering.h"
#include "core/queries/querystatus.h"
#include "reports/registerselection.h"
#include "storage/memotext.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// Ends on the heading of the selection options, whose help text the verb appends.
const QString help = QStringLiteral(
    "Usage: tollivant-cli list --project DIR [selection] [--format tsv|json]\n"
    "\n"
    "Prints the keys and main fields of the selected sheets of the project in DIR on standard\n"
    "output, in key order (originator, type, number): tab-separated values with a heading line\n"
    "(tabs, line breaks and backslashes in texts written \\t, \\n, \\r and \\\\), or a JSON\n"
    "array of objects. Dates are ISO 8601; the status is judged as at the --as-at date.\n"
    "\n"
    "  --project DIR       the project's data folder\n"
    "  --format F          tsv (default) or json\n"
    "\n"
    "The selection of the Print Query Sheets screen:\n");

// The order is shared with the list of texts built for each sheet, which is matched to these names
// by position. Positions 4 to 8 must stay the five dates, because the JSON branch tells dates by
// index; a new field needs its text at the same place.
const QStringList fields{QStringLiteral("type"),
                         QStringLiteral("originator"),
                         QStringLiteral("number"),
                         QStringLiteral("reference"),
                         QStringLiteral("received"),
                         QStringLiteral("issued"),
                         QStringLiteral("due_back"),
                         QStringLiteral("returned_by_actionee"),
                         QStringLiteral("returned_to_originator"),
                         QStringLiteral("status"),
                         QStringLiteral("dealt_with"),
                         QStringLiteral("mci_no"),
                         QStringLiteral("details")};

enum class Format { Tsv, Json };

// YYYY-MM-DD, or the empty text; without QDate::toString's format machinery, five per sheet.
QString isoDate(const QDate &date) {
    if (!date.isValid())
        return {};
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // The fixed layout below has room for four year digits and no sign, so other years are left to
    // Qt.
    if (year < 1000 || year > 9999)
        return date.toString(Qt::ISODate);
    const int digits[] = {year / 1000, year / 100 % 10, year / 10 % 10, year % 10,
                          month / 10,  month % 10,      day / 10,       day % 10};
    QString text(10, u'-');
    // Walks the eight digits while at skips the dashes already in the text. For 7 March 2024 the
    // digits 2024 0307 land at 0 to 3, 5, 6, 8 and 9, giving 2024-03-07.
    for (int i = 0, at = 0; i < 8; ++i, ++at) {
        if (at == 4 || at == 7)
            ++at;
        text[at] = QChar(u'0' + digits[i]);
    }
    return text;
}

// Keeps a sheet on one line and its cells apart by escaping the characters that separate them. The
// backslash is doubled too, so that a typed backslash and t can be told from a real tab: C:\temp
// becomes C:\\temp.
QString tsvText(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Standard output in large writes.
class Output {
public:
    // Writes out what is still buffered when the object goes out of scope.
    ~Output() { flush(); }
    void add(const QString &text) {
        m_buffer += text.toUtf8();
        // The limit is 65536 bytes, counted after the conversion to UTF-8. It is tested after
        // appending, so a single write can be larger.
        if (m_buffer.size() >= 1 << 16)
            flush();
    }
    // The result of fwrite is not looked at here; a failure stays in the stream's error flag,
    // which list tests at the end. An empty buffer writes nothing.
    void flush() {
        std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), stdout);
        m_buffer.clear();
    }

private:
    // UTF-8 bytes not yet handed to stdout.
    QByteArray m_buffer;
};

} // namespace

namespace Verbs {

int list(const QStringList &words) {
    VerbCommand command(QStringLiteral("list"), help + SelectionOptions::help());
    command.parser.addOptions({{QStringLiteral("project"), QString(), QStringLiteral("DIR")},
                               {QStringLiteral("format"), QString(), QStringLiteral("F")}});
    SelectionOptions::add(command.parser);
    if (!command.parse(words))
        return Cli::Success;
    const QString projectFolder = command.required(QStringLiteral("project"));
    const QString formatName = command.parser.value(QStringLiteral("format")).trimmed().toLower();
    // An empty name passes and falls through to Tsv below. The refusal shows the value as typed,
    // not the trimmed and lower-cased one.
    if (!formatName.isEmpty() && formatName != u"tsv" && formatName != u"json")
        Cli::refuse(QStringLiteral("--format: '%1' is neither tsv nor json")
                        .arg(command.parser.value(QStringLiteral("format"))));
    const Format format = formatName == u"json" ? Format::Json : Format::Tsv;

    CliSession session;
    session.start();
    session.setProjectFolder(projectFolder);
    session.prepareFolder();
    session.requireUsableDatabase();
    Database &db = session.openProject();
    const SelectionOptions::Selection selection =
        SelectionOptions::read(command.parser, db, session.sv);

    // Rows that go to the terminal show how far the list is themselves.
    ProgressLine progress(!CliOut::outputIsTerminal());
    qint64 walked = 0;
    progress.set(QStringLiteral("Compiling Data..."));
    const QDate asAt = selection.criteria.asAt;
    // Prefixes by originator, so that each is looked up once: 500 sheets from 3 originators need 3
    // lookups.
    QHash<QString, QString> prefixes;
    Output out;
    if (format == Format::Tsv)
        out.add(fields.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    else
        out.add(QStringLiteral("["));
    // True until a JSON object is written. It chooses the separator before each object and, after
    // the walk, tells whether the array stayed empty.
    bool first = true;
    const auto write = [&](const Record &sheet) {
        // Kept with its trailing blanks as the key for the cache and the prefix lookup; they are
        // removed only for output.
        const QString madeby = sheet.text(QStringLiteral("MADEBY"));
        auto prefix = prefixes.constFind(madeby);
        if (prefix == prefixes.constEnd())
            prefix = prefixes.insert(madeby, QueryNumbering::getTqPrefixByRef(db, madeby));
        const QString number = withoutTrailingBlanks(sheet.text(QStringLiteral("QUERYNO")));
        // In the order of the date names in fields, from received to returned_to_originator.
        static const QString dates[] = {QStringLiteral("DATERECD"), QStringLiteral("ISSUDATE"),
                                        QStringLiteral("RETNDATE"), QStringLiteral("RETEDATE"),
                                        QStringLiteral("RETURNDATE")};
        QStringList texts{withoutTrailingBlanks(sheet.text(QStringLiteral("TYPE"))),
                          withoutTrailingBlanks(madeby), number,
                          withoutTrailingBlanks(QueryNumbering::queryReference(*prefix, number))};
        for (const QString &date : dates)
            texts << isoDate(sheet.date(date));
        texts << QueryStatus::tqStatus(sheet, asAt);
        const bool dealt = sheet.flag(QStringLiteral("DEALTWITH"));
        texts << (dealt ? QStringLiteral("true") : QStringLiteral("false"));
        texts << withoutTrailingBlanks(sheet.text(QStringLiteral("MCINO")));
        // Turning line break pairs into single ones makes a break come out as one \n escape in the
        // tab-separated form. A lone carriage return is kept and escaped as \r.
        texts << withoutTrailingWhiteSpace(uncodeText(sheet.text(QStringLiteral("DETAILS"))))
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

        if (format == Format::Tsv) {
            QString line;
            for (qsizetype i = 0; i < texts.size(); ++i) {
                if (i > 0)
                    line += QLatin1Char('\t');
                line += tsvText(texts.at(i));
            }
            out.add(line + QLatin1Char('\n'));
            return true;
        }
        // QJsonObject keeps its keys sorted, so the JSON members come out in alphabetical order,
        // not in the order of fields.
        QJsonObject object;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // A missing date becomes null and dealt_with a real boolean; the other fields stay
            // strings, even when empty.
            const bool isDate = i >= 4 && i <= 8;
            if (isDate && texts.at(i).isEmpty())
                object.insert(fields.at(i), QJsonValue::Null);
            else if (fields.at(i) == u"dealt_with")
                object.insert(fields.at(i), dealt);
            else
                object.insert(fields.at(i), texts.at(i));
        }
        // The separator comes before the object, so no comma is left after the last one.
        out.add(QLatin1String(first ? "\n  " : ",\n  "));
        out.add(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        first = false;
        return true;
    };
    RegisterSelection::forEachSelected(
        db, selection.criteria, write, [&](const QString &madeby, const QString &queryno) {
            if (++walked % 512 == 1)
                progress.set(QStringLiteral("Compiling Data: %1 %2").arg(madeby, queryno));
            return true;
        });
    progress.finish();
    // With no sheets the output is [] on one line; otherwise the bracket closes on a line of its
    // own.
    if (format == Format::Json)
        out.add(first ? QStringLiteral("]\n") : QStringLiteral("\n]\n"));
    // The buffer has to reach stdout before the check. fflush then forces out what the C library
    // still holds, and ferror also catches failures of earlier writes, so a full disk does not
    // pass for a complete list.
    out.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        Cli::refuse(QStringLiteral("The list could not be written to standard output"));
    return Cli::Success;
}

} // namespace Verbs
