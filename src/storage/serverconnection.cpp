/*
 * Reads, checks and writes the name=value text that tells where a project's server database is.
 * Text from a file and words from a command line meet in parse, which fills the fields pair by
 * pair through setPair and then checks the set as a whole with problemOf. The first problem stops
 * the work and is passed back as a sentence; read turns it into an exception, while direct callers
 * of parse must look at it themselves. toText and write go the other way.
 */
#include "storage/serverconnection.h"

#include "base/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
const QStringList knownNames = {QStringLiteral("host"),     QStringLiteral("port"),
                                QStringLiteral("database"), QStringLiteral("schema"),
                                QStringLiteral("sslmode"),  QStringLiteral("user"),
                                QStringLiteral("service")};
const QStringList sslModes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                              QStringLiteral("prefer"),    QStringLiteral("require"),
                              QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

// Names must arrive in lower case, as setPair makes them. "dbname" is accepted as a second name
// for the database, but toText writes "database".
QString *fieldOf(ServerConnection &c, const QString &name) {
    if (name == u"host")
        return &c.host;
    if (name == u"port")
        return &c.port;
    if (name == u"database" || name == u"dbname")
        return &c.database;
    if (name == u"schema")
        return &c.schema;
    if (name == u"sslmode")
        return &c.sslmode;
    if (name == u"user")
        return &c.user;
    if (name == u"service")
        return &c.service;
    return nullptr;
}

// The first problem of a complete set of fields, or the empty text.
QString problemOf(const ServerConnection &c) {
    if (c.schema.isEmpty())
        return QStringLiteral("It names no schema.");
    // PostgreSQL cuts identifiers at 63 bytes, so the limit is counted in UTF-8 and not in
    // characters: 32 two-byte letters make 64 bytes and are refused.
    if (c.schema.toUtf8().size() > 63)
        return QStringLiteral("Its schema name is longer than 63 bytes.");
    if (c.schema.startsWith(QStringLiteral("pg_"), Qt::CaseInsensitive))
        return QStringLiteral("Its schema name may not begin with \"pg_\".");
    // A service entry can supply the database, so either of the two is enough.
    if (c.database.isEmpty() && c.service.isEmpty())
        return QStringLiteral("It names no database.");
    if (!c.port.isEmpty()) {
        bool ok = false;
        const int port = c.port.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return QStringLiteral("Its port \"%1\" is not a port number.").arg(c.port);
    }
    // The comparison respects case, and setPair lowers only the name: "Require" is refused.
    if (!c.sslmode.isEmpty() && !sslModes.contains(c.sslmode))
        return QStringLiteral("Its sslmode \"%1\" is not one of %2.")
            .arg(c.sslmode, sslModes.join(u", "));
    return {};
}

bool setPair(ServerConnection &c, const QString &pair, QString *problem) {
    const qsizetype eq = pair.indexOf(u'=');
    // Covers both a missing "=" (-1) and a line that begins with one (0). The first "=" divides
    // the pair, so a value may contain more of them.
    if (eq <= 0) {
        *problem = QStringLiteral("The line \"%1\" is not of the form name=value.").arg(pair);
        return false;
    }
    const QString name = pair.left(eq).trimmed().toLower();
    const QString value = pair.mid(eq + 1).trimmed();
    // Tested before the field lookup, which would otherwise answer with the general message about
    // unknown names.
    if (name == u"password" || name == u"passfile") {
        *problem = QStringLiteral("It must not hold a password: keep it in the password file "
                                  "(~/.pgpass) or let the program ask for it.");
        return false;
    }
    QString *field = fieldOf(c, name);
    // Both texts go into one arg call, so a "%2" inside the typed name is not taken for a
    // placeholder.
    if (!field) {
        *problem = QStringLiteral("\"%1\" is not one of %2.").arg(name, knownNames.join(u", "));
        return false;
    }
    *field = value;
    return true;
}
} // namespace

QString ServerConnection::describe() const {
    QString where = host.isEmpty() ? QStringLiteral("local server") : host;
    if (!port.isEmpty())
        where += QLatin1Char(':') + port;
    // A service takes the place of host and port in the message, even when these are set: service
    // "reg" with database "x" gives "service reg/x".
    if (!service.isEmpty())
        where = QStringLiteral("service %1").arg(service);
    if (!database.isEmpty())
        where += QLatin1Char('/') + database;
    return QStringLiteral("%1, schema %2").arg(where, schema);
}

ServerConnection ServerConnection::parse(const QString &text, QString *problem) {
    ServerConnection c;
    QString found;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // A "#" counts as a remark only at the start of a line; further on it is part of the
        // value.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (!setPair(c, line, &found))
            break;
    }
    // The whole set is checked only when each line was understood, so the earlier and more exact
    // problem is kept. After a problem the returned fields may be half filled.
    if (found.isEmpty())
        found = problemOf(c);
    if (problem)
        *problem = found;
    return c;
}

ServerConnection ServerConnection::fromWords(const QString &words, QString *problem) {
    QString lines = words;
    lines.replace(u';', u'\n');
    // Blanks become a line break only before letters followed by "=", so "schema=my project
    // port=5432" gives the schema "my project" and the port 5432. Semicolons divide wherever they
    // stand.
    lines.replace(QRegularExpression(QStringLiteral("\\s+(?=[A-Za-z]+=)")), QStringLiteral("\n"));
    return parse(lines, problem);
}

ServerConnection ServerConnection::read(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TollivantError(4,
                             QStringLiteral("The connection file %1 cannot be read: %2")
                                 .arg(path, file.errorString()),
                             QStringLiteral("open %1").arg(path));
    QString problem;
    ServerConnection c = parse(QString::fromUtf8(file.read(64 * 1024)), &problem);
    if (!problem.isEmpty())
        throw TollivantError(
            4, QStringLiteral("The connection file %1 is not valid. %2").arg(path, problem),
            QStringLiteral("read %1").arg(path));
    return c;
}

// Empty fields are left out and values are written as they are, so parse returns the same fields
// provided that no value holds a line break or has blanks at its ends.
QString ServerConnection::toText() const {
    QString text;
    const auto line = [&](const char *name, const QString &value) {
        if (!value.isEmpty())
            text += QString::fromLatin1(name) + QLatin1Char('=') + value + QLatin1Char('\n');
    };
    line("host", host);
    line("port", port);
    line("database", database);
    line("schema", schema);
    line("sslmode", sslmode);
    line("user", user);
    line("service", service);
    return text;
}

void ServerConnection::write(const QString &path) const {
    QSaveFile file(path);
    // The steps run in order and stop at the first failure. Without a successful commit QSaveFile
    // discards its temporary file, and a file already at `path` stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(toText().toUtf8()) < 0 || !file.commit())
        throw TollivantError(5,
                             QStringLiteral("The connection file %1 cannot be written: %2")
                                 .arg(path, file.errorString()),
                             QStringLiteral("write %1").arg(path));
}

namespace ServerConnectionFile {
// Looks at the last part of the path alone and does not touch the disk: "data/TOLLIVANT.DBS" is
// accepted whether or not it exists.
bool isConnectionFile(const QString &path) {
    return QFileInfo(path).fileName().compare(fileName, Qt::CaseInsensitive) == 0;
}
} // namespace ServerConnectionFile
