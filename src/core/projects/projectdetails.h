#pragma once

#include "storage/record.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

class Database;
struct SharedValues;

// The project held in a project database: its record in POPPJ, its own company record in POPNM
// and its settings among the system parameters of POPPM.
namespace ProjectDetails {
constexpr int numberWidth = Schema::projectNoWidth;
constexpr int titleWidth = 80;

// The number proposed for a new project: the name of the data folder.
QString proposedNumber(const QString &datalocation);
// A typed project number made fit to keep: trailing blanks dropped, each blank, '&', '/', '\',
// '+' and '.' replaced by '_', then cut or padded with blanks to 10 characters.
QString cleanNumber(const QString &typed);

// Project records in project-number order.
QList<Record> projects(Database &db);
std::optional<Record> findProject(Database &db, const QString &number);
// The first record in the order the records were added.
std::optional<Record> firstProject(Database &db);

// The starting project records of a new project: the table POPPJ of the program folder's
// DEFAULTS folder, in the order they were written; empty when there is none.
QList<Record> defaultProjectRecords(const QString &whereami);

enum class CreateOutcome { Created, NumberMissing, CopyShop, AlreadyExists, ViewOnly };
// The refusal's message; empty for Created.
QString refusalText(CreateOutcome outcome);
// Creates the project: the default project records (or one blank record) are added and the last
// one becomes the project's record with the number and title given; the project's own company
// record and the "TR", "BK" (from `backupwarning`) and "DT" ("UK") parameters are added when
// missing. On success `project` is set to the number. One transaction: nothing is made on a
// refusal or a failure. A user with view-only rights is refused (ViewOnly).
CreateOutcome createProject(Database &db, SharedValues &sv, const QString &number,
                            const QString &title);

// The settings shown and kept by the project details screen. Days run Sunday to Saturday.
struct Settings {
    QString title;
    std::array<bool, 7> working{};
    bool backupWarning = false;
    int turnaround = 5;
    bool useTemplates = false;
    bool usFormat = false;

    int workingDayCount() const;
    friend bool operator==(const Settings &, const Settings &) = default;
};
inline const std::array<QString, 7> dayCodes = {
    QStringLiteral("SUN"), QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"),
    QStringLiteral("THU"), QStringLiteral("FRI"), QStringLiteral("SAT")};

// The settings of a project; the working days are those `inhibitdays` does not name.
Settings loadSettings(Database &db, const Record &project, const QString &inhibitdays);
// The settings of the project with the given number as they are stored now, the working days
// under the non-working days in force (ProjectLoader::inhibitDays, Saturday and Sunday when the
// project names none); none when there is no such project.
std::optional<Settings> readSettings(Database &db, const SharedValues &sv, const QString &number);
// The non-working days as kept in "-2": "SUN," ... "SAT," for each day not worked, in the order
// Sunday to Saturday; "NONE" when every day is worked.
QString nonWorkingText(const std::array<bool, 7> &working);

enum class SaveOutcome { Saved, NoWorkingDay, ProjectVanished, Changed, ViewOnly };
// The refusal's message; empty for Saved and Changed (the screen asks about a change).
QString refusalText(SaveOutcome outcome);
struct SettingsSave {
    SaveOutcome result = SaveOutcome::Saved;
    // Changed: the settings as the other user stored them.
    Settings theirs;
};
// Keeps the settings that `edited` changes from `original` (the settings as the screen first
// showed them) for the project with the given number, in one transaction; the others keep what is
// stored. `asRead` holds the settings as they were read when editing began (or the other user's
// version that the user chose to store the edit over): when the stored settings (readSettings)
// differ from it, nothing is stored and the result is Changed. `projtitle` takes the title. A
// user with view-only rights is refused (ViewOnly).
SettingsSave saveSettings(Database &db, SharedValues &sv, const QString &number,
                          const Settings &asRead, const Settings &original, const Settings &edited);

enum class LogoOutcome { Stored, NoFile, NotAPicture, ProjectVanished };
// Stores the picture of a file as the project's report logo. BMP and PNG files are kept as they
// are; another picture format is kept as PNG.
LogoOutcome storeLogo(Database &db, const QString &number, const QString &pictureFile);
// The picture bytes of the logo of a project (POPPJ.LOGO); empty when there is none.
QByteArray logo(Database &db, const QString &project);
} // namespace ProjectDetails
