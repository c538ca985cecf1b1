/*
 * Builds a throwaway installation for one test: folders under a temporary root, shared values
 * pointing into them, and an application context made from those values and the scripted Ui.
 * Project databases are made in it afterwards, on a server when the environment names one. The
 * connection file therefore goes into the folder before the database there is opened.
 */
#include "workplace.h"

#include "storage/projectdatabase.h"
#include "storage/schema.h"
#include "storage/serverconnection.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"

#include <QDir>
#include <QUuid>

Workplace::Workplace()
    : Workplace(std::make_unique<ScriptedUi>()) {}

Workplace::~Workplace() = default;

Workplace::Workplace(std::unique_ptr<ScriptedUi> scriptedUi)
    : m_ui(std::move(scriptedUi))
    , ui(*m_ui) {
    // The variable belongs to the whole process, so the Workplace made last decides it.
    qputenv("TOLLIVANT_HOME", root().toUtf8() + "program/");
    for (const char *folder : {"program", "workstation", "temp", "data"})
        QDir().mkpath(root() + QString::fromLatin1(folder));
    sv.whereami = root() + QStringLiteral("program/");
    sv.inifile = sv.whereami + QStringLiteral("Tollivant.INI");
    sv.doclocation = root() + QStringLiteral("workstation/");
    sv.tempdir = root() + QStringLiteral("temp/");
    sv.datalocation = QStringLiteral("MULTIPLE");
    sv.base_path = root() + QStringLiteral("data/");
    sv.export_path = root();
    sv.import_path = root();
    sv.graph_path = root();
    // Made last, when the folders exist and the paths are filled in.
    context = std::make_unique<AppContext>(sv, ui);
}

QString Workplace::dataFolder(const QString &name) {
    const QString folder = root() + QStringLiteral("data/") + name + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

std::optional<ServerConnection> Workplace::testServer() {
    const QString words = qEnvironmentVariable("TOLLIVANT_TEST_PG");
    if (words.isEmpty())
        return std::nullopt;
    QString problem;
    // Sixteen hex digits of a new UUID name the schema, so runs sharing a server keep apart.
    ServerConnection server = ServerConnection::fromWords(
        words + QStringLiteral(" schema=t_") + QUuid::createUuid().toString(QUuid::Id128).left(16),
        &problem);
    // A variable that is set but unusable ends the run instead of passing for no server.
    if (!problem.isEmpty())
        qFatal("TOLLIVANT_TEST_PG: %s", qPrintable(problem));
    return server;
}

bool Workplace::placeOnTestServer(const QString &folder) {
    const std::optional<ServerConnection> server = testServer();
    if (!server)
        return false;
    QDir().mkpath(folder);
    server->write(QDir(folder).filePath(ServerConnectionFile::fileName));
    return true;
}

void Workplace::makeProjectDatabase(const QString &folder, int version) {
    placeOnTestServer(folder);
    auto db = ProjectDatabase::open(folder, true);
    Transaction t(*db);
    for (const TableDef &table : Schema::projectTables())
        Tables::create(*db, table, version);
    t.commit();
    // Version 103 is written as "1.03": 103 / 100 gives 1, and the remainder 3 is padded to two
    // digits.
    SystemParameters::updateStpm(
        *db, QString::number(version / 100) + QLatin1Char('.') +
                 QStringLiteral("%1").arg(version % 100, 2, 10, QLatin1Char('0')));
    sv.datalocation = folder;
}
