/*
 * Shortens the setup and checking of project tests: records and parameters are written to and read
 * from a project database, and widgets are found on a screen by object name. The parameter helpers
 * all work on reference "0", so what a setter writes under a code can be read back by its matching
 * getter.
 */
#pragma once

#include "storage/systemparameters.h"
#include "storage/tables.h"
#include "uiworkplace.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>

// Small helpers shared by the project tests: records of a project database and widgets of a
// screen by their names.
namespace Fixture {
inline const TableDef &table(const char *name) {
    return Schema::table(QString::fromLatin1(name));
}

// An empty logo leaves the LOGO column unset and does not store an empty value.
inline void addProject(Database &db, const QString &number, const QString &title,
                       const QByteArray &logo = {}) {
    Record r(table("POPPJ"));
    r.set(QStringLiteral("PROJECTNO"), number).set(QStringLiteral("PROJTITLE"), title);
    if (!logo.isEmpty())
        r.set(QStringLiteral("LOGO"), logo);
    Tables::insert(db, r);
}

inline void setDesc(Database &db, const QString &code, const QString &text) {
    SystemParameters::setDescByRef(db, QStringLiteral("0"), code, text);
}
inline void setFlag(Database &db, const QString &code, bool flag) {
    SystemParameters::setFlagByRef(db, QStringLiteral("0"), code, flag);
}
inline void setMap(Database &db, const QString &code, const QString &text) {
    SystemParameters::setMappedToByRef(db, QStringLiteral("0"), code, text);
}
// Trimmed, so padding around the stored text does not matter to a comparison; map() returns its
// text as it is.
inline QString desc(Database &db, const QString &code) {
    return SystemParameters::getDescByRef(db, QStringLiteral("0"), code).trimmed();
}
inline bool flag(Database &db, const QString &code) {
    return SystemParameters::getFlagByRef(db, QStringLiteral("0"), code);
}
inline QString map(Database &db, const QString &code) {
    return SystemParameters::getMapByRef(db, QStringLiteral("0"), code);
}
inline qint64 rows(Database &db, const char *tableName) {
    return Tables::count(db, table(tableName));
}

// Without a template argument only buttons are found, so a text field needs w<QLineEdit>. A
// missing widget gives a warning and null.
template <class T = QAbstractButton> T *w(QDialog &d, const char *name) {
    T *found = d.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("widget %s not found on %s", name, qPrintable(d.objectName()));
    return found;
}

// WARNBACK answered with "Ok", the box left as it is.
inline void acceptWarning(UiWorkplace &wp) {
    wp.ui.onScreen(QStringLiteral("WARNBACK"), [](QDialog &d) {
        press(w(d, "okButton"));
        return 0;
    });
}
} // namespace Fixture
