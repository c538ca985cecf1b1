/*
 * Keeps the prompt function and the passwords given so far behind one mutex, so that several
 * threads can share them.
 */
#include "storage/serverlogin.h"

#include <QHash>
#include <QMutex>

namespace ServerLogin {
namespace {
struct State {
    QMutex mutex;
    Prompt prompt;
    QHash<QString, QString> passwords;
};
State &state() {
    static State s;
    return s;
}
} // namespace

void setPrompt(Prompt prompt) {
    QMutexLocker lock(&state().mutex);
    state().prompt = std::move(prompt);
}

// The zero characters keep "ab" + "c" apart from "a" + "bc". The schema is left out, so projects
// in one database share a password.
QString key(const ServerConnection &server) {
    return server.service + QChar(0) + server.host + QChar(0) + server.port + QChar(0) +
           server.database + QChar(0) + server.user;
}

QString remembered(const QString &key) {
    QMutexLocker lock(&state().mutex);
    return state().passwords.value(key);
}

void remember(const QString &key, const QString &password) {
    QMutexLocker lock(&state().mutex);
    state().passwords.insert(key, password);
}

void forget(const QString &key) {
    QMutexLocker lock(&state().mutex);
    state().passwords.remove(key);
}

std::optional<QString> ask(const ServerConnection &server, bool refused) {
    Prompt prompt;
    {
        // The prompt is copied and then called unlocked: if it called remember() under this lock,
        // it would wait for itself.
        QMutexLocker lock(&state().mutex);
        prompt = state().prompt;
    }
    if (!prompt)
        return std::nullopt;
    return prompt(server, refused);
}
} // namespace ServerLogin
