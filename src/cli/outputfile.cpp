/*
 * Turns a BesideFile that is not ready or cannot be committed into a refusal.
 */
#include "cli/outputfile.h"

#include "cli/clifailure.h"

OutputFile::OutputFile(const QString &target)
    : m_file(target) {
    if (!m_file.isReady())
        Cli::refuse(m_file.problem());
}

void OutputFile::commit() {
    if (!m_file.commit())
        Cli::refuse(m_file.problem());
}
