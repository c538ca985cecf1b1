/*
 * Splits and converts names as plain text, and builds the file operations on those helpers.
 * Operations first bring a name into file-system form, then split it with myFullPath and look the
 * last part up through findEntryNoCase, so a file is found even when its case differs. Writing
 * goes through QSaveFile and commitWhole, which keep the old target until the new content is
 * complete. Failures come back as false or an empty text.
 */
#include "base/pathprocs.h"

#include "base/ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// Limited to unaccented Latin letters. Testing the index first means that character 0 is known to
// exist.
bool isDriveColon(const QString &name, qsizetype i) {
    return i == 1 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter() &&
           name.at(0).unicode() < 128;
}

bool hasDrive(const QString &name) {
    return name.size() >= 2 && isDriveColon(name, 1);
}

bool hasWildcards(const QString &name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The file-system form of an existing file, matched without regard to case; empty when none.
QString existingFile(const QString &name) {
    const QString path = fileSystemPath(name);
    // The name as given is tried first, which spares listing the folder in the usual case.
    if (QFileInfo(path).isFile())
        return path;
    const QString folder = myFullPath(path);
    const QString found = findEntryNoCase(folder, path.mid(folder.size()));
    return QFileInfo(found).isFile() ? found : QString();
}

} // namespace

bool isSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

bool isAbsoluteName(const QString &name) {
    return (!name.isEmpty() && isSeparator(name.at(0))) || hasDrive(name);
}

QString fileSystemPath(const QString &name) {
    if (QDir::separator() == QLatin1Char('/')) {
        QString path = name;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return path;
    }
    return name;
}

QString withSeparator(const QString &folder) {
    if (folder.isEmpty() || isSeparator(folder.back()))
        return folder;
    return folder + QDir::separator();
}

QString nativeFolder(const QString &folder) {
    QString path = folder;
    path.replace(QLatin1Char('\\'), QDir::separator());
    path.replace(QLatin1Char('/'), QDir::separator());
    return withSeparator(path);
}

// Searches from the end: `C:\a\b.txt` gives `C:\a\`, `C:b.txt` gives `C:`, and `b.txt` gives the
// empty text. Callers take the rest with mid(folder.size()), so both parts always join up to the
// full name.
QString myFullPath(const QString &name) {
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (isSeparator(name.at(i)) || isDriveColon(name, i))
            return name.left(i + 1);
    }
    return {};
}

// For `/a/b/` the search starts at `b` and stops at the separator before it, giving `/a/`. A lone
// `/` has nothing above it and gives the empty text.
QString myPathAbove(const QString &path) {
    for (qsizetype i = path.size() - 2; i >= 0; --i) {
        if (isSeparator(path.at(i)) || isDriveColon(path, i))
            return path.left(i + 1);
    }
    return {};
}

QString myVolName(const QString &name) {
    if (hasDrive(name))
        return name.left(2);
#ifdef Q_OS_WIN
    const QString current = QDir::currentPath();
    if (hasDrive(current))
        return current.left(2);
#endif
    return {};
}

bool myFile(const QString &name) {
    if (name.isEmpty())
        return false;
    const QString path = fileSystemPath(name);
    const QString folder = myFullPath(path);
    const QString pattern = path.mid(folder.size());
    if (pattern.isEmpty())
        return false;
    if (!hasWildcards(pattern)) {
        const QFileInfo info(existingFile(path));
        return info.isFile() && !info.isHidden();
    }
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Without QDir::Hidden the listing leaves hidden files out, matching the check made for plain
    // names.
    return !dir.entryList({pattern}, QDir::Files).isEmpty();
}

bool copyFile(const QString &source, const QString &target) {
    const QString from = existingFile(source);
    const QString to = fileSystemPath(target);
    const QString folder = myPathAbove(to);
    // Comes before the check of the source, so the target's folder is made even when there is
    // nothing to copy.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    if (from.isEmpty() || to.isEmpty())
        return false;

    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        // Leaving without commit() discards the new copy and keeps the old target.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    // A read error can also end the loop, so it is checked before the copy replaces the target.
    if (in.error() != QFileDevice::NoError || !commitWhole(out))
        return false;
    return myFile(target);
}

bool commitWhole(QSaveFile &file) {
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        // After this a later commit() cannot put the incomplete file in place.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeFileAtomically(const QString &path, const QByteArray &content) {
    QSaveFile file(fileSystemPath(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return commitWhole(file);
}

bool browser(Ui &ui, const QString &name) {
    const QString path = existingFile(name);
    if (!name.isEmpty() && !path.isEmpty()) {
        ui.openWithDesktop(path);
    } else {
        ui.message({QStringLiteral("Problem"),
                    QStringLiteral("Unable to locate the web page:") + name, Ui::Buttons::Ok,
                    Ui::Icon::Warning, Ui::Answer::Ok});
    }
    return false;
}

// With the default replacement, `A.B-1` becomes `A_B_1`. A text made up of unsafe characters
// alone, such as `...`, would become `___` and is returned as three spaces instead. An empty text,
// or one already holding nothing but the replacement, comes back unchanged.
QString dosFile(const QString &text, QChar replacement) {
    const auto onlyReplacement = [replacement](const QString &s) {
        return std::all_of(s.begin(), s.end(), [replacement](QChar c) { return c == replacement; });
    };
    if (onlyReplacement(text))
        return text;
    static const QString unsafe = QStringLiteral(" .,\\/|><&?+-");
    QString result = text;
    for (QChar &c : result) {
        if (unsafe.contains(c))
            c = replacement;
    }
    if (onlyReplacement(result))
        return QString(result.size(), QLatin1Char(' '));
    return result;
}

QString findEntryNoCase(const QString &folder, const QString &name) {
    if (name.isEmpty())
        return {};
    const QString prefix = withSeparator(fileSystemPath(folder));
    const QString exact = prefix + name;
    const QFileInfo exactInfo(exact);
    // A dangling link fails exists() but is still an entry of the folder.
    if (exactInfo.exists() || exactInfo.isSymLink())
        return exact;
    const QDir dir(prefix.isEmpty() ? QStringLiteral(".") : prefix);
    // Sorted by name, so the choice does not depend on the file system's order when several
    // entries differ only in case.
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return prefix + entry;
    }
    return {};
}
