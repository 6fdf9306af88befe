/*
 * Tests the data-source picker frmDSNList by writing user data sources into a temporary ini file
 * that ODBCINI points at, opening the dialog, and reading the names back from its grid. Each case
 * checks sort order, which name lands in gDSN, and which buttons are enabled. init and cleanup
 * reset the shared module state and wrap every case in a fresh ScriptedUiScope. The empty set-up
 * case runs the test binary again as a child process: the parent prepares empty ini files and the
 * environment, and the child does the real checks.
 */
#include "LiveDb.h"

#include "platform/ScriptedUi.h"
#include "shell/frmDSNList.h"
#include "shell/modKestrova.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;

namespace
{

//! Set in the child process that runs one case against an empty driver-manager set-up.
constexpr char ChildVariable[] = "KESTROVA_DSN_CHILD";

// Reads column 0 of every grid row in display order. It assumes the grdDSN grid and each cell item
// exist.
QStringList gridNames(const frmDSNList &list)
{
    const auto *grid = list.findChild<QTableWidget *>(u"grdDSN"_s);
    QStringList names;
    for (int row = 0; row < grid->rowCount(); ++row) {
        names << grid->item(row, 0)->text();
    }
    return names;
}

// Compares neighbouring names case-insensitively, so "accounts" before "Billing" passes. An empty
// list or a single name counts as sorted.
bool sortedByName(const QStringList &names)
{
    for (int i = 1; i < names.size(); ++i) {
        if (names.at(i - 1).compare(names.at(i), Qt::CaseInsensitive) > 0) {
            return false;
        }
    }
    return true;
}

} // namespace

// The driver manager reads the system data sources from the folder it first saw for the whole
// process, so the cases add their own names as user data sources (ODBCINI, read afresh each time)
// and the empty set-up runs in a child process of its own.
class tst_DSNList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsTheTestScriptsDataSource();
    void namesAreSortedAndSelectHandsOneBack();
    void doubleClickSelects();
    void noDataSourcesDisablesSelect();

private:
    void writeUserSources(const QStringList &names);

    // Created in init and destroyed in cleanup before the shared state is reset again, so no
    // scripted handler outlives its case.
    std::unique_ptr<ScriptedUiScope> m_ui;
    QTemporaryDir m_dir;
};

void tst_DSNList::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A child process inherits ODBCINI from its parent's environment. Skipping this step keeps the
    // child from replacing it with a path in its own temporary folder.
    if (!qEnvironmentVariableIsSet(ChildVariable)) {
        qputenv("ODBCINI", QFile::encodeName(m_dir.filePath(u"user.ini"_s)));
    }
}

void tst_DSNList::init()
{
    ResetSharedState();
    m_ui = std::make_unique<ScriptedUiScope>();
}

void tst_DSNList::cleanup()
{
    m_ui.reset();
    ResetSharedState();
}

// Each name becomes a section with a SQLite3 driver and a database path. An empty list truncates
// the file to nothing, leaving no user sources.
void tst_DSNList::writeUserSources(const QStringList &names)
{
    QByteArray ini;
    for (const QString &name : names) {
        ini += '[' + name.toUtf8() + "]\nDriver=SQLite3\nDatabase=/tmp/" + name.toUtf8() + ".db\n\n";
    }
    QFile f(m_dir.filePath(u"user.ini"_s));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ini);
}

void tst_DSNList::listsTheTestScriptsDataSource()
{
    KESTROVA_REQUIRE_PG();
    writeUserSources({u"zeta"_s, u"Alpha"_s});
    frmDSNList list;
    list.show();
    QCOMPARE(list.windowTitle(), u"Select DSN"_s);
    const QStringList names = gridNames(list);
    // The live database's source name must appear among the user sources, which shows that system
    // and user sources are merged into one list.
    QVERIFY2(names.contains(test::pgDataSourceName()), qPrintable(names.join(u", "_s)));
    QVERIFY(names.contains(u"zeta"_s) && names.contains(u"Alpha"_s));
    QVERIFY2(sortedByName(names), qPrintable(names.join(u", "_s)));
    QVERIFY(list.findChild<QPushButton *>(u"cmdSelect"_s)->isEnabled());
}

void tst_DSNList::namesAreSortedAndSelectHandsOneBack()
{
    writeUserSources({u"Warehouse"_s, u"accounts"_s, u"Ledger"_s, u"Billing"_s});
    gDSN = u"Ledger"_s;
    frmDSNList list;
    list.show();

    const QStringList names = gridNames(list);
    QVERIFY2(sortedByName(names), qPrintable(names.join(u", "_s)));
    QStringList ours;
    for (const QString &name : names) {
        // The grid also holds system sources, so only this case's four names are kept before their
        // order is checked.
        if (QStringList{u"Warehouse"_s, u"accounts"_s, u"Ledger"_s, u"Billing"_s}.contains(name)) {
            ours << name;
        }
    }
    QCOMPARE(ours, (QStringList{u"accounts"_s, u"Billing"_s, u"Ledger"_s, u"Warehouse"_s}));
    QCOMPARE(list.dataSources().upperBound(1), names.size());

    auto *grid = list.findChild<QTableWidget *>(u"grdDSN"_s);
    // indexOf returns a qsizetype, which is cast to int for the cell position.
    grid->setCurrentCell(int(names.indexOf(u"Warehouse"_s)), 0);
    QTest::mouseClick(list.findChild<QPushButton *>(u"cmdSelect"_s), Qt::LeftButton);
    QCOMPARE(gDSN, u"Warehouse"_s);
    QCOMPARE(list.result(), int(QDialog::Accepted));
}

void tst_DSNList::doubleClickSelects()
{
    writeUserSources({u"Two"_s, u"One"_s});
    frmDSNList list;
    list.show();
    auto *grid = list.findChild<QTableWidget *>(u"grdDSN"_s);
    const int row = int(gridNames(list).indexOf(u"Two"_s));
    QVERIFY(row >= 0);
    const QPoint at = grid->visualItemRect(grid->item(row, 0)).center();
    // The single click selects the row first, so the following double click acts on "Two".
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(gDSN, u"Two"_s);
    QVERIFY(!list.isVisible());
}

void tst_DSNList::noDataSourcesDisablesSelect()
{
    // Parent branch: writes empty odbc.ini, odbcinst.ini and user.ini files, then reruns only this
    // function with ChildVariable set. It waits with no timeout and shows the child's merged
    // output if the child fails.
    if (!qEnvironmentVariableIsSet(ChildVariable)) {
        // An empty driver-manager set-up of our own, in a process that has seen no other.
        for (const QString &name : {u"odbc.ini"_s, u"odbcinst.ini"_s}) {
            QFile empty(m_dir.filePath(name));
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        writeUserSources({});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ODBCSYSINI"_s, m_dir.path());
        env.insert(u"ODBCINI"_s, m_dir.filePath(u"user.ini"_s));
        env.insert(QString::fromLatin1(ChildVariable), u"1"_s);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {u"noDataSourcesDisablesSelect"_s});
        QVERIFY(child.waitForFinished(-1));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAll().constData());
        return;
    }
    // Set beforehand so the test can check that Cancel leaves the previous choice unchanged.
    gDSN = u"Preset"_s;
    frmDSNList list;
    list.show();

    QVERIFY(gridNames(list).isEmpty());
    QVERIFY(!list.findChild<QTableWidget *>(u"grdDSN"_s)->isEnabled());
    QVERIFY(!list.findChild<QPushButton *>(u"cmdSelect"_s)->isEnabled());
    QTest::mouseClick(list.findChild<QPushButton *>(u"cmdCancel"_s), Qt::LeftButton);
    QCOMPARE(gDSN, u"Preset"_s);
    QCOMPARE(list.result(), int(QDialog::Rejected));
    // An empty list must not raise a message box; it only disables the grid and Select.
    QVERIFY((*m_ui)->messages.isEmpty());
}

QTEST_MAIN(tst_DSNList)
#include "tst_dsnlist.moc"
