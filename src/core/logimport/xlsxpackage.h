#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>

struct zip;

// An .xlsx file as the zip archive of XML parts that it is: a part read whole (the small ones)
// or as a stream (a sheet, which may be large). Every failure gives the reason as the user is
// told it.
class XlsxPackage {
public:
    XlsxPackage() = default;
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage &) = delete;
    XlsxPackage &operator=(const XlsxPackage &) = delete;

    // Opens the archive; false, with the reason, when it is no zip archive or a damaged one.
    bool open(const QString &path, QString *problem);
    bool has(const QString &part) const;
    // The unpacked size of a part; -1 when it is missing or its size is not known.
    qint64 size(const QString &part) const;
    // A part whole; no value when it is missing, larger than `maxBytes` or damaged.
    std::optional<QByteArray> read(const QString &part, qint64 maxBytes, QString *problem) const;
    // A part as a sequential device; none when it is missing. A stream that meets damaged data
    // part of the way through ends there with its errorString() set.
    std::unique_ptr<QIODevice> stream(const QString &part, QString *problem) const;

    // The reason given for a damaged file.
    static QString damagedText();

private:
    zip *m_zip = nullptr;
};
