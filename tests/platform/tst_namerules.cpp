#include "platform/NameRules.h"

#include <QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kestrova::db::NameCase)

//! How a name the server's catalogue spells is written: bare only where the server, folding a bare
//! name, reads that very spelling back.
class tst_NameRules : public QObject
{
    Q_OBJECT

private slots:
    void aCataloguesSpellingIsWrittenSoThatItNamesItself_data();
    void aCataloguesSpellingIsWrittenSoThatItNamesItself();
};

void tst_NameRules::aCataloguesSpellingIsWrittenSoThatItNamesItself_data()
{
    QTest::addColumn<db::NameCase>("folding");
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<QString>("written");
    const auto lower = db::NameCase::Lower;
    const auto upper = db::NameCase::Upper;
    QTest::newRow("lower: a plain name") << lower << u"orders"_s << u"orders"_s;
    QTest::newRow("lower: a reserved word") << lower << u"user"_s << u"\"user\""_s;
    QTest::newRow("lower: made quoted in upper case") << lower << u"A"_s << u"\"A\""_s;
    QTest::newRow("lower: both cases") << lower << u"_AlphaToBeta"_s << u"\"_AlphaToBeta\""_s;
    QTest::newRow("lower: an upper-case letter beyond ASCII") << lower << u"ÉCOLE"_s << u"\"ÉCOLE\""_s;
    QTest::newRow("lower: a lower-case letter beyond ASCII") << lower << u"école"_s << u"école"_s;
    QTest::newRow("upper: a plain name") << upper << u"ORDERS"_s << u"ORDERS"_s;
    QTest::newRow("upper: made quoted in lower case") << upper << u"orders"_s << u"\"orders\""_s;
    QTest::newRow("upper: a reserved word") << upper << u"YEAR"_s << u"\"YEAR\""_s;
    QTest::newRow("kept: both cases") << db::NameCase::Kept << u"MixedCase"_s << u"MixedCase"_s;
    QTest::newRow("a blank") << lower << u"order line"_s << u"\"order line\""_s;
}

void tst_NameRules::aCataloguesSpellingIsWrittenSoThatItNamesItself()
{
    QFETCH(db::NameCase, folding);
    QFETCH(QString, spelling);
    QFETCH(QString, written);
    const db::NameRules rules(u"\""_s, folding, db::NameRules::wordsOf(u"USER,YEAR"));
    QCOMPARE(rules.spelled(spelling), written);
}

QTEST_GUILESS_MAIN(tst_NameRules)
#include "tst_namerules.moc"
