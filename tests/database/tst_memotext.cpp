/*
 * Checks how memo text is turned into its stored form, where quotes and line ends are written as
 * escapes such as %/L%, and how it is read back. Rows with fixed results pin down decoding,
 * encoding and line layout one by one. The functions are also held against each other: decoding an
 * encoded text has to give what memoTrim gives for the original, and encoding a second time has to
 * change nothing. Random and very large texts, which have no fixed result to compare with, are
 * judged by these relations.
 */
#include "storage/memotext.h"

#include <QTest>

#include <random>

namespace {

// The stored form of one CR LF: %/C% decodes to the carriage return and %/N% to the line feed.
// Each laid-out line ends with this pair, the last one included.
const QString lineEnd = QStringLiteral("%/C%%/N%");

QString rep(const QString &piece, int times) {
    return piece.repeated(times);
}

// Laying out a text may add or drop blanks and line breaks but nothing else, so two texts that
// agree after this removal have lost no other character.
QString withoutBlanksAndBreaks(QString text) {
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// Counts code points, not UTF-16 units. A character beyond the BMP takes two units in a QString,
// so size() would report 560 for a full line of 280 of them.
qsizetype characters(const QString &text) {
    return text.toUcs4().size();
}

} // namespace

class TestMemoText : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test and pairs it by name with the slot ending in _data,
    // whose rows it runs one after another. Renaming one of a pair without the other breaks the
    // link.
    void uncode_data();
    void uncode();
    void encode_data();
    void encode();
    void layout_data();
    void layout();
    void roundTripOfRandomTexts();
    void largeText();
};

void TestMemoText::uncode_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("apostrophe") << "It%/L%s"
                                << "It's";
    QTest::newRow("lower-case quote") << "%/q%quoted%/Q%"
                                      << "\"quoted\"";
    QTest::newRow("lower-case line end") << "a%/c%%/n%"
                                         << "a\r\n";
    // Only C, N, L and Q, in either case, make an escape. %/X% and a percent sign without the
    // closing one stay as they are.
    QTest::newRow("percent signs of the text") << "50% off %/X% 100%/"
                                               << "50% off %/X% 100%/";
    // The two escapes share the middle percent sign. C wins although N comes first from the left,
    // so a plain left-to-right scan would give a wrong result here.
    QTest::newRow("upper-case C before N") << "%/N%/C%"
                                           << "%/N\r";
    QTest::newRow("unfinished escape") << "%/C"
                                       << "%/C";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMemoText::uncode() {
    QFETCH(QString, stored);
    QFETCH(QString, expected);

    QCOMPARE(uncodeText(stored), expected);
}

void TestMemoText::encode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one line") << "abc"
                              << "abc" + lineEnd;
    QTest::newRow("empty") << ""
                           << "";
    // A memo field that was never written (NULL) reads as a null text.
    QTest::newRow("null") << QString() << QString();
    // Lines holding nothing but blanks are dropped from the end. When no other line is left the
    // result is empty, without even a line end.
    QTest::newRow("only blanks and breaks") << "  \r\n \n\r\n   "
                                            << "";
    QTest::newRow("trailing blank lines dropped") << "a\r\n\r\n  \r\n"
                                                  << "a" + lineEnd;
    QTest::newRow("inner blank line kept") << "a\n\nb"
                                           << "a" + lineEnd + lineEnd + "b" + lineEnd;
    // CR LF, a lone LF and a lone CR each count as one break, and all are stored as the same pair.
    QTest::newRow("lone carriage return") << "a\rb"
                                          << "a" + lineEnd + "b" + lineEnd;
    QTest::newRow("blanks inside lines kept") << "  a  \nb"
                                              << "  a  " + lineEnd + "b" + lineEnd;
    QTest::newRow("quotes") << "It's \"x\""
                            << "It%/L%s %/Q%x%/Q%" + lineEnd;
    QTest::newRow("percent sign") << "100% sure, 50%/Case"
                                  << "100% sure, 50%/Case" + lineEnd;
    // Escapes already in the input are decoded first, so they are not escaped a second time. That
    // is what lets a stored text be encoded again unchanged.
    QTest::newRow("already encoded") << "a%/C%%/N%b"
                                     << "a" + lineEnd + "b" + lineEnd;
    QTest::newRow("stored lower case") << "say %/q%hi%/q%"
                                       << "say %/Q%hi%/Q%" + lineEnd;
    QTest::newRow("non-ASCII")
        << QString::fromUtf8("Gr\xC3\xB6\xC3\x9F\x65 \xE2\x80\x93 \xF0\x9F\x98\x80")
        << QString::fromUtf8("Gr\xC3\xB6\xC3\x9F\x65 \xE2\x80\x93 \xF0\x9F\x98\x80") + lineEnd;
    // A "/" and escape letter that would read back as an escape gets a blank after the letter.
    QTest::newRow("line ending in %/C") << "ab%/C"
                                        << "ab%/C " + lineEnd;
    // The stored line end before this line closes with a percent sign, which would join /C% into
    // %/C% and read back as a carriage return. The blank after the letter breaks that up.
    QTest::newRow("line starting /C%") << "x\n/C%y"
                                       << "x" + lineEnd + "/C %y" + lineEnd;
    QTest::newRow("%/C before a quote") << "%/C'"
                                        << "%/C %/L%" + lineEnd;
    // Neither neighbour is a percent sign in the text itself. They come from the encoded quotes:
    // %/L% + /C + %/Q% would contain %/C%.
    QTest::newRow("/C between quotes") << "'/C\""
                                       << "%/L%/C %/Q%" + lineEnd;
    QTest::newRow("%/N before an apostrophe") << "%/N'"
                                              << "%/N %/L%" + lineEnd;
    // No blank is needed: in %/Q%/L% the shared percent sign goes to L, which is decoded before Q,
    // so the text comes back as it was.
    QTest::newRow("%/Q before an apostrophe is safe") << "%/Q'"
                                                      << "%/Q%/L%" + lineEnd;
    // Followed by the line end this is stored as %/N%/C%%/N%. C is decoded first and takes the
    // shared percent sign, so the %/N of the text survives.
    QTest::newRow("line ending in %/N is safe") << "%/N"
                                                << "%/N" + lineEnd;
    // Upper-case escapes are decoded before lower-case ones, so in %/c%/L% the apostrophe claims
    // the shared percent sign.
    QTest::newRow("lower case is safe") << "%/c'"
                                        << "%/c%/L%" + lineEnd;
}

void TestMemoText::encode() {
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const QString encoded = encodeText(text);
    QCOMPARE(encoded, expected);
    QCOMPARE(encodeText(encoded), encoded);
    // The comparison is with memoTrim(text), not with text: encoding also evens out the line
    // breaks, drops trailing blank lines and may put in a protecting blank.
    QCOMPARE(uncodeText(encoded), memoTrim(text));
}

void TestMemoText::layout_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    const QString a280 = rep("a", 280);
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString words = rep("xxxxxxxxx ", 30);
    QTest::newRow("300 characters, no blank") << rep("a", 300) << QStringList{a280, rep("a", 20)};
    QTest::newRow("300 characters of words")
        << words << QStringList{words.left(280), words.mid(280)};
    QTest::newRow("exactly 280") << a280 << QStringList{a280};
    // The blank is character 281 and lies outside the first 280, so the line is cut hard after the
    // last "a" and the blank opens the next one.
    QTest::newRow("blank just past 280") << a280 + " b" << QStringList{a280, " b"};
    QTest::newRow("blank near the start")
        << "a " + rep("b", 300) << QStringList{"a ", rep("b", 280), rep("b", 20)};
    // 100 + 1 + 180 makes 281 characters, one too many. The cut falls after the blank, which stays
    // at the end of the first line.
    QTest::newRow("break after the last blank")
        << rep("c", 100) + " " + rep("d", 180) << QStringList{rep("c", 100) + " ", rep("d", 180)};
    QTest::newRow("characters beyond the BMP")
        << rep(smile, 300) << QStringList{rep(smile, 280), rep(smile, 20)};
    QTest::newRow("each line wrapped on its own")
        << rep("e", 290) + "\r\n" + rep("f", 10)
        << QStringList{rep("e", 280), rep("e", 10), rep("f", 10)};
    // 601 characters give lines of 280, 280 and 41. The last two hold only blanks and are dropped,
    // while the first keeps its 279 because of the "x".
    QTest::newRow("blank segments at the end dropped")
        << "x" + rep(" ", 600) << QStringList{"x" + rep(" ", 279)};
    QTest::newRow("only blanks") << rep(" ", 600) + "\n\n" << QStringList{};
    // Breaking after the blank would start the next line with /C%, right behind the percent sign
    // of the stored line end. The cut therefore moves one character back, to before the blank.
    QTest::newRow("no break before /C%")
        << rep("a", 279) + " /C%b" << QStringList{rep("a", 279), " /C%b"};
    // 277 + 3 puts a hard cut at 280 right after %/C, where the line end would complete the
    // escape. Cutting at 279 leaves the C to the next line.
    QTest::newRow("no cut after %/C") << rep("a", 277) + "%/C" + rep("b", 10)
                                      << QStringList{rep("a", 277) + "%/", "C" + rep("b", 10)};
}

void TestMemoText::layout() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    // memoLines gives the lines without their ends; memoTrim gives the same lines, each closed
    // with CR LF. With no lines the joined text is empty.
    QCOMPARE(memoLines(text), lines);
    QString joined;
    for (const QString &line : lines)
        joined += line + "\r\n";
    QCOMPARE(memoTrim(text), joined);
}

// Texts built from escape fragments, quotes, breaks and long runs: the stored form always reads
// back as the laid-out text, encoding twice changes nothing, and no character other than blanks
// and line breaks is lost.
void TestMemoText::roundTripOfRandomTexts() {
    // The fixed seed gives the same texts on every run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(2812);
    const QStringList alphabet{"%",
                               "/",
                               "C",
                               "N",
                               "L",
                               "Q",
                               "c",
                               "n",
                               "l",
                               "q",
                               "'",
                               "\"",
                               "\r",
                               "\n",
                               " ",
                               "a",
                               QString::fromUtf8("\xC3\xA9"),
                               QString::fromUtf8("\xF0\x9F\x98\x80"),
                               "%/C%",
                               "%/n%"};
    for (int round = 0; round < 4000; ++round) {
        const bool longLines = round % 2 == 0;
        const int length = std::uniform_int_distribution<int>(0, longLines ? 900 : 60)(random);
        QString text;
        for (int i = 0; i < length; ++i) {
            QString piece =
                alphabet[std::uniform_int_distribution<int>(0, alphabet.size() - 1)(random)];
            // In the long texts a drawn break stays a break only one time in 31 and otherwise
            // becomes a blank.
            if (longLines && (piece == "\r" || piece == "\n") &&
                std::uniform_int_distribution<int>(0, 30)(random) != 0)
                piece = " ";
            text += piece;
        }

        const QString laid = memoTrim(text);
        const QString encoded = encodeText(text);
        QCOMPARE(uncodeText(encoded), laid);
        QCOMPARE(encodeText(encoded), encoded);
        QCOMPARE(memoTrim(laid), laid);
        QVERIFY(encoded.isEmpty() || encoded.endsWith(lineEnd));
        for (const char16_t c : {u'\r', u'\n', u'\'', u'"'})
            QVERIFY(!encoded.contains(QChar(c)));
        for (const QString &line : memoLines(laid))
            QVERIFY(characters(line) <= memoLineWidth);
        // The right side is decoded first because the random text may contain complete escapes,
        // which memoTrim decodes as well.
        QCOMPARE(withoutBlanksAndBreaks(laid), withoutBlanksAndBreaks(uncodeText(text)));
    }
}

void TestMemoText::largeText() {
    QString text;
    const QString paragraph = QString::fromUtf8(
        "The contractor's \"method statement\" (rev. C) covers 100% of the pour; see %/C% note. "
        "Caf\xC3\xA9 \xE2\x80\x93 40\xC2\xB0 angle. ");
    // size() counts UTF-16 units, so the text ends at 3,145,728 units or a little more. Runs of
    // one to seven paragraphs alternate with both kinds of break, and every third break leaves an
    // empty line.
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
        text += paragraph.repeated(1 + i % 7) + (i % 3 ? "\r\n" : "\n\n");
    const QString encoded = encodeText(text);
    QCOMPARE(uncodeText(encoded), memoTrim(text));
    QCOMPARE(encodeText(encoded), encoded);
}

// These tests touch no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestMemoText)
#include "tst_memotext.moc"
