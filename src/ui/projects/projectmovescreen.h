#pragma once

#include "ui/framework/screenbase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
struct ServerConnection;

// MOVEPROJ: moves the project of the data folder between its database file and a schema on a
// database server. Opened with "server" it asks where on the server (host, port, database,
// schema, the connection's security and the login name; never a password: the password file,
// the service file or the program's own question supplies it); opened with "file" it moves the
// project back into a database file in the data folder. "Move" shows each step while it works,
// then tells where the project is now and where the old copy is kept; a refusal is a message
// and leaves the project where it was.
class ProjectMoveScreen : public ScreenBase {
    Q_OBJECT
public:
    ProjectMoveScreen(AppContext &context, const QVariantList &args);

    bool toServer() const { return m_toServer; }
    QLineEdit *hostField() const { return m_host; }
    QSpinBox *portField() const { return m_port; }
    QLineEdit *databaseField() const { return m_database; }
    QLineEdit *schemaField() const { return m_schema; }
    QComboBox *securityField() const { return m_security; }
    QLineEdit *userField() const { return m_user; }
    QPushButton *moveButton() const { return m_move; }
    QLabel *progressLine() const { return m_progressLine; }

private:
    void buildServerForm();
    // The server as the fields name it; empty with the problem told when they name none.
    bool typedServer(ServerConnection &server);
    void move();
    void showStep(const QString &step);

    bool m_toServer = true;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_database = nullptr;
    QLineEdit *m_schema = nullptr;
    QComboBox *m_security = nullptr;
    QLineEdit *m_user = nullptr;
    QPushButton *m_move = nullptr;
    QLabel *m_progressLine = nullptr;
    QProgressBar *m_progress = nullptr;
};
