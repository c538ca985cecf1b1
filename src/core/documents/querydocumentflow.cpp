/*
 * Turns a stored query sheet into a filled word-processor document and opens it, and supplies the
 * template that the filling starts from. makeSheetDocument drives the work: it collects the
 * sheet's data, picks a source file, has fillInto read, fill and write it, and then opens the
 * result. The path functions give one name for both finding a file and creating it, so lookup and
 * writing agree. What carries over from one call to the next is the files on disk, which is why
 * their existence decides each branch.
 */
#include "core/documents/querydocumentflow.h"

#include "base/amounts.h"
#include "base/pathprocs.h"
#include "core/app/appcontext.h"
#include "core/companies/companylookups.h"
#include "core/projects/projectdetails.h"
#include "core/queries/querynumbering.h"
#include "core/queries/querystatus.h"
#include "core/queries/recipients.h"
#include "core/querytypes/querytypes.h"
#include "rtf/rtfdocument.h"
#include "storage/memotext.h"
#include "storage/record.h"
#include "storage/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace QueryDocumentFlow {

namespace {

// Reference under which sheetData looks up the own company's name and address, in the same lookups
// that serve the recipients' names.
const QString ownCompany = QStringLiteral("________");

// A saved file is looked for this many times, this far apart, before it counts as missing.
constexpr int fileChecks = 10;
// With 10 checks there are 9 pauses of 1000 ms, so a file that never shows up holds the calling
// thread for about 9 seconds.
constexpr unsigned long fileCheckIntervalMs = 1000;

Ui::Answer problem(Ui &ui, const QString &text) {
    return ui.message(
        {QStringLiteral("Problem"), text, Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
}

QString shownPath(const QString &path) {
    return QDir::toNativeSeparators(fileSystemPath(path));
}

// The entry `name` of a folder matched without regard to case, else the name as given.
QString entryPath(const QString &folder, const QString &name) {
    // An empty result means that no entry matched, and the path is then composed from the name as
    // given so that a new file can be written there.
    const QString found = findEntryNoCase(folder, name);
    return found.isEmpty() ? withSeparator(fileSystemPath(folder)) + name : found;
}

bool isFile(const QString &path) {
    return QFileInfo(fileSystemPath(path)).isFile();
}

// Written files appear at once; the checks only cover a shared folder that shows a new file
// with a delay. The first check is made straight away.
bool fileAppears(const QString &path) {
    for (int check = 0; check < fileChecks; ++check) {
        if (isFile(path))
            return true;
        // No pause follows the last check, since nothing would be looked at after it.
        if (check + 1 < fileChecks)
            QThread::msleep(fileCheckIntervalMs);
    }
    return false;
}

QString unusableTemplate(const QString &path, const QString &reason) {
    return QStringLiteral("The template '%1' cannot be used: %2").arg(shownPath(path), reason);
}

QString unfillableDocument(const QString &path, const QString &reason) {
    return QStringLiteral("The document '%1' cannot be filled again: %2")
        .arg(shownPath(path), reason);
}

// Returns the error text, so an empty string means success and `content` may be used. On failure
// `content` may be untouched or hold only part of the file.
QString readError(const QString &path, QByteArray *content) {
    QFile file(fileSystemPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    *content = file.readAll();
    // readAll has no error result of its own and may return just the part read so far, so the
    // file's error state is checked before the content is accepted.
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return {};
}

// SourceUnusable means fillInto has already told the user why. NotWritten has not been reported
// yet, so the caller must show a message for it.
enum class Made { Written, SourceUnusable, NotWritten };

// Reads the source (a template, or the document itself when it is filled again), fills it and
// writes the result to the target; the target is replaced only once the whole result is
// written. Nothing is written when the source cannot be read or filled, and the message names
// the source.
Made fillInto(Ui &ui, const QString &source, const QString &target,
              const QueryDocumentSheet &sheet) {
    // Equal paths mark a document being filled again, which only changes the wording of the
    // message. The caller must therefore pass the identical string for both.
    const bool again = source == target;
    const auto unusable = [&](const QString &reason) {
        problem(ui, again ? unfillableDocument(source, reason) : unusableTemplate(source, reason));
        return Made::SourceUnusable;
    };
    QByteArray content;
    // The source is read completely and closed before anything is written, which lets the same
    // file be the target.
    if (const QString error = readError(source, &content); !error.isEmpty())
        return unusable(error);
    const QueryDocument::Result filled = QueryDocument::fill(content, sheet);
    if (!filled.ok)
        return unusable(filled.error);
    const QString path = fileSystemPath(target);
    // The first document of an originator may need its subfolder created; for an existing folder
    // this changes nothing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFileAtomically(path, filled.rtf) ? Made::Written : Made::NotWritten;
}

} // namespace

QString layoutWord(Layout layout) {
    return layout == Layout::Query ? QStringLiteral("Query") : QStringLiteral("Instruction");
}

Layout layoutOf(const QString &word) {
    // Only the first letter counts: "q" and "QUERY" give Query, while an empty word gives
    // Instruction.
    return word.startsWith(u'Q', Qt::CaseInsensitive) ? Layout::Query : Layout::Instruction;
}

QString fileSafe(const QString &part) {
    static const QString unsafe = QStringLiteral("\\/:*?\"<>|");
    QString safe = part;
    for (QChar &c : safe) {
        // Codes below 32 are control characters. A blank is 32 and stays, so "TQ 1/2" becomes "TQ
        // 1_2".
        if (unsafe.contains(c) || c.unicode() < 32)
            c = u'_';
    }
    return safe;
}

QString templatesFolder(const SharedValues &sv) {
    return withSeparator(fileSystemPath(sv.datalocation)) + QStringLiteral("Templates/");
}

QString attachmentsFolder(const SharedValues &sv) {
    return withSeparator(fileSystemPath(sv.datalocation)) + QStringLiteral("Attachments/");
}

QString typeTemplatePath(const SharedValues &sv, const QString &type, Layout layout) {
    // Type "TQ" with the Query layout gives "TQ(QUERY).DOC", because QueryTemplate::fileName puts
    // the layout word in upper case.
    return entryPath(templatesFolder(sv),
                     QueryTemplate::fileName(fileSafe(type), layoutWord(layout)));
}

QString originatorTemplatePath(const SharedValues &sv, const QString &originator,
                               const QString &type, Layout layout) {
    // Here the layout word keeps its mixed case, as in "(Query).DOC". That matters only for a name
    // not found on disk, since the search ignores case.
    return entryPath(templatesFolder(sv), dosFile(originator) + fileSafe(type) + u'(' +
                                              layoutWord(layout) + QStringLiteral(").DOC"));
}

QString sheetDocumentPath(const SharedValues &sv, const QuerySheets::SheetKey &sheet,
                          Layout layout) {
    // The folder and the file are matched in two steps, so each may differ in case from the
    // computed name. Type "TQ" and number "0012" give "TQ0012(Query).DOC" inside the originator's
    // folder.
    const QString folder = entryPath(attachmentsFolder(sv), dosFile(sheet.madeby));
    return entryPath(folder, fileSafe(sheet.type) + fileSafe(sheet.queryno) + u'(' +
                                 layoutWord(layout) + QStringLiteral(").DOC"));
}

QString shippedTemplatePath(const SharedValues &sv, const QString &type, Layout layout) {
    return entryPath(withSeparator(fileSystemPath(sv.whereami)) + QStringLiteral("Templates/"),
                     QueryTemplate::fileName(fileSafe(type), layoutWord(layout)));
}

bool typeTemplateExists(const SharedValues &sv, const QString &type, Layout layout) {
    return isFile(typeTemplatePath(sv, type, layout));
}

QueryTemplateContent templateContent(AppContext &context, const QString &type, Layout layout) {
    Database &db = context.project();
    const Record row = QueryTypes::lookup(db, type);
    // Checking for the column first turns a record without it into an empty label, and the builder
    // then leaves that section out.
    const auto text = [&row](const char *field) {
        const QString name = QString::fromLatin1(field);
        return row.has(name) ? row.text(name) : QString();
    };
    QueryTemplateContent content;
    // The title and subtitle stay unset, so without a usable logo the builder falls back to the
    // system name and its standard subtitle.
    content.layout = layoutWord(layout);
    content.desc = text("DESC");
    content.madeBy = text("MADEBY");
    content.queryNo = text("QUERYNO");
    content.dateRecd = text("DATERECD");
    content.issuDate = text("ISSUDATE");
    content.retnDate = text("RETNDATE");
    content.reteDate = text("RETEDATE");
    content.returnDate = text("RETURNDATE");
    content.mciNo = text("MCINO");
    content.details = text("DETAILS");
    content.action = text("ACTION");
    content.further = text("FURTHER");
    content.actionBy = text("ACTIONBY");
    content.actPreNar = text("ACTPRENAR");
    content.furPreNar = text("FURPRENAR");
    content.logo = ProjectDetails::logo(db, context.sv.project);
    content.systemName = context.sv.systemname;
    return content;
}

bool makeTqTemplate(AppContext &context, Layout layout, const QString & /*originator*/,
                    const QString &type, bool view) {
    SharedValues &sv = context.sv;
    const QString path = typeTemplatePath(sv, type, layout);
    // Returns true whether or not the template is opened, so each successful branch can end with
    // it.
    const auto show = [&] {
        if (view)
            browser(context.ui, path);
        return true;
    };
    // An existing template is left as it is, including changes made to it by hand. This also keeps
    // QueryTemplate::save from refusing the path.
    if (isFile(path))
        return show();

    const QString shipped = shippedTemplatePath(sv, type, layout);
    // When there is no shipped template or copying it fails, control falls through to building
    // one.
    if (isFile(shipped) && copyFile(shipped, path))
        return show();

    QString error;
    // The wait for the file to appear starts only after a successful save, so a failed save is
    // reported without delay.
    if (QueryTemplate::save(templateContent(context, type, layout), fileSystemPath(path), &error) &&
        fileAppears(path))
        return show();
    problem(context.ui, QStringLiteral("Failed to create %1 Template for [%2]")
                            .arg(QueryTemplate::layoutWord(layoutWord(layout)), type));
    return false;
}

// Sorts the sheet's columns by their schema type into separate maps, then adds what other tables
// hold: the type's memos, the recipients and the own company. The record must carry the key
// columns, because the prefix, type memos and recipients are looked up by the key taken from it.
QueryDocumentSheet sheetData(Database &db, const SharedValues &sv, const Record &sheet) {
    QueryDocumentSheet data;
    const QuerySheets::SheetKey key = QuerySheets::SheetKey::fromRecord(sheet);
    data.queryNoPrefix = QueryNumbering::getTqPrefixByRef(db, key.madeby);
    data.queryNo = key.queryno;
    data.usDates = sv.usDateFormat;

    for (const FieldDef &field : Schema::table(QStringLiteral("POPTQ")).fields) {
        // Columns of the schema that the record does not carry are left out of the maps instead of
        // being entered as blanks.
        if (!sheet.has(field.name))
            continue;
        switch (field.type) {
        case FieldType::Char:
        case FieldType::Memo:
            data.textFields.insert(field.name, uncodeText(sheet.text(field.name)));
            break;
        case FieldType::Date:
            data.dateFields.insert(field.name, sheet.date(field.name));
            break;
        case FieldType::Numeric:
            // Numbers are passed on as text with the decimals the schema gives the column, so the
            // filling step needs no knowledge of the schema.
            data.numericFields.insert(field.name,
                                      Amounts::format(sheet.number(field.name), field.decimals));
            break;
        // Columns of these two types are not handed to the document.
        case FieldType::Logical:
        case FieldType::General:
            break;
        }
    }

    // The narratives belong to the query type and not to the sheet, so they are fetched by the
    // type code, one memo column at a time.
    for (const FieldDef &field : QueryTypes::table().fields) {
        if (field.type == FieldType::Memo)
            data.typeMemos.insert(field.name,
                                  QueryStatus::tqTypeField(db, key.type, field.name).toString());
    }

    for (const Record &row : Recipients::forSheet(db, key)) {
        QueryDocumentRecipient recipient;
        recipient.nameRef = row.text(QStringLiteral("NAMEREF"));
        recipient.level = row.text(QStringLiteral("LEVEL"));
        // The recipient row holds just the company reference; the name shown in the document comes
        // from the company lookup.
        recipient.name = CompanyLookups::getNameByRef(db, recipient.nameRef);
        recipient.dealtWith = row.flag(QStringLiteral("DEALTWITH"));
        recipient.comments = uncodeText(row.text(QStringLiteral("COMMENTS")));
        data.recipients.append(recipient);
    }

    data.ownCompanyName = CompanyLookups::getNameByRef(db, ownCompany);
    data.ownCompanyAddress = CompanyLookups::getOneLineAddressByRef(db, ownCompany);
    return data;
}

std::optional<QueryDocumentSheet> sheetData(AppContext &context,
                                            const QuerySheets::SheetKey &sheet) {
    Database &db = context.project();
    const std::optional<Record> record = QuerySheets::read(db, sheet);
    if (!record)
        return std::nullopt;
    return sheetData(db, context.sv, *record);
}

bool makeSheetDocument(AppContext &context, const QuerySheets::SheetKey &key, Layout layout) {
    // The steps below use this rebuilt key and not the caller's, so the record, the paths and the
    // messages agree.
    const QuerySheets::SheetKey sheet =
        QuerySheets::SheetKey::of(key.madeby, key.type, key.queryno);
    Ui &ui = context.ui;
    SharedValues &sv = context.sv;
    const QString word = layoutWord(layout);
    const QString failed = QStringLiteral("Failed to create %1 File").arg(word);

    // Reading the data comes first, so for a sheet that is not stored no template is offered and
    // no file is touched.
    const std::optional<QueryDocumentSheet> data = sheetData(context, sheet);
    if (!data) {
        problem(ui, failed);
        return false;
    }

    const QString document = sheetDocumentPath(sv, sheet, layout);
    // Starting with the document itself as source is what makes an existing one be filled again;
    // the templates are considered only when it is missing.
    QString source = document;
    if (!isFile(document)) {
        source = originatorTemplatePath(sv, sheet.madeby, sheet.type, layout);
        if (!isFile(source)) {
            // An empty source stands for "nothing to fill from" until a type template is confirmed
            // below.
            source.clear();
            // The question appears only when the type template is missing, and makeTqTemplate runs
            // only on Yes. It is called with `view` false because the finished document is opened
            // at the end, not the template.
            if (!typeTemplateExists(sv, sheet.type, layout) &&
                ui.message({QStringLiteral("No Template"),
                            QStringLiteral("There is no 'Template' for [%1] do you want to "
                                           "create one now.")
                                .arg(sheet.type),
                            Ui::Buttons::YesNo, Ui::Icon::Warning, Ui::Answer::Yes}) ==
                    Ui::Answer::Yes)
                makeTqTemplate(context, layout, QString(), sheet.type, false);
            // Existence is checked again because this point is reached in three ways: the template
            // was there, it was just made, or it was declined or failed.
            if (typeTemplateExists(sv, sheet.type, layout))
                source = typeTemplatePath(sv, sheet.type, layout);
            else
                problem(ui, QStringLiteral("Unable to View 'Word' version - No Template exists "
                                           "for type [%1]")
                                .arg(sheet.type));
        }
    }
    bool written = false;
    // Without a source `written` stays false, so the general failure message below follows the one
    // about the missing template.
    if (!source.isEmpty()) {
        const Made made = fillInto(ui, source, document, *data);
        // fillInto has already named the unusable source, so returning here avoids a second
        // message.
        if (made == Made::SourceUnusable)
            return false;
        written = made == Made::Written;
    }

    // The wait applies only to a document that was written. It is opened after it can be seen in
    // its folder, as opening it earlier could fail on a slow share.
    if (!written || !fileAppears(document)) {
        problem(ui, failed);
        return false;
    }
    browser(ui, document);
    return true;
}

} // namespace QueryDocumentFlow
