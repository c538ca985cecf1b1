/*
 * Plays the server side of an SMTP conversation over a real socket, one connection at a time. The
 * constructor starts run() in a thread and returns once the port is known; run() hands each
 * connection to serve(), which reads commands line by line and answers them as the chosen
 * behaviour demands. Logins, refused addresses and received messages are shared with the test's
 * thread under m_mutex, while the port, flags and login count are atomic. Waits for a connection
 * or for input are cut into short pieces so that the destructor can end the thread soon.
 */
#include "smtptestserver.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>

SmtpTestServer::SmtpTestServer(Behaviour behaviour)
    : m_behaviour(behaviour) {
    m_thread = std::thread([this] { run(); });
    // Without this wait port() could still return 0 when the test fills in its settings.
    while (!m_ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

SmtpTestServer::~SmtpTestServer() {
    // The flag must be set before the join, or run() would loop on and the join would never
    // return.
    m_stop = true;
    m_thread.join();
}

// Takes effect with the next connection, because serve() copies the settings when a conversation
// starts.
void SmtpTestServer::requireLogin(const QString &user, const QString &password) {
    std::lock_guard lock(m_mutex);
    m_user = user;
    m_password = password;
}

void SmtpTestServer::refuseRecipient(const QString &address) {
    std::lock_guard lock(m_mutex);
    m_refused << address;
}

QList<SmtpTestServer::Received> SmtpTestServer::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

void SmtpTestServer::run() {
    QTcpServer server;
    // Port 0 lets the system choose a free port, so servers in parallel test runs do not collide.
    server.listen(QHostAddress::LocalHost, 0);
    // Stored before m_ready is set, because the constructor returns as soon as it sees that flag.
    m_port = server.serverPort();
    m_ready = true;
    while (!m_stop) {
        if (!server.waitForNewConnection(50))
            continue;
        // The socket is a child of the server; the pointer deletes it at the end of each round,
        // well before the server goes.
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        serve(*socket);
        // Closes the connection whichever way serve() ended; for DropAtData this is the hang-up
        // the client sees.
        socket->abort();
    }
}

namespace {
// The address inside "MAIL FROM:<...>" or "RCPT TO:<...>".
QString pathOf(const QByteArray &line) {
    const qsizetype open = line.indexOf('<');
    const qsizetype close = line.lastIndexOf('>');
    return open >= 0 && close > open ? QString::fromUtf8(line.mid(open + 1, close - open - 1))
                                     : QString();
}
} // namespace

void SmtpTestServer::serve(QTcpSocket &socket) {
    const auto say = [&socket](const QByteArray &text) {
        socket.write(text + "\r\n");
        // The thread runs no event loop, so the bytes are pushed out by waiting here.
        socket.waitForBytesWritten(1000);
    };
    // One line from the client, or nothing when it closed or the server is stopping.
    QByteArray buffer;
    const auto readLine = [&](QByteArray &line) {
        for (;;) {
            // The buffer outlives the call because one read may bring several lines or half a
            // line. Complete lines are handed out before the connection is looked at, so a
            // client's last commands still count after it has closed.
            const qsizetype end = buffer.indexOf("\r\n");
            if (end >= 0) {
                line = buffer.left(end);
                buffer.remove(0, end + 2);
                return true;
            }
            if (m_stop || socket.state() != QAbstractSocket::ConnectedState)
                return false;
            if (socket.waitForReadyRead(50))
                buffer += socket.readAll();
        }
    };
    if (m_behaviour == Behaviour::Silent) {
        while (!m_stop && socket.state() == QAbstractSocket::ConnectedState)
            socket.waitForReadyRead(50);
        return;
    }
    if (m_behaviour == Behaviour::RefuseConnection) {
        say("554 No service here");
        QByteArray line;
        while (readLine(line))
            if (line.toUpper().startsWith("QUIT")) {
                say("221 Bye");
                return;
            } else {
                say("503 No service");
            }
        return;
    }
    QString user, password;
    QStringList refused;
    {
        // A copy taken under the lock lets the long conversation run without holding it.
        std::lock_guard lock(m_mutex);
        user = m_user;
        password = m_password;
        refused = m_refused;
    }
    say("220 localhost test server");
    Received current;
    bool loggedIn = user.isEmpty();
    QByteArray line;
    while (readLine(line)) {
        // Only the command is matched in capitals; addresses and the base64 text are taken from
        // the original line, where case matters.
        const QByteArray upper = line.toUpper();
        if (upper.startsWith("EHLO")) {
            say(user.isEmpty() ? QByteArray("250 localhost")
                               : QByteArray("250-localhost\r\n250 AUTH PLAIN"));
        } else if (upper.startsWith("HELO")) {
            say("250 localhost");
        } else if (upper.startsWith("AUTH PLAIN")) {
            ++m_logins;
            // The credentials may follow the command on the same line, after its ten characters,
            // or come on the next line once 334 has been sent.
            QByteArray encoded = line.mid(10).trimmed();
            if (encoded.isEmpty()) {
                say("334 ");
                if (!readLine(encoded))
                    return;
            }
            const QList<QByteArray> parts = QByteArray::fromBase64(encoded).split('\0');
            // The decoded text has three parts parted by zero bytes, such as "", "site" and
            // "right"; the first part is not compared.
            loggedIn = parts.size() == 3 && QString::fromUtf8(parts.at(1)) == user &&
                       QString::fromUtf8(parts.at(2)) == password;
            say(loggedIn ? QByteArray("235 Authentication successful")
                         : QByteArray("535 5.7.8 Authentication credentials invalid"));
        } else if (upper.startsWith("MAIL FROM")) {
            if (!loggedIn)
                say("530 Authentication required");
            else if (m_behaviour == Behaviour::RefuseMessage)
                say("554 Transaction failed");
            else {
                // A new sender starts a new message, so recipients of an earlier one do not carry
                // over.
                current = {};
                current.from = pathOf(line);
                say("250 OK");
            }
        } else if (upper.startsWith("RCPT TO")) {
            const QString to = pathOf(line);
            if (refused.contains(to)) {
                say("550 No such user");
            } else {
                current.recipients << to;
                say("250 OK");
            }
        } else if (upper.startsWith("DATA")) {
            if (m_behaviour == Behaviour::DropAtData)
                return;
            say("354 End data with <CR><LF>.<CR><LF>");
            QByteArray data;
            QByteArray dataLine;
            while (readLine(dataLine) && dataLine != ".") {
                // The client doubles a dot at the start of a line, so "..end" becomes ".end"
                // again; a single dot alone ends the message.
                if (dataLine.startsWith(".."))
                    dataLine.remove(0, 1);
                data += dataLine + "\r\n";
            }
            current.data = data;
            {
                // Stored before the reply, so a client that has read "250 OK queued" will find the
                // message in received().
                std::lock_guard lock(m_mutex);
                m_received << current;
            }
            say("250 OK queued");
        } else if (upper.startsWith("RSET")) {
            current = {};
            say("250 OK");
        } else if (upper.startsWith("NOOP")) {
            say("250 OK");
        } else if (upper.startsWith("QUIT")) {
            say("221 Bye");
            return;
        } else {
            say("502 Command not implemented");
        }
    }
}
