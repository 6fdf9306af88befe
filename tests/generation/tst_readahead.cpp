#include "ValueSourceFixture.h"

#include "generation/ReadingApart.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! A table rule whose Character column NAME reads A to E: from a value list ("V") or from the
//! first field of a file, each in quotes ("D").
void readFiveValues(ValueSourceFixture &f, const QString &kind, const QVariantMap &fields)
{
    const long column = f.addColumn(f.table(), u"NAME"_s, u"Character"_s, 20);
    const long rule = f.addTableRule(f.table(), 1, 0, 1);
    QVariantMap all = fields;
    if (kind == u"V") {
        ValueSourceFixture::addCategory(1, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s});
        all.insert(u"FK CAT Id"_s, 1);
    } else {
        all.insert(u"Name and Path"_s, f.writeFile(u"values.txt"_s, "\"A\",1\n\"B\",2\n\"C\",3\n\"D\",4\n\"E\",5\n"));
        all.insert(u"Delimiter"_s, u","_s);
        all.insert(u"Delimited Field Number"_s, 1);
        all.insert(u"Code Input Value In Quotes"_s, u"Q"_s);
    }
    ValueSourceFixture::addValueSource(rule, f.table(), column, kind, all);
    f.startRule(rule, column, u"NAME"_s, u"Character"_s);
}

//! What reading ahead hands on, with the run standing at its row.
QStringList ahead(ValueSourceFixture &f, modValueSources::AheadPlace &place, long count)
{
    QStringList values;
    modValueSources::readAhead(f.run(), *f.run().columnRule, place, count,
                               [&](const QString &value) { values << value; });
    return values;
}

} // namespace

//! The values a source will give the rows ahead, read as the run makes them, without moving the
//! run's own reading.
class tst_ReadAhead : public QObject
{
    Q_OBJECT

private slots:
    void theValuesAheadAreThoseTheRunReadsNext_data();
    void theValuesAheadAreThoseTheRunReadsNext();
    void aSourceInTurnIsReadAheadOnceAWindowOfRows();
    void aSourceDrawnAtRandomIsReadAheadInTurnOnceRound();
};

void tst_ReadAhead::theValuesAheadAreThoseTheRunReadsNext_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<int>("readFirst"); // rows the run reads before
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("then"); // the rows the run reads after

    QTest::newRow("a list in turn") << u"V"_s << QVariantMap{} << 2 << 2 << QStringList{u"C"_s, u"D"_s}
                                    << QStringList{u"C"_s, u"D"_s, u"E"_s};
    QTest::newRow("a list looping, every second value")
        << u"V"_s << QVariantMap{{u"File Read Interval"_s, 2}, {u"If End of File"_s, u"L"_s}} << 2 << 4
        << QStringList{u"E"_s, u"A"_s, u"C"_s, u"E"_s} << QStringList{u"E"_s, u"A"_s, u"C"_s};
    QTest::newRow("a list of three held two rows each")
        << u"V"_s
        << QVariantMap{{u"File Read Hold Frequency"_s, 2}, {u"End at Row"_s, 3}, {u"If End of File"_s, u"L"_s}} << 3
        << 3 << QStringList{u"C"_s, u"A"_s, u"B"_s} << QStringList{u"B"_s, u"C"_s, u"C"_s};
    QTest::newRow("a list that stops at its end")
        << u"V"_s << QVariantMap{} << 4 << 3 << QStringList{u"E"_s} << QStringList{u"E"_s, u"<EOF>"_s};
    QTest::newRow("a list that holds its last value")
        << u"V"_s << QVariantMap{{u"If End of File"_s, u"H"_s}} << 4 << 3 << QStringList{u"E"_s, u"E"_s, u"E"_s}
        << QStringList{u"E"_s, u"E"_s};
    QTest::newRow("a file of quoted fields")
        << u"D"_s << QVariantMap{} << 1 << 2 << QStringList{u"B"_s, u"C"_s} << QStringList{u"B"_s, u"C"_s};
    QTest::newRow("a file from its third line")
        << u"D"_s << QVariantMap{{u"Start from Row"_s, 3}} << 1 << 5 << QStringList{u"D"_s, u"E"_s}
        << QStringList{u"D"_s, u"E"_s, u"<EOF>"_s};
}

void tst_ReadAhead::theValuesAheadAreThoseTheRunReadsNext()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, fields);
    QFETCH(int, readFirst);
    QFETCH(int, count);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, then);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    readFiveValues(f, kind, fields);
    f.read(readFirst);
    f.ui().clearRecord();
    modValueSources::AheadPlace place;
    QCOMPARE(ahead(f, place, count), expected);
    QCOMPARE(f.read(int(then.size())), then);
    // Reading ahead to the end told nothing: the run tells the end when it meets it.
    QVERIFY(f.ui().messages.size() <= (then.endsWith(u"<EOF>"_s) ? 1 : 0));
}

void tst_ReadAhead::aSourceInTurnIsReadAheadOnceAWindowOfRows()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    readFiveValues(f, u"D"_s, {});
    f.read(1);
    modValueSources::AheadPlace place;
    QCOMPARE(ahead(f, place, 2), (QStringList{u"B"_s, u"C"_s}));
    // Within the rows read ahead, a text not known is one the reading did not foresee.
    QCOMPARE(ahead(f, place, 2), QStringList());
    f.read(1);
    QCOMPARE(ahead(f, place, 2), QStringList());
    f.read(1);
    QCOMPARE(ahead(f, place, 2), (QStringList{u"D"_s, u"E"_s}));
}

void tst_ReadAhead::aSourceDrawnAtRandomIsReadAheadInTurnOnceRound()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    readFiveValues(f, u"V"_s, {{u"Read File Order"_s, u"R"_s}});
    f.read(1);
    modValueSources::AheadPlace place;
    QStringList read;
    for (int window = 0; window < 4; ++window) {
        read << ahead(f, place, 2);
    }
    QCOMPARE(read, (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
}

QTEST_MAIN(tst_ReadAhead)
#include "tst_readahead.moc"
