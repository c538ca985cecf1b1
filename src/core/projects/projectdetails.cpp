/*
 * Creates a project, reads and saves its settings, and keeps its logo, using the tables POPPJ,
 * POPPM and POPNM. createProject and saveSettings refuse view-only users and unusable input first,
 * then check the stored rows and write inside one transaction, and set the shared values after the
 * commit, so a failed write leaves those as they were. Editing goes in a circle: readSettings
 * supplies the settings, the caller holds on to that copy and hands it back to saveSettings, which
 * reads again and compares before it writes. Refusals come back as outcome values, not as
 * exceptions.
 */
#include "core/projects/projectdetails.h"

#include "base/errors.h"
#include "base/pathprocs.h"
#include "base/sharedvalues.h"
#include "base/text.h"
#include "core/calendar/workingcalendar.h"
#include "core/projects/projectloader.h"
#include "storage/freetable.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace ProjectDetails {
namespace {
const QString system = QStringLiteral("0");

const TableDef &poppj() {
    return Schema::table(QStringLiteral("POPPJ"));
}

const TableDef &poppm() {
    return Schema::table(QStringLiteral("POPPM"));
}

// The single value for the single '?' of whereNumber; a change to one needs the same change in the
// other.
QVariantList numberKey(const QString &number) {
    return {Tables::key(poppj(), QStringLiteral("PROJECTNO"), number)};
}

const QString whereNumber = QStringLiteral("WHERE PROJECTNO = ?");

// Adds a system parameter row with one value when the project has none yet.
void addParameterIfMissing(Database &db, const QString &code, const QString &field,
                           const QVariant &value) {
    // The order of the two values must follow the order of the '?' marks in the count below.
    const QVariantList key = {Tables::key(poppm(), QStringLiteral("DESIGNATOR"), system),
                              Tables::key(poppm(), QStringLiteral("CODE"), code)};
    // A row that exists is left alone whatever it holds, so values from an earlier setup survive.
    if (Tables::count(db, poppm(), QStringLiteral("WHERE DESIGNATOR = ? AND CODE = ?"), key) > 0)
        return;
    Record row(poppm());
    row.set(QStringLiteral("DESIGNATOR"), system)
        .set(QStringLiteral("CODE"), code)
        .set(field, value);
    Tables::insert(db, row);
}

// Settings count days from Sunday = 0, Qt from Monday = 1 to Sunday = 7. Monday to Saturday (1 to
// 6) agree in both, so Sunday alone needs changing.
int qtDayOfWeek(int sundayFirstIndex) {
    return sundayFirstIndex == 0 ? 7 : sundayFirstIndex;
}

QString viewOnlyText() {
    return QStringLiteral("Your User Rights are View Only: nothing can be saved");
}

// Looks at the leading bytes alone: "BM" for BMP, the eight-byte signature for PNG. Other data may
// happen to begin with "BM", so storeLogo still decodes what passes here.
bool isKeptAsItIs(const QByteArray &bytes) {
    return bytes.startsWith("BM") || bytes.startsWith("\x89PNG\r\n\x1a\n");
}
} // namespace

QString proposedNumber(const QString &datalocation) {
    QString folder = datalocation;
    // Separators at the end go first, otherwise "/data/JOB1/" would give an empty name instead of
    // "JOB1". A path of nothing but separators gives an empty text.
    while (!folder.isEmpty() && isSeparator(folder.back()))
        folder.chop(1);
    qsizetype cut = folder.size();
    while (cut > 0 && !isSeparator(folder.at(cut - 1)))
        --cut;
    return folder.mid(cut);
}

QString cleanNumber(const QString &typed) {
    // Blanks at the end must go before the loop, which would turn them into underscores: "A/1 B "
    // becomes "A_1_B" and is then filled up with five blanks.
    QString number = withoutTrailingBlanks(typed);
    for (QChar &c : number) {
        if (c == u' ' || c == u'&' || c == u'/' || c == u'\\' || c == u'+' || c == u'.')
            c = u'_';
    }
    return padded(number, numberWidth);
}

QList<Record> projects(Database &db) {
    // rowid settles the order of records with equal numbers, so the list comes out the same each
    // time.
    return Tables::select(db, poppj(), QStringLiteral("ORDER BY PROJECTNO, rowid"));
}

std::optional<Record> findProject(Database &db, const QString &number) {
    // Should several records share the number, the one with the lowest rowid is taken.
    return Tables::selectOne(db, poppj(), whereNumber + QStringLiteral(" ORDER BY rowid"),
                             numberKey(number));
}

std::optional<Record> firstProject(Database &db) {
    return Tables::selectOne(db, poppj(), QStringLiteral("ORDER BY rowid"));
}

QList<Record> defaultProjectRecords(const QString &whereami) {
    const QString defaults = findEntryNoCase(whereami, QStringLiteral("DEFAULTS"));
    if (defaults.isEmpty())
        return {};
    const QString file = FreeTable::find(defaults, poppj());
    if (file.isEmpty())
        return {};
    // A defaults file that cannot be read counts as absent: the project starts from a blank
    // record instead of failing.
    try {
        return FreeTable::read(file, poppj());
    } catch (const TollivantError &) {
        return {};
    }
}

QString refusalText(CreateOutcome outcome) {
    switch (outcome) {
    case CreateOutcome::Created:
        return {};
    case CreateOutcome::NumberMissing:
        return QStringLiteral("Project Must Be Entered");
    case CreateOutcome::CopyShop:
        return QStringLiteral("'COPYSHOP' is not allowed as a project name - it is used for "
                              "Print Shop Requests");
    case CreateOutcome::AlreadyExists:
        return QStringLiteral("Project Already Exists");
    case CreateOutcome::ViewOnly:
        return viewOnlyText();
    }
    // Reached only by a value outside the enumeration. As the switch has no default, a compiler
    // can warn when a new outcome has no text.
    return {};
}

CreateOutcome createProject(Database &db, SharedValues &sv, const QString &typedNumber,
                            const QString &title) {
    if (sv.viewOnly())
        return CreateOutcome::ViewOnly;
    // Upper case comes before the checks, so "copyshop" is caught too. The result is padded, so an
    // empty entry arrives as ten blanks and has to be trimmed for the test.
    const QString number = cleanNumber(upperCase(typedNumber));
    if (number.trimmed().isEmpty())
        return CreateOutcome::NumberMissing;
    // Tests the beginning, not the whole number: "COPYSHOP2" is refused as well.
    if (number.startsWith(QStringLiteral("COPYSHOP")))
        return CreateOutcome::CopyShop;

    const QList<Record> defaults = defaultProjectRecords(sv.whereami);
    Transaction t(db);
    // Counted inside the transaction that inserts the records, so the check and the inserts belong
    // together.
    if (Tables::count(db, poppj(), whereNumber, numberKey(number)) > 0)
        return CreateOutcome::AlreadyExists;

    QList<Record> records = defaults;
    if (records.isEmpty())
        records.append(Record(poppj()));
    // Only the last record takes the new number and title; any default records before it are
    // inserted just as they were read.
    records.last()
        .set(QStringLiteral("PROJECTNO"), number)
        .set(QStringLiteral("PROJTITLE"), padded(title, titleWidth));
    for (const Record &record : records)
        Tables::insert(db, record);

    const TableDef &popnm = Schema::table(QStringLiteral("POPNM"));
    // The project's own company takes the title as its name when it is first added. A record
    // already there keeps its name.
    if (Tables::count(db, popnm, QStringLiteral("WHERE NAMEREF = ?"),
                      {Tables::key(popnm, QStringLiteral("NAMEREF"), projectOwnRef)}) == 0) {
        Record own(popnm);
        own.set(QStringLiteral("NAMEREF"), projectOwnRef).set(QStringLiteral("NAME"), title);
        Tables::insert(db, own);
    }
    addParameterIfMissing(db, QStringLiteral("TR"), QStringLiteral("DESCRIP"),
                          QStringLiteral("Trans No."));
    addParameterIfMissing(db, QStringLiteral("BK"), QStringLiteral("FLAG"), sv.backupwarning);
    addParameterIfMissing(db, QStringLiteral("DT"), QStringLiteral("DESCRIP"),
                          QStringLiteral("UK"));
    t.commit();

    // Set after the commit, so a write that throws leaves the previous project number in place.
    // The padding is dropped here, while the table keeps it.
    sv.project = withoutTrailingBlanks(number);
    return CreateOutcome::Created;
}

int Settings::workingDayCount() const {
    return int(std::count(working.begin(), working.end(), true));
}

Settings loadSettings(Database &db, const Record &project, const QString &inhibitdays) {
    Settings s;
    s.title = project.trimmed(QStringLiteral("PROJTITLE"));
    // Index 0 is Sunday here and in dayCodes, hence the conversion to Qt's day number. Without it
    // Sunday would be asked for as day 0.
    for (int i = 0; i < 7; ++i)
        s.working[i] = !WorkingCalendar::namesNonWorkingDay(inhibitdays, qtDayOfWeek(i));
    s.backupWarning = SystemParameters::getFlagByRef(db, system, QStringLiteral("BK"));
    const int days =
        SystemParameters::getMapByRef(db, system, QStringLiteral("TQ")).trimmed().toInt();
    // toInt() gives 0 for an empty or non-numeric text, so those count as 5 days, just as a stored
    // 0 or a negative number does.
    s.turnaround = days > 0 ? days : 5;
    s.useTemplates = SystemParameters::getFlagByRef(db, system, QStringLiteral("UT"));
    s.usFormat =
        SystemParameters::getDescByRef(db, system, QStringLiteral("DT")).trimmed() == u"US";
    return s;
}

QString nonWorkingText(const std::array<bool, 7> &working) {
    QString text;
    for (int i = 0; i < 7; ++i) {
        if (!working[i])
            text += dayCodes[i] + QLatin1Char(',');
    }
    // With Sunday and Saturday off the text is "SUN,SAT,". A full week must be written as "NONE":
    // ProjectLoader::inhibitDays takes an empty value as not set and would bring back its fallback
    // weekend.
    return text.isEmpty() ? QStringLiteral("NONE") : text;
}

QString refusalText(SaveOutcome outcome) {
    switch (outcome) {
    case SaveOutcome::Saved:
        return {};
    case SaveOutcome::NoWorkingDay:
        return QStringLiteral(
            "You will need to set some days of the week as being 'Working Days'.");
    case SaveOutcome::ProjectVanished:
        return QStringLiteral("Project Has Vanished");
    case SaveOutcome::Changed:
        return {};
    case SaveOutcome::ViewOnly:
        return viewOnlyText();
    }
    return {};
}

std::optional<Settings> readSettings(Database &db, const SharedValues &sv, const QString &number) {
    const std::optional<Record> project = findProject(db, number);
    if (!project)
        return std::nullopt;
    return loadSettings(db, *project,
                        ProjectLoader::inhibitDays(sv, db, QStringLiteral("SAT,SUN")));
}

// Two comparisons with different jobs: `asRead` against the stored settings detects another user's
// save, `original` against `edited` tells which fields to write. Say the title was "A", another
// user stores "B", and this user changes just the turnaround from 5 to 10. The first call returns
// Changed with "B"; a second call with those settings as `asRead` writes the turnaround and leaves
// "B" alone.
SettingsSave saveSettings(Database &db, SharedValues &sv, const QString &number,
                          const Settings &asRead, const Settings &original,
                          const Settings &edited) {
    if (sv.viewOnly())
        return {SaveOutcome::ViewOnly, {}};
    if (edited.workingDayCount() == 0)
        return {SaveOutcome::NoWorkingDay, {}};
    // Opened before the settings are read again, so the comparison and the writes that rely on it
    // share one transaction.
    Transaction t(db);
    const std::optional<Settings> stored = readSettings(db, sv, number);
    if (!stored)
        return {SaveOutcome::ProjectVanished, {}};
    if (*stored != asRead)
        return {SaveOutcome::Changed, *stored};
    // Starts from the stored title, not the screen's, so that `projtitle` is right even when
    // another user changed the title and this one did not.
    QString title = stored->title;
    if (edited.title != original.title) {
        title = edited.title;
        Tables::update(db, poppj(), {{QStringLiteral("PROJTITLE"), padded(title, titleWidth)}},
                       whereNumber, numberKey(number));
    }
    if (edited.working != original.working)
        SystemParameters::setDescByRef(db, system, QStringLiteral("-2"),
                                       nonWorkingText(edited.working));
    if (edited.backupWarning != original.backupWarning)
        SystemParameters::setFlagByRef(db, system, QStringLiteral("BK"), edited.backupWarning);
    if (edited.useTemplates != original.useTemplates)
        SystemParameters::setFlagByRef(db, system, QStringLiteral("UT"), edited.useTemplates);
    if (edited.usFormat != original.usFormat)
        SystemParameters::setDescByRef(db, system, QStringLiteral("DT"),
                                       edited.usFormat ? QStringLiteral("US")
                                                       : QStringLiteral("UK"));
    // Kept as two characters within 0 to 99: 5 becomes " 5" and 120 becomes "99". A 0 is stored as
    // " 0", which loadSettings reads back as 5.
    if (edited.turnaround != original.turnaround) {
        SystemParameters::setDescByRef(db, system, QStringLiteral("TQ"),
                                       QStringLiteral("TQ Turnaround"));
        SystemParameters::setMappedToByRef(
            db, system, QStringLiteral("TQ"),
            QString::number(qBound(0, edited.turnaround, 99)).rightJustified(2, u' '));
    }
    t.commit();
    // Cut to the stored width, so the shared title equals what a later load reads from the table.
    sv.projtitle = withoutTrailingBlanks(title.left(titleWidth));
    return {};
}

LogoOutcome storeLogo(Database &db, const QString &number, const QString &pictureFile) {
    if (pictureFile.isEmpty() || !QFileInfo(pictureFile).isFile())
        return LogoOutcome::NoFile;
    QFile file(pictureFile);
    if (!file.open(QIODevice::ReadOnly))
        return LogoOutcome::NoFile;
    QByteArray bytes = file.readAll();
    if (!isKeptAsItIs(bytes)) {
        const QImage image = QImage::fromData(bytes);
        if (image.isNull())
            return LogoOutcome::NotAPicture;
        // The image is decoded by now and no longer needs the source bytes. The array is emptied
        // before it takes the PNG, so that nothing of a longer original stays behind the new data.
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    } else if (QImage::fromData(bytes).isNull()) {
        return LogoOutcome::NotAPicture;
    }
    Transaction t(db);
    // The update reports how many rows it changed; 0 means that no project has this number.
    if (Tables::update(db, poppj(), {{QStringLiteral("LOGO"), bytes}}, whereNumber,
                       numberKey(number)) == 0)
        return LogoOutcome::ProjectVanished;
    t.commit();
    return LogoOutcome::Stored;
}

QByteArray logo(Database &db, const QString &project) {
    // This local name hides the function poppj() for the rest of the method.
    const TableDef &poppj = Schema::table(QStringLiteral("POPPJ"));
    std::optional<Record> row =
        Tables::selectOne(db, poppj, QStringLiteral("WHERE PROJECTNO = ?"),
                          {Tables::key(poppj, QStringLiteral("PROJECTNO"), project)});
    // An unknown project gives an empty array, not an error.
    return row ? row->blob(QStringLiteral("LOGO")) : QByteArray();
}

} // namespace ProjectDetails
