// Run by tst_scriptedui, never on its own: a test that reads the last message box where none was
// shown, as a test of a fault that shows nothing does.

#include "platform/ScriptedUi.h"

#include <QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;

class tst_NoMessage : public QObject
{
    Q_OBJECT

private slots:
    void theLastMessageIsRead_data();
    void theLastMessageIsRead();
    void theNextTestRuns();
};

void tst_NoMessage::theLastMessageIsRead_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("textToo"); //!< false: the icon alone is compared
    QTest::newRow("no message shown") << false << true;
    QTest::newRow("no message shown, its icon compared") << false << false;
    QTest::newRow("a message shown") << true << true;
}

void tst_NoMessage::theLastMessageIsRead()
{
    QFETCH(bool, shown);
    QFETCH(bool, textToo);
    ScriptedUiScope ui;
    if (shown) {
        ui->msgBox(u"The file was saved."_s, MsgButtons::OK, MsgIcon::Information, u"Kestrova"_s);
    }
    if (textToo) {
        QCOMPARE(ui->lastMessage().text, u"The file was saved."_s);
    }
    QCOMPARE(ui->lastMessage().icon, MsgIcon::Information);
}

void tst_NoMessage::theNextTestRuns()
{
    ScriptedUi ui;
    ui.msgBox(u"Done."_s, MsgButtons::OK, MsgIcon::None, u"Kestrova"_s);
    QCOMPARE(ui.lastMessage().text, u"Done."_s);
}

QTEST_GUILESS_MAIN(tst_NoMessage)
#include "nomessage.moc"
