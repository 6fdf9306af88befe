/*
 * Calls the two value checks of modValueLists directly, with no dialog, for a table of inputs
 * each. Each row first sets modKestrova::gDecimalPoint to '.', so '1.5' reads as a number with a
 * decimal part. A ScriptedUiScope catches the single message that a refused input shows.
 */
#include "platform/ScriptedUi.h"
#include "shell/modKestrova.h"
#include "valuesources/modValueLists.h"

#include <QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;

class tst_ValueListChecks : public QObject
{
    Q_OBJECT

private slots:
    void aValueMustSuitItsCategory_data();
    void aValueMustSuitItsCategory();
    void aSortOrderMustBeANumber_data();
    void aSortOrderMustBeANumber();
};

void tst_ValueListChecks::aValueMustSuitItsCategory_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    const QString integer = u"Value must be an integer with no decimal symbols or digit grouping symbols."_s;
    const QString real = u"Value must be a real number with no digit grouping symbols."_s;
    QTest::newRow("integer") << u"I"_s << u"12"_s << true << QString();
    QTest::newRow("negative integer") << u"I"_s << u"-12"_s << true << QString();
    QTest::newRow("integer with letters") << u"I"_s << u"12abc"_s << false << integer;
    QTest::newRow("integer with a decimal part") << u"I"_s << u"1.5"_s << false << integer;
    // A grouping comma is refused even when the digits are whole.
    QTest::newRow("integer with grouping") << u"I"_s << u"1,000"_s << false << integer;
    QTest::newRow("real") << u"R"_s << u"1.5"_s << true << QString();
    QTest::newRow("real with letters") << u"R"_s << u"1.5x"_s << false << real;
    QTest::newRow("real with grouping") << u"R"_s << u"1,000.5"_s << false << real;
    QTest::newRow("date") << u"D"_s << u"2000-02-29"_s << true << QString();
    // 2001 is not a leap year, so 29 February is refused. The message comes from the date check
    // and is not fixed here.
    QTest::newRow("no leap day") << u"D"_s << u"2001-02-29"_s << false << QString();
    QTest::newRow("time") << u"T"_s << u"23:59:59"_s << true << QString();
    QTest::newRow("timestamp") << u"S"_s << u"2000-01-01 10:00:00.000001"_s << true << QString();
    QTest::newRow("character takes anything") << u"C"_s << u"12abc"_s << true << QString();
    QTest::newRow("no data type known yet") << QString() << u"x"_s << true << QString();
}

void tst_ValueListChecks::aValueMustSuitItsCategory()
{
    QFETCH(QString, dataType);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    // Each row gets its own scope, so earlier messages never count toward this row's size check.
    ScriptedUiScope ui;
    modKestrova::gDecimalPoint = u"."_s;
    QCOMPARE(modValueLists::fValidCategoryValue(dataType, text), accepted);
    // With a refusal but no expected text, only the number of messages is checked.
    if (!message.isEmpty()) {
        QCOMPARE(ui->messages.size(), 1);
        QCOMPARE(ui->lastMessage().text, message);
        QCOMPARE(ui->lastMessage().icon, MsgIcon::Exclamation);
    } else if (accepted) {
        QVERIFY(ui->messages.isEmpty());
    } else {
        // The date, time and timestamp checks give their own reasons.
        QCOMPARE(ui->messages.size(), 1);
    }
}

// A sort order is taken when the text is a finite number, whole or not. Letters, a number with
// trailing letters, 'inf' and empty text are refused.
void tst_ValueListChecks::aSortOrderMustBeANumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("whole") << u"3"_s << true;
    QTest::newRow("decimal part") << u"2.5"_s << true;
    QTest::newRow("letters") << u"first"_s << false;
    QTest::newRow("digits then letters") << u"12abc"_s << false;
    QTest::newRow("not finite") << u"inf"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_ValueListChecks::aSortOrderMustBeANumber()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    ScriptedUiScope ui;
    modKestrova::gDecimalPoint = u"."_s;
    QCOMPARE(modValueLists::fValidSortOrder(text), accepted);
    // A refusal shows exactly one message, and an acceptance shows none.
    QCOMPARE(ui->messages.size(), accepted ? 0 : 1);
    if (!accepted) {
        QCOMPARE(ui->lastMessage().text, u"Value must be numeric."_s);
    }
}

QTEST_MAIN(tst_ValueListChecks)
#include "tst_valuelistchecks.moc"
