/*
 * Joins the program's arguments into one text and reads that text as a single option, which
 * changes the workstation folder or the forced non-working days in the shared values. For example,
 * the words -P, 'C:\My and Data' become "-P 'C:\My Data'", and the folder is then C:\My Data with
 * its separator.
 */
#include "core/app/commandline.h"

#include "base/pathprocs.h"
#include "base/sharedvalues.h"

#include <QDir>

#include <algorithm>
#include <iterator>

namespace {

constexpr int maxWords = 9;

QString valueAfterOption(const QString &text) {
    // Index 2 is just past the dash and the letter; "-I  SAT" gives "SAT", and blanks alone give
    // an empty text.
    qsizetype start = 2;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    return text.mid(start);
}

} // namespace

QString joinCommandLine(const QStringList &words) {
    return words.mid(0, maxWords).join(QLatin1Char(' '));
}

void applyCommandLine(const QString &text, SharedValues &values, const QString &startFolder) {
    // Two characters are needed before the option letter at index 1 can be read.
    if (text.size() < 2 || text.at(0) != QLatin1Char('-'))
        return;
    const QChar option = text.at(1).toUpper();
    QString value = valueAfterOption(text);

    if (option == QLatin1Char('P')) {
        const QChar apostrophe = QLatin1Char('\'');
        if (value.startsWith(apostrophe))
            value.remove(0, 1);
        if (value.endsWith(apostrophe))
            value.chop(1);
        // Tested after the apostrophes are gone, so '' counts as empty and keeps the folder as it
        // was.
        if (value.isEmpty())
            return;
        if (!isAbsoluteName(value))
            value = withSeparator(startFolder) + value;
        values.doclocation = nativeFolder(value);
        values.docdefault = false;
    } else if (option == QLatin1Char('I')) {
        // The prefix is matched in upper case only, and whatever follows it is dropped. The result
        // is 8 characters and 16 blanks, 24 in all.
        if (value.startsWith(QLatin1String("UKSTD")))
            value = QStringLiteral("SAT,SUN,") + QString(16, QLatin1Char(' '));
        values.fixdays = value;
    }
}

void applyArguments(const QStringList &arguments, SharedValues &values) {
    applyCommandLine(joinCommandLine(arguments.mid(1)), values, QDir::currentPath());
}

bool leavesNoWorkingDay(const QString &fixdays) {
    static const char *const days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    // Each name is looked for anywhere in the text, so order and separators do not matter.
    // "SAT,SUN," lacks MON and gives false, as does an empty text.
    return std::all_of(std::begin(days), std::end(days), [&fixdays](const char *day) {
        return fixdays.contains(QLatin1String(day));
    });
}

QString noWorkingDayMessage(const SharedValues &values) {
    return QStringLiteral("The -I option leaves no working day in the week.\n"
                          "Start %1 with at least one working day.")
        .arg(values.systemname);
}
