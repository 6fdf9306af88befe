#include "platform/ScriptedUi.h"

#include <QProcess>
#include <QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;

//! The scripted Ui that hundreds of tests read: a test that looks for a message box where none
//! was shown fails that row with a text that says so, and the tests after it still run.
class tst_ScriptedUi : public QObject
{
    Q_OBJECT

private slots:
    void aTestReadingAMessageNeverShownFailsThatRowOnly();
    void theLastMessageIsTheOneShownLastOrSaysNoneWas();
};

void tst_ScriptedUi::aTestReadingAMessageNeverShownFailsThatRowOnly()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(qEnvironmentVariable("KESTROVA_NO_MESSAGE"), QStringList{});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    // Two failed rows: a child that crashed would end abnormally, or with no verdict on the rest.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 2, qPrintable(output));
    const QStringList lines = output.split(u'\n');
    const auto lineAfter = [&lines](const QString &start) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).startsWith(start)) {
                return lines.mid(i, 3).join(u'\n');
            }
        }
        return QString();
    };
    const QString failed = lineAfter(u"FAIL!  : tst_NoMessage::theLastMessageIsRead(no message shown) "_s);
    QVERIFY2(failed.contains(u"No message box was shown"_s), qPrintable(output));
    QVERIFY2(
        !lineAfter(u"FAIL!  : tst_NoMessage::theLastMessageIsRead(no message shown, its icon compared) "_s).isEmpty(),
        qPrintable(output));
    QVERIFY2(!lineAfter(u"PASS   : tst_NoMessage::theLastMessageIsRead(a message shown)"_s).isEmpty(),
             qPrintable(output));
    QVERIFY2(!lineAfter(u"PASS   : tst_NoMessage::theNextTestRuns()"_s).isEmpty(), qPrintable(output));
}

void tst_ScriptedUi::theLastMessageIsTheOneShownLastOrSaysNoneWas()
{
    ScriptedUi ui;
    ui.msgBox(u"First"_s, MsgButtons::OK, MsgIcon::Information, u"Kestrova"_s);
    ui.msgBox(u"Second"_s, MsgButtons::YesNo, MsgIcon::Question, u"Title"_s);
    QCOMPARE(ui.lastMessage().text, u"Second"_s);
    QCOMPARE(ui.lastMessage().title, u"Title"_s);
    QCOMPARE(ui.lastMessage().icon, MsgIcon::Question);
    QCOMPARE(ui.lastMessage().buttons, MsgButtons::YesNo);
    ui.clearRecord();
    QVERIFY2(ui.lastMessage().text.contains(u"No message box was shown"_s), qPrintable(ui.lastMessage().text));
}

QTEST_GUILESS_MAIN(tst_ScriptedUi)
#include "tst_scriptedui.moc"
