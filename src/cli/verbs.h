#pragma once

#include <QString>
#include <QStringList>

// The verbs of the command line. Each takes the words after its name and returns the exit
// status; a verb that cannot go on throws Cli::Failure.
namespace Verbs {
int demo(const QStringList &words);
int check(const QStringList &words);
int report(const QStringList &words);
int backup(const QStringList &words);
int restore(const QStringList &words);
int list(const QStringList &words);
int move(const QStringList &words);
int importLog(const QStringList &words);
// `export` (a word C++ keeps for itself).
int exportRegister(const QStringList &words);
int stats(const QStringList &words);
int remind(const QStringList &words);
int calendar(const QStringList &words);
} // namespace Verbs
