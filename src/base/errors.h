#pragma once

#include <QString>
#include <source_location>
#include <stdexcept>

// An unexpected failure. The general error handler shows its number, message, the failing
// statement when known, and the routine and line it was raised in, then ends the program.
class TollivantError : public std::runtime_error {
public:
    TollivantError(int number, const QString &message, const QString &statement = {},
                   std::source_location where = std::source_location::current());

    int number() const { return m_number; }
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    // Routine and line; an empty routine leaves both out of the report.
    QString routine() const { return m_routine; }
    int line() const { return m_line; }
    void setRoutine(const QString &routine, int line);

private:
    int m_number;
    QString m_message;
    QString m_statement;
    QString m_routine;
    int m_line;
};

// A failure of the printing layer to load or to reach the printer: reported with the printer
// message, and the program goes on.
class PrinterError : public TollivantError {
public:
    using TollivantError::TollivantError;
};

// A write refused because another row already holds the same key (also when two workstations
// add the same key at the same moment). Callers show their duplicate message.
class DuplicateKeyError : public TollivantError {
public:
    using TollivantError::TollivantError;
};

// A value that does not fit its field (an amount wider than N(w,d)). Never cut silently.
class FieldOverflowError : public TollivantError {
public:
    using TollivantError::TollivantError;
};

// The connection to the database server of a project went away (the server stopped, the network
// dropped, the session was ended). Nothing of the step that failed was written; what the user
// typed stays on screen to be saved again, and the next step connects anew. Shown as a refusal,
// never as a failure that ends the program.
class ConnectionLostError : public TollivantError {
public:
    using TollivantError::TollivantError;
};
