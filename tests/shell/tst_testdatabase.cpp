#include "platform/Database.h"
#include "platform/ScriptedUi.h"
#include "shell/modJetDatabaseServices.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace kestrova;
using namespace kestrova::modJetDatabaseServices;
using namespace Qt::StringLiterals;

namespace
{

//! Set in a child of this test: the path it makes again and again, until it is killed.
const char *const MakeAgainAt = "KESTROVA_MAKE_AGAIN_AT";
//! "sample" for Create Test DB, "empty" for an empty database as the staging database is begun.
const char *const MakeWhat = "KESTROVA_MAKE_WHAT";

bool makeOnce(const QString &what, const QString &path)
{
    return what == u"sample"_s ? CreateTestDatabaseAt(path) : fCreateJetDatabase(path);
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! Everything in the folder but the file itself.
QStringList besides(const QString &path)
{
    QStringList names =
        QFileInfo(path).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QFileInfo(path).fileName());
    return names;
}

//! A child of this test that makes the database at the path again and again.
class MakingChild
{
public:
    MakingChild(const QString &what, const QString &path) : m_path(path)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(MakeAgainAt), path);
        env.insert(QString::fromLatin1(MakeWhat), what);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {});
        m_process.waitForStarted(-1);
    }
    ~MakingChild() { signal(SIGKILL); }
    MakingChild(const MakingChild &) = delete;
    MakingChild &operator=(const MakingChild &) = delete;

    //! Waits until something of its making stands beside the file, then stops the child there;
    //! false when it ended first.
    bool stopWhileMaking()
    {
        for (;;) {
            if (m_process.state() != QProcess::Running) {
                return false;
            }
            if (!besides(m_path).isEmpty()) {
                ::kill(pid_t(m_process.processId()), SIGSTOP);
                // It may have put the file in place between the look and the stop.
                if (!besides(m_path).isEmpty()) {
                    return true;
                }
                ::kill(pid_t(m_process.processId()), SIGCONT);
            }
            QThread::yieldCurrentThread();
        }
    }
    void signal(int number)
    {
        if (m_process.state() == QProcess::Running) {
            ::kill(pid_t(m_process.processId()), number);
            if (number == SIGKILL) {
                m_process.waitForFinished(-1);
            }
        }
    }

private:
    QString m_path;
    QProcess m_process;
};

} // namespace

class tst_TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void aReadOnlyEarlierFileIsRefusedAndKept_data();
    void aReadOnlyEarlierFileIsRefusedAndKept();
    void aStoppedMakingLeavesNothingPastTheNext_data();
    void aStoppedMakingLeavesNothingPastTheNext();
    void aMakingAtWorkKeepsItsFileWhileAnotherIsMade();
};

void tst_TestDatabase::aReadOnlyEarlierFileIsRefusedAndKept_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::newRow("Create Test DB over a file of mode 0444") << u"sample"_s << u"TestDataBase.mdb"_s << 0444;
    QTest::newRow("Create Test DB over a file of mode 0400") << u"sample"_s << u"TestDataBase.mdb"_s << 0400;
    QTest::newRow("the staging database over a file of mode 0444") << u"empty"_s << u"TestData.mdb"_s << 0444;
}

void tst_TestDatabase::aReadOnlyEarlierFileIsRefusedAndKept()
{
    QFETCH(QString, what);
    QFETCH(QString, name);
    QFETCH(int, mode);
    QTemporaryDir dir;
    ScriptedUiScope ui;
    const QString path = dir.filePath(name);
    QVERIFY(makeOnce(what, path));
    {
        auto earlier = db::Database::openFile(path);
        earlier->execute(u"CREATE TABLE [Mine] ([Kept] TEXT)"_s);
        earlier->execute(u"INSERT INTO [Mine] VALUES ('mine')"_s);
    }
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    const QByteArray before = bytesOf(path);
    const QFile::Permissions permissions = QFile::permissions(path);

    QVERIFY(!makeOnce(what, path));
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->lastMessage().text, u"Unexpected error creating database: \r\r"_s + path +
                                         u"\r\r\rError: 75 Path/File access error (Existing file "_s + path +
                                         u" is not writable)"_s);
    QVERIFY2(bytesOf(path) == before, "the earlier file was changed");
    QCOMPARE(QFile::permissions(path), permissions);
    QCOMPARE(besides(path), QStringList());

    // Made writable again by its owner, it is replaced.
    QVERIFY(QFile::setPermissions(path, permissions | QFile::WriteOwner));
    QVERIFY(makeOnce(what, path));
    QVERIFY(!db::Database::openFile(path)->tableExists(u"Mine"_s));
}

void tst_TestDatabase::aStoppedMakingLeavesNothingPastTheNext_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("name");
    QTest::newRow("Create Test DB") << u"sample"_s << u"TestDataBase.mdb"_s;
    QTest::newRow("the staging database") << u"empty"_s << u"TestData.mdb"_s;
}

void tst_TestDatabase::aStoppedMakingLeavesNothingPastTheNext()
{
    QFETCH(QString, what);
    QFETCH(QString, name);
    QTemporaryDir dir;
    ScriptedUiScope ui;
    const QString path = dir.filePath(name);
    QVERIFY(makeOnce(what, path));
    {
        // Killed while its file in the making stands beside the earlier one.
        MakingChild child(what, path);
        QVERIFY2(child.stopWhileMaking(), "the child ended before it was killed");
        child.signal(SIGKILL);
    }
    const QStringList left = besides(path);
    QVERIFY2(!left.isEmpty(), "the kill left nothing beside the file");

    QVERIFY(makeOnce(what, path));
    QVERIFY2(besides(path).isEmpty(), qPrintable(u"the kill left "_s + left.join(u", "_s) +
                                                 u"; after the next making: "_s + besides(path).join(u", "_s)));
    QCOMPARE(ui->messages.size(), 0);
}

void tst_TestDatabase::aMakingAtWorkKeepsItsFileWhileAnotherIsMade()
{
    QTemporaryDir dir;
    ScriptedUiScope ui;
    const QString path = dir.filePath(u"TestDataBase.mdb"_s);
    QVERIFY(CreateTestDatabaseAt(path));
    MakingChild child(u"sample"_s, path);
    QVERIFY2(child.stopWhileMaking(), "the child ended before it was stopped");
    const QStringList atWork = besides(path);

    // A second Create Test DB while the first is at work leaves the first one's file alone.
    QVERIFY(CreateTestDatabaseAt(path));
    QCOMPARE(besides(path), atWork);
    QVERIFY(db::Database::openFile(path)->tableExists(u"Test_Data_Type"_s));

    // Once it is gone, the next one removes what it left.
    child.signal(SIGKILL);
    QVERIFY(CreateTestDatabaseAt(path));
    QCOMPARE(besides(path), QStringList());
    QCOMPARE(ui->messages.size(), 0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (const QString path = qEnvironmentVariable(MakeAgainAt); !path.isEmpty()) {
        ScriptedUiScope ui;
        const QString what = qEnvironmentVariable(MakeWhat);
        while (makeOnce(what, path)) {
        }
        return 1;
    }
    tst_TestDatabase test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_testdatabase.moc"
