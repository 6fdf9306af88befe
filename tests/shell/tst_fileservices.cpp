/*
 * Exercises the sequential-file routines in a fresh temporary folder for each test: splitting
 * paths, making and emptying folders, copying files, testing for files and confirming a text-file
 * name. init creates the temporary folder and a ScriptedUiScope. Every message a routine shows is
 * read back through that scope's messages and lastMessage, and answer queues the reply to a
 * question. cleanup drops the scope and then the folder, so each test starts with no files and no
 * recorded messages. Expected messages hold braced names, which the tests swap for full paths in
 * the temporary folder before comparing.
 */
#include "platform/Errors.h"
#include "platform/ScriptedUi.h"
#include "shell/modSequentialFileServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modSequentialFileServices;

namespace
{

// Creates or overwrites the file with the given bytes.
void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// An empty array when the file cannot be opened, so a missing file never matches the non-empty
// texts the tests expect.
QByteArray readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_FileServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void splitPath_data();
    void splitPath();
    void fileNameFromPath_data();
    void fileNameFromPath();
    void changeDriveAndFolderLeavesTheWorkingFolder();
    void makeFolderPath_data();
    void makeFolderPath();
    void makeFolderPathFailsWhereAFileBlocksALevel();
    void emptyFolderDeletesOrdinaryFilesOnly();
    void emptyFolderOfNothingDoesNothing();
    void emptyFolderOfAMissingFolderThrows();
    void copyFileCopiesAndReplaces();
    void copyFileReports_data();
    void copyFileReports();
    void copyFileOntoItselfKeepsTheFile();
    void fileExists_data();
    void fileExists();
    void confirmTextFileName_data();
    void confirmTextFileName();

private:
    // Full path of a name inside this test's temporary folder. The name may span several levels,
    // such as a/b/c/.
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    // Made afresh by init before every test and removed by cleanup, so no file carries over
    // between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedUiScope> m_ui;
};

void tst_FileServices::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ui = std::make_unique<ScriptedUiScope>();
}

void tst_FileServices::cleanup()
{
    m_ui.reset();
    m_dir.reset();
}

void tst_FileServices::splitPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    // The folder part keeps its final slash, and the file name is whatever follows the last slash.
    // With no slash, the whole path is the file name.
    QTest::newRow("file in a folder") << "/data/a.txt"
                                      << "/data/"
                                      << "a.txt";
    QTest::newRow("folder alone") << "/data/"
                                  << "/data/"
                                  << "";
    QTest::newRow("bare file name") << "a.txt"
                                    << ""
                                    << "a.txt";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("file in the root") << "/a.txt"
                                      << "/"
                                      << "a.txt";
    QTest::newRow("root alone") << "/"
                                << "/"
                                << "";
    QTest::newRow("relative") << "out/sql/run.sql"
                              << "out/sql/"
                              << "run.sql";
    // Backslash is not a separator, so C:\data\a.txt is all file name.
    QTest::newRow("backslash is part of a name") << "C:\\data\\a.txt"
                                                 << ""
                                                 << "C:\\data\\a.txt";
}

void tst_FileServices::splitPath()
{
    QFETCH(QString, path);
    // Both outputs start with text, so each row proves they are overwritten, even with empty
    // strings.
    QString folder = QStringLiteral("old");
    QString fileName = QStringLiteral("old");
    QVERIFY(fSplitPath(path, folder, fileName));
    QTEST(folder, "folder");
    QTEST(fileName, "fileName");
    // Whatever the split, the folder followed by the file name gives back the path exactly.
    QCOMPARE(folder + fileName, path);
}

void tst_FileServices::fileNameFromPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("file in a folder") << "/data/a.txt"
                                      << "a.txt";
    // A path ending in a separator has no file name.
    QTest::newRow("ends with a separator") << "/data/"
                                           << "";
    QTest::newRow("bare file name") << "a.txt"
                                    << "a.txt";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("file in the root") << "/a.txt"
                                      << "a.txt";
}

void tst_FileServices::fileNameFromPath()
{
    QFETCH(QString, path);
    QTEST(fFileNameFromPath(path), "fileName");
}

void tst_FileServices::changeDriveAndFolderLeavesTheWorkingFolder()
{
    // ChangeDriveAndFolder must leave the current folder as it found it. That holds when the
    // folder exists and when it throws PathNotFound for a missing one.
    const QString before = QDir::currentPath();
    ChangeDriveAndFolder(m_dir->path());
    QCOMPARE(QDir::currentPath(), before);

    try {
        ChangeDriveAndFolder(path(QStringLiteral("missing")));
        QFAIL("a missing folder must throw");
    } catch (const Error &e) {
        QCOMPARE(e.number(), ErrorNumber::PathNotFound);
    }
    QCOMPARE(QDir::currentPath(), before);
}

void tst_FileServices::makeFolderPath_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QStringList>("created");
    QTest::addColumn<QStringList>("notCreated");
    // A level counts as a folder only when a separator follows it. So a/b/c without the final
    // slash creates a and a/b, and leaves c alone as a file name.
    QTest::newRow("final separator creates every level")
        << "a/b/c/" << QStringList{"a", "a/b", "a/b/c"} << QStringList{};
    QTest::newRow("without it the last level is a file name")
        << "a/b/c" << QStringList{"a", "a/b"} << QStringList{"a/b/c"};
    QTest::newRow("existing levels are kept") << "x/y/" << QStringList{"x", "x/y"} << QStringList{};
}

void tst_FileServices::makeFolderPath()
{
    QFETCH(QString, relative);
    QFETCH(QStringList, created);
    QFETCH(QStringList, notCreated);
    // x is made first so the third row shows that an existing level is kept and the call still
    // succeeds.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("x")));
    QVERIFY(fMakeFolderPath(path(relative)));
    for (const QString &level : created) {
        QVERIFY2(QFileInfo(path(level)).isDir(), qPrintable(level));
    }
    for (const QString &level : notCreated) {
        QVERIFY2(!QFileInfo::exists(path(level)), qPrintable(level));
    }
    // An empty path and the root alone both return true, with nothing to create.
    QVERIFY(fMakeFolderPath(QString()));
    QVERIFY(fMakeFolderPath(QStringLiteral("/")));
}

void tst_FileServices::makeFolderPathFailsWhereAFileBlocksALevel()
{
    // A file named a stands where the first folder should go. So the call fails and no level below
    // it is made.
    writeText(path(QStringLiteral("a")), "not a folder");
    QVERIFY(!fMakeFolderPath(path(QStringLiteral("a/b/"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("a/b"))));
}

void tst_FileServices::emptyFolderDeletesOrdinaryFilesOnly()
{
    // f holds two ordinary files, a dot file, and a subfolder with a file of its own.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("f/sub")));
    writeText(path(QStringLiteral("f/one.sql")), "1");
    writeText(path(QStringLiteral("f/two.txt")), "2");
    writeText(path(QStringLiteral("f/.hidden")), "h");
    writeText(path(QStringLiteral("f/sub/kept.txt")), "k");

    QString folder = path(QStringLiteral("f"));
    EmptyFolder(folder);
    // The folder is passed by reference and comes back with a separator appended.
    QCOMPARE(folder, path(QStringLiteral("f/")));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("f/one.sql"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("f/two.txt"))));
    // Only ordinary files go. The dot file, the subfolder and what lies in it are all kept.
    QVERIFY(QFileInfo::exists(path(QStringLiteral("f/.hidden"))));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("f/sub/kept.txt"))));

    // Emptying the already emptied folder again works and adds no second separator.
    EmptyFolder(folder);
    QCOMPARE(folder, path(QStringLiteral("f/")));
}

void tst_FileServices::emptyFolderOfNothingDoesNothing()
{
    // An empty folder name stays empty, and nothing is deleted or thrown.
    QString folder;
    EmptyFolder(folder);
    QCOMPARE(folder, QString());
}

void tst_FileServices::emptyFolderOfAMissingFolderThrows()
{
    QString folder = path(QStringLiteral("missing"));
    // A folder that does not exist throws Error instead of returning.
    QVERIFY_THROWS_EXCEPTION(Error, EmptyFolder(folder));
}

void tst_FileServices::copyFileCopiesAndReplaces()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("src")));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("dst")));
    writeText(path(QStringLiteral("src/model.dat")), "new");
    writeText(path(QStringLiteral("dst/model.dat")), "old");

    // The source file replaces the destination's older copy, and a successful copy shows no
    // message.
    QVERIFY(Copy_File(QStringLiteral("model.dat"), path(QStringLiteral("src")), path(QStringLiteral("dst"))));
    QCOMPARE(readText(path(QStringLiteral("dst/model.dat"))), QByteArray("new"));
    // A folder that already ends with its separator gets no second one.
    writeText(path(QStringLiteral("src/model.dat")), "newer");
    QVERIFY(Copy_File(QStringLiteral("model.dat"), path(QStringLiteral("src/")), path(QStringLiteral("dst/"))));
    QCOMPARE(readText(path(QStringLiteral("dst/model.dat"))), QByteArray("newer"));
    QVERIFY((*m_ui)->messages.isEmpty());
}

void tst_FileServices::copyFileReports_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("message");
    // Each failure shows one message. A missing folder is named with its parameter. A missing file
    // shows the source folder as given, directly followed by the name, and the destination with a
    // slash added.
    QTest::newRow("missing source folder")
        << "model.dat"
        << "nosrc"
        << "dst"
        << "Function: Copy_File, Invalid parameter value for SourceDir - Directory does not exist: {nosrc}";
    QTest::newRow("missing destination folder")
        << "model.dat"
        << "src"
        << "nodst"
        << "Function: Copy_File, Invalid parameter value for DestinationDir - Directory does not exist: {nodst}";
    QTest::newRow("missing file") << "absent.dat"
                                  << "src/"
                                  << "dst"
                                  << "Error copying file '{src/}absent.dat' to '{dst}/absent.dat'";
}

void tst_FileServices::copyFileReports()
{
    QFETCH(QString, fileName);
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, message);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("src")));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("dst")));
    writeText(path(QStringLiteral("src/model.dat")), "data");
    // Every braced name in the expected message is swapped for its full path in the temporary
    // folder.
    for (const QString &name : {QStringLiteral("nosrc"), QStringLiteral("nodst"), QStringLiteral("src/"),
                                QStringLiteral("src"), QStringLiteral("dst")}) {
        message.replace(u'{' + name + u'}', path(name));
    }

    QVERIFY(!Copy_File(fileName, path(source), path(destination)));
    QCOMPARE((*m_ui)->messages.size(), 1);
    QCOMPARE((*m_ui)->lastMessage().text, message);
    // Failures return false and show a Critical icon under the title Kestrova.
    QCOMPARE((*m_ui)->lastMessage().icon, MsgIcon::Critical);
    QCOMPARE((*m_ui)->lastMessage().title, QStringLiteral("Kestrova"));
}

void tst_FileServices::copyFileOntoItselfKeepsTheFile()
{
    writeText(path(QStringLiteral("model.dat")), "only copy");
    // Source and destination name the same folder, one with a trailing slash. The copy is refused
    // with one message, and the file keeps its bytes.
    QVERIFY(!Copy_File(QStringLiteral("model.dat"), m_dir->path(), m_dir->path() + u'/'));
    QCOMPARE(readText(path(QStringLiteral("model.dat"))), QByteArray("only copy"));
    QCOMPARE((*m_ui)->messages.size(), 1);
}

void tst_FileServices::fileExists_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("exists");
    QTest::newRow("file") << "f.txt" << true;
    // Only ordinary files count: a folder, a missing name and a path going below a file all give
    // false.
    QTest::newRow("folder") << "d" << false;
    QTest::newRow("missing") << "none.txt" << false;
    QTest::newRow("below a file") << "f.txt/x" << false;
}

void tst_FileServices::fileExists()
{
    QFETCH(QString, relative);
    writeText(path(QStringLiteral("f.txt")), "x");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("d")));
    QTEST(fFileExists(path(relative)), "exists");
    // An empty path gives false as well.
    QVERIFY(!fFileExists(QString()));
}

void tst_FileServices::confirmTextFileName_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("message");
    // answer 0 means no reply is queued, since a new file raises no question and the result is
    // true.
    QTest::newRow("new file") << "new.sql" << 0 << true << "";
    // An existing file raises a Yes/No question with no icon, and the result follows the reply.
    QTest::newRow("existing file, Yes") << "old.sql" << int(MsgAnswer::Yes) << true
                                        << "{old.sql} already exists. Do you want to replace it?";
    QTest::newRow("existing file, No") << "old.sql" << int(MsgAnswer::No) << false
                                       << "{old.sql} already exists. Do you want to replace it?";
}

void tst_FileServices::confirmTextFileName()
{
    QFETCH(QString, relative);
    QFETCH(int, answer);
    QFETCH(QString, message);
    writeText(path(QStringLiteral("old.sql")), "keep");
    if (answer != 0) {
        (*m_ui)->answer(static_cast<MsgAnswer>(answer));
    }
    message.replace(QStringLiteral("{old.sql}"), path(QStringLiteral("old.sql")));

    QTEST(fConfirmTextFileName(path(relative)), "confirmed");
    // Whatever the reply, the routine only asks: the old file keeps its text and no new file
    // appears.
    QCOMPARE(readText(path(QStringLiteral("old.sql"))), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("new.sql"))));
    if (message.isEmpty()) {
        QVERIFY((*m_ui)->messages.isEmpty());
    } else {
        QCOMPARE((*m_ui)->messages.size(), 1);
        QCOMPARE((*m_ui)->lastMessage().text, message);
        QCOMPARE((*m_ui)->lastMessage().buttons, MsgButtons::YesNo);
        QCOMPARE((*m_ui)->lastMessage().icon, MsgIcon::None);
    }

    (*m_ui)->clearRecord();
    QVERIFY(!fConfirmTextFileName(QString()));
    // An empty name is refused, with an Exclamation message asking for a name and path.
    QCOMPARE((*m_ui)->lastMessage().text, QStringLiteral("Please enter name and path for the text file"));
    QCOMPARE((*m_ui)->lastMessage().icon, MsgIcon::Exclamation);
}

QTEST_GUILESS_MAIN(tst_FileServices)
#include "tst_fileservices.moc"
