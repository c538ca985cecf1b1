#pragma once

#include "core/documents/querydocument.h"
#include "core/documents/querytemplate.h"
#include "core/queries/querysheets.h"

#include <QString>
#include <optional>

class AppContext;
class Database;
class Record;
struct SharedValues;

// The word-processor documents of the query sheets: the templates of each query type in the
// data folder's "Templates" folder, and the sheet documents filled from them in the
// "Attachments" folder, one subfolder per originator. File names are matched without regard to
// letter case, so a file written as "TQ (QUERY).DOC" is found as "TQ (Query).DOC".
//
//   type template        Templates/{type}({LAYOUT}).DOC
//   originator template  Templates/{DOS_FILE(originator)}{type}({layout}).DOC
//   sheet document       Attachments/{DOS_FILE(originator)}/{type}{number}({layout}).DOC
//   shipped template     {whereami}Templates/{type}({LAYOUT}).DOC
//
// Type codes and numbers keep their blanks. A character in them that would change what the
// path names (a separator, or one no file name may hold) is written as "_".
namespace QueryDocumentFlow {

enum class Layout { Query, Instruction };

// "Query" or "Instruction".
QString layoutWord(Layout layout);
// "Query" for a word that begins with "Q" in any case, else "Instruction".
Layout layoutOf(const QString &word);

// A type code or query number as a part of a file name (see above).
QString fileSafe(const QString &part);

// The folders, ending with a separator.
QString templatesFolder(const SharedValues &sv);
QString attachmentsFolder(const SharedValues &sv);

// The path of a file: an existing one matched without regard to case, else the name the file
// gets when it is written.
QString typeTemplatePath(const SharedValues &sv, const QString &type, Layout layout);
QString originatorTemplatePath(const SharedValues &sv, const QString &originator,
                               const QString &type, Layout layout);
QString sheetDocumentPath(const SharedValues &sv, const QuerySheets::SheetKey &sheet,
                          Layout layout);
QString shippedTemplatePath(const SharedValues &sv, const QString &type, Layout layout);

// Whether the type's template for the layout exists in the Templates folder.
bool typeTemplateExists(const SharedValues &sv, const QString &type, Layout layout);

// What a new template of a type is built from: the type's labels and narratives (empty for a
// code without a row), the logo of the project `project` and the system name.
QueryTemplateContent templateContent(AppContext &context, const QString &type, Layout layout);

// MAKE_TQTEMPLATE: makes the type's template when it is missing, from the shipped template when
// the program folder has one, else by building it; with `view` the template is then opened with
// the desktop's open action. The originator is accepted and not used: templates are made per
// type. Failures are shown; the result tells whether the template exists afterwards.
bool makeTqTemplate(AppContext &context, Layout layout, const QString &originator,
                    const QString &type, bool view);

// What a sheet document is filled from: the sheet's fields (texts unescaped), its type's
// narratives, its recipients with their company names and comments, the originator's query
// prefix and the own company's name and one-line address.
QueryDocumentSheet sheetData(Database &db, const SharedValues &sv, const Record &sheet);
// The same for a stored sheet; nothing when the sheet is not stored.
std::optional<QueryDocumentSheet> sheetData(AppContext &context,
                                            const QuerySheets::SheetKey &sheet);

// Makes the sheet's document for the layout and opens it with the desktop's open action. An
// existing document is filled again, so it shows the sheet's current data and keeps what was
// typed into it outside the filled places. A new one is made from the originator's template,
// else from the type's template, which the user is offered to build when it is missing. Every
// refusal and failure is shown; true when the document was filled and opened.
bool makeSheetDocument(AppContext &context, const QuerySheets::SheetKey &sheet, Layout layout);

} // namespace QueryDocumentFlow
