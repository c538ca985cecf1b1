/*
 * Mails one message per send() call through a curl handle that the object holds from its
 * constructor to its destructor, so libcurl can reuse the open connection for the next message. A
 * call sets the handle's options, lets readMessage() feed the message to libcurl piece by piece,
 * and turns the curl code, the server's reply code and the error text into a Result. The read
 * position, the recipient list and the error buffer belong to a single call, and the list and the
 * buffer are detached from the handle before the call ends. As with any curl easy handle, one
 * object must not be used by two threads at once.
 */
#include "core/reminders/smtpclient.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace {

// The message bytes are borrowed, so the array must outlive the transfer; sent counts the bytes
// already handed over.
struct Upload {
    const QByteArray *data;
    qsizetype sent = 0;
};

// Hands libcurl the next piece, at most size * count bytes. A message of 40000 bytes read with
// room for 16384 goes out as 16384, 16384 and 7232 bytes, and the following call returns 0, which
// libcurl takes as the end of the message.
size_t readMessage(char *buffer, size_t size, size_t count, void *userData) {
    auto *upload = static_cast<Upload *>(userData);
    const qsizetype room = qsizetype(size * count);
    const qsizetype left = upload->data->size() - upload->sent;
    const qsizetype n = left < room ? left : room;
    if (n > 0) {
        std::memcpy(buffer, upload->data->constData() + upload->sent, size_t(n));
        upload->sent += n;
    }
    return size_t(n);
}

// libcurl's global set-up is run by the first client only, however many are made and on whichever
// threads.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Gives the bracketed reply code to append to a sentence, such as " (the server answered 550)", or
// nothing when no reply code is known, so the sentence still reads properly.
QString serverSaid(long code) {
    return code > 0 ? QStringLiteral(" (the server answered %1)").arg(code) : QString();
}

} // namespace

SmtpClient::SmtpClient(const MailSettings &settings, const QString &password)
    : m_settings(settings)
    , m_password(password.toUtf8()) {
    initialiseCurl();
    // This may yield null; the constructor reports nothing, and send() turns it into a Server
    // failure.
    m_curl = curl_easy_init();
}

SmtpClient::~SmtpClient() {
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
    m_password.fill('\0');
}

SmtpClient::Result SmtpClient::send(const QString &from, const QString &to,
                                    const QByteArray &message) {
    Result result;
    auto *curl = static_cast<CURL *>(m_curl);
    if (!curl) {
        result.failure = Failure::Server;
        result.problem = QStringLiteral("The mail library could not be started.");
        return result;
    }
    const QByteArray url = m_settings.url().toUtf8();
    // SMTP's MAIL FROM and RCPT TO commands take the address in angle brackets. These envelope
    // addresses are separate from the headers inside the message.
    const QByteArray mailFrom = '<' + from.toUtf8() + '>';
    const QByteArray rcpt = '<' + to.toUtf8() + '>';
    const QByteArray user = m_settings.user.toUtf8();
    // A time-out of zero or less becomes 30 seconds, as zero would mean libcurl's own default or
    // no limit at all.
    const long timeout = m_settings.timeoutSeconds > 0 ? m_settings.timeoutSeconds : 30;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
    // libcurl keeps a pointer to this list instead of copying it, so it must stay allocated until
    // the transfer is over.
    curl_slist *recipients = curl_slist_append(nullptr, rcpt.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    // Without upload mode libcurl would not send a mail but issue another SMTP command, such as
    // VRFY for the recipient.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    Upload upload{&message};
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // A server that stops in the middle of a step is caught too.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    // With CURLUSESSL_ALL the transfer fails with CURLE_USE_SSL_FAILED when the connection cannot
    // be upgraded, instead of going on unencrypted. Otherwise no upgrade is requested, and the
    // scheme of the URL decides whether the connection is encrypted from the start.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     m_settings.security == MailSecurity::StartTls ? long(CURLUSESSL_ALL)
                                                                   : long(CURLUSESSL_NONE));
    // The peer check verifies the certificate's chain, and the value 2 for the host check requires
    // the certificate to match the server's name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.constData());
    }
    const CURLcode code = curl_easy_perform(curl);
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    // The handle lives on after this call, so it must let go of the list and of the error buffer
    // on the stack before either is gone.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_slist_free_all(recipients);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code == CURLE_OK)
        return result;

    const QString server = m_settings.serverText();
    result.failure = Failure::Server;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        result.problem = QStringLiteral("The mail server %1 was not found.").arg(server);
        break;
    case CURLE_COULDNT_CONNECT:
        result.problem =
            QStringLiteral("Unable to connect to the mail server %1: nothing answers there.")
                .arg(server);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        // The seconds shown are those really applied, so a setting of 0 reads as 30 here.
        result.problem = QStringLiteral("The mail server %1 did not answer within %2 seconds.")
                             .arg(server)
                             .arg(timeout);
        break;
    case CURLE_LOGIN_DENIED:
        result.failure = Failure::LoginRefused;
        result.problem =
            QStringLiteral("The mail server %1 refused the user name or password of %2%3.")
                .arg(server, m_settings.user, serverSaid(response));
        break;
    case CURLE_USE_SSL_FAILED:
        result.problem =
            QStringLiteral("The mail server %1 does not offer STARTTLS; choose another "
                           "security in the mail settings.")
                .arg(server);
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        result.problem = QStringLiteral("The encrypted connection to the mail server %1 could "
                                        "not be made: %2")
                             .arg(server, QString::fromUtf8(errorText));
        break;
    case CURLE_WEIRD_SERVER_REPLY:
        result.problem = QStringLiteral("The mail server %1 refused the connection%2.")
                             .arg(server, serverSaid(response));
        break;
    case CURLE_SEND_ERROR:
        // libcurl reports a refused command as a send error too, and only its error text tells
        // that the recipient was the cause. That concerns this address and not the server, hence
        // Failure::Message.
        if (QByteArray(errorText).contains("RCPT")) {
            result.failure = Failure::Message;
            result.problem = QStringLiteral("The mail server %1 refused the address %2%3.")
                                 .arg(server, to, serverSaid(response));
            break;
        }
        if (response >= 400) {
            result.problem = QStringLiteral("The mail server %1 refused the message%2.")
                                 .arg(server, serverSaid(response));
            break;
        }
        // Without a reply of 400 or more the server refused nothing, so a failed send is reported
        // as a lost connection.
        [[fallthrough]];
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        result.problem =
            QStringLiteral("The mail server %1 closed the connection before the message was "
                           "accepted.")
                .arg(server);
        break;
    default:
        // The error buffer stays empty when libcurl has no details to give; its general text for
        // the code is used then.
        result.problem =
            QStringLiteral("The mail server %1 did not take the message%2: %3")
                .arg(server, serverSaid(response),
                     QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code)));
        break;
    }
    return result;
}
