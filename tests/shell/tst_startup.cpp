/*
 * Tests for program start-up, run with Qt Test. They cover how the command line is split, how INI
 * values are found and decoded, how version text is built, and what `Main` and `StartProgram`
 * leave in the repository and the values database: bookkeeping rows, default options, upgrades,
 * file permissions, and exactly one message on each failure. Most slots share global state: the
 * `g*` variables, which `ResetSharedState` clears, and a scripted UI, reached through
 * `ScriptedUiScope` or the fixture, that records each box instead of showing it. Some slots start
 * real executables named by environment variables. One slot starts this executable again with
 * `--start`, which `main` sends to `startAsAChild` instead of the test runner.
 */
#include "FileModes.h"
#include "NotAFile.h"
#include "TestSupport.h"
#include "TinyDisk.h"

#include "definitions/DefinitionKeys.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "shell/RepositorySetup.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;

namespace
{

// Writes `text` as the whole content of `path`, truncating any earlier content. QVERIFY here only
// leaves this helper on failure, so the caller goes on and later checks fail in its place. The
// file is closed when `f` goes out of scope, so the bytes are on disk before the code under test
// reads them.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Opens `Kestrova.mdb` in `folder` with the password it is encrypted with; `repositoryIsEncrypted`
// shows that opening without it fails. Each call opens a new connection that closes when the
// returned pointer dies, so tests scope these handles to release the file before `Main` opens it.
std::unique_ptr<db::Database> openRepositoryFile(const QString &folder)
{
    return db::Database::openFile(QDir(folder).filePath(QStringLiteral("Kestrova.mdb")), QStringLiteral("plimsoval"));
}

} // namespace

// Each slot with a `_data` twin runs once per row added there, and reads that row with QFETCH.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void commandLineWords_data();
    void commandLineWords();
    void iniLookup_data();
    void iniLookup();
    void anIniLineOfTheLongestLengthIsReadAndOneByteMoreIsRefused_data();
    void anIniLineOfTheLongestLengthIsReadAndOneByteMoreIsRefused();
    void iniFoldersLoseOneTrailingSeparator();
    void versionText();
    void firstStartWritesBookkeepingAndOptions();
    void secondStartCountsTwoAndDoesNotUpgrade();
    void missingIniEndsTheProgram();
    void repositoryThatCannotBeOpenedEndsTheProgram_data();
    void repositoryThatCannotBeOpenedEndsTheProgram();
    void repositoryIsEncrypted();
    void repositoryAndValuesAreReadableByTheirOwnerOnly();
    void upgradeAddsOnlyWhatIsMissing();
    void aRepositoryWithoutForeignKeyNamesGetsTheirColumn();
    void aRepositoryFromBeforeTheServersKeysGetsThemAndItsIdentitiesAreNumbered();
    void failedUpgradeIsReportedAndRetried();
    void existingOptionsRowIsKept();
    void emptyDecimalPointFallsBackToLocale();
    void setupRefusesToOverwrite();
    void setupOnAFullDiskLeavesNoHalfMadeRepository();
    void programStartsOnASetupFolder();
    void startUpThatCannotReadOrWriteEndsCleanly_data();
    void startUpThatCannotReadOrWriteEndsCleanly();
    void aRepositoryThatIsNoFileIsRefusedAtOnce_data();
    void aRepositoryThatIsNoFileIsRefusedAtOnce();
    void anIniLineTooLongEndsStartUpWithItsMessage_data();
    void anIniLineTooLongEndsStartUpWithItsMessage();
    void aNewIniIsReadableByItsOwnerOnly();
    void theProgramLeavesNoCoreFile();
};

// Only the first comma splits: word 1 is everything before it and word 2 everything after, with
// nothing trimmed. For example, "/x/k.ini,PW,TV" gives "/x/k.ini" and "PW,TV". The last column
// says whether word 1 leaves the default INI file in use: an empty word or the exact upper-case
// "PW" does, while any other text, even " PW " or "pw", is taken as an INI path.
void tst_Startup::commandLineWords_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("word1");
    QTest::addColumn<QString>("word2");
    QTest::addColumn<bool>("usesDefaultIni");

    QTest::newRow("empty") << ""
                           << ""
                           << "" << true;
    QTest::newRow("PW alone") << "PW"
                              << "PW"
                              << "" << true;
    QTest::newRow("ini and TV") << "/x/k.ini,TV"
                                << "/x/k.ini"
                                << "TV" << false;
    QTest::newRow("PW and TV") << "PW,TV"
                               << "PW"
                               << "TV" << true;
    QTest::newRow("two commas keep the rest") << "/x/k.ini,PW,TV"
                                              << "/x/k.ini"
                                              << "PW,TV" << false;
    QTest::newRow("nothing trimmed") << " PW , TV"
                                     << " PW "
                                     << " TV" << false;
    QTest::newRow("lower case is a path") << "pw"
                                          << "pw"
                                          << "" << false;
}

void tst_Startup::commandLineWords()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, word1);
    QFETCH(QString, word2);
    QFETCH(bool, usesDefaultIni);

    // Clears the shared globals so that one row's command words or INI path cannot carry over into
    // the next.
    ResetSharedState();
    SplitCommandLine(commandLine);
    // The words are kept from index 1 on.
    QCOMPARE(gCommandWords[1], word1);
    QCOMPARE(gCommandWords[2], word2);

    // The INI path only: the words are read before any file is touched.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Records any box that start-up shows, so a missing INI file ends in a recorded message rather
    // than a dialog.
    ScriptedUiScope scripted;
    // Reading the INI settings ends the program (ProgramEnded) in most rows, because the chosen
    // file does not exist. `gIniFile` is set before that, so the check after the catch still
    // holds.
    try {
        ReadIniSettings();
    } catch (const ProgramEnded &) {
    }
    // The default INI is `Kestrova.INI` in `ProgramFolder()`.
    QCOMPARE(gIniFile == ProgramFolder() + QStringLiteral("/Kestrova.INI"), usesDefaultIni);
}

// Lookup rules these rows pin down. The key must start the line and be followed at once by '=',
// and case counts. The first matching line wins. The value is everything after the first '=', with
// CR LF or LF removed. A missing key and an empty value both give "". "OLD_REPOSITORY" does not
// match because the key must start the line.
void tst_Startup::iniLookup_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("REPOSITORY=/r\n") << "REPOSITORY"
                           << "/r";
    QTest::newRow("CR LF line ends") << QByteArray("VALUES=/v\r\nREPOSITORY=/r\r\n") << "REPOSITORY"
                                     << "/r";
    QTest::newRow("further = kept") << QByteArray("REPOSITORY=/a=b c\n") << "REPOSITORY"
                                    << "/a=b c";
    QTest::newRow("blank before = does not match") << QByteArray("REPOSITORY =/x\n") << "REPOSITORY"
                                                   << "";
    QTest::newRow("prefix before key, later line wins")
        << QByteArray("OLD_REPOSITORY=/old\nREPOSITORY=/new\n") << "REPOSITORY"
        << "/new";
    QTest::newRow("first of two lines") << QByteArray("REPOSITORY=/one\nREPOSITORY=/two\n") << "REPOSITORY"
                                        << "/one";
    QTest::newRow("case-sensitive key") << QByteArray("repository=/x\n") << "REPOSITORY"
                                        << "";
    QTest::newRow("section lines ignored") << QByteArray("[Kestrova]\nREPOSITORY=/r\n") << "REPOSITORY"
                                           << "/r";
    QTest::newRow("missing key") << QByteArray("VALUES=/v\n") << "REPOSITORY"
                                 << "";
    QTest::newRow("empty value") << QByteArray("REPOSITORY=\n") << "REPOSITORY"
                                 << "";
    // A file that a person wrote is read in its own encoding.
    const QString text = QStringLiteral("VALUES=/v\r\nREPOSITORY=/caf\u00e9\r\n");
    // A byte order mark decides the encoding for each of the three encodings; `withByteOrderMark`
    // writes the text in that encoding behind its mark.
    for (const char *encoding : {"UTF-8", "UTF-16LE", "UTF-16BE"}) {
        QTest::addRow("%s with a byte order mark", encoding)
            << test::withByteOrderMark(QString::fromLatin1(encoding), text) << "REPOSITORY"
            << "/caf\u00e9";
    }
    // Without a mark, a lone 0xE9 is no valid UTF-8, so the file is read as Windows-1252 and 0xE9
    // becomes é.
    QTest::newRow("Windows-1252") << QByteArray("VALUES=/v\nREPOSITORY=/caf\xe9\n") << "REPOSITORY"
                                  << "/caf\u00e9";
    // The bytes further on choose too: strays that outnumber the UTF-8 sequences make it the code page.
    QTest::newRow("Windows-1252 further on")
        << QByteArray("REPOSITORY=/caf\xc3\xa9\nVALUES=/v\xe9\xe8\n") << "REPOSITORY"
        << "/caf\u00c3\u00a9";
    // One sequence against one stray is a tie, and the file stays UTF-8, so C3 A9 reads as é.
    QTest::newRow("UTF-8 with one stray byte further on")
        << QByteArray("REPOSITORY=/caf\xc3\xa9\nVALUES=/v\xe9\n") << "REPOSITORY"
        << "/caf\u00e9";
    // The explicit length of 14 keeps the embedded NUL bytes, which a C string would stop at. The
    // expected "value" is the error text, with `<ini>` replaced by the path in `iniLookup`.
    QTest::newRow("UTF-16 without a mark") << QByteArray("R\0E\0P\0=\0/\0r\0\n\0", 14) << "REPOSITORY"
                                           << "'<ini>' holds NUL bytes, so it is no text file that can be read; if it "
                                              "is UTF-16, save it with a byte order mark.";
}

// A thrown `Error` puts its description where the value would go, so one column can expect either
// a value or a refusal.
void tst_Startup::iniLookup()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Kestrova.INI"));
    writeFile(ini, content);
    QString found;
    try {
        found = fGetIniValue(ini, key);
    } catch (const Error &e) {
        found = e.description();
    }
    QCOMPARE(found, QString(expected).replace(QStringLiteral("<ini>"), ini));
}

// `bytes` is the full length of the REPOSITORY line, counted without its line end. 32768 is the
// longest line that is read, and one byte more is refused. The empty `end` puts the line last in
// the file with no line end, so the limit is also checked at end of file.
void tst_Startup::anIniLineOfTheLongestLengthIsReadAndOneByteMoreIsRefused_data()
{
    QTest::addColumn<int>("bytes"); // of the REPOSITORY line, without its end
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<bool>("read");
    QTest::newRow("32,768 bytes") << 32768 << QByteArray("\n") << true;
    QTest::newRow("32,768 bytes, CR LF") << 32768 << QByteArray("\r\n") << true;
    QTest::newRow("32,768 bytes, the file's last") << 32768 << QByteArray() << true;
    QTest::newRow("32,769 bytes") << 32769 << QByteArray("\n") << false;
    QTest::newRow("32,769 bytes, CR LF") << 32769 << QByteArray("\r\n") << false;
    QTest::newRow("32,769 bytes, the file's last") << 32769 << QByteArray() << false;
}

void tst_Startup::anIniLineOfTheLongestLengthIsReadAndOneByteMoreIsRefused()
{
    QFETCH(int, bytes);
    QFETCH(QByteArray, end);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Kestrova.INI"));
    const QByteArray key = "REPOSITORY=";
    // The value fills the line to exactly `bytes`. For example, 32768 − 11 (the length of
    // "REPOSITORY=") = 32757 copies of 'r'.
    const QByteArray value = QByteArray(bytes - key.size(), 'r');
    writeFile(ini, "VALUES=/v\n" + key + value + end);
    QString found;
    QString refusal;
    try {
        found = fGetIniValue(ini, QStringLiteral("REPOSITORY"));
    } catch (const Error &e) {
        refusal = e.description();
    }
    // Exactly one of `found` and `refusal` is non-empty in each row.
    QCOMPARE(found, read ? QString::fromLatin1(value) : QString());
    QCOMPARE(refusal, read ? QString() : QStringLiteral("Line 2 of the INI file is longer than 32768 bytes"));
}

// One trailing separator, '/' or '\', is removed from each folder before a file name is added. In
// the INI text the KV_DATABASES value ends in two backslashes, because the C++ literal holds four,
// so one is kept. The repository and values folders get their fixed file names added; the
// databases folder does not.
void tst_Startup::iniFoldersLoseOneTrailingSeparator()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("k.ini"));
    writeFile(ini, "REPOSITORY=/data/repo/\nKV_DATABASES=/data/dbs\\\\\nVALUES=/data/values\n");
    ResetSharedState();
    SplitCommandLine(ini);
    ReadIniSettings();
    QCOMPARE(gIniFile, ini);
    // The INI text gives `/data/repo/`, which loses its '/' before "/Kestrova.mdb" is added.
    QCOMPARE(gRepositoryFile, QStringLiteral("/data/repo/Kestrova.mdb"));
    QCOMPARE(gDatabasesFolder, QStringLiteral("/data/dbs\\"));
    QCOMPARE(gValuesFile, QStringLiteral("/data/values/Kestrova Values.mdb"));
}

// The minor number is padded to two digits and the patch number to four. Wider numbers are kept
// whole rather than cut: 12345 stays 12345.
void tst_Startup::versionText()
{
    QCOMPARE(fVersionText(3, 5, 12), QStringLiteral("3.05.0012"));
    QCOMPARE(fVersionText(10, 12, 12345), QStringLiteral("10.12.12345"));
    QCOMPARE(fVersionText(0, 0, 0), QStringLiteral("0.00.0000"));
}

// A fresh fixture folder run through `Main` once. The splash callback must fire and no box may
// appear.
void tst_Startup::firstStartWritesBookkeepingAndOptions()
{
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    bool splashShown = false;
    Main(fx.iniFile(), [&splashShown] { splashShown = true; });
    QVERIFY(splashShown);
    QVERIFY(fx.ui().messages.isEmpty());

    auto repo = openRepositoryFile(fx.folder());
    auto schema = repo->openRecordset(QStringLiteral("SELECT * FROM [Schema]"));
    // Start-up keeps a single bookkeeping row: one execution so far, at repository version 2.
    QCOMPARE(schema.recordCount(), 1);
    QCOMPARE(schema.number(QStringLiteral("Number of Executions")), 1);
    QCOMPARE(schema.number(QStringLiteral("Repository Version Number")), 2);
    QVERIFY(schema.value(QStringLiteral("Date Installed")).toDateTime().isValid());

    auto options = repo->openRecordset(QStringLiteral("SELECT * FROM [Options]"));
    QCOMPARE(options.recordCount(), 1);
    QCOMPARE(options.text(QStringLiteral("Code DataBase Owner")), QStringLiteral("Y"));
    QCOMPARE(options.text(QStringLiteral("Target DataBase")), QStringLiteral("Text File - Delimited"));
    QCOMPARE(options.value(QStringLiteral("Default Start Timestamp")).toDateTime(),
             QDateTime(QDate(2000, 1, 1), QTime(1, 1, 1)));
    QCOMPARE(options.value(QStringLiteral("Default Start Date")).toDateTime().date(), QDate(2000, 1, 1));
    QCOMPARE(options.value(QStringLiteral("Default Start Time")).toDateTime().time(), QTime(1, 1, 1));
    QCOMPARE(options.number(QStringLiteral("Commit Point")), 1000);
    // The folders are the program folder that the INI file is in, not the executable's.
    const QString programFolder = QFileInfo(fx.iniFile()).absolutePath() + QLatin1Char('/');
    // Guards the next checks. If the fixture folder were the executable's folder, the two sources
    // of the folder could not be told apart.
    QVERIFY(programFolder != ProgramFolder() + QLatin1Char('/'));
    QCOMPARE(options.text(QStringLiteral("Dir SQL")), programFolder);
    QCOMPARE(options.text(QStringLiteral("Dir COOLGen Models")), programFolder);
    // The header file option defaults to NULL, not to an empty string.
    QVERIFY(options.value(QStringLiteral("SQL Header File")).isNull());
    QCOMPARE(options.flag(QStringLiteral("Flag Open SQL File With Editor")), true);
    QCOMPARE(options.number(QStringLiteral("YY Year 2000 Conversion")), 69);
    QCOMPARE(options.text(QStringLiteral("Char S Output Textfile In Quotes")), QStringLiteral("'"));
    QCOMPARE(options.text(QStringLiteral("Code Input Timestamp Edit Pattern")),
             QStringLiteral("Y001C002M001C002D001C002H001C003I001C003S001C003N001"));
    QCOMPARE(options.number(QStringLiteral("End Range")), 100);
    QCOMPARE(options.flag(QStringLiteral("flag DB Auto Connect")), false);
    // With no decimal character stored, the default row takes the locale's separator, and the
    // global follows it.
    QCOMPARE(options.text(QStringLiteral("Decimal Point Character")), modOptionsMaintenance::fGetDecimalSeparator());
    QCOMPARE(gDecimalPoint, modOptionsMaintenance::fGetDecimalSeparator());
    QCOMPARE(gAutoConnect, false);
    QCOMPARE(gVersion, fVersionText(KESTROVA_VERSION_MAJOR, KESTROVA_VERSION_MINOR, KESTROVA_VERSION_PATCH));
    // `Main` leaves no repository handle open in the global once it returns.
    QVERIFY(!gRepository);
}

void tst_Startup::secondStartCountsTwoAndDoesNotUpgrade()
{
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    // The first run creates the bookkeeping and options rows that the second run must count on.
    Main(fx.iniFile(), {});
    // Remove a version-2 item: a start that does not upgrade leaves it missing.
    {
        auto values = db::Database::openFile(QDir(fx.folder()).filePath(QStringLiteral("Kestrova Values.mdb")));
        // Only an upgrade would recreate this table, so its absence after the second start shows
        // that the upgrade was skipped at version 2.
        values->execute(QStringLiteral("DROP TABLE [Conversion Code Value]"));
    }
    Main(fx.iniFile(), {});
    auto repo = openRepositoryFile(fx.folder());
    QCOMPARE(repo->scalar(QStringLiteral("SELECT [Number of Executions] FROM [Schema]")).toInt(), 2);
    // The second start updates the single Schema row and Options row rather than adding new ones.
    QCOMPARE(repo->scalar(QStringLiteral("SELECT COUNT(*) FROM [Schema]")).toInt(), 1);
    QCOMPARE(repo->scalar(QStringLiteral("SELECT COUNT(*) FROM [Options]")).toInt(), 1);
    auto values = db::Database::openFile(QDir(fx.folder()).filePath(QStringLiteral("Kestrova Values.mdb")));
    QVERIFY(!values->tableExists(QStringLiteral("Conversion Code Value")));
}

// With no INI file, start-up ends before the splash and shows one critical box. Its text is joined
// by "\r\r" and closes with "Please call support".
void tst_Startup::missingIniEndsTheProgram()
{
    ResetSharedState();
    ScriptedUiScope scripted;
    const QString ini = QStringLiteral("/nonexistent-folder/Kestrova.INI");
    bool splashShown = false;
    // `ProgramEnded` is how `Main` reports that the program must end; the test catches it in place
    // of an exit.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, Main(ini, [&splashShown] { splashShown = true; }));
    QVERIFY(!splashShown);
    QCOMPARE(scripted->messages.size(), 1);
    QCOMPARE(scripted->lastMessage().text,
             QStringLiteral("Cannot find INI File: /nonexistent-folder/Kestrova.INI\r\rPlease call support"));
    QCOMPARE(scripted->lastMessage().icon, MsgIcon::Critical);
    QCOMPARE(scripted->lastMessage().title, QStringLiteral("Kestrova"));
}

// `namesTheKey` is true where REPOSITORY is absent, is empty, or cannot be found in unreadable
// bytes. There the message tells how to write the line. A missing file or a wrong password gets
// the general advice to check the INI settings.
void tst_Startup::repositoryThatCannotBeOpenedEndsTheProgram_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("namesTheKey"); // the message names the missing key and the INI file
    QTest::newRow("missing repository") << "missing" << false;
    QTest::newRow("wrong password") << "password" << false;
    QTest::newRow("missing REPOSITORY key") << "key" << true;
    QTest::newRow("empty REPOSITORY value") << "empty" << true;
    QTest::newRow("an INI file of random bytes") << "bytes" << true;
}

void tst_Startup::repositoryThatCannotBeOpenedEndsTheProgram()
{
    QFETCH(QString, fault);
    QFETCH(bool, namesTheKey);
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    const QString repository = QDir(fx.folder()).filePath(QStringLiteral("Kestrova.mdb"));
    QByteArray ini;
    if (fault == QLatin1String("missing")) {
        // Only the "missing" row removes the repository; the final check expects it to stay gone.
        QVERIFY(QFile::remove(repository));
    }
    QFile in(fx.iniFile());
    QVERIFY(in.open(QIODevice::ReadOnly));
    ini = in.readAll();
    in.close();
    if (fault == QLatin1String("password")) {
        // Adds a password line that the repository does not accept, after the fixture's own lines.
        ini += "REPOSITORY_PASSWORD=not-the-password\n";
    } else if (fault == QLatin1String("key")) {
        ini.replace("REPOSITORY=", "XREPOSITORY=");
    } else if (fault == QLatin1String("empty")) {
        // Put first, the empty line wins over the fixture's real REPOSITORY line, because the
        // first matching line is the one used.
        ini = "REPOSITORY=\n" + ini;
    } else if (fault == QLatin1String("bytes")) {
        ini.clear();
        // Every byte but NUL, which is refused as no text.
        for (int i = 0; i < 512; ++i) {
            ini += char((i * 37 + 11) % 255 + 1);
        }
    }
    writeFile(fx.iniFile(), ini);

    // Each failure must end start-up with exactly one box carrying the exclamation icon.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, Main(fx.iniFile(), {}));
    QCOMPARE(fx.ui().messages.size(), 1);
    const auto &message = fx.ui().lastMessage();
    QCOMPARE(message.icon, MsgIcon::Exclamation);
    const QString check = namesTheKey ? QStringLiteral("The INI file ") + fx.iniFile() +
                                            QStringLiteral(" has no REPOSITORY setting: it needs a line REPOSITORY= "
                                                           "followed by the folder that holds Kestrova.mdb.")
                                      : QStringLiteral("Please check the settings in the Kestrova.ini file.");
    // The text has three parts joined by "\r\r\r": headline, advice, and the engine's error.
    // `section(…, 0, 1)` keeps the first two, so their exact wording is compared while the error
    // part varies.
    QCOMPARE(message.text.section(QStringLiteral("\r\r\r"), 0, 1),
             QStringLiteral("Unexpected error occurred trying to open the Kestrova repository.\r\r\r") + check);
    QVERIFY(message.text.contains(QStringLiteral("\r\r\rError: ")));
    // A wrong password from the INI file must not appear in the box.
    QVERIFY(!message.text.contains(QStringLiteral("not-the-password")));
    // A failed start neither deletes an existing repository nor creates a missing one.
    QVERIFY(QFile::exists(repository) == (fault != QLatin1String("missing")));
}

void tst_Startup::repositoryIsEncrypted()
{
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    const QString repository = QDir(fx.folder()).filePath(QStringLiteral("Kestrova.mdb"));
    QFile raw(repository);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // An unencrypted SQLite database begins with the header "SQLite format 3", so its absence
    // shows the repository bytes are encrypted.
    QVERIFY(!raw.read(16).startsWith("SQLite format 3"));
    try {
        db::Database::openFile(repository);
        QFAIL("the repository opened without its password");
    } catch (const DbError &e) {
        // Without the password, the engine rejects the file as no database at all.
        QCOMPARE(e.number(), ErrorNumber::NotADatabase);
    }
    QVERIFY(openRepositoryFile(fx.folder())->tableExists(QStringLiteral("Schema")));
    // The values database is a plain file any tool opens.
    QFile values(QDir(fx.folder()).filePath(QStringLiteral("Kestrova Values.mdb")));
    QVERIFY(values.open(QIODevice::ReadOnly));
    QVERIFY(values.read(16).startsWith("SQLite format 3"));
}

// The repository, the values database and the setup journal must never be readable by group or
// others, even for a moment. The watch records each file's mode from creation on, under a umask of
// 022 that would otherwise give 0644.
void tst_Startup::repositoryAndValuesAreReadableByTheirOwnerOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // From the first byte on, under the usual mask that leaves new files readable by all.
    const test::UmaskScope mask(022);
    test::FileModeWatch watch(dir.path());
    QVERIFY(watch.isValid());
    RepositorySetup::CreateProgramFolder(dir.path());
    // `stop` returns the modes seen, keyed by file name. The loop below makes sure each of the
    // three files was seen, so the permission check cannot pass on an empty set.
    const QHash<QString, mode_t> seen = watch.stop();
    for (const QString &name : {QStringLiteral("Kestrova.mdb"), QStringLiteral("Kestrova Values.mdb"),
                                QStringLiteral("Kestrova.mdb.setup-journal")}) {
        QVERIFY2(seen.contains(name), qPrintable(QStringList(seen.keys()).join(QLatin1Char(','))));
    }
    QCOMPARE(test::openToOthers(seen, QStringLiteral("*.mdb*")), QStringList());

    // The journal a later change makes takes the file's own permissions.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QString repository = QDir(dir.path()).filePath(QStringLiteral("Kestrova.mdb"));
    const QString values = QDir(dir.path()).filePath(QStringLiteral("Kestrova Values.mdb"));
    for (const QString &path : {repository, values}) {
        // The repository needs its password and the values database does not.
        const auto database = path == repository ? openRepositoryFile(dir.path()) : db::Database::openFile(path);
        // The open transaction and the table created in it make the database write its `-journal`
        // file, which exists at the moment the permissions are read.
        db::Transaction transaction(*database);
        database->execute(QStringLiteral("CREATE TABLE [Scratch] ([Id] INTEGER)"));
        for (const QString &file : {path, QString(path + QStringLiteral("-journal"))}) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            const QFileDevice::Permissions mode = QFile::permissions(file);
            QVERIFY2(!(mode & others), qPrintable(file));
            QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
    }
}

// Turns the fixture into a version-1 repository with seven executions and lets one start upgrade
// it. Afterwards the version must be 2 and the count 8 (7 + 1). The missing Options column must be
// a Boolean, the missing values table must be added with four fields, and an existing Conversion
// Code row must survive.
void tst_Startup::upgradeAddsOnlyWhatIsMissing()
{
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    {
        // A version-1 repository: two of the four items missing, two already present.
        auto repo = openRepositoryFile(fx.folder());
        // The engine cannot drop a column: make [Options] again without it.
        QString ddl = repo->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Options'")).toString();
        // The removal uses the DDL as stored in sqlite_master, so the other columns of [Options]
        // keep their exact declarations.
        ddl.remove(QRegularExpression(QStringLiteral(R"(,\s*\[flag DB Auto Connect\] BIT)")));
        repo->execute(QStringLiteral("DROP TABLE [Options]"));
        repo->execute(ddl);
        repo->execute(
            QStringLiteral("INSERT INTO [Schema] VALUES ('2020-01-01 00:00:00', '2020-01-01 00:00:00', 7, 1)"));
        auto values = db::Database::openFile(QDir(fx.folder()).filePath(QStringLiteral("Kestrova Values.mdb")));
        values->execute(QStringLiteral("DROP TABLE [Conversion Code Value]"));
        // A row in a table that already exists; the upgrade must not touch it.
        values->execute(QStringLiteral("INSERT INTO [Conversion Code] VALUES (1, 'kept')"));
    }
    Main(fx.iniFile(), {});
    QVERIFY(fx.ui().messages.isEmpty());

    auto repo = openRepositoryFile(fx.folder());
    QCOMPARE(repo->scalar(QStringLiteral("SELECT [Repository Version Number] FROM [Schema]")).toInt(), 2);
    QCOMPARE(repo->scalar(QStringLiteral("SELECT [Number of Executions] FROM [Schema]")).toInt(), 8);
    bool autoConnect = false;
    for (const auto &column : repo->columns({}, QStringLiteral("Options"))) {
        if (column.name == QLatin1String("flag DB Auto Connect")) {
            autoConnect = column.daoType == db::DaoType::Boolean;
        }
    }
    QVERIFY(autoConnect);
    auto values = db::Database::openFile(QDir(fx.folder()).filePath(QStringLiteral("Kestrova Values.mdb")));
    QCOMPARE(values->scalar(QStringLiteral("SELECT [Name] FROM [Conversion Code]")).toString(), QStringLiteral("kept"));
    const auto fields = values->columns({}, QStringLiteral("Conversion Code Value"));
    QCOMPARE(fields.size(), 4);
    // Field 1 is the code with width 200, and field 3 is the key to the conversion code.
    QCOMPARE(fields[1].name, QStringLiteral("Code"));
    QCOMPARE(fields[1].size, 200);
    QCOMPARE(fields[3].name, QStringLiteral("FK CNV Id"));
}

// A version-2 repository whose [Column] table lacks two columns, with one foreign-key row in it.
// Start-up must add the columns without raising the version and leave them NULL for the old row.
void tst_Startup::aRepositoryWithoutForeignKeyNamesGetsTheirColumn()
{
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    {
        // A version-2 repository made before the key names were kept, with a key column in it.
        auto repo = openRepositoryFile(fx.folder());
        QString ddl = repo->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Column'")).toString();
        // Checks that the regex removed something, so the test fails if the DDL no longer holds
        // this column, rather than running on an unchanged table.
        QVERIFY(ddl.remove(QRegularExpression(QStringLiteral(R"(\s*\[Foreign Key Name\] TEXT\(255\),)"))) !=
                repo->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Column'")).toString());
        // Nor whether the server fills a column left out.
        const QString withoutKeyNames = ddl;
        QVERIFY(ddl.remove(QRegularExpression(QStringLiteral(R"(\s*\[Flag Has Default\] BIT,)"))) != withoutKeyNames);
        repo->execute(QStringLiteral("DROP TABLE [Column]"));
        repo->execute(ddl);
        repo->execute(
            QStringLiteral("INSERT INTO [Column] ([FK DBS Id], [FK TAB Id], [Id], [Name], [Role], "
                           "[FK COL TAB Id], [FK COL Id]) VALUES (1, 2, 1, 'ORDER_ID', 'Foreign Key', 1, 1)"));
        repo->execute(
            QStringLiteral("INSERT INTO [Schema] VALUES ('2020-01-01 00:00:00', '2020-01-01 00:00:00', 7, 2)"));
    }
    Main(fx.iniFile(), {});
    QVERIFY(fx.ui().messages.isEmpty());

    // The column is there, empty: the key is guessed from the column order until it is read again.
    auto repo = openRepositoryFile(fx.folder());
    QCOMPARE(repo->scalar(QStringLiteral("SELECT [Repository Version Number] FROM [Schema]")).toInt(), 2);
    const db::Recordset column = repo->openRecordset(
        QStringLiteral("SELECT [Name], [Role], [FK COL Id], [Foreign Key Name], [Flag Has Default] FROM [Column] "
                       "WHERE [Id] = 1"));
    QCOMPARE(column.text(QStringLiteral("Name")), QStringLiteral("ORDER_ID"));
    QCOMPARE(column.text(QStringLiteral("Role")), QStringLiteral("Foreign Key"));
    QVERIFY(column.value(QStringLiteral("Foreign Key Name")).isNull());
    // A column read before counts as one the server does not fill, as it did.
    QVERIFY(column.value(QStringLiteral("Flag Has Default")).isNull());
}

// The fixture repository loses [Flag Server Numbered], [Collation] and the whole [Table Key
// Column] table, and is marked as version 2 with three columns: one always-identity, one not, and
// one NULL. Start-up must bring back what is gone and set the numbered flag only where [Flag
// Identity Always] is 1.
void tst_Startup::aRepositoryFromBeforeTheServersKeysGetsThemAndItsIdentitiesAreNumbered()
{
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    {
        // A repository made before a column's collation, the server's keys and whether the server
        // numbers a column were kept, with an identity the server always numbers, one it numbers
        // by default and a plain column.
        auto repo = openRepositoryFile(fx.folder());
        QString ddl = repo->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Column'")).toString();
        ddl.remove(QRegularExpression(QStringLiteral(R"(\s*\[Flag Server Numbered\] BIT,)")));
        ddl.remove(QRegularExpression(QStringLiteral(R"(\s*\[Collation\] TEXT\(255\),)")));
        // Both columns must really be gone from the DDL before the table is recreated.
        QVERIFY(!ddl.contains(QStringLiteral("[Flag Server Numbered]")) &&
                !ddl.contains(QStringLiteral("[Collation]")));
        repo->execute(QStringLiteral("DROP TABLE [Column]"));
        repo->execute(ddl);
        repo->execute(QStringLiteral("DROP TABLE [Table Key Column]"));
        repo->execute(QStringLiteral("INSERT INTO [Column] ([FK DBS Id], [FK TAB Id], [Id], [Name], [Role], "
                                     "[Flag Identity Always]) VALUES (1, 1, 1, 'ID', 'Data', 1), "
                                     "(1, 1, 2, 'SEQ', 'Data', 0), (1, 1, 3, 'NAME', 'Data', NULL)"));
        repo->execute(
            QStringLiteral("INSERT INTO [Schema] VALUES ('2020-01-01 00:00:00', '2020-01-01 00:00:00', 7, 2)"));
    }
    Main(fx.iniFile(), {});
    QVERIFY(fx.ui().messages.isEmpty());

    auto repo = openRepositoryFile(fx.folder());
    QStringList numbered;
    for (db::Recordset rs = repo->openRecordset(
             QStringLiteral("SELECT [Name], [Flag Server Numbered], [Collation] FROM [Column] ORDER BY [Id]"));
         !rs.eof(); rs.moveNext()) {
        numbered << rs.text(QStringLiteral("Name")) + QLatin1Char('=') +
                        rs.text(QStringLiteral("Flag Server Numbered")) + QLatin1Char('/') +
                        rs.text(QStringLiteral("Collation"));
    }
    // The identity the server always numbers counts as numbered; nothing else is guessed.
    QCOMPARE(numbered, (QStringList{QStringLiteral("ID=1/"), QStringLiteral("SEQ=/"), QStringLiteral("NAME=/")}));
    // The table has no keys of the server: its identifier columns are its one key, as before.
    QVERIFY(definitionKeys::storedKeys(*repo, 1, 1).isEmpty());
    definitionKeys::replaceKeys(*repo, 1, 1, {{QStringLiteral("pk"), true, {1}}});
    QCOMPARE(definitionKeys::storedKeys(*repo, 1, 1).size(), 1);
    QCOMPARE(definitionKeys::storedKeys(*repo, 1, 1).first().columnIds, QVector<long>{1});
}

// Moving the values database away makes the v1-to-v2 upgrade fail. `Main` reports this in one box
// without ending the program, and leaves the version at 1 so that the next start tries again and
// succeeds once the file is back.
void tst_Startup::failedUpgradeIsReportedAndRetried()
{
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    const QString valuesFile = QDir(fx.folder()).filePath(QStringLiteral("Kestrova Values.mdb"));
    QVERIFY(QFile::rename(valuesFile, valuesFile + QStringLiteral(".away")));
    Main(fx.iniFile(), {});
    QCOMPARE(fx.ui().messages.size(), 1);
    QVERIFY(fx.ui().lastMessage().text.startsWith(
        QStringLiteral("Unexpected error upgrading repository from v1 to v2: \r\rError: ")));
    {
        auto repo = openRepositoryFile(fx.folder());
        QCOMPARE(repo->scalar(QStringLiteral("SELECT [Repository Version Number] FROM [Schema]")).toInt(), 1);
    }
    QVERIFY(QFile::rename(valuesFile + QStringLiteral(".away"), valuesFile));
    // Clears the recorded boxes so that the second start is judged by its own messages.
    fx.ui().clearRecord();
    Main(fx.iniFile(), {});
    QVERIFY(fx.ui().messages.isEmpty());
    auto repo = openRepositoryFile(fx.folder());
    QCOMPARE(repo->scalar(QStringLiteral("SELECT [Repository Version Number] FROM [Schema]")).toInt(), 2);
}

// When [Options] already holds a row, start-up adds no default row and fills no empty column;
// [Commit Point] stays NULL. The global settings are read from that row: ',' as decimal point and
// auto-connect on.
void tst_Startup::existingOptionsRowIsKept()
{
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    {
        auto repo = openRepositoryFile(fx.folder());
        repo->execute(QStringLiteral("INSERT INTO [Options] ([Fill Character], [Decimal Point Character], "
                                     "[flag DB Auto Connect]) VALUES ('@', ',', 1)"));
    }
    Main(fx.iniFile(), {});
    auto repo = openRepositoryFile(fx.folder());
    QCOMPARE(repo->scalar(QStringLiteral("SELECT COUNT(*) FROM [Options]")).toInt(), 1);
    QCOMPARE(repo->scalar(QStringLiteral("SELECT [Fill Character] FROM [Options]")).toString(), QStringLiteral("@"));
    QVERIFY(repo->scalar(QStringLiteral("SELECT [Commit Point] FROM [Options]")).isNull());
    QCOMPARE(gDecimalPoint, QStringLiteral(","));
    QCOMPARE(gAutoConnect, true);
}

// An empty decimal character in the stored row falls back to the locale's separator, here the
// German ','.
void tst_Startup::emptyDecimalPointFallsBackToLocale()
{
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    {
        auto repo = openRepositoryFile(fx.folder());
        repo->execute(QStringLiteral("INSERT INTO [Options] ([Decimal Point Character]) VALUES ('')"));
    }
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Confirms that the locale change reaches the function before `Main` relies on it.
    QCOMPARE(modOptionsMaintenance::fGetDecimalSeparator(), QStringLiteral(","));
    Main(fx.iniFile(), {});
    // The locale is restored before the check, so a failing comparison does not leave the German
    // default for later slots.
    QLocale::setDefault(before);
    QCOMPARE(gDecimalPoint, QStringLiteral(","));
}

// Setup on a folder that already holds a repository throws and leaves the data there, including
// the row written here.
void tst_Startup::setupRefusesToOverwrite()
{
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    {
        auto repo = openRepositoryFile(fx.folder());
        repo->execute(QStringLiteral("INSERT INTO [Database] ([Id], [Name]) VALUES (1, 'mine')"));
    }
    QVERIFY_THROWS_EXCEPTION(Error, RepositorySetup::CreateProgramFolder(fx.folder()));
    auto repo = openRepositoryFile(fx.folder());
    QCOMPARE(repo->scalar(QStringLiteral("SELECT [Name] FROM [Database]")).toString(), QStringLiteral("mine"));
}

// With the disk full, setup must fail with the engine's own error, named after the values file it
// could not write, and leave no file behind, hidden ones included. Once room is made, the same
// folder must set up fully. Where no small disk can be made, the slot returns early and passes.
void tst_Startup::setupOnAFullDiskLeavesNoHalfMadeRepository()
{
    test::TinyDisk disk;
    if (!disk.isHere()) {
        return;
    }
    const QString folder = disk.filePath(QStringLiteral("Kestrova"));
    QVERIFY(disk.fill());
    try {
        RepositorySetup::CreateProgramFolder(folder);
        QFAIL("a repository was made on a full disk");
    } catch (const FileError &e) {
        // The engine's reason, said of the file it could not write.
        QCOMPARE(e.description(),
                 QStringLiteral("Cannot write ") + QDir(folder).filePath(QStringLiteral("Kestrova Values.mdb")));
        // 13 is the error number the engine reports with "database or disk is full".
        QCOMPARE(e.detail(), QStringLiteral("Error: 13 database or disk is full"));
    }
    // No file that a second try would take for a repository, nor any other.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(QStringLiteral(", ")), QString());

    disk.makeRoom();
    RepositorySetup::CreateProgramFolder(folder);
    QVERIFY(openRepositoryFile(folder));
    QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("Kestrova.INI"))).size() > 0);
}

// Starts the real setup and program executables, whose paths come from the environment, twice on
// one folder. The first setup must succeed and the second must refuse the existing folder. Each
// start must count its execution and keep running past the splash.
void tst_Startup::programStartsOnASetupFolder()
{
    const QString app = qEnvironmentVariable("KESTROVA_APP");
    const QString setup = qEnvironmentVariable("KESTROVA_SETUP");
    if (app.isEmpty() || setup.isEmpty()) {
        QSKIP("KESTROVA_APP / KESTROVA_SETUP not set (ctest sets them)");
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Kestrova"));
    QCOMPARE(QProcess::execute(setup, {folder}), 0);
    QVERIFY(QProcess::execute(setup, {folder}) != 0);

    for (int start = 1; start <= 2; ++start) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the GUI program start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(app, {QDir(folder).filePath(QStringLiteral("Kestrova.INI"))});
        QVERIFY(program.waitForStarted());
        // The options row is the last thing start-up writes.
        bool started = false;
        // Polls for up to 600 × 50 ms = 30 s, and stops early if the program exits. Start-up
        // counts as done when the Options row exists and the execution count equals this start's
        // number.
        for (int i = 0; i < 600 && !started && program.state() == QProcess::Running; ++i) {
            QTest::qWait(50);
            try {
                started =
                    openRepositoryFile(folder)->scalar(QStringLiteral("SELECT COUNT(*) FROM [Options]")).toInt() == 1 &&
                    openRepositoryFile(folder)
                            ->scalar(QStringLiteral("SELECT [Number of Executions] FROM [Schema]"))
                            .toInt() == start;
            } catch (const DbError &) {
                // the program may hold a write lock for a moment
            }
        }
        // On timeout, the program's standard error explains why.
        QVERIFY2(started, qPrintable(QString::fromUtf8(program.readAllStandardError())));
        QTest::qWait(1500); // past the splash: the main window is up
        QCOMPARE(program.state(), QProcess::Running);
        // The program is killed rather than closed; the counts below were written during start-up.
        program.kill();
        program.waitForFinished();
    }
    auto repo = openRepositoryFile(folder);
    QCOMPARE(repo->scalar(QStringLiteral("SELECT [Number of Executions] FROM [Schema]")).toInt(), 2);
    QCOMPARE(repo->scalar(QStringLiteral("SELECT [Repository Version Number] FROM [Schema]")).toInt(), 2);
}

// Three ways a start cannot read or write its repository, each of which must end with one message
// and change no file.
void tst_Startup::startUpThatCannotReadOrWriteEndsCleanly_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("read-only folder") << "readonly";
    QTest::newRow("full file system") << "full";
    QTest::newRow("empty repository file") << "empty";
}

void tst_Startup::startUpThatCannotReadOrWriteEndsCleanly()
{
    QFETCH(QString, mode);
    // The program folder: a small file system of its own in a private mount namespace, so that
    // it can be made read-only or full even for root; the start-up runs in a child process (this
    // executable with --start) whose script answers every box and prints it.
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    QTemporaryDir dir;
    const QString stage = dir.filePath(QStringLiteral("stage"));
    const QString folder = dir.filePath(QStringLiteral("Kestrova"));
    // `stage` holds the prepared files and `folder` is where the child mounts its own file system
    // and copies them.
    QVERIFY(QDir().mkpath(stage) && QDir().mkpath(folder));
    for (const char *name : {"Kestrova.mdb", "Kestrova Values.mdb"}) {
        QVERIFY(
            QFile::copy(QDir(fx.folder()).filePath(QLatin1String(name)), QDir(stage).filePath(QLatin1String(name))));
    }
    if (mode == QLatin1String("empty")) {
        QFile repository(QDir(stage).filePath(QStringLiteral("Kestrova.mdb")));
        // A repository of zero bytes, for the row that needs no mount.
        QVERIFY(repository.resize(0));
    }
    writeFile(QDir(stage).filePath(QStringLiteral("Kestrova.INI")), "REPOSITORY=" + folder.toUtf8() +
                                                                        "\nKV_DATABASES=" + folder.toUtf8() +
                                                                        "\nVALUES=" + folder.toUtf8() + "\n");

    // The shell script run in the child. Unless the mode is "empty", it mounts a 1 MiB tmpfs on
    // the folder (exit 97 if that is not allowed) and copies the staged files in (exit 98 on
    // failure). For "full", it writes zeros in 4096-byte blocks and then single bytes until no
    // byte is free. For "readonly", it remounts the folder read-only. It records each file's path,
    // size, time and checksum before and after the start, and prints "nothing written" only if the
    // two lists are equal.
    const QString script = QStringLiteral(R"sh(
if [ "$MODE" != empty ]; then mount -t tmpfs -o size=1m tmpfs "$FOLDER" || exit 97; fi
cp -a "$STAGE"/. "$FOLDER"/ || exit 98
if [ "$MODE" = full ]; then
    dd if=/dev/zero of="$FOLDER/fill" bs=4096 2>/dev/null
    dd if=/dev/zero of="$FOLDER/fill2" bs=1 2>/dev/null
fi
if [ "$MODE" = readonly ]; then mount -o remount,ro "$FOLDER" || exit 97; fi
state() { find "$FOLDER" -type f -printf '%p %s %T@
' | sort; find "$FOLDER" -type f -exec md5sum {} + | sort; }
before=$(state)
"$PROBE" --start "$FOLDER/Kestrova.INI"
code=$?
[ "$before" = "$(state)" ] && echo "nothing written"
exit $code
)sh");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MODE"), mode);
    env.insert(QStringLiteral("STAGE"), stage);
    env.insert(QStringLiteral("FOLDER"), folder);
    // The script starts this same test executable with `--start`, which `main` sends to
    // `startAsAChild`.
    env.insert(QStringLiteral("PROBE"), QCoreApplication::applicationFilePath());
    child.setProcessEnvironment(env);
    // Merging the channels lets the script's lines and the child's printed boxes be searched as
    // one text.
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (mode == QLatin1String("empty")) {
        child.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    } else {
        // A user namespace lets an unprivileged test mount its own file system.
        child.start(QStringLiteral("unshare"), {QStringLiteral("-U"), QStringLiteral("-r"), QStringLiteral("-m"),
                                                QStringLiteral("sh"), QStringLiteral("-c"), script});
    }
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    // 97 is the script's own exit code for a refused mount, so that case is skipped rather than
    // failed.
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 97) {
        QSKIP("this system lets no test mount a file system of its own");
    }
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // Exit code 1 is what `startAsAChild` returns when start-up ends the program, as distinct from
    // a crash or the script's own 97 or 98.
    QVERIFY2(child.exitCode() == 1, qPrintable(output)); // the program's own end, not an abort
    // The child prints each box as "icon=… title=…" followed by its text, with each '\r' turned
    // into '\n'. That is why the "\r\r\r" separator appears here as blank lines.
    QVERIFY2(output.contains(QStringLiteral("icon=exclamation title=Kestrova\n"
                                            "Unexpected error occurred trying to open the Kestrova repository.\n"
                                            "\n\nPlease check the settings in the Kestrova.ini file.")),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("\nError: ")), qPrintable(output));
    // A single "icon=" means exactly one box was shown.
    QCOMPARE(output.count(QStringLiteral("icon=")), 1);
    QVERIFY2(output.contains(QStringLiteral("nothing written")), qPrintable(output));
}

void tst_Startup::aRepositoryThatIsNoFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a named pipe") << QStringLiteral("named pipe");
}

// The repository path is replaced by a folder or a named pipe. Start-up must refuse it within one
// second without waiting on it, with an error 75 message that names the path and the data row's
// `kind` word.
void tst_Startup::aRepositoryThatIsNoFileIsRefusedAtOnce()
{
    QFETCH(QString, kind);
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    const QString repository = QDir(fx.folder()).filePath(QStringLiteral("Kestrova.mdb"));
    QVERIFY(QFile::remove(repository));
    const test::NotAFile notAFile(kind, repository);
    QVERIFY(notAFile.isValid());
    QElapsedTimer timer;
    timer.start();
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, Main(fx.iniFile(), {}));
    // `released()` must still be false once `Main` has returned.
    QVERIFY2(timer.elapsed() < 1000 && !notAFile.released(), "start-up waited on the repository");
    QCOMPARE(fx.ui().messages.size(), 1);
    const QString text = fx.ui().lastMessage().text;
    QVERIFY2(text.startsWith(QStringLiteral("Unexpected error occurred trying to open the Kestrova repository.")),
             qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("\r\r\rError: 75 '") + repository + QStringLiteral("' is a ") + kind +
                           QStringLiteral(", not a file.")),
             qPrintable(text));
}

void tst_Startup::anIniLineTooLongEndsStartUpWithItsMessage_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("line");
    QTest::newRow("4 GiB without a line end") << QByteArray() << 1;
    QTest::newRow("a long line between the keys") << QByteArray("REPOSITORY=/r\r\nKV_DATABASES=/d\n") << 3;
    // Found after the three folders, by the read of the repository's optional password.
    QTest::newRow("a long line after the keys") << QByteArray("REPOSITORY=/r\nKV_DATABASES=/d\nVALUES=/v\n") << 4;
}

void tst_Startup::anIniLineTooLongEndsStartUpWithItsMessage()
{
    QFETCH(QByteArray, start);
    QFETCH(int, line);
    ResetSharedState();
    ScriptedUiScope scripted;
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Kestrova.INI"));
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(start);
        if (start.isEmpty()) {
            // A hole on the disk that takes no room.
            QVERIFY(file.resize(qint64(4) << 30));
        } else {
            // 40000 bytes is more than the 32768-byte limit; the VALUES line after it is never
            // reached.
            file.write(QByteArray(40000, 'x') + "\nVALUES=/v\n");
        }
    }
    // Memory that runs out ends start-up as any other failure does: with a message, not an abort.
    const test::MemoryCap cap(qint64(256) << 20);
    bool splashShown = false;
    std::optional<int> ended;
    // `StartProgram`, unlike `Main`, returns how the program ended instead of throwing. Here it
    // must return 1.
    QVERIFY_THROWS_NO_EXCEPTION(ended = StartProgram(ini, [&splashShown] { splashShown = true; }));
    QCOMPARE(ended, std::optional<int>(1));
    QVERIFY(!splashShown);
    QCOMPARE(scripted->messages.size(), 1);
    // The reader's refusal is wrapped as "Error: 5 …" between the "Cannot read INI File" headline
    // and the support note.
    QCOMPARE(scripted->lastMessage().text, QStringLiteral("Cannot read INI File: ") + ini +
                                               QStringLiteral("\r\rError: 5 Line %1 of the INI file is longer than "
                                                              "32768 bytes\r\rPlease call support")
                                                   .arg(line));
    QCOMPARE(scripted->lastMessage().icon, MsgIcon::Critical);
}

// Setup must create the INI file with no group or other access from the first moment, as the watch
// records. Its final mode is checked again after that.
void tst_Startup::aNewIniIsReadableByItsOwnerOnly()
{
    // It may hold the repository's password.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const test::UmaskScope mask(022);
    test::FileModeWatch watch(dir.path());
    QVERIFY(watch.isValid());
    RepositorySetup::CreateProgramFolder(dir.path());
    const QHash<QString, mode_t> seen = watch.stop();
    QVERIFY2(seen.contains(QStringLiteral("Kestrova.INI")),
             qPrintable(QStringList(seen.keys()).join(QLatin1Char(','))));
    QCOMPARE(test::openToOthers(seen, QStringLiteral("Kestrova.INI")), QStringList());
    const QFileDevice::Permissions mode = QFile::permissions(dir.filePath(QStringLiteral("Kestrova.INI")));
    QVERIFY(!(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther)));
    QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// The program's soft and hard core-file limits, read from /proc while it runs, must both be 0.
void tst_Startup::theProgramLeavesNoCoreFile()
{
    // A core file would hold the passwords of the repository and of the connections made.
    const QString app = qEnvironmentVariable("KESTROVA_APP");
    const QString setup = qEnvironmentVariable("KESTROVA_SETUP");
    // Without the executables' paths in the environment, the slot is skipped.
    if (app.isEmpty() || setup.isEmpty()) {
        QSKIP("KESTROVA_APP / KESTROVA_SETUP not set (ctest sets them)");
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Kestrova"));
    QCOMPARE(QProcess::execute(setup, {folder}), 0);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(app, {QDir(folder).filePath(QStringLiteral("Kestrova.INI"))});
    QVERIFY(program.waitForStarted());
    // Once it has written its options row, start-up is over.
    bool started = false;
    // Polls for up to 30 s (600 × 50 ms) until the Options row is there, which marks the end of
    // start-up.
    for (int i = 0; i < 600 && !started && program.state() == QProcess::Running; ++i) {
        QTest::qWait(50);
        try {
            started = openRepositoryFile(folder)->scalar(QStringLiteral("SELECT COUNT(*) FROM [Options]")).toInt() == 1;
        } catch (const DbError &) {
            // the program may hold a write lock for a moment
        }
    }
    QVERIFY(started);
    // The limits are read before the kill, because the /proc entry is gone once the process ends.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(program.processId()));
    QVERIFY(limits.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(limits.readAll());
    program.kill();
    program.waitForFinished();
    // Matches the "Max core file size" line; the first capture is the soft limit and the second
    // the hard limit.
    static const QRegularExpression core(QStringLiteral("^Max core file size +(\\S+) +(\\S+)"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = core.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    QCOMPARE(match.captured(1), QStringLiteral("0"));
    QCOMPARE(match.captured(2), QStringLiteral("0"));
}

namespace
{

//! Start-up as the program runs it, with every box answered and printed: the child process of
//! the test above.
int startAsAChild(const QString &iniFile)
{
    // Every box start-up shows is recorded instead of shown, and printed below for the parent test
    // to read.
    ScriptedUiScope scripted;
    // No splash callback: this process only runs start-up.
    const std::optional<int> ended = StartProgram(iniFile, {});
    QTextStream out(stdout);
    for (const auto &message : std::as_const(scripted->messages)) {
        // Only the exclamation icon is named; every other icon prints as "other", which the parent
        // would not match.
        out << "icon=" << (message.icon == MsgIcon::Exclamation ? "exclamation" : "other") << " title=" << message.title
            << '\n'
            << QString(message.text).replace(QLatin1Char('\r'), QLatin1Char('\n')) << '\n';
    }
    // An empty result, meaning start-up did not end the program, becomes exit code 0. A start-up
    // that ended passes its own code on, which the parent expects to be 1.
    return ended.value_or(0);
}

} // namespace

int main(int argc, char *argv[])
{
    // Exactly "--start <ini>" runs start-up alone as a child process; every other command line
    // runs the test slots.
    if (argc == 3 && qstrcmp(argv[1], "--start") == 0) {
        QCoreApplication app(argc, argv);
        return startAsAChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    tst_Startup test;
    // Records this source's folder so Qt Test can find test data relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
