#pragma once

#include <QString>
#include <QStringList>

// Where the project database of a data folder lives when it is on a database server: the small
// text file Tollivant.DBS in the data folder, one "name=value" a line:
//   host=db.example.com   port=5432   database=registers   schema=project_0117   sslmode=require
// and optionally user= and service= (a service file entry). One schema holds one project; several
// projects may share one database. The file never holds a password: the client library's own
// password file (~/.pgpass or PGPASSFILE) or service file supplies it, or the program asks and
// keeps it for the run only.
struct ServerConnection {
    QString host;
    QString port;
    QString database;
    QString schema;
    QString sslmode;
    QString user;
    QString service;

    // "db.example.com:5432/registers, schema project_0117" for messages.
    QString describe() const;

    // The fields of a file's text, or the first problem found (as a sentence) in `problem`.
    static ServerConnection parse(const QString &text, QString *problem);
    // Reads a connection file; throws TollivantError with a clear message when it cannot be read
    // or is not a valid connection file.
    static ServerConnection read(const QString &path);
    QString toText() const;
    // Writes the file and puts it in place only once complete.
    void write(const QString &path) const;

    // Parses "host=... port=... database=... schema=..." as typed on a command line (blanks or
    // semicolons between the pairs).
    static ServerConnection fromWords(const QString &words, QString *problem);
};

namespace ServerConnectionFile {
inline const QString fileName = QStringLiteral("Tollivant.DBS");
// True when `path` names a connection file (by its name, without regard to case).
bool isConnectionFile(const QString &path);
} // namespace ServerConnectionFile
