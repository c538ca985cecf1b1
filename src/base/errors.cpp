/*
 * Carries the failure's details; routine and line start from the source location given at
 * construction, and setRoutine later replaces both together.
 */
#include "base/errors.h"

TollivantError::TollivantError(int number, const QString &message, const QString &statement,
                               std::source_location where)
    : std::runtime_error(message.toStdString())
    , m_number(number)
    , m_message(message)
    , m_statement(statement)
    , m_routine(QString::fromUtf8(where.function_name()))
    , m_line(int(where.line())) {}

void TollivantError::setRoutine(const QString &routine, int line) {
    m_routine = routine;
    m_line = line;
}
