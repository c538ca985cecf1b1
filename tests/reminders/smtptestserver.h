#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// A small mail server on the loopback interface for tests, answering in a thread of its own
// (the program's SMTP client blocks the test's thread while it sends). It takes every message,
// or behaves badly as told.
class SmtpTestServer {
public:
    enum class Behaviour {
        Accept,
        // 554 to the greeting.
        RefuseConnection,
        // 554 to MAIL FROM.
        RefuseMessage,
        // Closes the connection when DATA comes.
        DropAtData,
        // Takes the connection and never says anything.
        Silent,
    };
    struct Received {
        QString from;
        QStringList recipients;
        QByteArray data; // without the final dot line, dots unstuffed
    };

    explicit SmtpTestServer(Behaviour behaviour = Behaviour::Accept);
    ~SmtpTestServer();

    int port() const { return m_port; }
    // The login the server asks for (AUTH PLAIN); none when not set.
    void requireLogin(const QString &user, const QString &password);
    // Addresses answered with 550 at RCPT TO.
    void refuseRecipient(const QString &address);
    QList<Received> received() const;
    int loginAttempts() const { return m_logins; }

private:
    void run();
    void serve(class QTcpSocket &socket);

    Behaviour m_behaviour;
    std::atomic<int> m_port{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_logins{0};
    QString m_user;
    QString m_password;
    QStringList m_refused;
    mutable std::mutex m_mutex;
    QList<Received> m_received;
    std::atomic<bool> m_ready{false};
    std::thread m_thread;
};
