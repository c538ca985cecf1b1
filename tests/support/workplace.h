#pragma once

#include "base/sharedvalues.h"
#include "core/app/appcontext.h"
#include "scriptedui.h"
#include "storage/serverconnection.h"

#include <QTemporaryDir>
#include <memory>
#include <optional>

// A fresh installation in temporary folders for one test: program folder, workstation folder,
// temporary folder and a folder for project data, with shared values pointing at them, a
// scripted Ui and the application context. It drives no real screen: a test of screens uses
// UiWorkplace (ui test support).
class Workplace {
public:
    Workplace();
    virtual ~Workplace();

    QString root() const { return m_root.path() + QLatin1Char('/'); }
    // A data folder below the workplace (made when missing), ending with a separator.
    QString dataFolder(const QString &name = QStringLiteral("PROJ1"));
    // Makes a project database in a data folder in the current structure, empty, and points
    // `datalocation` at it.
    void makeProjectDatabase(const QString &folder, int version = 103);
    // The database server the tests run against when TOLLIVANT_TEST_PG names one (each call a
    // schema of its own); none otherwise.
    static std::optional<ServerConnection> testServer();
    // True when the tests make their projects on the test server.
    static bool testingOnServer() { return !qEnvironmentVariableIsEmpty("TOLLIVANT_TEST_PG"); }
    // Puts the folder's project on the test server (writes its connection file) when there is
    // one; false when there is none.
    bool placeOnTestServer(const QString &folder);

private:
    // Declared first: the members below are made from these and go before them.
    QTemporaryDir m_root;
    std::unique_ptr<ScriptedUi> m_ui;

public:
    SharedValues sv;
    ScriptedUi &ui;
    std::unique_ptr<AppContext> context;

protected:
    explicit Workplace(std::unique_ptr<ScriptedUi> ui);
};
