/*
 * Shows the progress text from a second thread while the working thread calls set and finish. The
 * text and the done flag are shared under one mutex. Without a terminal no thread starts, and set
 * merely stores the text.
 */
#include "cli/progressline.h"

#include "cli/cliout.h"

#include <QElapsedTimer>

#include <chrono>

namespace {
constexpr auto firstShown = std::chrono::milliseconds(1000);
constexpr auto interval = std::chrono::milliseconds(250);
} // namespace

ProgressLine::ProgressLine(bool wanted) {
    if (wanted && CliOut::errorIsTerminal())
        m_thread = std::thread([this] { run(); });
}

ProgressLine::~ProgressLine() {
    finish();
}

void ProgressLine::set(const QString &text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text = text;
}

void ProgressLine::finish() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_done)
            return;
        m_done = true;
    }
    // The lock is released before this point: run needs the mutex to wake and see the flag, so
    // joining while holding it would never end. A second finish, as from the destructor, returns
    // above.
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ProgressLine::run() {
    QElapsedTimer clock;
    clock.start();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_wake.wait_for(lock, firstShown, [this] { return m_done; }))
        return;
    while (!m_done) {
        const QString line = QStringLiteral("\r%1 (%2 s)\x1b[K")
                                 .arg(m_text.isEmpty() ? QStringLiteral("Working") : m_text)
                                 .arg(clock.elapsed() / 1000);
        CliOut::errorRaw(line);
        m_shown = true;
        m_wake.wait_for(lock, interval, [this] { return m_done; });
    }
    if (m_shown)
        CliOut::errorRaw(QStringLiteral("\r\x1b[K"));
}
