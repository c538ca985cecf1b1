/*
 * Keeps, finds and removes the mail password through libsecret's synchronous calls. lookup, store
 * and forget each ask available() first and then name the entry by the same two attributes, the
 * server text and the user, so all three must build these alike. Errors are freed and not passed
 * on: the caller sees only an empty or false result, or nothing at all from forget. Built without
 * libsecret, the same functions report that there is no store.
 */
#include "core/reminders/passwordstore.h"

#include <QDir>
#include <QFileInfo>

#ifdef TOLLIVANT_HAVE_LIBSECRET
// GLib names a member "signals", a word Qt keeps for itself.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")
#endif

namespace PasswordStore {

namespace {

// Without a session bus libsecret would try to start one; the store is then not asked at all.
bool sessionBusPresent() {
    // The bus is taken as present when its address is in the environment or when its socket lies
    // at the usual place, "bus" in the runtime directory.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

#ifdef TOLLIVANT_HAVE_LIBSECRET
const SecretSchema *schema() {
    // The schema name and the attribute names are part of how an entry is found again, so changing
    // them would leave passwords already stored out of reach. The entry with nullptr ends the
    // attribute list.
    static const SecretSchema s = {"org.tollivant.SmtpPassword",
                                   SECRET_SCHEMA_NONE,
                                   {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}
#endif

} // namespace

bool available() {
#ifdef TOLLIVANT_HAVE_LIBSECRET
    // These two conditions are looked at on each call, unlike the service's answer below. An empty
    // variable counts as not set.
    if (!qEnvironmentVariableIsEmpty("TOLLIVANT_NO_SECRET_STORE") || !sessionBusPresent())
        return false;
    // The service is asked once per process and its answer kept. One that starts later is not
    // noticed, and one that goes away still counts as available, in which case the calls below
    // fail with an error.
    static const bool answers = [] {
        GError *error = nullptr;
        SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        if (error)
            g_error_free(error);
        if (!service)
            return false;
        g_object_unref(service);
        return true;
    }();
    return answers;
#else
    return false;
#endif
}

std::optional<QString> lookup(const MailSettings &settings) {
#ifdef TOLLIVANT_HAVE_LIBSECRET
    if (!available())
        return std::nullopt;
    // The arrays are named variables because the call gets bare pointers into them, which must
    // stay valid until it returns.
    const QByteArray server = settings.serverText().toUtf8();
    const QByteArray user = settings.user.toUtf8();
    GError *error = nullptr;
    gchar *found = secret_password_lookup_sync(
        schema(), nullptr, &error, "server", server.constData(), "user", user.constData(), nullptr);
    if (error)
        g_error_free(error);
    // A missing entry and a failed call both give null here, and both are told to the caller as no
    // password.
    if (!found)
        return std::nullopt;
    const QString password = QString::fromUtf8(found);
    // The text belongs to this function and is released with libsecret's own function, after
    // QString has taken its copy.
    secret_password_free(found);
    return password;
#else
    Q_UNUSED(settings);
    return std::nullopt;
#endif
}

bool store(const MailSettings &settings, const QString &password) {
#ifdef TOLLIVANT_HAVE_LIBSECRET
    if (!available())
        return false;
    const QByteArray server = settings.serverText().toUtf8();
    const QByteArray user = settings.user.toUtf8();
    QByteArray secret = password.toUtf8();
    const QByteArray label = "Tollivant mail server " + server;
    GError *error = nullptr;
    // An entry with the same attributes is replaced, so storing a new password needs no forget
    // first. The nullptr at the end closes the list of attribute pairs.
    const gboolean kept = secret_password_store_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), nullptr, &error,
        "server", server.constData(), "user", user.constData(), nullptr);
    // Overwrites this function's UTF-8 copy, which must wait until the call above has read it; the
    // caller's password stays as it was.
    secret.fill('\0');
    if (error)
        g_error_free(error);
    return kept;
#else
    Q_UNUSED(settings);
    Q_UNUSED(password);
    return false;
#endif
}

void forget(const MailSettings &settings) {
#ifdef TOLLIVANT_HAVE_LIBSECRET
    if (!available())
        return;
    const QByteArray server = settings.serverText().toUtf8();
    const QByteArray user = settings.user.toUtf8();
    GError *error = nullptr;
    // The result is not looked at: an entry that was not there and a failed removal look the same
    // to the caller.
    secret_password_clear_sync(schema(), nullptr, &error, "server", server.constData(), "user",
                               user.constData(), nullptr);
    if (error)
        g_error_free(error);
#else
    Q_UNUSED(settings);
#endif
}

} // namespace PasswordStore
