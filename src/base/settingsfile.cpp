/*
 * Moves the settings between the shared values and a text file in which only a line's position
 * says which value it holds. readIniFile opens the file, has readSettingsLines split and decode
 * it, and assigns the lines by number; updateIniFile has settingsLines lay the values out again
 * and writes them as one block. A value that is added or moved must therefore change in
 * readIniFile and settingsLines alike, and lineCount must cover it.
 */
#include "base/settingsfile.h"

#include "base/pathprocs.h"
#include "base/platformpaths.h"
#include "base/sharedvalues.h"
#include "base/ui.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

constexpr int lineCount = 16;
constexpr int maxLineLength = 255;
// Enough bytes for 255 characters of any encoding; the rest of a longer line is skipped.
constexpr qsizetype maxLineBytes = maxLineLength * 4;
// A settings file is a few hundred bytes; reading stops here on anything that never ends.
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

QString decodeLine(const QByteArray &bytes) {
    // Stateless, since each line is decoded on its own and nothing may be carried over to the
    // next. The bytes E9 74 E9 are not valid UTF-8, so the whole line is read again as Latin-1 and
    // becomes "été".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString line = utf8(bytes);
    if (utf8.hasError())
        line = QString::fromLatin1(bytes);
    if (line.size() > maxLineLength) {
        // Steps back by one when the cut would split a surrogate pair: with a pair in units 255
        // and 256 the line keeps 254 units.
        qsizetype cut = maxLineLength;
        if (line.at(cut - 1).isHighSurrogate())
            --cut;
        line.truncate(cut);
    }
    return line;
}

QString oneLine(QString value) {
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

QStringList readSettingsLines(QIODevice &device) {
    QStringList lines;
    QByteArray current;
    // True while bytes have come in since the last break; it tells an unfinished last line from
    // the end after a break.
    bool pending = false;
    qint64 read = 0;
    char c;
    while (lines.size() < lineCount && read < maxFileBytes && device.getChar(&c)) {
        ++read;
        if (c == '\r' || c == '\n') {
            // An empty line is kept too, because dropping it would shift the values after it.
            lines << decodeLine(current);
            current.clear();
            pending = false;
            char next;
            // Takes the LF of a CR LF along with its CR, so that the pair ends one line and not
            // two.
            if (c == '\r' && device.peek(&next, 1) == 1 && next == '\n')
                device.getChar(&next);
        } else {
            // Bytes past the limit are still read, just not kept, so the next line starts in the
            // right place.
            pending = true;
            if (current.size() < maxLineBytes)
                current.append(c);
        }
    }
    if (pending && lines.size() < lineCount)
        lines << decodeLine(current);
    // A byte-order mark still there after decoding would become part of datalocation.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    return lines;
}

bool readIniFile(SharedValues &values, Ui &ui, const QStringList &installedPrinters) {
    values.datalocation = QStringLiteral("MULTIPLE");
    const QString path = fileSystemPath(values.inifile);
    const QFileInfo info(path);
    // A missing file is no error and gives no message; apart from datalocation the values stay as
    // they were.
    if (path.isEmpty() || !info.exists())
        return false;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        ui.error(QStringLiteral("Unable to create or read CONFIG file"), Ui::Icon::None);
        return false;
    }
    const QStringList lines = readSettingsLines(file);
    // QStringList::value gives an empty string past the end, so line(14) of a thirteen-line file
    // is "".
    const auto line = [&lines](int number) { return lines.value(number - 1); };

    values.datalocation = line(1);
    values.export_path = line(2);
    values.import_path = line(3);
    values.printername = line(4);
    if (installedPrinters.isEmpty())
        values.printername.clear();
    else if (!installedPrinters.contains(values.printername))
        values.printername = QStringLiteral("DEFAULT");
    values.graph_path = line(5);
    values.lastlocation = line(6);
    values.base_path = line(7);
    if (values.base_path.isEmpty())
        values.base_path = projectsFolderFor(values.whereami);
    values.zippath = line(8);
    values.zipexe = line(9);
    if (values.zipexe == QLatin1String("PKZIP25.EXE"))
        values.zipexe = QStringLiteral("ARKVO.EXE");
    values.lastproject = line(10);
    values.smtpprog = line(11);
    values.smtpserver = line(12);
    values.smtpname = line(13);
    values.smtpport = line(14);
    values.smtpsecurity = line(15);
    values.smtpuser = line(16);
    return true;
}

QStringList settingsLines(const SharedValues &values) {
    const QStringList lines = {
        values.multidata ? QStringLiteral("MULTIPLE") : values.datalocation,
        values.export_path,
        values.import_path,
        values.printername,
        values.graph_path,
        values.datalocation,
        values.base_path,
        values.zippath,
        values.zipexe,
        values.lastproject,
        values.smtpprog,
        values.smtpserver,
        values.smtpname,
        values.smtpport,
        values.smtpsecurity,
        values.smtpuser,
    };
    QStringList result;
    for (const QString &l : lines)
        result << oneLine(l);
    return result;
}

bool updateIniFile(const SharedValues &values) {
    const QString path = fileSystemPath(values.inifile);
    if (path.isEmpty())
        return false;
    // The break stands between values only: sixteen values give fifteen breaks, and an empty value
    // still holds its line.
    const QByteArray content = settingsLines(values).join(QStringLiteral("\r\n")).toUtf8();
    return writeFileAtomically(path, content);
}

bool setPrinter(SharedValues &values, Ui &ui) {
    const QString chosen = ui.choosePrinter(values.printername);
    if (!chosen.isEmpty()) {
        values.printername = chosen;
        updateIniFile(values);
    }
    return true;
}
