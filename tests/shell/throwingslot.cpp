// Run by tst_lastresort, never on its own: a test of a window whose slot throws, as a fault of the
// program would. It is built as every test that shows forms is built, so what it does is what such
// a test does when a slot throws.

#include "platform/Errors.h"
#include "platform/ScriptedUi.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;

class tst_ThrowingSlot : public QObject
{
    Q_OBJECT

private slots:
    void aSlotThrows();
    void theNextTestRuns();
};

void tst_ThrowingSlot::aSlotThrows()
{
    ScriptedUiScope ui;
    QDialog window;
    window.setObjectName(u"frmTest"_s);
    window.setWindowTitle(u"Test Window"_s);
    auto *layout = new QVBoxLayout(&window);
    auto *thrower = new QPushButton(u"Throw"_s, &window);
    thrower->setObjectName(u"cmdThrow"_s);
    layout->addWidget(thrower);
    QObject::connect(thrower, &QPushButton::clicked, &window,
                     [] { throw Error(ErrorNumber::FileNotFound, u"File not found"_s); });
    window.show();
    QTest::mouseClick(thrower, Qt::LeftButton);
    QVERIFY(window.isVisible());
}

void tst_ThrowingSlot::theNextTestRuns()
{
    QPushButton counter(u"Count"_s);
    int clicks = 0;
    QObject::connect(&counter, &QPushButton::clicked, &counter, [&clicks] { ++clicks; });
    counter.show();
    QTest::mouseClick(&counter, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

QTEST_MAIN(tst_ThrowingSlot)
#include "throwingslot.moc"
