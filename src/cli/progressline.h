#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// Progress of long work on standard error: shown only when standard error is a terminal and the
// work has taken more than a second, one line rewritten in place a few times a second with the
// step and the seconds so far, and cleared when the work ends. A thread of its own shows it, so
// that a step that runs long without telling (laying out pages, writing the file) is seen too.
class ProgressLine {
public:
    // `wanted` false: nothing is ever shown (the output itself goes to the terminal).
    explicit ProgressLine(bool wanted = true);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    // What the work does now ("Writing sheets: 120000 of 1000000").
    void set(const QString &text);
    // Clears the line; nothing more is shown.
    void finish();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    QString m_text;
    bool m_done = false;
    bool m_shown = false;
    std::thread m_thread;
};
