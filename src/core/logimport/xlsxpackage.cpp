/*
 * Wraps a libzip archive handle and gives out its parts, either as bytes or as a device to read
 * from. A successful open() must come before the part methods, since they all pass its handle to
 * libzip. read() is built on stream(), which hands each opened part to a ZipPartDevice. Such a
 * device reads through the same archive handle, so the package must stay alive while the device is
 * in use.
 */
#include "core/logimport/xlsxpackage.h"

#include <QFile>

#include <zip.h>

namespace {

// One part of the archive, decompressed as it is read.
class ZipPartDevice : public QIODevice {
public:
    // Takes ownership of the open part and closes it in the destructor. The device opens itself
    // here, so whoever receives it can read at once.
    explicit ZipPartDevice(zip_file_t *file)
        : m_file(file) {
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~ZipPartDevice() override { zip_fclose(m_file); }
    // The part is unpacked front to back, so QIODevice must neither seek in it nor rely on a size.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        if (m_failed)
            return -1;
        const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (got < 0) {
            // The failure is remembered because QIODevice may first hand over the bytes gathered
            // before it; the next read then still returns -1 instead of going back to libzip.
            m_failed = true;
            setErrorString(XlsxPackage::damagedText());
            return -1;
        }
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file;
    bool m_failed = false;
};

} // namespace

XlsxPackage::~XlsxPackage() {
    // The handle is null when open() was not called or failed. Discarding closes the archive
    // without writing anything back.
    if (m_zip)
        zip_discard(m_zip);
}

QString XlsxPackage::damagedText() {
    return QStringLiteral("The .xlsx file is damaged (it may be incomplete): open it in the "
                          "spreadsheet program and save it again");
}

bool XlsxPackage::open(const QString &path, QString *problem) {
    int code = 0;
    // Without ZIP_CHECKCONS: it refuses the zip64 archives that spreadsheet programs write for
    // large workbooks. Damaged data is still found, by each part's checksum as it is read.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (m_zip)
        return true;
    switch (code) {
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
        *problem = QStringLiteral("The file cannot be read");
        break;
    case ZIP_ER_NOZIP:
        // A zip whose end was cut off has lost its directory and reads as no zip at all.
        *problem = damagedText();
        break;
    default:
        *problem = damagedText();
        break;
    }
    return false;
}

bool XlsxPackage::has(const QString &part) const {
    return zip_name_locate(m_zip, part.toUtf8().constData(), 0) >= 0;
}

qint64 XlsxPackage::size(const QString &part) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // libzip marks in `valid` which fields it filled in, so the size counts only when its bit is
    // set.
    if (zip_stat(m_zip, part.toUtf8().constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return -1;
    return qint64(stat.size);
}

std::optional<QByteArray> XlsxPackage::read(const QString &part, qint64 maxBytes,
                                            QString *problem) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_zip, part.toUtf8().constData(), 0, &stat) != 0) {
        *problem = QStringLiteral("The .xlsx file is damaged: its part %1 is missing").arg(part);
        return std::nullopt;
    }
    // Refused on the size the archive states, before anything is unpacked.
    if ((stat.valid & ZIP_STAT_SIZE) && qint64(stat.size) > maxBytes) {
        *problem = QStringLiteral("The .xlsx file is too large to import: its part %1 holds "
                                  "%2 MB (at most %3 MB can be read)")
                       .arg(part)
                       .arg(qint64(stat.size) / (1024 * 1024))
                       .arg(maxBytes / (1024 * 1024));
        return std::nullopt;
    }
    std::unique_ptr<QIODevice> device = stream(part, problem);
    if (!device)
        return std::nullopt;
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const qint64 got = device->read(buffer, sizeof buffer);
        if (got < 0) {
            *problem = damagedText();
            return std::nullopt;
        }
        if (got == 0)
            break;
        data.append(buffer, got);
        // The stated size may be absent or wrong, so the limit is checked again on the bytes that
        // really arrive; `data` passes it by at most one buffer.
        if (data.size() > maxBytes) {
            *problem = damagedText();
            return std::nullopt;
        }
    }
    return data;
}

std::unique_ptr<QIODevice> XlsxPackage::stream(const QString &part, QString *problem) const {
    zip_file_t *file = zip_fopen(m_zip, part.toUtf8().constData(), 0);
    if (!file) {
        *problem = QStringLiteral("The .xlsx file is damaged: its part %1 is missing").arg(part);
        return nullptr;
    }
    return std::make_unique<ZipPartDevice>(file);
}
