/*
 * Tests the database creation service, the table-building calls and the text-file loader against a
 * fresh database in a temporary folder. Before each test, init makes and opens t.mdb, and the
 * scripted UI scope records every message the services raise, so a test checks its outcome through
 * return values and that message list, read through lastText. Most load tests create a table,
 * release m_db, write a text file, call fLoadTextFileIntoTable with the folder and file names, and
 * then reopen the database to read what was stored. Data-driven tests pair a _data method, which
 * adds named rows, with a test that fetches those rows by column name.
 */
#include "NotAFile.h"
#include "TestSupport.h"
#include "TinyDisk.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "shell/DelimitedRecords.h"
#include "shell/LoadValues.h"
#include "shell/modJetDatabaseServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

using namespace kestrova;
using namespace kestrova::modJetDatabaseServices;
using namespace Qt::StringLiterals;

namespace
{

// Returns the whole file as UTF-8 text, or an empty string when the file cannot be opened, so a
// missing file never equals any expected non-empty text.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Writes the text as UTF-8 over any earlier content. If the open fails, QVERIFY marks the test
// failed and returns from this helper only, and the caller then goes on.
void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

//! A file of a few lines and then one that goes on for as long as it is read, up to a size past
//! anything a reader should take in before it refuses the line.
class EndlessLine : public QIODevice
{
public:
    // Opens itself read-only on construction so a reader can pull bytes at once. It hands out the
    // start bytes first and 'x' for every byte after them.
    explicit EndlessLine(QByteArray start) : m_start(std::move(start)) { open(QIODevice::ReadOnly); }
    // This is 64 MiB, or 67,108,864 bytes, reported as the device size. A reader sees a finite
    // file whose last line ends far past any line limit under test.
    static constexpr qint64 Size = qint64(64) << 20;
    qint64 size() const override { return Size; }
    //! The bytes handed out, over every pass.
    qint64 delivered = 0;

protected:
    // Fills the buffer from the current position, copying bytes that fall inside m_start and
    // writing 'x' for the rest. With the start "1,a\r\n2,b\r" (9 bytes), a read of 4096 from
    // position 0 gives those 9 bytes followed by 4087 'x'.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 from = pos();
        // The count is clamped at Size, so a read at or past the end yields 0, which QIODevice
        // takes as the end of data. std::max keeps a negative count from being added or returned.
        const qint64 n = std::min(maxSize, Size - from);
        for (qint64 i = 0; i < n; ++i) {
            data[i] = from + i < m_start.size() ? m_start.at(from + i) : 'x';
        }
        // Counts every call, so the test can bound how much of the 64 MiB line a reader pulled
        // before it refused the line.
        delivered += std::max<qint64>(n, 0);
        return std::max<qint64>(n, 0);
    }
    // Writing is refused with -1, the value QIODevice treats as failure.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_start;
};

} // namespace

// Each private slot is run by QTest between init and cleanup. A slot ending in _data fills the
// rows that its namesake then fetches, one run per row.
class tst_JetServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void createJetDatabaseReplacesAFile();
    void createJetDatabaseReportsAMissingFolder();
    void createJetDatabaseKeepsAFileThisProgramHoldsOpen();
    void tableCreateArguments_data();
    void tableCreateArguments();
    void tableReachesTheDatabaseWithItsFirstField();
    void addFieldToAnExistingTable();
    void dropTableMatchesWithoutRegardToCase();
    void schemaIniColLines();
    void loadDelimitedFile();
    void aTableAndColumnHoldingABracketLoad();
    void loadKeepsOtherSchemaIniSectionsAndUserTempTable();
    void aSchemaIniInAnyEncodingKeepsItsOtherSections_data();
    void aSchemaIniInAnyEncodingKeepsItsOtherSections();
    void aSchemaIniOfNulBytesIsRefusedAndLeftAsItWas();
    void failedLoadChangesNothingAndSaysSo();
    void loadReadsEncodingsQuotesAndLineEnds_data();
    void loadReadsEncodingsQuotesAndLineEnds();
    void aLargeFileLoadsRecordByRecord();
    void aLinePastTheLimitIsRefusedAtOnce_data();
    void aLinePastTheLimitIsRefusedAtOnce();
    void aFileOfOneEndlessLineIsRefusedAtOnce();
    void aPathThatIsNoFileIsRefusedAtOnce_data();
    void aPathThatIsNoFileIsRefusedAtOnce();
    void theLoaderReadsOnlyValidDatesAndTimes_data();
    void theLoaderReadsOnlyValidDatesAndTimes();
    void eachValueIsStoredExactlyOrRefused_data();
    void eachValueIsStoredExactlyOrRefused();
    void sampleDatabaseHasOneFieldPerType();
    void theSampleReplacesAnEarlierFileWhole();
    void theSampleOnAFullDiskKeepsTheEarlierFile();

private:
    // Text of the most recent message, or empty when none was raised. QVERIFY2 uses it as the
    // failure note, so a failed load shows the reason the service gave.
    QString lastText() const { return (*m_ui)->messages.isEmpty() ? QString() : (*m_ui)->lastMessage().text; }
    // A fresh temporary folder for each test. The database, the text files and schema.ini are all
    // made inside it, unless a test puts them in a subfolder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Records the messages the services raise. Tests read them through messages,
    // lastMessage().text and lastMessage().icon.
    std::unique_ptr<ScriptedUiScope> m_ui;
    // Open connection to t.mdb, made in init. Tests reset it before calling a service on the file,
    // since createJetDatabaseKeepsAFileThisProgramHoldsOpen shows that creation refuses a file
    // this program still holds.
    std::unique_ptr<db::Database> m_db;
    // Joins a name onto the temporary folder, so path("t.mdb") gives <folder>/t.mdb.
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
};

// Each test gets a new folder and a freshly created t.mdb opened as m_db. A failed creation here
// fails the test before its body runs, and every test relies on this file.
void tst_JetServices::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_ui = std::make_unique<ScriptedUiScope>();
    QVERIFY(fCreateJetDatabase(path(QStringLiteral("t.mdb"))));
    m_db = db::Database::openFile(path(QStringLiteral("t.mdb")));
}

// Releases members in the reverse order of creation. The connection goes first, so the file is no
// longer held when the temporary folder and everything in it are removed.
void tst_JetServices::cleanup()
{
    m_db.reset();
    m_ui.reset();
    m_dir.reset();
}

// Fills the database with a table, lets go of the connection, then creates again at the same path.
// The new file has no tables and no message is raised, so replacing an existing file counts as
// plain success.
void tst_JetServices::createJetDatabaseReplacesAFile()
{
    m_db->execute(QStringLiteral("CREATE TABLE [x] ([a] INTEGER)"));
    m_db.reset();
    QVERIFY(fCreateJetDatabase(path(QStringLiteral("t.mdb"))));
    QVERIFY(db::Database::openFile(path(QStringLiteral("t.mdb")))->tables().isEmpty());
    QVERIFY((*m_ui)->messages.isEmpty());
}

// A path under folders that do not exist makes creation return false with exactly one message. Its
// text is the fixed prefix, two CRs, the path, three CRs and an error part, shown with the
// exclamation icon.
void tst_JetServices::createJetDatabaseReportsAMissingFolder()
{
    const QString bad = path(QStringLiteral("no/such/folder/x.mdb"));
    QVERIFY(!fCreateJetDatabase(bad));
    QCOMPARE((*m_ui)->messages.size(), 1);
    const auto &m = (*m_ui)->lastMessage();
    QVERIFY(m.text.startsWith(QStringLiteral("Unexpected error creating database: \r\r") + bad +
                              QStringLiteral("\r\r\rError: ")));
    QCOMPARE(m.icon, MsgIcon::Exclamation);
}

void tst_JetServices::createJetDatabaseKeepsAFileThisProgramHoldsOpen()
{
    // A connected target, say: replacing its file under the connection would send every row
    // written through it to a file that no longer has a name.
    m_db->execute(QStringLiteral("CREATE TABLE [x] ([a] INTEGER)"));
    m_db->execute(QStringLiteral("INSERT INTO [x] VALUES (1)"));
    const QString file = path(QStringLiteral("t.mdb"));
    // Creating over the file that m_db still holds is refused with error 75. The text asks for a
    // disconnect, and both the file and the open connection keep working.
    QVERIFY(!fCreateJetDatabase(file));
    QCOMPARE((*m_ui)->messages.size(), 1);
    QCOMPARE((*m_ui)->lastMessage().text,
             QStringLiteral("Unexpected error creating database: \r\r") + file +
                 QStringLiteral("\r\r\rError: 75 Path/File access error: the target connection holds the file open. "
                                "Disconnect the target database first."));
    // The connection still writes to the same named file, so a second connection opened by path
    // counts both rows, 1 and 2.
    m_db->execute(QStringLiteral("INSERT INTO [x] VALUES (2)"));
    QCOMPARE(db::Database::openFile(file)->scalar(QStringLiteral("SELECT COUNT(*) FROM [x]")).toInt(), 2);
    // Once let go of, it is replaced.
    m_db.reset();
    QVERIFY(fCreateJetDatabase(file));
    QVERIFY(db::Database::openFile(file)->tables().isEmpty());
}

// Each row pairs a request, a field type code given as text and a size with the expected message,
// where empty means accepted. By the names in sampleDatabaseHasOneFieldPerType, 4 is dbLong, 10 is
// dbText and 12 is dbMemo. Among these rows a size is refused only for codes 10 and 18, while code
// 12 accepts -5. Codes 13, 14 and 24, the word Long, and the request Drop Field are all refused.
void tst_JetServices::tableCreateArguments_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("message"); // "" = accepted

    QTest::newRow("long") << "Add Field"
                          << "4" << 0 << "";
    QTest::newRow("text 50") << "Add Field"
                             << "10" << 50 << "";
    QTest::newRow("char 3") << "Add Field"
                            << "18" << 3 << "";
    QTest::newRow("memo ignores size") << "Add Field"
                                       << "12" << -5 << "";
    QTest::newRow("timestamp") << "Add Field"
                               << "23" << 0 << "";
    QTest::newRow("text size 0") << "Add Field"
                                 << "10" << 0 << "procedure Table_Create: invalid NewField_Size value: 0 for 10";
    QTest::newRow("char size -1") << "Add Field"
                                  << "18" << -1 << "procedure Table_Create: invalid NewField_Size value: -1 for 18";
    QTest::newRow("type 13") << "Add Field"
                             << "13" << 0 << "procedure Table_Create: invalid NewField_Type value: 13";
    QTest::newRow("type 14") << "Add Field"
                             << "14" << 0 << "procedure Table_Create: invalid NewField_Type value: 14";
    QTest::newRow("type 24") << "Add Field"
                             << "24" << 0 << "procedure Table_Create: invalid NewField_Type value: 24";
    QTest::newRow("type word") << "Add Field"
                               << "Long" << 0 << "procedure Table_Create: invalid NewField_Type value: Long";
    QTest::newRow("request") << "Drop Field"
                             << "4" << 0 << "procedure Table_Create: invalid Request value: Drop Field";
}

// Starts a table definition with Create Table, then sends one field request to it with the row's
// type, size and request.
void tst_JetServices::tableCreateArguments()
{
    QFETCH(QString, request);
    QFETCH(QString, type);
    QFETCH(int, size);
    QFETCH(QString, message);

    TableDef def;
    Field field;
    // The placeholder name and type "none", sent with Create Table, only start the definition.
    // tableReachesTheDatabaseWithItsFirstField shows that no table exists yet at this point.
    Table_Create(*m_db, def, QStringLiteral("T"), field, QStringLiteral("none"), QStringLiteral("none"), 0,
                 QStringLiteral("Create Table"));
    Table_Create(*m_db, def, QStringLiteral("T"), field, QStringLiteral("F"), type, size, request);
    // On acceptance, the single column carries the type code asked for, and for codes 10 and 18
    // the size as well. The Field argument comes back holding the new name F.
    if (message.isEmpty()) {
        QVERIFY((*m_ui)->messages.isEmpty());
        const auto columns = m_db->columns({}, QStringLiteral("T"));
        QCOMPARE(columns.size(), 1);
        QCOMPARE(int(columns[0].daoType), type.toInt());
        if (type == QLatin1String("10") || type == QLatin1String("18")) {
            QCOMPARE(columns[0].size, size);
        }
        QCOMPARE(field.name, QStringLiteral("F"));
    } else {
        // On refusal there is one critical message, no table reaches the database and the
        // definition holds no field. A bad first field therefore leaves no empty table behind.
        QCOMPARE((*m_ui)->messages.size(), 1);
        QCOMPARE((*m_ui)->lastMessage().text, message);
        QCOMPARE((*m_ui)->lastMessage().icon, MsgIcon::Critical);
        QVERIFY(!m_db->tableExists(QStringLiteral("T")));
        QVERIFY(def.fields.isEmpty());
    }
}

// A table comes into being only with its first field. Each later Add Field adds one more column to
// the same table.
void tst_JetServices::tableReachesTheDatabaseWithItsFirstField()
{
    TableDef def;
    Field field;
    Table_Create(*m_db, def, QStringLiteral("Empty"), field, QStringLiteral("None"), QStringLiteral("None"), 0,
                 QStringLiteral("Create Table"));
    QVERIFY(!m_db->tableExists(QStringLiteral("Empty")));
    Table_Create(*m_db, def, QStringLiteral("Empty"), field, QStringLiteral("A"), QStringLiteral("4"), 0,
                 QStringLiteral("Add Field"));
    QVERIFY(m_db->tableExists(QStringLiteral("Empty")));
    Table_Create(*m_db, def, QStringLiteral("Empty"), field, QStringLiteral("B"), QStringLiteral("8"), 0,
                 QStringLiteral("Add Field"));
    QCOMPARE(m_db->columns({}, QStringLiteral("Empty")).size(), 2);
    // A field whose name differs from B only in case is thrown as DbError. Unlike the argument
    // errors in tableCreateArguments, it is not reported through a message.
    QVERIFY_THROWS_EXCEPTION(DbError, Table_Create(*m_db, def, QStringLiteral("Empty"), field, QStringLiteral("b"),
                                                   QStringLiteral("4"), 0, QStringLiteral("Add Field")));
}

// OpenTableDef finds a table by a name written in another case. It returns a definition that
// Table_Create can extend when given an empty table name. The new Long column comes second, the
// existing row survives, and a table that does not exist throws DbError.
void tst_JetServices::addFieldToAnExistingTable()
{
    m_db->execute(QStringLiteral("CREATE TABLE [Value Source] ([Type] TEXT(1))"));
    m_db->execute(QStringLiteral("INSERT INTO [Value Source] VALUES ('V')"));
    auto def = OpenTableDef(*m_db, QStringLiteral("value source"));
    Field field;
    Table_Create(*m_db, def, {}, field, QStringLiteral("FK CNV Id"), QStringLiteral("4"), 0,
                 QStringLiteral("Add Field"));
    const auto columns = m_db->columns({}, QStringLiteral("Value Source"));
    QCOMPARE(columns.size(), 2);
    QCOMPARE(columns[1].daoType, db::DaoType::Long);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT [Type] FROM [Value Source]")).toString(), QStringLiteral("V"));
    QVERIFY_THROWS_EXCEPTION(DbError, OpenTableDef(*m_db, QStringLiteral("Nope")));
}

// DropTableIfExists matches names without regard to case, and does nothing for a table that is
// absent.
void tst_JetServices::dropTableMatchesWithoutRegardToCase()
{
    m_db->execute(QStringLiteral("CREATE TABLE [Staging] ([a] INTEGER)"));
    DropTableIfExists(*m_db, QStringLiteral("STAGING"));
    QVERIFY(!m_db->tableExists(QStringLiteral("Staging")));
    DropTableIfExists(*m_db, QStringLiteral("never there")); // does nothing

    // "Create Table" over a table of another case replaces it.
    m_db->execute(QStringLiteral("CREATE TABLE [abc] ([a] INTEGER)"));
    TableDef def;
    Field field;
    // Create Table with empty field arguments over the existing abc drops it. After the Add Field,
    // the table holds B alone and the earlier column a is gone.
    Table_Create(*m_db, def, QStringLiteral("ABC"), field, {}, {}, 0, QStringLiteral("Create Table"));
    Table_Create(*m_db, def, QStringLiteral("ABC"), field, QStringLiteral("B"), QStringLiteral("7"), 0,
                 QStringLiteral("Add Field"));
    const auto columns = m_db->columns({}, QStringLiteral("abc"));
    QCOMPARE(columns.size(), 1);
    QCOMPARE(columns[0].name, QStringLiteral("B"));
}

// Checks the schema.ini section the loader writes beside the text file for a three-column table.
void tst_JetServices::schemaIniColLines()
{
    m_db->execute(QStringLiteral("CREATE TABLE [Target] ([Id] INTEGER, [Name] TEXT(30), [When] DATETIME)"));
    m_db.reset();
    // The text file lives in a subfolder, so schema.ini is expected there rather than beside
    // t.mdb.
    const QString folder = path(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(folder));
    // An empty text file still loads, because this test is only about the schema lines.
    writeText(QDir(folder).filePath(QStringLiteral("rows.txt")), QString());
    // The file name is passed with a space on each side. The section header is [rows.txt], so the
    // name is trimmed before use.
    QVERIFY2(fLoadTextFileIntoTable(m_dir->path(), QStringLiteral("t.mdb"), QStringLiteral("Target"), folder,
                                    QStringLiteral(" rows.txt "), QStringLiteral(";")),
             qPrintable(lastText()));
    // Lines end in CR LF, and the delimiter appears inside Delimited(...). Id INTEGER becomes long
    // width 4, Name TEXT(30) becomes text width 30, and When DATETIME becomes datetime with no
    // width, numbered Col1 to Col3 in column order.
    QCOMPARE(readText(QDir(folder).filePath(QStringLiteral("schema.ini"))),
             QStringLiteral("[rows.txt]\r\nColNameHeader = False\r\nFormat=Delimited(;)\r\nCharacterSet=ANSI\r\n"
                            "Col1=\"Id\" long width 4\r\nCol2=\"Name\" text width 30\r\nCol3=\"When\" datetime\r\n"));
}

void tst_JetServices::loadDelimitedFile()
{
    m_db->execute(QStringLiteral("CREATE TABLE [People] ([Id] INTEGER, [Name] TEXT(30), [Born] DATETIME, "
                                 "[Ok] BIT, [Rate] DOUBLE)"));
    m_db.reset();
    // Row 1 holds a comma inside quotes and a bare date. Row 2 holds an apostrophe, a date with a
    // time and an empty last field. Row 3 has only its Id. Every line ends in CR LF.
    writeText(
        path(QStringLiteral("people.txt")),
        QStringLiteral("1,\"Smith, Jo\",1970-05-01,True,1.5\r\n2,O'Hara,2000-01-31 12:00:00,False,\r\n3,,,,\r\n"));
    QVERIFY2(fLoadTextFileIntoTable(m_dir->path(), QStringLiteral("t.mdb"), QStringLiteral("People"), m_dir->path(),
                                    QStringLiteral("people.txt"), QStringLiteral(",")),
             qPrintable(lastText()));
    // A successful load raises no message at all.
    QVERIFY((*m_ui)->messages.isEmpty());
    auto database = db::Database::openFile(path(QStringLiteral("t.mdb")));
    auto rs = database->openRecordset(QStringLiteral("SELECT * FROM [People] ORDER BY [Id]"));
    QCOMPARE(rs.recordCount(), 3);
    // The quotes are removed, and the comma inside them stays part of the name.
    QCOMPARE(rs.text(QStringLiteral("Name")), QStringLiteral("Smith, Jo"));
    QCOMPARE(rs.value(QStringLiteral("Born")).toDateTime().date(), QDate(1970, 5, 1));
    QCOMPARE(rs.flag(QStringLiteral("Ok")), true);
    QCOMPARE(rs.value(QStringLiteral("Rate")).toDouble(), 1.5);
    rs.moveNext();
    QCOMPARE(rs.text(QStringLiteral("Name")), QStringLiteral("O'Hara"));
    // An empty field is stored as null, not as an empty string or zero.
    QVERIFY(rs.value(QStringLiteral("Rate")).isNull());
    rs.moveNext();
    QVERIFY(rs.value(QStringLiteral("Name")).isNull());
}

void tst_JetServices::aTableAndColumnHoldingABracketLoad()
{
    // The identifiers hold ']' and are made with double quotes. The load succeeds only if the
    // loader quotes the table and column so that the bracket does not end either name.
    m_db->execute(QStringLiteral("CREATE TABLE \"Odd]Table\" (\"a]b\" INTEGER)"));
    m_db.reset();
    writeText(path(QStringLiteral("odd.txt")), QStringLiteral("7\r\n"));
    QVERIFY2(fLoadTextFileIntoTable(m_dir->path(), QStringLiteral("t.mdb"), QStringLiteral("Odd]Table"), m_dir->path(),
                                    QStringLiteral("odd.txt"), QStringLiteral(",")),
             qPrintable(lastText()));
    auto database = db::Database::openFile(path(QStringLiteral("t.mdb")));
    QCOMPARE(database->scalar(QStringLiteral("SELECT \"a]b\" FROM \"Odd]Table\"")).toInt(), 7);
}

void tst_JetServices::loadKeepsOtherSchemaIniSectionsAndUserTempTable()
{
    // A user table named TempTable must keep its row through the load.
    m_db->execute(QStringLiteral("CREATE TABLE [TempTable] ([Mine] TEXT(10))"));
    m_db->execute(QStringLiteral("INSERT INTO [TempTable] VALUES ('keep')"));
    m_db->execute(QStringLiteral("CREATE TABLE [T] ([A] INTEGER)"));
    m_db.reset();
    // The existing schema.ini holds a section for another file and an older section for t.txt
    // itself.
    writeText(path(QStringLiteral("schema.ini")),
              QStringLiteral("[other.csv]\r\nColNameHeader = True\r\n\r\n[t.txt]\r\nColNameHeader = True\r\n"));
    // Lines end in LF only, and the two values sum to 11.
    writeText(path(QStringLiteral("t.txt")), QStringLiteral("5\n6\n"));
    QVERIFY2(fLoadTextFileIntoTable(m_dir->path(), QStringLiteral("t.mdb"), QStringLiteral("T"), m_dir->path(),
                                    QStringLiteral("t.txt"), QStringLiteral(",")),
             qPrintable(lastText()));
    const QString ini = readText(path(QStringLiteral("schema.ini")));
    // The other section stays first and unchanged. The t.txt section appears once, now carrying
    // the loader's settings rather than the old ones.
    QVERIFY(ini.startsWith(QStringLiteral("[other.csv]\r\nColNameHeader = True\r\n")));
    QCOMPARE(ini.count(QStringLiteral("[t.txt]")), 1);
    QVERIFY(ini.contains(QStringLiteral("[t.txt]\r\nColNameHeader = False\r\n")));
    auto database = db::Database::openFile(path(QStringLiteral("t.mdb")));
    QCOMPARE(database->scalar(QStringLiteral("SELECT [Mine] FROM [TempTable]")).toString(), QStringLiteral("keep"));
    QCOMPARE(database->scalar(QStringLiteral("SELECT SUM([A]) FROM [T]")).toInt(), 11);
}

void tst_JetServices::aSchemaIniInAnyEncodingKeepsItsOtherSections_data()
{
    // Each row holds the schema.ini bytes before the load, the text file name and the exact bytes
    // expected after the load.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("textFile");
    QTest::addColumn<QByteArray>("expected"); // the file after the load

    const QString other = u"[caf\u00e9.csv]\r\nColNameHeader = True\r\n"_s;
    // The section the loader writes for a table T with one INTEGER column A and the delimiter ','.
    const auto ours = [](const QString &file) -> QString {
        return u"["_s + file +
               u"]\r\nColNameHeader = False\r\nFormat=Delimited(,)\r\nCharacterSet=ANSI\r\n"
               "Col1=\"A\" long width 4\r\n"_s;
    };
    // Encodes text with no mark. Each row adds its mark by hand.
    const auto encoded = [](QStringConverter::Encoding encoding, const QString &text) {
        return QByteArray(QStringEncoder(encoding)(text));
    };
    // The Windows-1252 row uses Latin-1 encoding, which gives the same byte, 0xE9, for é. For most
    // rows, the expected bytes are the original bytes, mark included, followed by the loader's
    // section in the same encoding.
    for (const auto &[name, encoding, mark] :
         {std::tuple{"UTF-8 with its mark", QStringConverter::Utf8, "\xEF\xBB\xBF"},
          std::tuple{"UTF-8 without a mark", QStringConverter::Utf8, ""},
          std::tuple{"UTF-16LE with its mark", QStringConverter::Utf16LE, "\xFF\xFE"},
          std::tuple{"UTF-16BE with its mark", QStringConverter::Utf16BE, "\xFE\xFF"},
          std::tuple{"Windows-1252", QStringConverter::Latin1, ""}}) {
        const QByteArray before = mark + encoded(encoding, other);
        QTest::newRow(name) << before << u"t.txt"_s << before + encoded(encoding, ours(u"t.txt"_s));
    }
    // Its own section names a file that the code page cannot hold: UTF-8 holds both.
    const QString named = u"\u0434\u0430\u043d\u043d\u044b\u0435.txt"_s;
    // A name with letters the code page lacks cannot be appended in that code page. The expected
    // file is the whole content rewritten as UTF-8 behind its mark.
    QTest::newRow("Windows-1252, and a file name it cannot hold")
        << encoded(QStringConverter::Latin1, other) << named
        << QByteArray("\xEF\xBB\xBF") + encoded(QStringConverter::Utf8, other + ours(named));
}

void tst_JetServices::aSchemaIniInAnyEncodingKeepsItsOtherSections()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, textFile);
    QFETCH(QByteArray, expected);
    m_db->execute(QStringLiteral("CREATE TABLE [T] ([A] INTEGER)"));
    m_db.reset();
    {
        // The bytes are written raw, so no text conversion touches them. The file is later
        // compared byte for byte.
        QFile f(path(QStringLiteral("schema.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    writeText(path(textFile), QStringLiteral("5\n"));
    QVERIFY2(fLoadTextFileIntoTable(m_dir->path(), QStringLiteral("t.mdb"), QStringLiteral("T"), m_dir->path(),
                                    textFile, QStringLiteral(",")),
             qPrintable(lastText()));
    QFile f(path(QStringLiteral("schema.ini")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), expected);
}

void tst_JetServices::aSchemaIniOfNulBytesIsRefusedAndLeftAsItWas()
{
    // UTF-16 saved without its mark: rewritten, its other sections would come back garbled.
    m_db->execute(QStringLiteral("CREATE TABLE [T] ([A] INTEGER)"));
    m_db.reset();
    QByteArray bytes;
    // Each ASCII byte is followed by a zero byte.
    for (const char c : QByteArray("[other.csv]\r\nColNameHeader = True\r\n")) {
        bytes += c;
        bytes += '\0';
    }
    const QString schema = path(QStringLiteral("schema.ini"));
    {
        QFile f(schema);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    writeText(path(QStringLiteral("t.txt")), QStringLiteral("5\n"));
    // The load fails before anything is written.
    QVERIFY(!fLoadTextFileIntoTable(m_dir->path(), QStringLiteral("t.mdb"), QStringLiteral("T"), m_dir->path(),
                                    QStringLiteral("t.txt"), QStringLiteral(",")));
    // The message names the file, says it holds NUL bytes and asks for a byte order mark.
    QVERIFY2(lastText().contains(u"'"_s + schema +
                                 u"' holds NUL bytes, so it is no text file that can be read; if it is UTF-16, save "
                                 "it with a byte order mark."_s),
             qPrintable(lastText()));
    QFile f(schema);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // schema.ini keeps its exact bytes, and T stays empty.
    QCOMPARE(f.readAll(), bytes);
    QCOMPARE(db::Database::openFile(path(QStringLiteral("t.mdb")))->scalar(u"SELECT COUNT(*) FROM [T]"_s).toInt(), 0);
}

void tst_JetServices::failedLoadChangesNothingAndSaysSo()
{
    m_db->execute(QStringLiteral("CREATE TABLE [N] ([A] INTEGER, [B] TEXT(2))"));
    m_db.reset();
    // The x cannot go into the INTEGER column A.
    writeText(path(QStringLiteral("n.txt")), QStringLiteral("1,ok\nx,ok\n"));
    QVERIFY(!fLoadTextFileIntoTable(m_dir->path(), QStringLiteral("t.mdb"), QStringLiteral("N"), m_dir->path(),
                                    QStringLiteral("n.txt"), QStringLiteral(",")));
    QCOMPARE((*m_ui)->messages.size(), 1);
    QVERIFY((*m_ui)->lastMessage().text.startsWith(
        QStringLiteral("Unexpected error occurred loading Jet table.\r\r\rError: ")));
    // This failure is shown with no icon, unlike the exclamation icon of a failed create.
    QCOMPARE((*m_ui)->lastMessage().icon, MsgIcon::None);
    auto database = db::Database::openFile(path(QStringLiteral("t.mdb")));
    QCOMPARE(database->scalar(QStringLiteral("SELECT COUNT(*) FROM [N]")).toInt(), 0);

    // A value longer than its text field is refused too.
    database.reset();
    // toolong has 7 characters against the column's TEXT(2).
    writeText(path(QStringLiteral("n.txt")), QStringLiteral("1,toolong\n"));
    QVERIFY(!fLoadTextFileIntoTable(m_dir->path(), QStringLiteral("t.mdb"), QStringLiteral("N"), m_dir->path(),
                                    QStringLiteral("n.txt"), QStringLiteral(",")));
}

void tst_JetServices::loadReadsEncodingsQuotesAndLineEnds_data()
{
    // content is the raw file, rows lists each loaded record as Id|Name, and error is a part of
    // the expected message when the load must fail.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("rows"); // Id|Name, in the order loaded
    QTest::addColumn<QString>("error");    // empty: the load succeeds

    // Without a mark, a byte that is not valid UTF-8 is read as Windows-1252, so 0xE9 becomes é.
    QTest::newRow("Windows-1252") << QByteArray("1,caf\xe9\n") << QStringList{QStringLiteral("1|caf\u00e9")}
                                  << QString();
    // Valid UTF-8 without a mark is read as UTF-8, so the two bytes C3 A9 become one é.
    QTest::newRow("UTF-8") << QByteArray("1,caf\xc3\xa9\n") << QStringList{QStringLiteral("1|caf\u00e9")} << QString();
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xef\xbb\xbf"
                                                                "1,caf\xc3\xa9\n")
                                                  << QStringList{QStringLiteral("1|caf\u00e9")} << QString();
    // With the UTF-8 mark, the file stays UTF-8. The stray 0xFF becomes U+FFFD instead of
    // switching the whole file to the code page.
    QTest::newRow("UTF-8 with a byte order mark and a byte that is no UTF-8")
        << QByteArray("\xef\xbb\xbf"
                      "1,caf\xc3\xa9\n2,\xff\n")
        << QStringList{QStringLiteral("1|caf\u00e9"), QStringLiteral("2|\ufffd")} << QString();
    // U+010A and U+0D0A hold the bytes of LF and CR, which end no line in UTF-16.
    for (const QString &encoding : {QStringLiteral("UTF-16LE"), QStringLiteral("UTF-16BE")}) {
        QTest::newRow(qPrintable(encoding + QStringLiteral(" with a byte order mark")))
            << test::withByteOrderMark(encoding, QStringLiteral("1,caf\u00e9\r\n2,\"two\nlines\"\n3,\u010a\u0d0a"))
            << QStringList{QStringLiteral("1|caf\u00e9"), QStringLiteral("2|two\nlines"),
                           QStringLiteral("3|\u010a\u0d0a")}
            << QString();
    }
    // A line break inside quotes is part of the field, not the end of the record.
    QTest::newRow("a quoted field holds a line break")
        << QByteArray("1,\"two\nlines\"\n2,x\n") << QStringList{QStringLiteral("1|two\nlines"), QStringLiteral("2|x")}
        << QString();
    // A doubled quote inside quotes stands for one quote. A CR LF inside quotes is kept as data,
    // not taken as a line end.
    QTest::newRow("doubled quotes and CR LF inside quotes")
        << QByteArray("1,\"say \"\"hi\"\"\r\nbye\"\r\n2,x\r\n")
        << QStringList{QStringLiteral("1|say \"hi\"\r\nbye"), QStringLiteral("2|x")} << QString();
    // A lone CR ends a line.
    QTest::newRow("CR only") << QByteArray("1,a\r2,b\r") << QStringList{QStringLiteral("1|a"), QStringLiteral("2|b")}
                             << QString();
    // LF, CR LF and a lone CR each end a line. The CR CR after 3,c leaves an empty line that
    // yields no row, and the last line needs no line end.
    QTest::newRow("every line end and none at the end")
        << QByteArray("1,a\n2,b\r\n3,c\r\r4,d")
        << QStringList{QStringLiteral("1|a"), QStringLiteral("2|b"), QStringLiteral("3|c"), QStringLiteral("4|d")}
        << QString();
    QTest::newRow("the run's own header")
        << QByteArray("-- File generated by Kestrova v2.01.0003 on 12/13/26\n-- Target format = Text File - "
                      "Delimited\n1,a\r\n2,b\r\n")
        << QStringList{QStringLiteral("1|a"), QStringLiteral("2|b")} << QString();
    QTest::newRow("a comment line of another kind is data")
        << QByteArray("-- File generated by Kestrova v2.01.0003 on 12/13/26\n1,a\n") << QStringList()
        << QStringLiteral("line 1, field Id: -- File generated by Kestrova v2.01.0003 on 12/13/26");
    QTest::newRow("the header lower in the file is data")
        << QByteArray("1,a\n-- File generated by Kestrova v2.01.0003 on 12/13/26\n-- Target format = Text File - "
                      "Delimited\n")
        << QStringList() << QStringLiteral("line 2, field Id: -- File generated by Kestrova v2.01.0003");
    QTest::newRow("a quote that never closes") << QByteArray("1,a\n2,\"open\n3,c\n") + QByteArray(1 << 20, 'x')
                                               << QStringList() << QStringLiteral("Error: 62 Input past end of file");
    QTest::newRow("a line longer than the limit")
        << QByteArray("1,a\n2,") + QByteArray((1 << 20) + 1, 'x') + QByteArray("\n3,c\n") << QStringList()
        << QStringLiteral("line 2: the line is longer than 1048576 characters, the limit of one line");
    QTest::newRow("a quoted record longer than the limit")
        << QByteArray("1,a\r\n\r\n2,\"") + QByteArray(1 << 19, '\n') + QByteArray((1 << 19) + 1, 'y') +
               QByteArray("\"\n3,c\n")
        << QStringList() << QStringLiteral("line 3: the line is longer than 1048576 characters");
}

void tst_JetServices::loadReadsEncodingsQuotesAndLineEnds()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, rows);
    QFETCH(QString, error);

    m_db->execute(QStringLiteral("CREATE TABLE [L] ([Id] INTEGER, [Name] TEXT(50))"));
    m_db.reset();
    QFile file(path(QStringLiteral("l.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // The load runs under a 256 MiB memory cap and must finish within 5 seconds, which the rows of
    // about 1 MiB must also meet.
    const test::MemoryCap cap(qint64(256) << 20);
    QElapsedTimer timer;
    timer.start();
    const bool loaded = fLoadTextFileIntoTable(m_dir->path(), QStringLiteral("t.mdb"), QStringLiteral("L"),
                                               m_dir->path(), QStringLiteral("l.txt"), QStringLiteral(","));
    QVERIFY(timer.elapsed() < 5000);
    // A row with an error must fail and show that text. A row without one must succeed and raise
    // no message.
    QCOMPARE(loaded, error.isEmpty());
    if (!error.isEmpty()) {
        QVERIFY2(lastText().contains(error), qPrintable(lastText()));
        return;
    }
    QVERIFY((*m_ui)->messages.isEmpty());
    auto database = db::Database::openFile(path(QStringLiteral("t.mdb")));
    // Ordering by rowid lists the rows as loaded, to match the order of rows in the data.
    auto rs = database->openRecordset(QStringLiteral("SELECT [Id], [Name] FROM [L] ORDER BY rowid"));
    QStringList read;
    for (; !rs.eof(); rs.moveNext()) {
        read << rs.text(QStringLiteral("Id")) + QLatin1Char('|') + rs.text(QStringLiteral("Name"));
    }
    QCOMPARE(read, rows);
}

// Writes 2,000,000 lines of 13 bytes each, a 7-digit Id and ",name\n", which come to 26,000,000
// bytes in all.
void tst_JetServices::aLargeFileLoadsRecordByRecord()
{
    // 24 MB in 2,000,000 records: held whole, split, it would take many times that.
    m_db->execute(QStringLiteral("CREATE TABLE [B] ([Id] INTEGER, [Name] TEXT(20))"));
    m_db.reset();
    constexpr int Records = 2000000;
    {
        QFile file(path(QStringLiteral("b.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray chunk;
        for (int i = 1; i <= Records; ++i) {
            // i never reaches 10,000,000, so the modulo leaves it as it is. rightJustified pads
            // it, so 42 becomes 0000042, which loads as 42.
            chunk += QByteArray::number(i % 10000000).rightJustified(7, '0') + ",name\n";
            // The file is written in pieces of just over 1 MiB, so the test itself never holds the
            // whole file.
            if (chunk.size() > (1 << 20)) {
                file.write(chunk);
                chunk.clear();
            }
        }
        file.write(chunk);
    }
    {
        // The load must pass under a 96 MiB memory cap, well under what holding and splitting
        // 26,000,000 bytes would take.
        const test::MemoryCap cap(qint64(96) << 20);
        QVERIFY2(fLoadTextFileIntoTable(m_dir->path(), QStringLiteral("t.mdb"), QStringLiteral("B"), m_dir->path(),
                                        QStringLiteral("b.txt"), QStringLiteral(",")),
                 qPrintable(lastText()));
    }
    auto database = db::Database::openFile(path(QStringLiteral("t.mdb")));
    QCOMPARE(database->scalar(QStringLiteral("SELECT COUNT(*) FROM [B]")).toInt(), Records);
    // MAX of Id equals the count only if the last line, 2000000, was loaded.
    QCOMPARE(database->scalar(QStringLiteral("SELECT MAX([Id]) FROM [B]")).toInt(), Records);
}

void tst_JetServices::aLinePastTheLimitIsRefusedAtOnce_data()
{
    // start is what the device hands out before its endless x, and error is the start of the
    // detail expected under a limit of 16.
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("error");

    QTest::newRow("line 1") << QByteArray() << QStringLiteral("line 1: the line is longer than 16 characters");
    QTest::newRow("line 3, after every line end")
        << QByteArray("1,a\r\n2,b\r") << QStringLiteral("line 3: the line is longer than 16 characters");
}

void tst_JetServices::aLinePastTheLimitIsRefusedAtOnce()
{
    QFETCH(QByteArray, start);
    QFETCH(QString, error);
    EndlessLine device(start);
    try {
        // A limit of 16 characters makes the refusal come on the first line of x, long before the
        // device ends.
        DelimitedRecordReader records(device, QStringLiteral(","), true, 16);
        DelimitedRecord record;
        // Reads records until the refusal is thrown. Leaving the loop means the endless line was
        // accepted.
        while (records.next(record)) {
        }
        QFAIL("the line was taken");
    } catch (const Error &e) {
        // Only the start of the detail is compared. After the test, delivered must stay within 2
        // MiB (2,097,152 bytes) of the 64 MiB device, so the reader stops after a bounded read.
        QVERIFY2(e.detail().startsWith(error), qPrintable(e.detail()));
    }
    // One piece of the file is read, not the line to its end.
    QVERIFY2(device.delivered <= qint64(2) << 20, qPrintable(QString::number(device.delivered)));
}

void tst_JetServices::aFileOfOneEndlessLineIsRefusedAtOnce()
{
    m_db->execute(QStringLiteral("CREATE TABLE [L] ([Id] INTEGER, [Name] TEXT(50))"));
    m_db.reset();
    {
        // 4 GiB of one line, a hole on the disk that takes no room.
        QFile file(path(QStringLiteral("l.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1,");
        QVERIFY(file.resize(qint64(4) << 30));
    }
    QVERIFY(!fLoadTextFileIntoTable(m_dir->path(), QStringLiteral("t.mdb"), QStringLiteral("L"), m_dir->path(),
                                    QStringLiteral("l.txt"), QStringLiteral(",")));
    QVERIFY2(lastText().contains(QStringLiteral("line 1: the line is longer than 1048576 characters")),
             qPrintable(lastText()));
}

void tst_JetServices::aPathThatIsNoFileIsRefusedAtOnce_data()
{
    // Four rows in all: either the text file path or the database path is a folder or a named
    // pipe.
    QTest::addColumn<QString>("which"); // the text file or the database
    QTest::addColumn<QString>("kind");
    for (const QString &which : {QStringLiteral("text file"), QStringLiteral("database")}) {
        for (const QString &kind : {QStringLiteral("folder"), QStringLiteral("named pipe")}) {
            QTest::newRow(qPrintable(which + QStringLiteral(": a ") + kind)) << which << kind;
        }
    }
}

void tst_JetServices::aPathThatIsNoFileIsRefusedAtOnce()
{
    QFETCH(QString, which);
    QFETCH(QString, kind);
    m_db->execute(QStringLiteral("CREATE TABLE [L] ([Id] INTEGER, [Name] TEXT(50))"));
    m_db.reset();
    writeText(path(QStringLiteral("l.txt")), QStringLiteral("1,a\n"));
    // For the text-file rows, the database is t.mdb and the text path is p.txt. For the database
    // rows, the text file is l.txt and the database path is p.mdb.
    const bool text = which == QLatin1String("text file");
    const QString name = text ? QStringLiteral("p.txt") : QStringLiteral("p.mdb");
    const test::NotAFile notAFile(kind, path(name));
    QVERIFY(notAFile.isValid());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!fLoadTextFileIntoTable(m_dir->path(), text ? QStringLiteral("t.mdb") : name, QStringLiteral("L"),
                                    m_dir->path(), text ? name : QStringLiteral("l.txt"), QStringLiteral(",")));
    // Finishing under 1 second with released() still false shows the loader did not wait on the
    // path.
    QVERIFY2(timer.elapsed() < 1000 && !notAFile.released(), "the loader waited on the path");
    // The expected text names the path and its kind, for instance '<folder>/p.txt' is a folder,
    // not a file., and it follows error 75.
    const QString refusal =
        QLatin1Char('\'') + path(name) + QStringLiteral("' is a ") + kind + QStringLiteral(", not a file.");
    QVERIFY2(lastText().contains(QStringLiteral("\r\r\rError: 75 ") + refusal), qPrintable(lastText()));
}

void tst_JetServices::theLoaderReadsOnlyValidDatesAndTimes_data()
{
    // expected is the value's text as read, and empty means a conversion error. The rows named by
    // the pattern give text in the form datePattern describes. The others give year-month-day
    // forms under the same pattern.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // empty: refused with a conversion error

    const int date = int(db::DaoType::Date);
    const int time = int(db::DaoType::Time);
    const QString fourDigits = QStringLiteral("D001C001M001C001Y001");
    const QString twoDigits = QStringLiteral("D001C003M001C003Y002");
    QTest::newRow("a date") << date << fourDigits << QStringLiteral("2021-02-28") << QStringLiteral("2021-02-28");
    // The 30th of February is refused rather than carried over into March.
    QTest::newRow("the 30th of February") << date << fourDigits << QStringLiteral("2021-02-30") << QString();
    QTest::newRow("month 13") << date << fourDigits << QStringLiteral("2021-13-01") << QString();
    QTest::newRow("a timestamp at 25 o'clock")
        << date << fourDigits << QStringLiteral("2021-02-28 25:00:00") << QString();
    QTest::newRow("by the pattern") << date << fourDigits << QStringLiteral("28/02/2021")
                                    << QStringLiteral("2021-02-28");
    QTest::newRow("by the pattern, the 30th of February")
        << date << fourDigits << QStringLiteral("30/02/2021") << QString();
    QTest::newRow("by the pattern, 29 February of a common year")
        << date << fourDigits << QStringLiteral("29/02/2021") << QString();
    // With the pivot of 30 set in the test, years 29 and 30 go to 2029 and 2030, while 31 goes to
    // 1931.
    QTest::newRow("two-digit year below the pivot")
        << date << twoDigits << QStringLiteral("01.02.29") << QStringLiteral("2029-02-01");
    QTest::newRow("two-digit year at the pivot")
        << date << twoDigits << QStringLiteral("01.02.30") << QStringLiteral("2030-02-01");
    QTest::newRow("two-digit year above the pivot")
        << date << twoDigits << QStringLiteral("01.02.31") << QStringLiteral("1931-02-01");
    QTest::newRow("a time") << time << fourDigits << QStringLiteral("23:59:59") << QStringLiteral("23:59:59");
    QTest::newRow("minute 60") << time << fourDigits << QStringLiteral("23:60:00") << QString();
}

void tst_JetServices::theLoaderReadsOnlyValidDatesAndTimes()
{
    QFETCH(int, type);
    QFETCH(QString, datePattern);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    loadValues::WrittenForms forms;
    forms.datePattern = datePattern;
    // The pivot is 30 for every row, the value the two-digit rows are named by.
    forms.yy2000Pivot = 30;
    const loadValues::FieldReader read(forms);
    db::FieldInfo field;
    field.name = QStringLiteral("At");
    field.daoType = db::DaoType(type);
    try {
        // 7 is the line number the reader puts into its error detail.
        const QVariant value = read(text, field, 7);
        QVERIFY2(!expected.isEmpty(), qPrintable(value.toString()));
        QCOMPARE(value.toString(), expected);
    } catch (const DbError &e) {
        QVERIFY2(expected.isEmpty(), qPrintable(e.detail()));
        // A refusal carries DataTypeConversion and a detail made of the line, the field name and
        // the text as given.
        QCOMPARE(e.number(), ErrorNumber::DataTypeConversion);
        QCOMPARE(e.detail(), QStringLiteral("line 7, field At: ") + text);
    }
}

void tst_JetServices::eachValueIsStoredExactlyOrRefused_data()
{
    // stored is the value read back as the engine's text, where empty means the load must fail.
    // reason is the words that follow the value in the refusal.
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // as read back; empty: the load is refused
    QTest::addColumn<QString>("reason"); // what the refusal says beside the field and the value

    const QString none;
    const QString range = QStringLiteral("does not fit the column");
    const QString decimals = QStringLiteral("has more decimals than the column keeps");
    const QString digits = QStringLiteral("has more digits than the column keeps");
    // Adds a row with the given name, taking the column type as Latin-1 text.
    const auto row = [](const char *name, const char *declared, const QString &text, const QString &stored,
                        const QString &reason) {
        QTest::newRow(name) << QString::fromLatin1(declared) << text << stored << reason;
    };
    row("byte, its largest", "TINYINT", QStringLiteral("255"), QStringLiteral("255"), none);
    // TINYINT holds 0 to 255, so both 256 and -1 are refused as not fitting.
    row("byte above its range", "TINYINT", QStringLiteral("256"), none, range);
    row("byte below 0", "TINYINT", QStringLiteral("-1"), none, range);
    row("integer, its smallest", "SMALLINT", QStringLiteral("-32768"), QStringLiteral("-32768"), none);
    row("integer above its range", "SMALLINT", QStringLiteral("32768"), none, range);
    // 2147483648 is one past the largest 32-bit value, while -2147483648 loads.
    row("long above its range", "INTEGER", QStringLiteral("2147483648"), none, range);
    row("long, its smallest", "INTEGER", QStringLiteral("-2147483648"), QStringLiteral("-2147483648"), none);
    row("big integer, its largest", "BIGINT", QStringLiteral("9223372036854775807"),
        QStringLiteral("9223372036854775807"), none);
    row("big integer above its range", "BIGINT", QStringLiteral("9223372036854775808"), none, range);
    row("currency at its scale", "CURRENCY", QStringLiteral("12.3456"), QStringLiteral("12.3456"), none);
    row("currency with a fifth decimal", "CURRENCY", QStringLiteral("12.34567"), none, decimals);
    // This value has 19 digits and is refused as having too many digits, not as a range error.
    row("currency beyond the digits the file keeps", "CURRENCY", QStringLiteral("922337203685477.5807"), none, digits);
    // DECIMAL(20,2) declares 20 digits, yet 17 digits are refused while 15 digits load.
    row("decimal with every digit", "DECIMAL(20,2)", QStringLiteral("12345678901234567.89"), none, digits);
    row("decimal, a whole number of 17 digits", "DECIMAL(20,2)", QStringLiteral("12345678901234567"), none, digits);
    row("decimal of fifteen digits", "DECIMAL(20,2)", QStringLiteral("1234567890123.45"),
        QStringLiteral("1234567890123.45"), none);
    row("decimal with a decimal too many", "DECIMAL(20,2)", QStringLiteral("12.345"), none, decimals);
    row("numeric at its precision", "NUMERIC(5,2)", QStringLiteral("-123.45"), QStringLiteral("-123.45"), none);
    row("numeric, a digit too many before the point", "NUMERIC(5,2)", QStringLiteral("1234.5"), none, digits);
    // A trailing zero past the scale is dropped rather than refused, so 12.50 is kept as 12.5.
    row("numeric, a trailing zero past its scale", "NUMERIC(5,1)", QStringLiteral("12.50"), QStringLiteral("12.5"),
        none);
    row("decimal without a declared scale", "DECIMAL", QStringLiteral("12.345"), QStringLiteral("12.345"), none);
    row("text of letters beyond ASCII", "TEXT(5)", QStringLiteral("h\u00e9llo"), QStringLiteral("h\u00e9llo"), none);
    // The first character is one code point made of two UTF-16 units. The string is 6 units but 5
    // characters, and it fits TEXT(5).
    row("text of letters outside the basic plane", "TEXT(5)", QStringLiteral("\U0001F600abcd"),
        QStringLiteral("\U0001F600abcd"), none);
    row("guid", "GUID", QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
        QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), none);
    row("not a guid", "GUID", QStringLiteral("xyz"), none, QStringLiteral("is not a GUID"));
}

void tst_JetServices::eachValueIsStoredExactlyOrRefused()
{
    QFETCH(QString, declared);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QString, reason);
    // Table V has N and then column X of the declared type. The text file line is 1,<text>.
    m_db->execute(QStringLiteral("CREATE TABLE [V] ([N] INTEGER, [X] ") + declared + QLatin1Char(')'));
    m_db.reset();
    writeText(path(QStringLiteral("v.txt")), QStringLiteral("1,") + text + QLatin1Char('\n'));
    const bool loaded = fLoadTextFileIntoTable(m_dir->path(), QStringLiteral("t.mdb"), QStringLiteral("V"),
                                               m_dir->path(), QStringLiteral("v.txt"), QStringLiteral(","));
    auto database = db::Database::openFile(path(QStringLiteral("t.mdb")));
    // A refusal must come as one message naming field X, the value and the reason, and V must hold
    // no row.
    if (stored.isEmpty()) {
        QVERIFY2(!loaded, qPrintable(database->scalar(QStringLiteral("SELECT [X] FROM [V]")).toString()));
        QCOMPARE((*m_ui)->messages.size(), 1);
        QVERIFY2(lastText().contains(QStringLiteral("field X: ") + text + QLatin1Char(' ') + reason),
                 qPrintable(lastText()));
        QCOMPARE(database->scalar(QStringLiteral("SELECT COUNT(*) FROM [V]")).toInt(), 0);
        return;
    }
    // A stored value is compared as the engine's own text of what it holds, after CAST to TEXT.
    QVERIFY2(loaded, qPrintable(lastText()));
    // The engine's own text of what it holds.
    QCOMPARE(database->scalar(QStringLiteral("SELECT CAST([X] AS TEXT) FROM [V]")).toString(), stored);
}

void tst_JetServices::sampleDatabaseHasOneFieldPerType()
{
    const QString sample = path(QStringLiteral("TestDataBase.mdb"));
    QVERIFY(CreateTestDatabaseAt(sample));
    auto database = db::Database::openFile(sample);
    // One column per type, listed with its type code in the order columns() returns them, which is
    // alphabetical here.
    const auto columns = database->columns({}, QStringLiteral("Test_Data_Type"));
    QStringList names;
    for (const auto &c : columns) {
        names.append(c.name + QLatin1Char(':') + QString::number(int(c.daoType)));
    }
    QCOMPARE(names, QStringList({"dbBinary:9", "dbBoolean:1", "dbByte:2", "dbCurrency:5", "dbDate:8", "dbDouble:7",
                                 "dbGUID:15", "dbInteger:3", "dbLong:4", "dbLongBinary:11", "dbMemo:12", "dbSingle:6",
                                 "dbText:10"}));
    // The last column, dbText, has size 10.
    QCOMPARE(columns.last().size, 10);
}

//! An earlier sample database that holds a row of its own, as bytes.
QByteArray earlierSample(const QString &folder)
{
    // The sample is built in the given folder as earlier.mdb. An empty array means it could not be
    // made or read, and the caller checks for that.
    const QString path = QDir(folder).filePath(u"earlier.mdb"_s);
    if (!CreateTestDatabaseAt(path)) {
        return {};
    }
    // The Database returned here is a temporary destroyed at the end of this statement, so its
    // connection is gone before the bytes are read.
    db::Database::openFile(path)->execute(u"INSERT INTO [Test_Data_Type] ([dbText]) VALUES ('earlier')"_s);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray bytesOf(const QString &path)
{
    // Empty when the file cannot be opened.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_JetServices::theSampleReplacesAnEarlierFileWhole()
{
    const QString sample = path(u"TestDataBase.mdb"_s);
    // t.mdb is copied to the sample name, so an earlier file is there to be replaced.
    QVERIFY(QFile::copy(path(u"t.mdb"_s), sample));
    QVERIFY(CreateTestDatabaseAt(sample));
    auto database = db::Database::openFile(sample);
    QVERIFY(database->tableExists(u"Test_Data_Type"_s));
    // The new table has no rows, so nothing from the copied file carried over.
    QCOMPARE(database->scalar(u"SELECT COUNT(*) FROM [Test_Data_Type]"_s).toInt(), 0);
    // Nothing of the making is left beside it.
    QStringList files = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QCOMPARE(files, QStringList({u"TestDataBase.mdb"_s, u"t.mdb"_s}));
    QVERIFY((*m_ui)->messages.isEmpty());
}

void tst_JetServices::theSampleOnAFullDiskKeepsTheEarlierFile()
{
    test::TinyDisk disk;
    // Without a small disk to fill, the test returns early and counts as passed.
    if (!disk.isHere()) {
        return;
    }
    const QByteArray earlier = earlierSample(m_dir->path());
    QVERIFY(!earlier.isEmpty());
    // The earlier bytes go onto the small disk, which is then filled so the new database has no
    // room to grow.
    const QString sample = disk.put(u"TestDataBase.mdb"_s, earlier);
    QVERIFY(disk.fill());
    bool made = true;
    QString thrown;
    try {
        made = CreateTestDatabaseAt(sample);
    } catch (const std::exception &e) {
        thrown = QString::fromUtf8(e.what());
    }
    QVERIFY2(bytesOf(sample) == earlier,
             qPrintable(u"%1 bytes left of the earlier %2"_s.arg(bytesOf(sample).size()).arg(earlier.size())));
    // The failure must come back as false, not as a thrown exception.
    QVERIFY2(!made && thrown.isEmpty(), qPrintable(thrown));
    // Exactly one message, error 13, naming the sample and ending with the system's no-space text.
    QCOMPARE((*m_ui)->messages.size(), 1);
    // The reason names the new file that could not grow beside the earlier one.
    QVERIFY2(lastText().startsWith(u"Unexpected error creating database: \r\r"_s + sample +
                                   u"\r\r\rError: 13 database or disk is full ("_s + sample),
             qPrintable(lastText()));
    QVERIFY2(lastText().endsWith(u": No space left on device)"_s), qPrintable(lastText()));
    // Only the earlier file remains on the disk, with nothing partial left beside it.
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files), QStringList(u"TestDataBase.mdb"_s));

    // With room again, the same command replaces it.
    disk.makeRoom();
    // Once room is made, the same call succeeds and leaves an empty Test_Data_Type.
    QVERIFY(CreateTestDatabaseAt(sample));
    QCOMPARE(db::Database::openFile(sample)->scalar(u"SELECT COUNT(*) FROM [Test_Data_Type]"_s).toInt(), 0);
}

// QTEST_MAIN supplies main and runs every private slot. The moc include brings in the meta-object
// code for the Q_OBJECT class defined in this file.
QTEST_MAIN(tst_JetServices)
#include "tst_jetservices.moc"
