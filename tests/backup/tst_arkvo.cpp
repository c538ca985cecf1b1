// Runs the arkvo archiver as the backup and restore scripts do: one process per command line.

#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <functional>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Outcome of one arkvo process. exitCode stays -1 unless the process ended normally, so a run that
// never started, crashed or timed out cannot match the 0, 1 or 2 that the tests expect; err then
// holds the reason.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// `childSetup` runs in the child process before arkvo starts (limits, another user); `threads`
// is the number of threads arkvo deflates on (0: as many as it chooses).
Run runArkvo(const QStringList &arguments, const QString &workingFolder = QString(),
             const std::function<void()> &childSetup = {}, int threads = 0) {
    // The variable names the folder of the arkvo program and wins over the folder of the test
    // program, which serves when the variable is unset or empty.
    QString bin = qEnvironmentVariable("TOLLIVANT_TESTBIN");
    if (bin.isEmpty())
        bin = QCoreApplication::applicationDirPath();
    QProcess process;
    // An empty folder leaves the child in the working folder of the test itself.
    process.setWorkingDirectory(workingFolder);
    if (threads > 0) {
        // setProcessEnvironment replaces the whole environment, so the one variable is added to a
        // copy of the test's own. With `threads` 0 the child simply inherits what the test has.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ARKVO_THREADS"), QString::number(threads));
        process.setProcessEnvironment(environment);
    }
#ifdef Q_OS_UNIX
    // The modifier runs between fork and exec, where little beyond plain system calls is
    // permitted. Both setups in this file keep to such calls.
    if (childSetup)
        process.setChildProcessModifier(childSetup);
#endif
    // The arguments go over as a list with no shell between, so blanks, quotes and dollar signs in
    // file names reach arkvo unchanged.
    process.start(bin + "/arkvo", arguments);
    Run run;
    // waitForFinished also returns false when the program could not be started. The start of this
    // text is what failedBackupKeepsOldArchive looks for to tell "could not run" from "ran and
    // refused".
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        run.err = "arkvo did not run: " + process.errorString();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// One entry for makeZip. A name ending in "/" becomes a folder and its data and method are
// ignored. The name is kept as bytes and goes to libzip as it stands, backslashes and ".."
// included.
struct ZipEntry {
    QByteArray name;
    QByteArray data;
    zip_int32_t method = ZIP_CM_STORE;
};

// Builds an archive with libzip directly, so that any entry name can be put in.
bool makeZip(const QString &path, const QList<ZipEntry> &entries) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    int code = 0;
    // ZIP_TRUNCATE begins with an empty archive even when the file exists already.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return false;
    for (const ZipEntry &entry : entries) {
        zip_int64_t index = -1;
        if (entry.name.endsWith('/')) {
            index = zip_dir_add(zip, entry.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The last argument 0 leaves the buffer with the caller: libzip neither copies nor
            // frees it and reads it only in zip_close. `entries` must therefore stay alive and
            // unchanged until then, which the reference parameter ensures.
            zip_source_t *source =
                zip_source_buffer(zip, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
            index = zip_file_add(zip, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index >= 0)
                zip_set_file_compression(zip, zip_uint64_t(index), entry.method, 0);
        }
        if (index < 0) {
            // Drops everything added so far without writing a file.
            zip_discard(zip);
            return false;
        }
    }
    // Here the data is really read, compressed and written, so most failures show up only in this
    // result; the calls above merely queue the entries.
    return zip_close(zip) == 0;
}

// What the central directory says of one entry: `size` is the length before compression, and
// folder names keep their closing "/".
struct ZipInfo {
    QString name;
    zip_uint16_t method = 0;
    zip_uint64_t size = 0;
};

// Lists the entries in archive order. An archive that cannot be opened or fails libzip's
// consistency check gives an empty list, so a caller that expects certain names fails on it.
QList<ZipInfo> zipEntries(const QString &path) {
    QList<ZipInfo> result;
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip)
        return result;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) == 0)
            result.append({QString::fromUtf8(stat.name), stat.comp_method, stat.size});
    }
    // Nothing was changed, so discarding just closes the archive and frees it.
    zip_discard(zip);
    return result;
}

// Sorted by character code, which makes comparisons independent of the archive order. Capitals
// come before small letters: "QUERIES.DBF", "sub/", "sub/LOCKED.DCT.txt".
QStringList zipNames(const QString &path) {
    QStringList names;
    for (const ZipInfo &info : zipEntries(path))
        names.append(info.name);
    names.sort();
    return names;
}

#ifdef Q_OS_UNIX
// The exit status of a child that could not give up the rights of root.
constexpr int noOtherUser = 125;

// Runs arkvo without the rights of root, who can read any file whatever its permissions.
void asOrdinaryUser() {
    // Without root's rights there is nothing to give up, and setgroups would fail.
    if (::geteuid() != 0)
        return;
    // The order matters: once setuid has succeeded the process may no longer change its groups, so
    // the user goes last. On failure _exit leaves the forked child at once, without the exit
    // handlers it inherited from the test, and the code reaches runArkvo as arkvo's exit code.
    const gid_t nogroup = 65534;
    if (::setgroups(1, &nogroup) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(noOtherUser);
}

// Files larger than `bytes` cannot be written: a write past it fails as on a full disc.
std::function<void()> fileSizeLimit(rlim_t bytes) {
    // `bytes` is captured by value because the function runs long after this call has returned.
    // SIGXFSZ would kill the process at the limit; ignored, which lasts through exec, it lets the
    // write fail with an error that arkvo has to handle.
    return [bytes] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are the same, so an ordinary child cannot raise it again.
        const struct rlimit limit = {bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
}
#endif

// Appends the lowest `bytes` bytes of the value, least significant first, as zip headers store
// numbers: 1000 in 4 bytes becomes e8 03 00 00. Higher bytes are dropped.
void putLittleEndian(QByteArray &data, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        data.append(char((value >> (8 * i)) & 0xff));
}

// A one-entry zip archive in ZIP64 form whose entry declares `declared` bytes, far more than
// its deflated data gives.
QByteArray zip64Archive(const QByteArray &name, quint64 declared) {
    // Raw deflate data: qCompress adds a length, a zlib header and a checksum around it.
    const QByteArray zlib = qCompress(QByteArray(1000, 'x')).mid(4);
    // Of the 6 bytes taken off, 2 are the zlib header in front and 4 the checksum behind; the
    // length qCompress puts first went with mid(4) above.
    const QByteArray deflated = zlib.mid(2, zlib.size() - 6);
    // The local and the central header share most of their fields in the same order, so one
    // function builds both; the central one has an extra version in front and five more fields
    // before the name.
    const auto header = [&](bool central) {
        QByteArray h;
        putLittleEndian(h, central ? 0x02014b50 : 0x04034b50, 4);
        if (central)
            putLittleEndian(h, 45, 2); // made by
        putLittleEndian(h, 45, 2);     // needed: ZIP64
        putLittleEndian(h, 0, 2);      // flags
        putLittleEndian(h, 8, 2);      // deflate
        putLittleEndian(h, 0, 2);      // time
        putLittleEndian(h, 0x21, 2);   // date: 1980-01-01
        // The checksum field, filled with a fixed value that is not computed from the data. The
        // test using this archive expects a refusal over the free space, not over the content.
        putLittleEndian(h, 0x12345678, 4);
        // All ones in a 32-bit size field sends the reader to the ZIP64 extra field for the true
        // value. This one is the compressed size, the next the uncompressed.
        putLittleEndian(h, 0xffffffff, 4); // sizes in the ZIP64 field
        putLittleEndian(h, 0xffffffff, 4);
        putLittleEndian(h, quint64(name.size()), 2);
        putLittleEndian(h, 20, 2); // extra field length
        if (central) {
            putLittleEndian(h, 0, 2); // comment
            putLittleEndian(h, 0, 2); // disk
            putLittleEndian(h, 0, 2); // internal attributes
            putLittleEndian(h, 0, 4); // external attributes
            // The only local header stands at the very start of the archive.
            putLittleEndian(h, 0, 4); // offset of the local header
        }
        h += name;
        // The ZIP64 extra field: id 1, then the length of its content, two sizes of 8 bytes. With
        // these 4 bytes in front that makes the 20 announced above. The uncompressed size comes
        // first here, the reverse of the 32-bit fields.
        putLittleEndian(h, 0x0001, 2);
        putLittleEndian(h, 16, 2);
        putLittleEndian(h, declared, 8);
        putLittleEndian(h, quint64(deflated.size()), 8);
        return h;
    };
    QByteArray zip = header(false) + deflated;
    // Taken before the directory is appended, because the end record must give the offset at which
    // the directory begins.
    const qsizetype directoryAt = zip.size();
    const QByteArray directory = header(true);
    zip += directory;
    // The end record in its plain form: only the entry's sizes are beyond 32 bits, while the
    // count, length and offset of the directory fit. The 4 zero bytes after the signature are two
    // disk numbers of 2 bytes each.
    putLittleEndian(zip, 0x06054b50, 4);
    putLittleEndian(zip, 0, 4);
    // The number of entries on this disk, then in the whole archive.
    putLittleEndian(zip, 1, 2);
    putLittleEndian(zip, 1, 2);
    putLittleEndian(zip, quint64(directory.size()), 4);
    putLittleEndian(zip, quint64(directoryAt), 4);
    putLittleEndian(zip, 0, 2);
    return zip;
}

// Runs another zip reader's test of every entry; false with its output when it refuses the
// archive, nothing when the reader is not installed.
std::optional<QString> otherReaderRefuses(const QString &program, const QStringList &arguments) {
    // Looked up first, so that a program that is not installed gives nothing instead of counting
    // as a refusal.
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess process;
    // Readers differ in the stream they complain on; merging them puts the message into the result
    // either way.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return program + " did not finish";
    if (process.exitCode() != 0)
        return QString::fromUtf8(process.readAll());
    // An empty text means that the reader accepted the archive.
    return QString();
}

// Data that deflate shrinks, but not to nothing: lines of a register with changing numbers.
QByteArray registerLines(qsizetype bytes) {
    // The same length gives the same bytes each time, which the comparison of whole archives
    // relies on. Lines start "TQ0", "TQ7919", "TQ15838"; the 14th has wrapped around to "TQ2947".
    QByteArray data;
    // The loop may pass the wanted length by less than one line, at most 32 bytes, so the spare
    // room avoids a reallocation.
    data.reserve(bytes + 64);
    for (int i = 0; data.size() < bytes; ++i)
        data += "TQ" + QByteArray::number(i * 7919 % 100000) + " concrete slab level " +
                QByteArray::number(i % 37) + "\r\n";
    // Cuts to the exact length, in the middle of a line if need be; the tests of block edges
    // depend on it.
    data.truncate(bytes);
    return data;
}

// Bytes that deflate cannot shrink, from a xorshift generator with a fixed start value, so each
// run has the same data. The start value must not be 0, or the generator would give zeros for
// ever.
QByteArray noise(qsizetype bytes) {
    // The loop below writes each byte, so filling the array first would be wasted.
    QByteArray data(bytes, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Only the top 8 of the 32 bits are used for each byte.
        c = char(x >> 24);
    }
    return data;
}

// The reverse of putLittleEndian for up to 4 bytes: it starts at the highest byte and shifts, so
// 0b 00 gives 11. The whole range must lie inside `data`.
quint32 le(const QByteArray &data, qsizetype at, int bytes) {
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(data.at(at + i));
    return value;
}

} // namespace

// Tests arkvo from outside, by exit code, output and the files it leaves. Each test works in
// temporary folders of its own; a slot ending in _data supplies the rows for the test of the same
// name, which then runs once per row.
class TestArkvo : public QObject {
    Q_OBJECT

private slots:
    void roundTripKeepsTreeAndNames();
    void filesOfManyBlocksRoundTrip();
    void archiveIsTheSameOnAnyNumberOfThreads();
    void fileOfMoreThanFourGigabytesUsesZip64();
    void extractionOverwritesExistingFiles();
    void backupLeavesOutArchiveAndLockFiles();
    void failedBackupKeepsOldArchive_data();
    void failedBackupKeepsOldArchive();
    void symbolicLinksAreLeftOut();
    void badCommandLineShowsUsage_data();
    void badCommandLineShowsUsage();
    void unsafeEntryIsRefusedBeforeWriting_data();
    void unsafeEntryIsRefusedBeforeWriting();
    void entryThroughLinkedFolderIsRefused();
    void damagedArchiveIsRefused_data();
    void damagedArchiveIsRefused();
    void entryLargerThanItsRoomIsRefused_data();
    void entryLargerThanItsRoomIsRefused();
    void firstWriteErrorStopsTheExtraction();

private:
    // A folder that no extraction may reach. It is shared by the tests that try to get there and
    // must stay empty, since they check it for files after each run. It exists before the first
    // _data function asks for its path.
    QTemporaryDir m_outside;
};

void TestArkvo::roundTripKeepsTreeAndNames() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString source = tmp.filePath("Data Folder ü");
    QByteArray binary;
    // Each run of 256 bytes holds every byte value once, because 7 and 256 have no common factor,
    // and i / 256 shifts the next run by one: byte 0 is 0, byte 1 is 7, byte 256 is 1. Zero bytes
    // and line ends are thus among the data.
    for (int i = 0; i < 70000; ++i)
        binary.append(char((i * 7 + i / 256) % 256));
    QVERIFY(writeFile(source + "/QUERIES.DBF", "query register\r\n"));
    QVERIFY(writeFile(source + "/empty.txt", QByteArray()));
    QVERIFY(writeFile(source + "/binary.fpt", binary));
    QVERIFY(writeFile(source + "/sub folder/with blank.txt", "blank"));
    QVERIFY(writeFile(source + "/sub folder/deeper/$HOME 'single' \"double\".txt", "quotes"));
    QVERIFY(writeFile(source + "/Größe/Ünïcødé ñ.txt", "non-ascii"));
    // No file lies in these folders, so they come back only if folders get entries of their own.
    QVERIFY(QDir(source).mkpath("empty folder/nested empty"));

    // The archive name too has blanks, quotes, a dollar sign, brackets and letters beyond ASCII.
    const QString archive = tmp.filePath("Bäck up $1 'x' (Tollivant).ZIP");
    const Run written = runArkvo({"-a", archive, source});
    QCOMPARE(written.exitCode, 0);
    // Success is reported on standard output alone; standard error must stay empty.
    QVERIFY2(written.out.startsWith("arkvo: "), qPrintable(written.out));
    QVERIFY(written.err.isEmpty());

    const QList<ZipInfo> entries = zipEntries(archive);
    QStringList names;
    for (const ZipInfo &info : entries) {
        names.append(info.name);
        if (info.name == "binary.fpt")
            QCOMPARE(info.method, zip_uint16_t(ZIP_CM_DEFLATE));
    }
    // Entry names are relative to the packed folder, without its own name, and use "/"; folders
    // end in it.
    QVERIFY2(names.contains("sub folder/deeper/$HOME 'single' \"double\".txt"),
             qPrintable(names.join('|')));
    QVERIFY(names.contains("empty folder/nested empty/"));
    QVERIFY(names.contains("Größe/Ünïcødé ñ.txt"));

    // Neither this folder nor its parent exists yet, so the extraction has to create both.
    const QString target = tmp.filePath("restored $x 'q' é/inner");
    const Run extracted = runArkvo({"-e", "-p", archive, target});
    QCOMPARE(extracted.exitCode, 0);
    QVERIFY2(extracted.err.isEmpty(), qPrintable(extracted.err));
    // Compares the whole trees, so a missing, extra or altered file fails as well as a lost empty
    // folder.
    QCOMPARE(folderContent(target), folderContent(source));
}

// Files are deflated in blocks of 128 KiB on several threads: sizes around the block edges,
// data that does not shrink, and an empty file, checked by arkvo and by two other readers.
void TestArkvo::filesOfManyBlocksRoundTrip() {
    // Has to agree with arkvo's own block size, or the sizes below no longer fall on its block
    // edges.
    constexpr qsizetype block = 128 * 1024;
    QTemporaryDir tmp;
    const QString source = tmp.filePath("data");
    // The first file takes ten blocks, the last of them only partly filled. Exact multiples show
    // whether an empty or missing last block is handled, and one byte more gives a last block of a
    // single byte.
    const QMap<QString, QByteArray> files{
        {"Tollivant.DBC", registerLines(9 * block + 12345)},
        {"two blocks.fpt", registerLines(2 * block)},
        {"one block.fpt", registerLines(block)},
        {"one block and a byte.fpt", registerLines(block + 1)},
        {"Attachments/scan.pdf", noise(3 * block + 7)},
        {"Attachments/small.pdf", noise(5000)},
        {"IssueLists/empty.DOC", QByteArray()},
        {"IssueLists/TQ00001.DOC", "{\\rtf1 short}"},
    };
    for (auto it = files.begin(); it != files.end(); ++it)
        QVERIFY(writeFile(source + '/' + it.key(), it.value()));

    const QString archive = tmp.filePath("P1(Tollivant).ZIP");
    // A fixed four threads, so that several are asked for even on a machine with one processor.
    const Run written = runArkvo({"-a", archive, source}, {}, {}, 4);
    QCOMPARE(written.exitCode, 0);
    QVERIFY2(written.err.isEmpty(), qPrintable(written.err));
    for (const ZipInfo &info : zipEntries(archive)) {
        // Folder entries such as "Attachments/" have no counterpart in `files`.
        if (info.name.endsWith('/'))
            continue;
        QVERIFY2(files.contains(info.name), qPrintable(info.name));
        QCOMPARE(info.size, zip_uint64_t(files.value(info.name).size()));
        // Checked only for data that is known to shrink; how noise or an empty file is stored is
        // left to arkvo.
        if (info.name == "Tollivant.DBC")
            QCOMPARE(info.method, zip_uint16_t(ZIP_CM_DEFLATE));
    }

    int readers = 0;
    for (const auto &[program, arguments] :
         {std::pair<QString, QStringList>{"unzip", {"-tq", archive}},
          {"python3", {"-m", "zipfile", "-t", archive}}}) {
        const std::optional<QString> refused = otherReaderRefuses(program, arguments);
        // This reader is not installed, which is no failure; `readers` counts those that did judge
        // the archive.
        if (!refused)
            continue;
        ++readers;
        QVERIFY2(refused->isEmpty(), qPrintable(program + ": " + *refused));
    }

    const QString target = tmp.filePath("restored");
    const Run extracted = runArkvo({"-e", "-p", archive, target});
    QCOMPARE(extracted.exitCode, 0);
    QCOMPARE(folderContent(target), folderContent(source));
    // Comes last so that arkvo's own round trip is checked in any case and only the second opinion
    // is reported as skipped.
    if (readers == 0)
        QSKIP("neither unzip nor python3 is installed to read the archive too");
}

// The same folder gives the same bytes again, and on one thread as on several.
void TestArkvo::archiveIsTheSameOnAnyNumberOfThreads() {
    QTemporaryDir tmp;
    const QString source = tmp.filePath("data");
    QVERIFY(writeFile(source + "/Tollivant.DBC", registerLines(700 * 1024)));
    QVERIFY(writeFile(source + "/Attachments/scan.pdf", noise(300 * 1024)));
    // Forty files of 1000 to 39883 bytes, all shorter than a block, beside two files of several
    // blocks: results can become ready in another order than the files are in.
    for (int i = 0; i < 40; ++i)
        QVERIFY(writeFile(source + QStringLiteral("/IssueLists/TQ%1.DOC").arg(i, 5, 10, QChar('0')),
                          registerLines(1000 + i * 997)));
    QVERIFY(QDir(source).mkpath("DistLists"));

    QByteArray first;
    // The second 3 repeats the first run, overwriting its archive, and shows that nothing such as
    // the current time gets in; 1 and 8 then vary the number of threads.
    for (const int threads : {3, 3, 1, 8}) {
        const QString archive = tmp.filePath(QStringLiteral("p%1.zip").arg(threads));
        QCOMPARE(runArkvo({"-a", archive, source}, {}, {}, threads).exitCode, 0);
        const QByteArray bytes = readFile(archive);
        // The first archive becomes the measure for all later ones.
        if (first.isEmpty())
            first = bytes;
        QVERIFY2(bytes == first, qPrintable(QStringLiteral("%1 threads").arg(threads)));
    }
}

// A database of more than 4 GiB (a file without data, so that it costs no disc) needs the
// ZIP64 sizes in its headers; libzip checks the local header against the central directory.
void TestArkvo::fileOfMoreThanFourGigabytesUsesZip64() {
    // 4294968296 bytes, 1000 more than 32 bits can count. The cast has to come before the shift,
    // which would overflow an int.
    constexpr qint64 size = (qint64(1) << 32) + 1000;
    QTemporaryDir tmp;
    const QString source = tmp.filePath("data");
    QVERIFY(writeFile(source + "/z.txt", "after the large file"));
    QFile huge(source + "/Tollivant.DBC");
    // Growing the file by resize leaves a hole that reads as zeros and takes no blocks where the
    // file system supports it.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(size));
    huge.close();

    const QString archive = tmp.filePath("p.zip");
    const Run run = runArkvo({"-a", archive, source});
    QCOMPARE(run.exitCode, 0);
    // Less than 1 percent of the size, some 43 MB, which zeros reach only when they are deflated.
    QVERIFY(QFileInfo(archive).size() < size / 100);
    const QList<ZipInfo> entries = zipEntries(archive);
    // The order counts here: the small file follows the large one, so a reader finds it only if
    // the large entry was written with the right length.
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).name, QStringLiteral("Tollivant.DBC"));
    QCOMPARE(entries.at(0).size, zip_uint64_t(size));
    QCOMPARE(entries.at(1).name, QStringLiteral("z.txt"));

    if (QStandardPaths::findExecutable("python3").isEmpty())
        QSKIP("python3 is not installed to read the archive too");
    // Python reads just the first MiB of the large file, which spares inflating 4 GiB, but the
    // small file in full. A failed assert ends it with an exit code other than 0, and
    // otherReaderRefuses then returns the traceback.
    const QString check =
        QStringLiteral("import sys, zipfile\n"
                       "z = zipfile.ZipFile(sys.argv[1])\n"
                       "assert z.getinfo('Tollivant.DBC').file_size == %1\n"
                       "assert z.open('Tollivant.DBC').read(1 << 20) == bytes(1 << 20)\n"
                       "assert z.read('z.txt') == b'after the large file'\n")
            .arg(size);
    const std::optional<QString> refused = otherReaderRefuses("python3", {"-c", check, archive});
    // Python was found above, so a missing result would be a failure here, not a reason to skip.
    QVERIFY2(refused && refused->isEmpty(), qPrintable(refused.value_or(QString())));
}

void TestArkvo::extractionOverwritesExistingFiles() {
    QTemporaryDir tmp;
    const QString archive = tmp.filePath("p.zip");
    QVERIFY(makeZip(archive, {{"QUERIES.DBF", "new register"}, {"sub/memo.fpt", "new memo"}}));
    const QString target = tmp.filePath("data");
    // Longer than its replacement, so that writing over it without cutting it off would leave a
    // tail of the old text.
    QVERIFY(writeFile(target + "/QUERIES.DBF", "old register, longer than the new one"));
    QVERIFY(writeFile(target + "/sub/memo.fpt", "old memo"));
    QVERIFY(writeFile(target + "/other.txt", "untouched"));

    const Run run = runArkvo({"-e", "-p", archive, target});
    QCOMPARE(run.exitCode, 0);
    // A file the archive does not mention has to survive: extraction adds to the folder and does
    // not empty it.
    const QMap<QString, QByteArray> expected{{"QUERIES.DBF", "new register"},
                                             {"other.txt", "untouched"},
                                             {"sub", "<folder>"},
                                             {"sub/memo.fpt", "new memo"}};
    QCOMPARE(folderContent(target), expected);
}

void TestArkvo::backupLeavesOutArchiveAndLockFiles() {
    QTemporaryDir tmp;
    const QString data = tmp.filePath("data");
    QVERIFY(writeFile(data + "/QUERIES.DBF", "register"));
    // Lock files are known by name in either case and at any depth, others by their ending.
    // "LOCKED.DCT.txt" below merely begins like one and must be packed.
    QVERIFY(writeFile(data + "/LOCKED.DCT", "lock"));
    QVERIFY(writeFile(data + "/sub/Locked.dct", "lock"));
    QVERIFY(writeFile(data + "/Tollivant.DBC.presence", "lock"));
    QVERIFY(writeFile(data + "/QUERIES.LCK", "lock"));
    QVERIFY(writeFile(data + "/sub/LOCKED.DCT.txt", "not a lock"));
    // The archive lies in the very folder being packed, so arkvo meets both it and its own
    // unfinished output there.
    const QString archive = data + "/P1(Tollivant).zip";

    // The second run finds the first archive in the folder and must neither pack nor keep it.
    for (int round = 0; round < 2; ++round) {
        const Run run = runArkvo({"-a", archive, data});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(zipNames(archive), QStringList({"QUERIES.DBF", "sub/", "sub/LOCKED.DCT.txt"}));
    }
    // Hidden files are listed too, so a temporary file with a leading dot would also be found.
    const QStringList files = QDir(data).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.filter(".tmp").size(), 0);
}

void TestArkvo::failedBackupKeepsOldArchive_data() {
    QTest::addColumn<QString>("problem");
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("folder is a file") << "file";
#ifdef Q_OS_LINUX
    // Only where permissions can really stop the child from reading; the test takes root's rights
    // from it for this row.
    QTest::newRow("unreadable file") << "unreadable";
#endif
}

void TestArkvo::failedBackupKeepsOldArchive() {
    QFETCH(QString, problem);
    QTemporaryDir tmp;
    const QString backups = tmp.filePath("backups");
    const QString archive = backups + "/P1(Tollivant).ZIP";
    QVERIFY(makeZip(archive, {{"QUERIES.DBF", "last good backup"}}));
    // The old archive is later compared byte for byte, so even a rewrite with the same entries
    // would fail.
    const QByteArray good = readFile(archive);

    // For the row "missing" nothing is ever created at this path.
    QString data = tmp.filePath("data");
    std::function<void()> childSetup;
    if (problem == "file") {
        QVERIFY(writeFile(data, "a file"));
    } else if (problem == "unreadable") {
        QVERIFY(writeFile(data + "/QUERIES.DBF", "register"));
        // Reading this file fails half way through the backup.
        QVERIFY(writeFile(data + "/broken.fpt", "cannot be read"));
        QVERIFY(QFile::setPermissions(data + "/broken.fpt", {}));
#ifdef Q_OS_UNIX
        // A temporary folder is open to its owner only. The child runs as another user and must be
        // able to enter these folders and write to `backups`, or the backup would fail for that
        // reason and not because of the unreadable file.
        const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                              QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString &folder : {tmp.path(), backups, data})
            QVERIFY(QFile::setPermissions(folder, everyone));
        childSetup = asOrdinaryUser;
#endif
    }

    const Run run = runArkvo({"-a", archive, data}, {}, childSetup);
#ifdef Q_OS_UNIX
    // An ordinary user cannot start arkvo when a folder above it is closed to others (/root).
    if (run.exitCode == noOtherUser || (childSetup && run.err.startsWith("arkvo did not run")))
        QSKIP("arkvo cannot run as an ordinary user here");
#endif
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("arkvo: "), qPrintable(run.err));
    QCOMPARE(readFile(archive), good);
    // The old archive must be the only file left, with no half-written one beside it, hidden or
    // not.
    QCOMPARE(QDir(backups).entryList(QDir::Files | QDir::Hidden), QStringList{"P1(Tollivant).ZIP"});
}

void TestArkvo::symbolicLinksAreLeftOut() {
    QTemporaryDir tmp;
    QTemporaryDir elsewhere;
    const QString data = tmp.filePath("data");
    QVERIFY(writeFile(data + "/QUERIES.DBF", "register"));
    QVERIFY(writeFile(data + "/sub/memo.fpt", "memo"));
    QVERIFY(writeFile(elsewhere.filePath("secret.txt"), "not for the backup"));
    // Links to a system file, to a file elsewhere, to a file of the same data, to a folder and to
    // nothing: where a link leads makes no difference.
    const QStringList links = {"passwd", "secret.txt", "sub/inside.DBF", "outside", "dangling"};
    QVERIFY(QFile::link("/etc/passwd", data + "/passwd"));
    QVERIFY(QFile::link(elsewhere.filePath("secret.txt"), data + "/secret.txt"));
    QVERIFY(QFile::link(data + "/QUERIES.DBF", data + "/sub/inside.DBF"));
    QVERIFY(QFile::link(elsewhere.path(), data + "/outside"));
    QVERIFY(QFile::link(tmp.filePath("gone"), data + "/dangling"));

    const QString archive = tmp.filePath("p.zip");
    const Run run = runArkvo({"-a", archive, data});
    // A link left out is only reported on standard error; the backup still counts as a success.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(zipNames(archive), QStringList({"QUERIES.DBF", "sub/", "sub/memo.fpt"}));
    for (const QString &link : links)
        QVERIFY2(run.err.contains(link + "\" is left out (a symbolic link)"), qPrintable(run.err));

    const QString target = tmp.filePath("restored");
    QCOMPARE(runArkvo({"-e", "-p", archive, target}).exitCode, 0);
    const QMap<QString, QByteArray> expected{
        {"QUERIES.DBF", "register"}, {"sub", "<folder>"}, {"sub/memo.fpt", "memo"}};
    QCOMPARE(folderContent(target), expected);
}

void TestArkvo::badCommandLineShowsUsage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("unknown option") << QStringList{"-x", "a.zip", "dir"};
    QTest::newRow("add without folder") << QStringList{"-a", "a.zip"};
    QTest::newRow("add with extra operand") << QStringList{"-a", "a.zip", "dir", "more"};
    QTest::newRow("extract without -p") << QStringList{"-e", "a.zip", "dir"};
    QTest::newRow("extract without folder") << QStringList{"-e", "-p", "a.zip"};
    QTest::newRow("extract with extra operand") << QStringList{"-e", "-p", "a.zip", "d", "e"};
    // The order of the options is fixed: "-e" has to come before "-p".
    QTest::newRow("options swapped") << QStringList{"-p", "-e", "a.zip", "dir"};
}

void TestArkvo::badCommandLineShowsUsage() {
    QFETCH(QStringList, arguments);
    QTemporaryDir tmp;
    // Relative names such as "a.zip" would be created in this folder, which has to be empty
    // afterwards.
    const Run run = runArkvo(arguments, tmp.path());
    // 2 stands for a wrong command line, while a backup or extraction that fails gives 1.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("usage: arkvo -a ARCHIVE FOLDER"), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
}

// Names that would leave the target folder or replace it. Backslashes and drive letters must be
// refused on every platform, also where they are ordinary characters in a file name.
void TestArkvo::unsafeEntryIsRefusedBeforeWriting_data() {
    QTest::addColumn<QByteArray>("name");
    const QByteArray outside = QFile::encodeName(m_outside.path());
    QTest::newRow("parent") << QByteArray("../evil.txt");
    QTest::newRow("parent after folder") << QByteArray("sub/../../evil.txt");
    QTest::newRow("parent of folder entry") << QByteArray("../evil/");
    // A real, writable folder, so that an extraction that followed the name would succeed and
    // leave a file to be found.
    QTest::newRow("absolute") << outside + "/evil.txt";
    QTest::newRow("drive letter") << QByteArray("C:/evil.txt");
    QTest::newRow("drive relative") << QByteArray("c:evil.txt");
    QTest::newRow("backslash absolute") << QByteArray("\\evil.txt");
    QTest::newRow("backslash parent") << QByteArray("sub\\..\\..\\evil.txt");
    QTest::newRow("network path") << QByteArray("//server/share/evil.txt");
    QTest::newRow("folder itself as file") << QByteArray("sub/..");
}

void TestArkvo::unsafeEntryIsRefusedBeforeWriting() {
    QFETCH(QByteArray, name);
    QTemporaryDir tmp;
    const QString archive = tmp.filePath("evil.zip");
    // The bad entry stands between good ones: a single such name must stop the whole archive, even
    // the entries in front of it.
    QVERIFY(makeZip(archive,
                    {{"good.txt", "fine"}, {"sub/", {}}, {name, "evil"}, {"last.txt", "fine"}}));
    // None of these three folders exists. "../evil.txt" would land in a/b, still inside the
    // temporary folder, where the checks below would see it.
    const QString target = tmp.filePath("a/b/data");

    const Run run = runArkvo({"-e", "-p", archive, target});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("arkvo: ") && run.err.contains(QString::fromUtf8(name)),
             qPrintable(run.err));
    // Not even the target folder may have been created, so the names are all checked before the
    // first write.
    QVERIFY(!QFileInfo::exists(tmp.filePath("a")));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"evil.zip"});
    QCOMPARE(QDir(m_outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
}

void TestArkvo::entryThroughLinkedFolderIsRefused() {
    QTemporaryDir tmp;
    const QString target = tmp.filePath("data");
    QVERIFY(QDir().mkpath(target));
    // The entry name itself is harmless; only the link already in the target folder leads it
    // outside, so the check has to look at the disk as well as at the name.
    QVERIFY(QFile::link(m_outside.path(), target + "/elsewhere"));
    const QString archive = tmp.filePath("p.zip");
    QVERIFY(makeZip(archive, {{"good.txt", "fine"}, {"elsewhere/evil.txt", "evil"}}));

    const Run run = runArkvo({"-e", "-p", archive, target});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("elsewhere/evil.txt"), qPrintable(run.err));
    // "good.txt" comes first in the archive and still must not appear.
    QVERIFY(!QFileInfo::exists(target + "/good.txt"));
    QCOMPARE(QDir(m_outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
}

void TestArkvo::damagedArchiveIsRefused_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("central directory overwritten") << "directory";
    QTest::newRow("stored data changed") << "stored";
    QTest::newRow("deflated data changed") << "deflated";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("not a zip") << "text";
    QTest::newRow("missing") << "missing";
}

void TestArkvo::damagedArchiveIsRefused() {
    QFETCH(QString, damage);
    QTemporaryDir tmp;
    const QString archive = tmp.filePath("P1(Tollivant).ZIP");
    QByteArray payload;
    for (int i = 0; i < 4000; ++i)
        payload += "line " + QByteArray::number(i) + " of the register\n";
    // With stored data only the checksum can reveal a changed byte; with deflated data inflating
    // may fail already.
    const zip_int32_t method = damage == "stored" ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    QVERIFY(makeZip(archive, {{"first.txt", "intact"}, {"QUERIES.DBF", payload, method}}));

    QByteArray bytes = readFile(archive);
    if (damage == "truncated") {
        // The central directory stands at the end of an archive and is small beside this payload,
        // so losing the last third removes it entirely.
        bytes.truncate(bytes.size() * 2 / 3);
    } else if (damage == "directory") {
        // Wiping the signature of the first directory entry leaves the end record pointing at
        // something that is no directory.
        const qsizetype at = bytes.indexOf("PK\x01\x02");
        QVERIFY(at > 0);
        bytes.replace(at, 4, "XXXX");
    } else if (damage == "stored" || damage == "deflated") {
        // The second local header starts right after the first entry's data.
        const qsizetype second = bytes.indexOf("PK\x03\x04", 4);
        QVERIFY(second > 0);
        // A local header has 30 fixed bytes, then the name and the extra field, whose lengths
        // stand at offsets 26 and 28. For "QUERIES.DBF" without an extra field the data begins 30
        // + 11 = 41 bytes after the signature.
        const qsizetype data = second + 30 + le(bytes, second + 26, 2) + le(bytes, second + 28, 2);
        // Offset 18 holds the compressed size, so this is the middle of the data, away from both
        // headers.
        const qsizetype at = data + le(bytes, second + 18, 4) / 2;
        // The exclusive or flips four bits, so the byte is certain to change, while headers and
        // lengths stay valid.
        bytes[at] = char(bytes.at(at) ^ 0x55);
    } else if (damage == "empty") {
        bytes.clear();
    } else if (damage == "text") {
        bytes = "@ECHO OFF\r\nnot an archive\r\n";
    }
    // Removed for every kind of damage; "missing" then simply does not write it again.
    QFile::remove(archive);
    if (damage != "missing")
        QVERIFY(writeFile(archive, bytes));

    const QString target = tmp.filePath("data");
    // A file of the same name as the damaged entry: it must keep its old content, since nothing
    // may be put in place until the data has proved good.
    QVERIFY(writeFile(target + "/QUERIES.DBF", "previous register"));
    const QMap<QString, QByteArray> before = folderContent(target);

    const Run run = runArkvo({"-e", "-p", archive, target});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("arkvo: "), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(folderContent(target), before);
}

void TestArkvo::entryLargerThanItsRoomIsRefused_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("message");
    // 2^50 bytes: more than any test machine has free.
    QTest::newRow("declared beyond the free space") << "declared"
                                                    << "free in";
    // The other direction: the declared size fits easily, but the data goes on beyond it, which
    // shows only while inflating.
    QTest::newRow("longer than declared") << "longer"
                                          << "longer than its declared size";
}

void TestArkvo::entryLargerThanItsRoomIsRefused() {
    QFETCH(QString, shape);
    QFETCH(QString, message);
    QTemporaryDir tmp;
    const QString archive = tmp.filePath("bomb.zip");
    if (shape == "declared") {
        // The cast makes the shift 64 bits wide.
        QVERIFY(writeFile(archive, zip64Archive("QUERIES.DBF", quint64(1) << 50)));
    } else {
        // 8 MiB of zeros that say they are 1000 bytes, in the local and the central header.
        QVERIFY(makeZip(archive, {{"QUERIES.DBF", QByteArray(8 << 20, '\0'), ZIP_CM_DEFLATE}}));
        QByteArray bytes = readFile(archive);
        // The first match is the directory entry, as the archive holds a single file; its local
        // header starts at offset 0.
        const qsizetype central = bytes.indexOf("PK\x01\x02");
        QVERIFY(central > 0);
        // The uncompressed size is at offset 22 of a local header and 24 of a central one. Both
        // are changed alike, so that the headers agree and only the data contradicts them.
        for (const qsizetype at : {qsizetype(22), central + 24}) {
            QByteArray size;
            putLittleEndian(size, 1000, 4);
            bytes.replace(at, 4, size);
        }
        QVERIFY(writeFile(archive, bytes));
    }
    const QString target = tmp.filePath("data");
    QVERIFY(writeFile(target + "/QUERIES.DBF", "previous register"));
    const QMap<QString, QByteArray> before = folderContent(target);

    const Run run = runArkvo({"-e", "-p", archive, target});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("arkvo: ") && run.err.contains("QUERIES.DBF") &&
                 run.err.contains(message),
             qPrintable(run.err));
    QCOMPARE(folderContent(target), before);
}

void TestArkvo::firstWriteErrorStopsTheExtraction() {
#ifndef Q_OS_UNIX
    QSKIP("needs a file size limit");
#else
    QTemporaryDir tmp;
    const QString archive = tmp.filePath("p.zip");
    // 8 MiB of one letter deflate to a few KiB, so the archive is small, but the extracted file
    // passes the limit of 1 MiB.
    QVERIFY(makeZip(archive, {{"first.txt", "fits"},
                              {"QUERIES.DBF", QByteArray(8 << 20, 'r'), ZIP_CM_DEFLATE},
                              {"last.txt", "never reached"}}));
    const QString target = tmp.filePath("data");
    // The new "first.txt" fits within the limit, yet the old one has to remain: files may replace
    // existing ones only after every entry has been written out.
    QVERIFY(writeFile(target + "/first.txt", "old"));
    const QMap<QString, QByteArray> before = folderContent(target);

    // The limit is set in the child alone, so the test can still write files of any size.
    const Run run = runArkvo({"-e", "-p", archive, target}, {}, fileSizeLimit(1 << 20));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("arkvo: cannot write ") && run.err.contains("QUERIES.DBF") &&
                 run.err.contains("nothing extracted"),
             qPrintable(run.err));
    // No temporary file and no file put in place.
    QCOMPARE(folderContent(target), before);
#endif
}

// Creates a QCoreApplication without a display, which applicationDirPath in runArkvo needs. The
// moc output is included below because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestArkvo)
#include "tst_arkvo.moc"
