#include "keys/KeyAdvice.h"

#include <QtTest/QTest>

using namespace kestrova;
using namespace Qt::StringLiterals;
using textCollation::Server;

//! What a message says of two values that a collation holds as one key: what made this pair one,
//! with the collation's name, and what cannot be seen in a value by its code points.
class TestOneKeyReasons : public QObject
{
    Q_OBJECT

private slots:
    void theReasonIsWhatMadeThePairOne_data();
    void theReasonIsWhatMadeThePairOne();
    void whatCannotBeSeenIsShownByItsCodePoints_data();
    void whatCannotBeSeenIsShownByItsCodePoints();
};

void TestOneKeyReasons::theReasonIsWhatMadeThePairOne_data()
{
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("explained");
    const QString general = u"utf8mb4_general_ci"_s;
    QTest::newRow("case") << general << u"abc"_s << u"ABC"_s
                          << u" (they differ only in case under utf8mb4_general_ci)"_s;
    QTest::newRow("an accent") << general << u"\u00c5sa"_s << u"Asa"_s
                               << u" (they differ only in an accent under utf8mb4_general_ci)"_s;
    QTest::newRow("case and an accent") << general << u"\u00c9t\u00e9"_s << u"ete"_s
                                        << u" (they differ only in case and an accent under utf8mb4_general_ci)"_s;
    QTest::newRow("a trailing blank") << general << u"K1"_s << u"K1 "_s
                                      << u" (they differ only in a trailing blank under utf8mb4_general_ci)"_s;
    QTest::newRow("two emoji") << general << u"\U0001F600"_s << u"\U0001F680"_s
                               << u" (they differ only in a character past U+FFFF under utf8mb4_general_ci)"_s;
    QTest::newRow("a width") << general << u"\uff21"_s << u"A"_s
                             << u" (they differ only in a width under utf8mb4_general_ci)"_s;
    QTest::newRow("the collation's own weights")
        << general << u"\u00df"_s << u"s"_s << u" (by the weights of utf8mb4_general_ci)"_s;
    QTest::newRow("the same text") << general << u"a"_s << u"a"_s << QString();
    QTest::newRow("a stand-in is named")
        << u"latin7_estonian_ci"_s << u"a"_s << u"A"_s
        << u" (they differ only in case under utf8mb4_general_ci, compared as utf8mb4_general_ci, the nearest "
           "collation known to the program to latin7_estonian_ci)"_s;
}

void TestOneKeyReasons::theReasonIsWhatMadeThePairOne()
{
    QFETCH(QString, collation);
    QFETCH(QString, earlier);
    QFETCH(QString, repeated);
    QFETCH(QString, explained);
    const textCollation::TextCollation compared = textCollation::collationOf(
        Server::MariaDB, collation, u"varchar"_s, false, textCollation::serverDefault(Server::MariaDB));
    QCOMPARE(keys::fWhyOneKey(earlier, repeated, compared), explained);
}

void TestOneKeyReasons::whatCannotBeSeenIsShownByItsCodePoints_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a no-break space") << u"a\u00a0b"_s << u"\"a\u00a0b\" (with U+00A0)"_s;
    QTest::newRow("a combining accent") << u"e\u0301"_s << u"\"e\u0301\" (with U+0301)"_s;
    QTest::newRow("a format character") << u"a\u200db"_s << u"\"a\u200db\" (with U+200D)"_s;
    QTest::newRow("an ideographic space") << u"K1\u3000"_s << u"\"K1\u3000\" (with U+3000)"_s;
    QTest::newRow("a blank is seen") << u"K1 "_s << u"\"K1 \""_s;
    QTest::newRow("letters") << u"\u00c5sa"_s << u"\"\u00c5sa\""_s;
}

void TestOneKeyReasons::whatCannotBeSeenIsShownByItsCodePoints()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(keys::fQuotedValue(value), shown);
}

QTEST_GUILESS_MAIN(TestOneKeyReasons)
#include "tst_onekeyreasons.moc"
