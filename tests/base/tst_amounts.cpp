/*
 * Feeds typed texts to Amounts::parse and checks the error or the count of smallest units, then
 * the two shown forms. typedAndShown_data fills one table for accepted and refused texts alike.
 * typedAndShown runs once for each row and goes past the error check only when the text was
 * accepted. Units depend on the decimals of the row: 12.5 is 1250 units with two decimals.
 */
#include "base/amounts.h"

#include <QTest>
#include <limits>

using Amounts::ParseError;

// Lets ParseError be the type of a test column, since addColumn and QFETCH go through Qt's
// meta-type system. The macro has to stand at global scope, hence the qualified name.
Q_DECLARE_METATYPE(Amounts::ParseError)

constexpr qint64 n12 = 99999999999; // the largest N(12,2)

// Amounts as typed and as shown: what is read, what is refused and why, and that both shown
// forms read back as the same amount.
class TestAmounts : public QObject {
    Q_OBJECT

private slots:
    void typedAndShown_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("largest");
        QTest::addColumn<ParseError>("error");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("grouped");
        const auto ok = [](const char *name, const QString &typed, int decimals, qint64 units,
                           const QString &plain, const QString &grouped) {
            // The limit is n12 units whatever the decimals are.
            QTest::newRow(name) << typed << decimals << n12 << ParseError::None << units << plain
                                << grouped;
        };
        const auto refused = [](const char *name, const QString &typed, ParseError error,
                                qint64 largest = n12) {
            // Qt Test wants a value for each column, so the last three are fillers. typedAndShown
            // returns before it compares them.
            QTest::newRow(name) << typed << 2 << largest << error << qint64(0) << QString()
                                << QString();
        };
        ok("blank", "  ", 2, 0, "0.00", "0.00");
        ok("blanks around", " 12.5 ", 2, 1250, "12.50", "12.50");
        ok("separators", "1,234,567.8", 2, 123456780, "1234567.80", "1,234,567.80");
        // Separators before the point are dropped without checking groups of three: ",12,,34"
        // reads as 1234, which is 123400 units.
        ok("separators anywhere", ",12,,34", 2, 123400, "1234.00", "1,234.00");
        ok("leading zeros", "000000000012.00", 2, 1200, "12.00", "12.00");
        ok("only decimals", ".5", 2, 50, "0.50", "0.50");
        ok("point without decimals", "7.", 2, 700, "7.00", "7.00");
        ok("negative", "-0.01", 2, -1, "-0.01", "-0.01");
        ok("negative thousands", "-1234", 2, -123400, "-1234.00", "-1,234.00");
        // 999999999.99 is exactly n12 units, so the limit itself is still accepted.
        ok("largest", "999999999.99", 2, n12, "999999999.99", "999,999,999.99");
        ok("smallest", "-999,999,999.99", 2, -n12, "-999999999.99", "-999,999,999.99");
        ok("no decimals", "1,305", 0, 1305, "1305", "1,305");
        ok("three decimals", "-1.5", 3, -1500, "-1.500", "-1.500");

        refused("letters", "12a", ParseError::NotAnAmount);
        // A surplus decimal is refused, not rounded away.
        refused("too many decimals", "1.234", ParseError::NotAnAmount);
        refused("point only", ".", ParseError::NotAnAmount);
        refused("minus only", "-", ParseError::NotAnAmount);
        refused("separator only", ",", ParseError::NotAnAmount);
        refused("separator among decimals", "1.2,3", ParseError::NotAnAmount);
        refused("two points", "1.2.3", ParseError::NotAnAmount);
        refused("blank inside", "1 000", ParseError::NotAnAmount);
        refused("plus", "+5", ParseError::NotAnAmount);
        refused("other digits", QString::fromUtf8("١٢٣"), ParseError::NotAnAmount);
        // With two decimals this is 100000000000 units, which is n12 + 1.
        refused("one more than the largest", "1,000,000,000", ParseError::TooLarge);
        refused("one less than the smallest", "-1000000000.00", ParseError::TooSmall);
        // Twenty digits do not fit in a qint64, and the limit is the largest qint64. The overflow
        // must come back as TooLarge, not as a wrapped number that passes the limit.
        refused("beyond 64 bits", "99999999999999999999", ParseError::TooLarge,
                std::numeric_limits<qint64>::max());
    }
    void typedAndShown() {
        QFETCH(QString, typed);
        QFETCH(int, decimals);
        QFETCH(qint64, largest);
        QFETCH(ParseError, error);
        QFETCH(qint64, units);
        QFETCH(QString, plain);
        QFETCH(QString, grouped);
        const Amounts::Parsed parsed = Amounts::parse(typed, decimals, largest);
        QCOMPARE(parsed.error, error);
        if (!parsed.ok())
            return;
        QCOMPARE(parsed.units, units);
        QCOMPARE(Amounts::format(units, decimals), plain);
        QCOMPARE(Amounts::formatGrouped(units, decimals), grouped);
        QCOMPARE(Amounts::parse(plain, decimals, largest).units, units);
        QCOMPARE(Amounts::parse(grouped, decimals, largest).units, units);
    }
};

QTEST_MAIN(TestAmounts)
#include "tst_amounts.moc"
