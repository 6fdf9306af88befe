#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

//! A test that shows forms runs under the program's last resort: a slot that throws fails its
//! test with the error's text, as the program would show it, and the tests after it still run.
class tst_LastResort : public QObject
{
    Q_OBJECT

private slots:
    void aThrowingSlotFailsItsTestWithTheErrorsText();
};

void tst_LastResort::aThrowingSlotFailsItsTestWithTheErrorsText()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(qEnvironmentVariable("KESTROVA_THROWING_SLOT"), QStringList{});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 1, qPrintable(output));
    const QStringList lines = output.split(u'\n');
    const auto line = [&lines](const QString &start) {
        for (const QString &l : lines) {
            if (l.startsWith(start)) {
                return l;
            }
        }
        return QString();
    };
    const QString failed = line(u"FAIL!  : tst_ThrowingSlot::aSlotThrows() "_s);
    QVERIFY2(failed.contains(u"Unexpected error occurred in the window \"Test Window\" (cmdThrow)."_s) &&
                 failed.contains(u"Error: 53 File not found"_s),
             qPrintable(output));
    QVERIFY2(!line(u"PASS   : tst_ThrowingSlot::theNextTestRuns()"_s).isEmpty(), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_LastResort)
#include "tst_lastresort.moc"
