/*
 * Fills one project with sample data and opens the program's screens on it, one at a time, from a
 * fixed table. The constructor writes the records, cases() builds the table once, and
 * addScreenRows() turns it into test rows whose only data is the row name. open() looks that name
 * up with find(), runs the row's script, then creates and shows the dialog. Many names and labels
 * contain "&", which Qt takes as a shortcut mark in captions, so a caption that is not escaped
 * loses it and no longer matches the row's whole texts.
 */
#include "allscreensfixture.h"

#include "core/projects/workstationlist.h"
#include "storage/projectdatabase.h"
#include "storage/systemparameters.h"
#include "ui/framework/screenregistry.h"
#include "widgetsteps.h"

#include <QDate>
#include <QTest>

namespace {
const QString project = QStringLiteral("HQ1");
const QString title = QStringLiteral("Harbour & Quay");
const QString company = QStringLiteral("ABC");
const QString type = QStringLiteral("RFI");
const QString number = QStringLiteral("0001");
// The type's label of one financial field carries "&", as a user may type it.
const QString costLabel = QStringLiteral("Cost & Value Agreed");
const QString detailsLabel = QStringLiteral("Query & Background");

// The three parts that identify the sample sheet. The list is returned by value, so a row can
// append a further argument with << without changing other rows.
QVariantList sheetArgs() {
    return {company, type, number};
}

// Uses the name for the row as well. A second form of the same screen must be given its own row
// name afterwards, as cases() does for "TQSELE documents".
ScreenCase screen(const char *name, QVariantList args = {}, QStringList wholeTexts = {},
                  std::function<void(UiWorkplace &)> script = {}) {
    return {QString::fromLatin1(name), QString::fromLatin1(name), std::move(args),
            std::move(wholeTexts), std::move(script)};
}
} // namespace

AllScreensFixture::AllScreensFixture()
    : m_register(std::make_unique<UiWorkplace>()) {
    RegisterFixture &f = m_register;
    f.nameProject(project, title);
    f.w->sv.nameref = company;
    Record p(Schema::table(QStringLiteral("POPPJ")));
    p.set(QStringLiteral("PROJECTNO"), project).set(QStringLiteral("PROJTITLE"), title);
    Tables::insert(f.db(), p);
    f.addCompany(company, QStringLiteral("ABC-"), 10, QStringLiteral("Smith & Sons"));
    f.addCompany(QStringLiteral("XYZ"));
    f.addCompany(project, {}, 0, title);
    // Starts from the usual labels and replaces two, so the other fields keep their normal
    // captions.
    QMap<QString, QString> labels = RegisterFixture::queryLabels();
    labels[QStringLiteral("COSTAGR")] = costLabel;
    labels[QStringLiteral("DETAILS")] = detailsLabel;
    f.addTypeWithLabels(type, QStringLiteral("Query & Response"), labels);
    const auto key = RegisterFixture::key(company, type, number);
    f.addSheetPlainText(company, type, number,
                        {{QStringLiteral("DETAILS"), QStringLiteral("Levels & falls")},
                         {QStringLiteral("DATERECD"), QDate(2024, 3, 4)}});
    f.addRecipient(key, QStringLiteral("A"), QStringLiteral("XYZ"));
    f.addHoliday(QDate(2024, 12, 25));

    std::unique_ptr<WorkstationList> list;
    // The project is added only if the list opens; otherwise the fixture carries on without the
    // entry.
    if (WorkstationList::open(f.w->sv.doclocation, f.w->sv.dtafile, list) ==
        WorkstationList::Opening::Opened)
        list->add(title, f.w->sv.datalocation);
}

AllScreensFixture::~AllScreensFixture() = default;

const QList<ScreenCase> &AllScreensFixture::cases() {
    // Built on the first call and kept until the program ends, so the references and pointers
    // handed out by cases() and find() stay valid.
    static const QList<ScreenCase> table = [] {
        QList<ScreenCase> t;
        t << screen("AASPLASH") << screen("MENUMAIN") << screen("MENUPROJ")
          << screen("EDITPROJ", {project}) << screen("CHANPROJ") << screen("PICKDATA")
          << screen("NEWPROJ") << screen("FINDDATA") << screen("DATAMAKE")
          << screen("MAKETABL", {false}, {"Q & A Sheet Types"})
          << screen("STRUCTUR", {}, {},
                    [](UiWorkplace &w) {
                        // An older database, so that the screen offers the upgrade.
                        SystemParameters::updateStpm(w.context->project(), QStringLiteral("1.01"));
                    })
          << screen("WARNBACK") << screen("COMPANY") << screen("ADDCOMP") << screen("EDITCOMP")
          << screen("MODICOMP") << screen("PRNCOMP", {company}) << screen("LABELS", {company})
          << screen("CALENDAR") << screen("TQTYPES") << screen("ADDTQTYP")
          << screen("TQFINANCIAL", {type}) << screen("TQNARRATIVE", {type})
          << screen("TQSHEETS", {}, {detailsLabel}) << screen("TQORIGIN")
          << screen("ADDTQACT", sheetArgs() << QStringLiteral("Action By"))
          << screen("ADDTQACB", sheetArgs() << QStringLiteral("Further Action By"))
          << screen("TQCOMM", {QStringLiteral("Checked & agreed"), false})
          << screen("TQFINDETL", sheetArgs(), {costLabel}) << screen("FINDQSHT", sheetArgs())
          << screen("PRNTQSHT", {company, type},
                    {"Outstanding & Overdue", "Full Internal Financial (Cost & Value)"})
          << screen("SELDATES", {QDate(2024, 1, 1), QDate(2024, 12, 31)})
          << screen("TQSELE", {1}, {"Query & Response Layout"});
        // Same screen name as the row before, but with 3 instead of 1 as argument and with
        // templates switched on by the script. The script works on the fixture's own workplace and
        // open() does not undo it, so screens opened later from the same fixture see the change
        // too.
        ScreenCase documents = screen("TQSELE", {3}, {"Query & Response Layout"},
                                      [](UiWorkplace &w) { w.sv.usetqtemplates = true; });
        documents.row = QStringLiteral("TQSELE documents");
        ScreenCase moveToFile = screen("MOVEPROJ", {QStringLiteral("file")});
        moveToFile.row = QStringLiteral("MOVEPROJ file");
        t << documents << screen("MOVEPROJ", {QStringLiteral("server")}) << moveToFile
          << screen("OTHUTILS") << screen("ZIPLOC") << screen("MAILLOC") << screen("EXPTDATA")
          << screen("IMPTDATA") << screen("IMPLOG") << screen("BACKUP") << screen("RESTORE")
          << screen("OVERVIEW", {QDate(2024, 3, 29)}, {"Raised & Closed"}) << screen("TQREMIND");
        return t;
    }();
    return table;
}

// Matches the row name exactly, not the screen name: "MOVEPROJ" finds the server form and
// "MOVEPROJ file" the other. Gives null for an unknown row.
const ScreenCase *AllScreensFixture::find(const QString &row) {
    for (const ScreenCase &c : cases()) {
        if (c.row == row)
            return &c;
    }
    return nullptr;
}

void AllScreensFixture::addScreenRows() {
    QTest::addColumn<QString>("screen");
    for (const ScreenCase &c : cases())
        QTest::newRow(qPrintable(c.row)) << c.row;
}

// The script must run before the screen is created, since a screen may read its data while it is
// being built. The caller owns the dialog and should let it go before the fixture, whose context
// it was made with.
std::unique_ptr<QDialog> AllScreensFixture::open(const ScreenCase &screen) {
    if (screen.script)
        screen.script(place());
    std::unique_ptr<QDialog> dialog;
    const bool survived = survive([&] {
        dialog = ScreenRegistry::instance().create(screen.name, *place().context, screen.args);
    });
    // Both are checked: the creation may fail, or it may end normally without giving a dialog. The
    // warning names the row, so a failure in a sweep can be traced.
    if (!survived || !dialog) {
        qWarning("%s could not be made", qPrintable(screen.row));
        return nullptr;
    }
    if (!activate(*dialog)) {
        qWarning("%s could not be shown", qPrintable(screen.row));
        return nullptr;
    }
    // What the screen filled in once shown has settled into its layout, as a user sees it.
    QTest::qWait(20);
    return dialog;
}

std::unique_ptr<QDialog> AllScreensFixture::open(const QString &row) {
    const ScreenCase *screen = find(row);
    if (!screen) {
        qWarning("%s is not in the table of screens", qPrintable(row));
        return nullptr;
    }
    return open(*screen);
}
