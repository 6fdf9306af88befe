#include "Controls.h"
#include "GenerationFixture.h"

#include "generation/frmGenerateData.h"
#include "platform/Database.h"
#include "shell/modKestrova.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

//! The figures of the run window say one thing: what the counter shows behind the box of a run
//! the target stopped is what the window says once the box is closed.
class tst_RunWindowFigures : public QObject
{
    Q_OBJECT

private slots:
    void theCounterBehindTheBoxIsTheCountOfTheLastMessage_data();
    void theCounterBehindTheBoxIsTheCountOfTheLastMessage();
};

void tst_RunWindowFigures::theCounterBehindTheBoxIsTheCountOfTheLastMessage_data()
{
    QTest::addColumn<int>("taken"); // rows of the table the target holds, written before the one it lacks
    QTest::addColumn<QString>("told");
    QTest::newRow("none") << 0 << u"no row was sent to the target database."_s;
    QTest::newRow("a few") << 3 << u"3 rows were sent to the target database and stay there."_s;
    // Past a hundred the counter is repainted only as the bar moves on.
    QTest::newRow("many") << 1234 << u"1,234 rows were sent to the target database and stay there."_s;
}

void tst_RunWindowFigures::theCounterBehindTheBoxIsTheCountOfTheLastMessage()
{
    QFETCH(int, taken);
    QFETCH(QString, told);
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gDAODatabase = db::Database::createFile(QDir(f.folder()).filePath(u"target.mdb"_s));
    modKestrova::gDataAccess = u"D"_s;
    modKestrova::gTargetState = u"C"_s;
    modKestrova::gDAODatabase->execute(u"CREATE TABLE T (ID integer)"_s);
    if (taken > 0) {
        const long table = f.addTable(u"T"_s);
        f.addColumn(table, u"ID"_s, u"Integer"_s);
        f.addTableRule(table, 1, taken, taken);
    }
    // The target has no such table: it refuses the first row of this rule.
    const long absent = f.addTable(u"ABSENT"_s);
    f.addColumn(absent, u"ID"_s, u"Integer"_s);
    f.addTableRule(absent, 1, 50, 50);

    frmGenerateData form;
    form.show();
    control<QRadioButton>(form, u"optDatabase"_s)->setChecked(true);
    control<QComboBox>(form, u"cboDatabase"_s)->setCurrentText(u"Jet"_s);
    QString behindTheBox;
    f.ui().dialog([&](QDialog &) {
        behindTheBox = control<QLabel>(form, u"lblQtyNumber"_s)->text();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);

    QCOMPARE(f.ui().dialogsShown, QStringList{u"frmQuestion"_s});
    QCOMPARE(modKestrova::gDAODatabase->scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), taken);
    modKestrova::gDAODatabase.reset();
    QCOMPARE(control<QLabel>(form, u"sbrPanel1"_s)->text(), u"The run stopped before its end: "_s + told);
    QCOMPARE(behindTheBox, QString::number(taken));
    QCOMPARE(control<QLabel>(form, u"lblQtyNumber"_s)->text(), QString::number(taken));
}

QTEST_MAIN(tst_RunWindowFigures)
#include "tst_runwindowfigures.moc"
