/*
 * Makes a value list and a conversion code through the two maintenance dialogs, points a value
 * source of a generation run at them, and compares the DB2 script that the run writes with a
 * stored file. ValueSourceFixture supplies the repository and the table, column, rule and run
 * helpers. The run date is taken out before the comparison.
 */
#include "../generation/ValueSourceFixture.h"
#include "ValueListSupport.h"

#include "valuesources/frmCNVMaintenance.h"
#include "valuesources/frmVLEMaintenance.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

class tst_ValueListRun : public QObject
{
    Q_OBJECT

private slots:
    void aRunReadsAListAndACodeMaintainedInTheDialogs();
};

void tst_ValueListRun::aRunReadsAListAndACodeMaintainedInTheDialogs()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    {
        frmVLEMaintenance lists;
        lists.show();
        GridDriver cat(lists, u"grdCAT"_s);
        GridDriver vle(lists, u"grdVLE"_s);
        // The value source below names category 1 and conversion code 1, the Ids these new rows
        // are expected to get.
        QVERIFY(cat.type(cat.newRowLine(), u"Name"_s, u"Sizes"_s));
        for (const QString &size : {u"small"_s, u"medium"_s, u"large"_s}) {
            QVERIFY(vle.type(vle.newRowLine(), u"Value"_s, size));
        }
        // Typed out of order, then sorted: the run reads the list in its sort order.
        QVERIFY(vle.type(vle.row(u"Value"_s, u"large"_s), u"Sort Order"_s, u"0"_s));
        click(lists, u"cmdClose"_s);
    }
    {
        frmCNVMaintenance codes;
        codes.show();
        GridDriver cnv(codes, u"grdCNV"_s);
        GridDriver ccv(codes, u"grdCCV"_s);
        QVERIFY(cnv.type(cnv.newRowLine(), u"Name"_s, u"Size letters"_s));
        const QString code = u"Code read in from alternate data source"_s;
        const QString value = u"Convert Code to this Value"_s;
        // 'SMALL' is uppercase while the list holds 'small'. How the run treats them is settled by
        // the stored script.
        for (const auto &[from, to] : {std::pair{u"SMALL"_s, u"S"_s}, std::pair{u"large"_s, u"L"_s}}) {
            QVERIFY(ccv.type(ccv.newRowLine(), code, from));
            QVERIFY(ccv.type(ccv.newRowLine() - 1, value, to));
        }
        click(codes, u"cmdClose"_s);
    }
    // Neither dialog may show a message.
    QVERIFY(f.ui().messages.isEmpty());

    const long table = f.table();
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    const long size = f.addColumn(table, u"SIZE"_s, u"Character"_s, 10);
    const long rule = f.addTableRule(table, 1, 4, 4);
    ValueSourceFixture::addValueSource(rule, table, size, u"V"_s,
                                       {{u"FK CAT Id"_s, 1}, {u"FK CNV Id"_s, 1}, {u"If End of File"_s, u"L"_s}});
    QString text;
    QVERIFY(f.runToFile(u"DB2 Universal Database"_s, u"run.sql"_s, &text));
    QVERIFY(f.ui().messages.isEmpty());
    // The run date is stripped so the text can be compared from one run to the next.
    const QString actual = GenerationFixture::withoutRunDate(text);
    const QString expected =
        GenerationFixture::readText(qEnvironmentVariable("KESTROVA_FIXTURES") + u"/valuesources/lists-db2.sql"_s);
    // On a mismatch, the actual script is written to the current directory for inspection.
    // QCOMPARE still fails after that.
    if (actual != expected) {
        QFile out(QDir::current().filePath(u"actual-lists-db2.sql"_s));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(actual.toUtf8());
        }
    }
    QCOMPARE(actual, expected);
}

QTEST_MAIN(tst_ValueListRun)
#include "tst_valuelistrun.moc"
