/*
 * Checks the free functions for upper case, trimming and padding, and then Dates::parse with
 * Dates::text. Each rule has a table of rows and a test that runs once for each row. The text
 * rules matter together because stored text has a fixed width: upper case must not change the
 * length, and padding then fills or cuts to the width. typedReferenceKeepsTheWidth runs them in
 * that order on one text.
 */
#include "base/dates.h"
#include "base/text.h"

#include <QTest>

// The rules for typed and stored text (upper case, trailing blanks, padding) and the one reader
// of date texts that the date field and the backup reminder share.
class TestTextRules : public QObject {
    Q_OBJECT

private slots:
    void upperCase_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("upper");
        QTest::newRow("letters and others") << "ab1-x y"
                                            << "AB1-X Y";
        QTest::newRow("accents") << QStringLiteral("éçø") << QStringLiteral("ÉÇØ");
        // Each of these has an upper case of more than one character: it keeps its place.
        QTest::newRow("sharp s") << QStringLiteral("straße") << QStringLiteral("STRAßE");
        QTest::newRow("n with apostrophe")
            << QStringLiteral("\u0149a") << QStringLiteral("\u0149A");
        QTest::newRow("fi ligature") << QStringLiteral("\uFB01x") << QStringLiteral("\uFB01X");
        // Both small sigmas become the same capital, so the original spelling cannot be recovered
        // from the upper case.
        QTest::newRow("final sigma") << QStringLiteral("σς") << QStringLiteral("ΣΣ");
        // Outside the Basic Multilingual Plane: DESERET SMALL LETTER LONG I.
        QTest::newRow("surrogate pair")
            << QStringLiteral("\U00010428a") << QStringLiteral("\U00010400A");
        // Half of a surrogate pair without its partner must pass through unchanged, and the letter
        // after it must still be raised.
        QTest::newRow("lone surrogate")
            << QString(QChar(0xD801)) + u'a' << QString(QChar(0xD801)) + u'A';
        QTest::newRow("empty") << ""
                               << "";
    }
    void upperCase() {
        QFETCH(QString, typed);
        QFETCH(QString, upper);
        // The leading :: is needed because this test method has the same name as the free function
        // and would hide it.
        QCOMPARE(::upperCase(typed), upper);
        // Sizes count UTF-16 units, so a surrogate pair counts as two before and after.
        QCOMPARE(::upperCase(typed).size(), typed.size());
    }

    void trimAndPad_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::addColumn<QString>("memoTrimmed");
        QTest::addColumn<QString>("paddedTo4");
        QTest::newRow("padded") << "AB  "
                                << "AB"
                                << "AB"
                                << "AB  ";
        QTest::newRow("leading blanks stay") << "  AB"
                                             << "  AB"
                                             << "  AB"
                                             << "  AB";
        // withoutTrailingBlanks takes off spaces only, while withoutTrailingWhiteSpace takes tabs
        // and line breaks too. The text has five characters, so padding to 4 cuts off the final
        // line feed.
        QTest::newRow("tab and line break stay") << "AB\t\r\n"
                                                 << "AB\t\r\n"
                                                 << "AB"
                                                 << "AB\t\r";
        // Blanks are removed only up to the line break here, but the memo form removes both kinds
        // in one go.
        QTest::newRow("blanks after a line break") << "AB\n  "
                                                   << "AB\n"
                                                   << "AB"
                                                   << "AB\n ";
        QTest::newRow("only blanks") << "   "
                                     << ""
                                     << ""
                                     << "    ";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "    ";
        // padded also shortens: a text beyond the width loses its end without an error.
        QTest::newRow("longer than the width") << "ABCDEF"
                                               << "ABCDEF"
                                               << "ABCDEF"
                                               << "ABCD";
        QTest::newRow("sharp s") << QStringLiteral("ß ") << QStringLiteral("ß")
                                 << QStringLiteral("ß") << QStringLiteral("ß   ");
    }
    void trimAndPad() {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QFETCH(QString, memoTrimmed);
        QFETCH(QString, paddedTo4);
        QCOMPARE(withoutTrailingBlanks(text), trimmed);
        // A text is blank exactly when trimming leaves nothing, so the empty text counts as blank
        // too.
        QCOMPARE(isBlank(text), trimmed.isEmpty());
        QCOMPARE(withoutTrailingWhiteSpace(text), memoTrimmed);
        QCOMPARE(padded(text, 4), paddedTo4);
    }

    // A typed reference fills its field exactly: upper case one for one, then padded.
    void typedReferenceKeepsTheWidth() {
        // "straße1" has seven characters, so one blank is added. Had ß turned into SS, the text
        // would fill all eight places and the stored value would differ.
        const QString stored = padded(::upperCase(QStringLiteral("straße1")), 8);
        QCOMPARE(stored, QStringLiteral("STRAßE1 "));
        QCOMPARE(withoutTrailingBlanks(stored), QStringLiteral("STRAßE1"));
    }

    // There are three outcomes: a date, an empty QDate for a text with nothing in it, which is
    // still valid, and no value for a text that cannot be read.
    void parseDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("us");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QDate>("date");
        // As the backup writes them: four-digit year, padded with blanks in the stored field.
        QTest::newRow("stored uk")
            << "05/03/2024                    " << false << true << QDate(2024, 3, 5);
        QTest::newRow("stored us") << "05/03/2024" << true << true << QDate(2024, 5, 3);
        // Two-digit years from 60 to 99 fall in the 1900s and those from 00 to 59 in the 2000s.
        // This row and the next sit on both sides of that border.
        QTest::newRow("dots, year 60") << "1.2.60" << false << true << QDate(1960, 2, 1);
        QTest::newRow("dashes, year 59") << "1-2-59" << false << true << QDate(2059, 2, 1);
        QTest::newRow("year 00") << "31/12/00" << false << true << QDate(2000, 12, 31);
        QTest::newRow("year 99") << "31/12/99" << false << true << QDate(1999, 12, 31);
        QTest::newRow("one-digit year") << "1/2/5" << false << true << QDate(2005, 2, 1);
        // Without separators the digits are taken in pairs: 02, 01 and 24, here with the month
        // first.
        QTest::newRow("six digits us") << "020124" << true << true << QDate(2024, 2, 1);
        QTest::newRow("blanks around pieces")
            << " 1 / 2 / 2024 " << false << true << QDate(2024, 2, 1);
        QTest::newRow("blank") << "   " << false << true << QDate();
        QTest::newRow("separators only") << " / / " << true << true << QDate();
        QTest::newRow("no leap day") << "29/02/2023" << false << false << QDate();
        // The parts are not swapped to rescue a date: 13 is no month, although 13 January would be
        // readable day first.
        QTest::newRow("month 13 us") << "13/01/2024" << true << false << QDate();
        // Years of one, two and four digits are read, but three digits are refused even when they
        // start with a zero.
        QTest::newRow("three-digit year") << "1/2/024" << false << false << QDate();
        QTest::newRow("blank inside a number") << "1 2/03/2024" << false << false << QDate();
        QTest::newRow("words") << "yesterday" << false << false << QDate();
    }
    void parseDate() {
        QFETCH(QString, text);
        QFETCH(bool, us);
        QFETCH(bool, valid);
        QFETCH(QDate, date);
        const std::optional<QDate> parsed = Dates::parse(text, us);
        // Compared before the dereference below, which is valid only when there is a value.
        QCOMPARE(parsed.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(*parsed, date);
        // The fallback is a real date that no row expects. If the written text could not be read
        // back, the comparison would fail, even in the rows where an empty date is right and
        // QDate() as fallback would hide it.
        QCOMPARE(Dates::parse(Dates::text(date, us), us).value_or(QDate(1, 1, 1)), date);
    }
};

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
