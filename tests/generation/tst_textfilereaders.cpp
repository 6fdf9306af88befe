/*
 * Checks that each text-file reader of the program (a value source in sequential and random order,
 * the table loader, the import file reader, the SQL header of a run and the SQL builder) reads the
 * same lines from the same bytes, refuses a file with NUL bytes in one wording, and stops with the
 * file named when the file changes under it or a read fails. The helpers build the files: utf16
 * writes code units after a mark, and fixedLine and writeFixedLines write numbered 32-byte lines,
 * so line n starts at byte (n − 1) × 32. rewriteKeepingTimes rewrites such lines and then puts the
 * times back. Each test builds a ValueSourceFixture and checks isValid before anything else;
 * LineRule binds a rule to a file so that f.next and f.read return its lines. Changes during a
 * load come from a second thread that an inotify access event wakes, so they land after the
 * loader's first read.
 */
#include "TestSupport.h"
#include "ValueSourceFixture.h"

#include "importers/ImportFiles.h"
#include "importers/ImportRequest.h"
#include "importers/modCompanionImport.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/FileBlockCache.h"
#include "platform/TextLines.h"
#include "shell/DelimitedRecords.h"
#include "shell/modJetDatabaseServices.h"
#include "tools/modSQLBuilder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <map>
#include <thread>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! UTF-16 with its byte order mark, unit by unit as given, so that a lone surrogate stays one.
QByteArray utf16(bool bigEndian, std::u16string_view units)
{
    // The mark is U+FEFF in the chosen order: FE FF for big endian, FF FE for little endian.
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const char16_t unit : units) {
        // Each unit is split into its two bytes with no pairing or check, so 0xD800 alone comes
        // out as D8 00 in big endian and 00 D8 in little endian.
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

//! A table rule whose Character column TEXT reads whole lines of the file.
struct LineRule {
    // The column and the rule go on the fixture's own table, and the source is named P and reads
    // columns 1 to 50 of path in order ("S" or "R" below). The object holds nothing; its work is
    // done once it is built, so it must exist before the first f.next or f.read.
    LineRule(ValueSourceFixture &f, const QString &path, const QString &order)
    {
        const long column = f.addColumn(f.table(), u"TEXT"_s, u"Character"_s, 50);
        const long rule = f.addTableRule(f.table(), 1, 0, 1);
        ValueSourceFixture::addValueSource(rule, f.table(), column, u"P"_s,
                                           {{u"Name and Path"_s, path},
                                            {u"Start from Column"_s, 1},
                                            {u"End at Column"_s, 50},
                                            {u"Read File Order"_s, order},
                                            {u"Code Input Value In Quotes"_s, u"N"_s}});
        // Starting the rule here is what lets the callers pull values at once with f.next.
        f.startRule(rule, column, u"TEXT"_s, u"Character"_s);
    }
};

//! The message a stopped run shows for the error.
QString runMessage(const std::exception &e)
{
    // Every check of a stop compares against this text, so the wording tested is the one a run
    // shows.
    return errorLineWithReason(e);
}

//! What a change to a file shows: its size and when it was written.
struct Stamp {
    // Together with the two time fields below, this is what operator== compares, so a new size or
    // a modification time that moved by even a nanosecond makes two stamps differ.
    qint64 size = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    bool operator==(const Stamp &) const = default;
};

// If stat fails, status keeps its zero start and the stamp is all zero.
Stamp stampOf(const QString &path)
{
    struct stat status {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    return {qint64(status.st_size), qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec)};
}

//! Lines of 32 bytes, their end included: the tag, the line's number and a filling.
QByteArray fixedLine(const char *tag, qint64 number)
{
    // For example, fixedLine("old", 42) is "old 0000000042 ", then 16 dots to reach 31 bytes, then
    // the line end: 32 bytes. Only a tag of at most 15 bytes keeps that length. The seeks, the
    // truncation and isCountedLine's mid(4, 10) below all count on it.
    QByteArray line = tag + (" " + QByteArray::number(number).rightJustified(10, '0') + " ");
    return line.leftJustified(31, '.') + '\n';
}

void writeFixedLines(QFile &file, const char *tag, qint64 from, qint64 to)
{
    // Lines are gathered into chunks of at least 1 MiB before each write, so a file of 200,000
    // lines takes few writes.
    QByteArray chunk;
    for (qint64 n = from; n <= to; ++n) {
        chunk += fixedLine(tag, n);
        if (chunk.size() >= (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    // Writes what is left, which is nothing when from is past to.
    file.write(chunk);
}

//! Waits until the clock the system stamps files with has passed the file's last change, so that
//! a change made now shows in its change time.
void waitPastLastChange(const QString &path)
{
    // Only the change time is compared, the time that utimensat cannot put back.
    struct stat status {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    // Polls every millisecond against the coarse real-time clock and returns only once it is
    // strictly past the change time.
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > status.st_ctim.tv_sec ||
            (now.tv_sec == status.st_ctim.tv_sec && now.tv_nsec > status.st_ctim.tv_nsec)) {
            return;
        }
        QTest::qSleep(1);
    }
}

//! Writes lines from, to the last, again with other text and puts the file's times back, as a
//! copy that keeps them does (cp -p, rsync -t, touch -r): the size and the modification time
//! stay those counted. From the first line the file is emptied first, as such a copy does.
bool rewriteKeepingTimes(const QString &path, qint64 from, qint64 lineCount)
{
    // Returns false if the file cannot be found, opened or placed at line from, or if the times
    // cannot be set.
    const QByteArray name = QFile::encodeName(path);
    struct stat before {
    };
    if (::stat(name.constData(), &before) != 0) {
        return false;
    }
    {
        QFile file(path);
        if (!file.open(from == 1 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite) ||
            !file.seek((from - 1) * 32)) {
            return false;
        }
        // The NEW tag has the same length as old, so the size does not change.
        writeFixedLines(file, "NEW", from, lineCount);
    }
    // The file is closed at the end of the block above, so its write has set its times before they
    // are put back to those read by stat. The change time still moves.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}

//! A reader that takes a whole file at once: it reads path and tells whether it stopped, adding
//! what it said that no message box shows.
using WholeFileReader = std::function<bool(ValueSourceFixture &, const QString &path, QStringList &told)>;

// Built once on first use. The names are also the row names of the data function below, and
// std::map lists them in name order. Each reader returns true when it stopped.
const std::map<QString, WholeFileReader> &wholeFileReaders()
{
    static const std::map<QString, WholeFileReader> all{
        {u"import of a companion file"_s,
         [](ValueSourceFixture &f, const QString &path, QStringList &) {
             importers::ImportRequest request;
             request.kind = u"Probewick"_s;
             request.name = u"P"_s;
             request.exportFile = path;
             // Set to the fixture's folder before the import runs.
             modKestrova::gDBSDirectory = f.folder();
             // The import's result is negated so that true means it stopped.
             return !modDatabaseMaintenance::fImportProbewickFile(request);
         }},
        {u"SQL header of a run"_s,
         [](ValueSourceFixture &f, const QString &path, QStringList &told) {
             // A column and a rule give the run something to write after its header.
             f.addColumn(f.table(), u"ID"_s, u"Integer"_s);
             f.addTableRule(f.table(), 1, 0, 1);
             GenerationFixture::setOption(u"SQL Header File"_s, path);
             HeadlessRunWindow window;
             const bool ran = f.runToFile(u"DB2 Universal Database"_s, u"run.sql"_s, nullptr, &window);
             // Messages the run showed in its window are added, since the fixture's UI does not
             // hold them.
             told << window.runMessages;
             return !ran;
         }},
        {u"SQL builder's Open"_s,
         [](ValueSourceFixture &, const QString &path, QStringList &told) {
             // The text starts as "kept", so a reader that overwrites it before failing is caught:
             // the test refuses "replaced".
             QString text = u"kept"_s;
             const bool opened = modSQLBuilder::LoadSqlFile(path, text);
             if (text != u"kept"_s) {
                 told << u"the SQL text was replaced"_s;
             }
             return !opened;
         }},
        {u"loader's schema.ini"_s,
         [](ValueSourceFixture &f, const QString &, QStringList &told) {
             // The path argument is not used: the failing file is placed where the loader looks
             // for schema.ini, and rows.txt is a plain file.
             const QString database = f.folder() + u"/loaded.mdb"_s;
             modJetDatabaseServices::fCreateJetDatabase(database);
             db::Database::openFile(database)->execute(u"CREATE TABLE [Loaded] ([Value] TEXT(50))"_s);
             f.writeFile(u"rows.txt"_s, "a\nb\n");
             const bool loaded = modJetDatabaseServices::fLoadTextFileIntoTable(
                 f.folder(), u"loaded.mdb"_s, u"Loaded"_s, f.folder(), u"rows.txt"_s, u"|"_s);
             // Rows are counted after the load, and any count is told with "committed", which the
             // test refuses.
             if (const int rows = db::Database::openFile(database)->scalar(u"SELECT COUNT(*) FROM [Loaded]"_s).toInt();
                 rows != 0) {
                 told << QString::number(rows) + u" rows committed"_s;
             }
             return !loaded;
         }},
    };
    return all;
}

} // namespace

// Each slot with a _data twin runs once for each row that its data function adds.
class tst_TextFileReaders : public QObject
{
    Q_OBJECT

private slots:
    void everyReaderGivesTheSameValues_data();
    void everyReaderGivesTheSameValues();
    void aFileThatChangesDuringARunStopsIt_data();
    void aFileThatChangesDuringARunStopsIt();
    void aLoneSurrogateIsWrittenAsTheReplacementCharacter_data();
    void aLoneSurrogateIsWrittenAsTheReplacementCharacter();
    void aLoadOfAFileThatShrinksCommitsNothing();
    void aReadErrorStopsTheReadWithItsReason();
    void aReadErrorStopsEveryWholeFileReaderWithItsReason_data();
    void aReadErrorStopsEveryWholeFileReaderWithItsReason();
    void aRewriteThatPutsItsTimeBackStopsTheRead_data();
    void aRewriteThatPutsItsTimeBackStopsTheRead();
};

// Each file is crossed with all six readers, so a row checks one reader on one file. A row with no
// lines expects the refusal for NUL bytes. Rows whose lines hold U+FFFD expect each cut sequence,
// odd last byte or lone surrogate to become exactly one replacement character.
void tst_TextFileReaders::everyReaderGivesTheSameValues_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines"); // none when the file is refused for its NUL bytes

    struct File {
        const char *name;
        QByteArray content;
        QStringList lines;
    };
    // A two-byte sequence cut by the first read of a scan, which is 4,096 bytes long.
    QByteArray acrossReads;
    QStringList acrossReadsLines;
    // 83 lines of 48 bytes plus a line end make 4,067 bytes. The 28 bytes of 'y' bring this to
    // 4,095, so the two-byte sequence takes bytes 4,095 and 4,096 and is cut by the first read.
    for (int i = 0; i < 83; ++i) {
        const QByteArray line = QByteArray::number(i).rightJustified(48, '.');
        acrossReads += line + '\n';
        acrossReadsLines << QString::fromLatin1(line);
    }
    acrossReads += QByteArray(28, 'y') + "\xc3\xa9\nab\xe9\n";
    // The pair is expected whole as é, and the stray byte on the next line as U+FFFD.
    acrossReadsLines << QString(28, u'y') + u"é"_s << u"ab\ufffd"_s;
    const File files[] = {
        {"clean UTF-8", QByteArray("caf\xc3\xa9\nxy\nzz\n"), {u"café"_s, u"xy"_s, u"zz"_s}},
        {"UTF-8 with a mark and a cut sequence at a line end",
         QByteArray("\xef\xbb\xbf"
                    "ab\xc3\nxy\nzz\n"),
         {u"ab\ufffd"_s, u"xy"_s, u"zz"_s}},
        {"UTF-8 with a mark and a cut sequence at the end of the file",
         QByteArray("\xef\xbb\xbf"
                    "ab\nxy\nzz\xc3"),
         {u"ab"_s, u"xy"_s, u"zz\ufffd"_s}},
        {"UTF-8 with a mark and a line of one cut byte",
         QByteArray("\xef\xbb\xbf"
                    "ab\n\xc3\ncd\n"),
         {u"ab"_s, u"\ufffd"_s, u"cd"_s}},
        {"UTF-16LE with a mark and an odd last byte",
         utf16(false, u"ab\ncd\nef") + 'x',
         {u"ab"_s, u"cd"_s, u"ef\ufffd"_s}},
        {"UTF-16BE with a mark and an odd last byte",
         utf16(true, u"ab\ncd\nef") + 'x',
         {u"ab"_s, u"cd"_s, u"ef\ufffd"_s}},
        {"UTF-16LE with a mark and a last line of one byte",
         utf16(false, u"ab\ncd\n") + 'x',
         {u"ab"_s, u"cd"_s, u"\ufffd"_s}},
        {"UTF-16BE with a mark and a last line of one byte",
         utf16(true, u"ab\ncd\n") + 'x',
         {u"ab"_s, u"cd"_s, u"\ufffd"_s}},
        {"UTF-16LE with lone surrogates",
         utf16(false, u"a\xd800"
                      u"b\nc\xdc00\n\xd83d\xde00ok\n"),
         {u"a\ufffdb"_s, u"c\ufffd"_s, u"\U0001F600ok"_s}},
        {"UTF-16BE with a lone high surrogate at a line end", utf16(true, u"a\xd800\nb\n"), {u"a\ufffd"_s, u"b"_s}},
        {"values that start with U+FEFF, after a mark",
         QByteArray("\xef\xbb\xbf\xef\xbb\xbf"
                    "x\n\xef\xbb\xbfy\n"),
         {u"\ufeffx"_s, u"\ufeffy"_s}},
        {"a value that starts with U+FEFF, no mark",
         QByteArray("a\n\xef\xbb\xbf"
                    "b\n"),
         {u"a"_s, u"\ufeffb"_s}},
        {"UTF-16LE values that start with U+FEFF", utf16(false, u"\xfeffx\n\xfeffy"), {u"\ufeffx"_s, u"\ufeffy"_s}},
        {"CR LF, and none after the last line", QByteArray("ab\r\ncd\r\nef"), {u"ab"_s, u"cd"_s, u"ef"_s}},
        {"CR alone", QByteArray("ab\rcd\ref\r"), {u"ab"_s, u"cd"_s, u"ef"_s}},
        // A CR LF file that a text-mode copy gave a second CR: each CR ends a line of its own.
        {"CR CR LF", QByteArray("ab\r\r\ncd"), {u"ab"_s, QString(), u"cd"_s}},
        {"every line end in one file",
         QByteArray("ab\ncd\r\nef\rgh\r\r\nij\n"),
         {u"ab"_s, u"cd"_s, u"ef"_s, u"gh"_s, QString(), u"ij"_s}},
        {"UTF-16LE without a mark", QByteArray("a\0b\0\n\0c\0d\0\n\0", 12), {}},
        {"UTF-16BE without a mark", QByteArray("\0a\0b\0\n\0c\0d\0\n", 12), {}},
        {"a NUL byte in a UTF-8 file", QByteArray("ab\ncd\0e\n", 8), {}},
        {"a NUL byte after a UTF-8 mark",
         QByteArray("\xef\xbb\xbf"
                    "ab\n\0\n",
                    7),
         {}},
        {"UTF-8 without a mark with one stray byte",
         QByteArray("caf\xc3\xa9\nab\xe9\nna\xc3\xafve\n"),
         {u"café"_s, u"ab\ufffd"_s, u"naïve"_s}},
        {"UTF-8 without a mark with a stray byte inside a line and a cut sequence",
         QByteArray("\xc3\xa9t\xc3\xa9\na\xffz\n\xe2\x82\xac 5\xc3\n"),
         {u"été"_s, u"a\ufffdz"_s, u"€ 5\ufffd"_s}},
        {"UTF-8 whose sequence the first read cuts, with one stray byte", acrossReads, acrossReadsLines},
        {"Windows-1252 with no valid UTF-8 sequence",
         QByteArray("caf\xe9\nna\xefve\n\x80 5\n"),
         {u"café"_s, u"naïve"_s, u"€ 5"_s}},
        {"Windows-1252 with one pair that reads as UTF-8",
         QByteArray("\xc3\xa9t\xe9\n\xe0 la\n\xe8re\n"),
         {u"Ã©té"_s, u"à la"_s, u"ère"_s}},
        // An upper-case accented letter and a punctuation byte make a UTF-8 pair; a stray outweighs it.
        {"short Windows-1252: an accented capital before a quotation mark",
         QByteArray("CAF\xc9\x92s menu: caf\xe9\n"),
         {u"CAFÉ’s menu: café"_s}},
        {"short Windows-1252: an accented capital before a no-break space, no line end",
         QByteArray("CAF\xc9\xa0"
                    "cr\xe8me"),
         {u"CAFÉ\u00a0crème"_s}},
    };
    // Rows are named "file: reader".
    for (const File &file : files) {
        for (const char *reader : {"value source, sequential", "value source, random", "table loader", "imports",
                                   "SQL header", "SQL builder"}) {
            QTest::addRow("%s: %s", file.name, reader) << QString::fromLatin1(reader) << file.content << file.lines;
        }
    }
}

// Each branch fills values and refusal in its own way, and one check at the end holds them all to
// the same lines.
void tst_TextFileReaders::everyReaderGivesTheSameValues()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const QString path = f.writeFile(u"values.txt"_s, content);
    // The text of the fixture's last message, or empty when none was shown.
    const auto shown = [&f] { return f.ui().messages.isEmpty() ? QString() : f.ui().lastMessage().text; };

    QStringList values;
    QString refusal;
    if (reader == u"value source, sequential"_s) {
        LineRule source(f, path, u"S"_s);
        try {
            // One more value than the lines is asked for, and it must be the "<EOF>" marker, so
            // the read ends where the file does. For a refused file, lines is empty, one value is
            // asked for, and the throw gives the refusal.
            values = f.read(int(lines.size()) + 1);
            QCOMPARE(values.takeLast(), u"<EOF>"_s);
        } catch (const std::exception &e) {
            refusal = runMessage(e);
        }
    } else if (reader == u"value source, random"_s) {
        // In random order each line follows a different one each time.
        LineRule source(f, path, u"R"_s);
        try {
            QSet<QString> seen;
            // The loop runs at least once even for a refused file, so its first next throws.
            // Otherwise it stops once every line is seen or after 60 + 20 × n draws: three lines
            // allow up to 120. Draws repeat, so only that the set of seen values covers the lines
            // is compared, not their order.
            for (qsizetype i = 0; i == 0 || (i < 60 + 20 * lines.size() && seen.size() < lines.size()); ++i) {
                const QString value = f.next();
                QVERIFY2(lines.contains(value), qPrintable(QString::number(i) + u": "_s + value.toHtmlEscaped()));
                seen.insert(value);
            }
            values = lines;
            QCOMPARE(seen.size(), lines.size());
        } catch (const std::exception &e) {
            refusal = runMessage(e);
        }
    } else if (reader == u"table loader"_s) {
        // Read back from the table it filled; an empty line holds no record.
        lines.removeAll(QString());
        const QString database = f.folder() + u"/loaded.mdb"_s;
        QVERIFY(modJetDatabaseServices::fCreateJetDatabase(database));
        db::Database::openFile(database)->execute(u"CREATE TABLE [Loaded] ([Value] TEXT(50))"_s);
        const bool loaded = modJetDatabaseServices::fLoadTextFileIntoTable(f.folder(), u"loaded.mdb"_s, u"Loaded"_s,
                                                                           f.folder(), u"values.txt"_s, u"|"_s);
        // rowid order gives the records back in file order. The table is read even after a refused
        // load, and then it must be empty.
        auto rows = db::Database::openFile(database)->openRecordset(u"SELECT [Value] FROM [Loaded] ORDER BY rowid"_s);
        for (; !rows.eof(); rows.moveNext()) {
            values << rows.text(u"Value"_s);
        }
        if (!loaded) {
            refusal = shown();
            QVERIFY2(values.isEmpty(), "a refused file was committed");
        }
    } else if (reader == u"imports"_s) {
        // A refused file gives no list, and its reason goes to refusal through the pointer.
        values = importFiles::readLines(path, &refusal).value_or(QStringList());
    } else if (reader == u"SQL header"_s) {
        f.addColumn(f.table(), u"ID"_s, u"Integer"_s);
        f.addTableRule(f.table(), 1, 0, 1);
        f.setOption(u"SQL Header File"_s, path);
        QString text;
        // The run must succeed for every file without NUL bytes, and it shows the last message
        // when it does not.
        QVERIFY2(f.runToFile(u"DB2 Universal Database"_s, u"h.sql"_s, &text), qPrintable(shown()));
        // Between the run's two comment lines and its first statement.
        values = text.split(u'\n').mid(2);
        // The header's lines are those after the two comment lines and before the first "insert
        // into ITEM" line.
        const qsizetype statement = values.indexOf(u"insert into ITEM"_s);
        QVERIFY2(statement >= 0, qPrintable(text));
        values = values.first(statement);
        // Any message the run showed counts as a refusal here, so the check below allows none for
        // a file that is read.
        refusal = shown();
    } else {
        QString text;
        if (modSQLBuilder::LoadSqlFile(path, text)) {
            values = text.split(u'\n');
            if (text.endsWith(u'\n')) {
                // A final line end leaves an empty last piece, which is no line of the file.
                values.removeLast();
            }
        } else {
            refusal = shown();
        }
    }

    if (lines.isEmpty()) {
        // The one wording of every reader, with the file named.
        QVERIFY2(refusal.contains(u"/values.txt' holds NUL bytes, so it is no text file that can be read; if it is "
                                  "UTF-16, save it with a byte order mark."_s),
                 qPrintable(refusal));
        QVERIFY2(values.isEmpty(), qPrintable(values.join(u'|')));
    } else {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QCOMPARE(values, lines);
    }
}

void tst_TextFileReaders::aFileThatChangesDuringARunStopsIt_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<qint64>("lineCount");
    QTest::addColumn<QString>("change");

    // A file the block cache holds whole, and one too large for the cache to be used at all.
    const qint64 small = 2000;
    // Counted in 32-byte lines: twice the budget, plus 4,096 lines (131,072 bytes) beyond that.
    const qint64 large = 2 * FileBlockCache::SharedBudget / 32 + 4096;
    // Random order looks at the path at its jumps, sequential order at the file after its reads.
    for (const auto &[order, code] : {std::pair{"random", "R"}, std::pair{"sequential", "S"}}) {
        for (const auto &[size, count] : {std::pair{"small", small}, std::pair{"large", large}}) {
            // Two orders, two sizes and four changes give 16 rows.
            for (const char *change : {"rewritten in place", "shifted", "truncated", "grown"}) {
                QTest::addRow("%s, %s, %s", order, size, change)
                    << QString::fromLatin1(code) << count << QString::fromLatin1(change);
            }
        }
    }
}

void tst_TextFileReaders::aFileThatChangesDuringARunStopsIt()
{
    QFETCH(QString, order);
    QFETCH(qint64, lineCount);
    QFETCH(QString, change);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const QString path = f.folder() + u"/lines.txt"_s;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        writeFixedLines(file, "old", 1, lineCount);
    }
    // A value passes only if it is an old line, word for word, whose number runs from 1 to
    // lineCount. mid(4, 10) takes the ten digits after "old ". Lines tagged NEW, lines moved by
    // the six bytes of "shift\n" and appended lines, numbered above lineCount, all fail.
    const auto isCountedLine = [lineCount](const QString &value) {
        const qint64 number = value.mid(4, 10).toLongLong();
        return number >= 1 && number <= lineCount && value.toLatin1() + '\n' == fixedLine("old", number);
    };
    LineRule source(f, path, order);
    // Fifty values are read first so that the reader is running, and has read the file, before it
    // changes.
    for (int i = 0; i < 50; ++i) {
        const QString value = f.next();
        QVERIFY2(isCountedLine(value), qPrintable(value));
    }

    const Stamp before = stampOf(path);
    // A file written within one tick of the clock keeps its time: change it until it shows.
    for (int tries = 0; stampOf(path) == before && tries < 100; ++tries) {
        if (tries > 0) {
            QTest::qSleep(5);
        }
        QFile file(path);
        if (change == u"rewritten in place"_s) {
            QVERIFY(file.open(QIODevice::ReadWrite));
            writeFixedLines(file, "NEW", 1, lineCount);
        } else if (change == u"shifted"_s) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("shift\n");
            writeFixedLines(file, "old", 1, lineCount);
        } else if (change == u"truncated"_s) {
            // QFile::resize works on the closed file by its path.
            QVERIFY(file.resize(0));
        } else {
            QVERIFY(file.open(QIODevice::Append));
            writeFixedLines(file, "old", lineCount + 1, lineCount + 10);
        }
    }
    QVERIFY(stampOf(path) != before);
    // A jump looks at the file once its last look is a few milliseconds old: from then on not one
    // value of the changed file is handed over.
    QTest::qSleep(30);

    QString stop;
    QElapsedTimer timer;
    timer.start();
    // Up to two seconds of reads. Every value handed over before the stop must still be an old
    // counted line, and the stop must name the canonical path followed by " changed".
    for (int i = 0; stop.isEmpty() && timer.elapsed() < 2000; ++i) {
        try {
            const QString value = f.next();
            QVERIFY2(isCountedLine(value), qPrintable(u"value "_s + QString::number(i) + u": "_s + value));
        } catch (const std::exception &e) {
            stop = runMessage(e);
        }
    }
    QVERIFY2(!stop.isEmpty(), "the run went on");
    QVERIFY2(stop.contains(QFileInfo(path).canonicalFilePath() + u" changed"_s), qPrintable(stop));
}

void tst_TextFileReaders::aLoneSurrogateIsWrittenAsTheReplacementCharacter_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("delimited file") << u"Text File - Delimited"_s;
    QTest::newRow("Jet script") << u"Jet"_s;
}

void tst_TextFileReaders::aLoneSurrogateIsWrittenAsTheReplacementCharacter()
{
    // A character no encoding can hold is changed once, where the file is read, and reaches
    // every output as the same character.
    QFETCH(QString, format);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // No read order is given for this source.
    const long column = f.addColumn(f.table(), u"TEXT"_s, u"Character"_s, 50);
    const long rule = f.addTableRule(f.table(), 1, 0, 1);
    ValueSourceFixture::addValueSource(rule, f.table(), column, u"P"_s,
                                       {{u"Name and Path"_s, f.writeFile(u"values.txt"_s, utf16(false, u"a\xd800"
                                                                                                       u"b\n"))},
                                        {u"Start from Column"_s, 1},
                                        {u"End at Column"_s, 50},
                                        {u"Code Input Value In Quotes"_s, u"N"_s}});
    QString text;
    QVERIFY(f.runToFile(format, u"out.txt"_s, &text));
    // The output must hold U+FFFD between a and b, and never a question mark in its place.
    QVERIFY2(text.contains(u"a\ufffdb"_s) && !text.contains(u"a?b"_s), qPrintable(text));
}

void tst_TextFileReaders::aLoadOfAFileThatShrinksCommitsNothing()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const QString database = f.folder() + u"/loaded.mdb"_s;
    QVERIFY(modJetDatabaseServices::fCreateJetDatabase(database));
    db::Database::openFile(database)->execute(u"CREATE TABLE [Loaded] ([Value] TEXT(50))"_s);
    const QString path = f.folder() + u"/rows.txt"_s;
    // 200,000 lines of 32 bytes make 6,400,000 bytes, so the load is still running when the file
    // shrinks.
    const qint64 lineCount = 200000;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        writeFixedLines(file, "row", 1, lineCount);
    }

    // As soon as the loader has read from the file, it loses its second half and a line is cut.
    const int watch = inotify_init1(IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // IN_ACCESS wakes the watch at the loader's first read of the file.
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_ACCESS) >= 0);
    bool shrunk = false;
    std::thread shrink([&] {
        pollfd ready{watch, POLLIN, 0};
        // The thread waits at most ten seconds; without a read, shrunk stays false and the test
        // fails.
        if (::poll(&ready, 1, 10000) == 1) {
            shrunk = ::truncate(QFile::encodeName(path).constData(), lineCount / 2 * 32 + 7) == 0;
        }
    });
    const bool loaded = modJetDatabaseServices::fLoadTextFileIntoTable(f.folder(), u"loaded.mdb"_s, u"Loaded"_s,
                                                                       f.folder(), u"rows.txt"_s, u"|"_s);
    // Joined before the checks so that shrunk is set and the thread is done with watch.
    shrink.join();
    ::close(watch);
    QVERIFY(shrunk);
    QVERIFY(!loaded);
    // Not one row may be committed, not even those read before the file shrank.
    QCOMPARE(db::Database::openFile(database)->scalar(u"SELECT COUNT(*) FROM [Loaded]"_s).toInt(), 0);
    const QString message = f.ui().lastMessage().text;
    QVERIFY2(message.contains(QFileInfo(path).canonicalFilePath() + u" changed"_s), qPrintable(message));
}

void tst_TextFileReaders::aReadErrorStopsTheReadWithItsReason()
{
    // The memory of a process is a file whose start no read can reach.
    const QString path = u"/proc/%1/mem"_s.arg(QCoreApplication::applicationPid());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        try {
            // The first next must throw FileError with the device I/O number and a detail that
            // names the path and the system's reason; returning instead fails the test.
            DelimitedRecordReader records(file, u"|"_s);
            DelimitedRecord record;
            records.next(record);
            QFAIL("the file was read as an empty one");
        } catch (const FileError &e) {
            QCOMPARE(e.number(), ErrorNumber::DeviceIO);
            QVERIFY2(e.detail().contains(path) && e.detail().contains(u"Input/output error"_s), qPrintable(e.detail()));
        }
    }
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // The same path through a sequential value source, whose first next must throw with the path
    // and the reason in its message.
    LineRule source(f, path, u"S"_s);
    try {
        const QString value = f.next();
        QFAIL(qPrintable(u"the run went on with "_s + value));
    } catch (const std::exception &e) {
        QVERIFY2(runMessage(e).contains(path) && runMessage(e).contains(u"Input/output error"_s),
                 qPrintable(runMessage(e)));
    }
}

void tst_TextFileReaders::aReadErrorStopsEveryWholeFileReaderWithItsReason_data()
{
    QTest::addColumn<QString>("reader");
    for (const auto &[name, reader] : wholeFileReaders()) {
        QTest::newRow(qPrintable(name)) << name;
    }
}

void tst_TextFileReaders::aReadErrorStopsEveryWholeFileReaderWithItsReason()
{
    QFETCH(QString, reader);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // A file at the reader's path whose every read fails: a link to the memory of this process,
    // whose start no read can reach. The loader reads schema.ini, whatever file it loads.
    const QString path = f.folder() + (reader == u"loader's schema.ini"_s ? u"/schema.ini"_s : u"/failing.txt"_s);
    const QString target = u"/proc/%1/mem"_s.arg(QCoreApplication::applicationPid());
    // The link, not a copy, sits at the reader's path, so each read goes to the process's memory
    // file.
    QVERIFY(QFile::link(target, path));

    QStringList told;
    // at() finds each name, since the rows come from the same map.
    const bool stopped = wholeFileReaders().at(reader)(f, path, told);
    // Messages the fixture's UI showed are added to what the reader itself told.
    for (const auto &message : f.ui().messages) {
        told << message.text;
    }
    const QString all = told.join(u"\n"_s);
    QVERIFY2(stopped, qPrintable(u"it went on as if the file were empty: "_s + all));
    // Both the error number with its name and the path with the system's reason must appear
    // somewhere in what was told.
    QVERIFY2(all.contains(u"Error: 57 Device I/O error"_s) && all.contains(path + u": Input/output error"_s),
             qPrintable(all));
    QVERIFY2(!all.contains(u"committed"_s) && !all.contains(u"replaced"_s), qPrintable(all));
    // The link must still point at its target, so no reader replaced or removed it.
    QCOMPARE(QFile::symLinkTarget(path), target);
}

void tst_TextFileReaders::aRewriteThatPutsItsTimeBackStopsTheRead_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("value source, sequential") << u"S"_s;
    QTest::newRow("value source, random") << u"R"_s;
    QTest::newRow("table loader") << u"load"_s;
}

void tst_TextFileReaders::aRewriteThatPutsItsTimeBackStopsTheRead()
{
    QFETCH(QString, reader);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const QString path = f.folder() + u"/lines.txt"_s;
    // The load reads 6,400,000 bytes, long enough to be running when the rewrite comes; a value
    // source reads 2,000 lines, or 64,000 bytes.
    const qint64 lineCount = reader == u"load"_s ? 200000 : 2000;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        writeFixedLines(file, "old", 1, lineCount);
    }
    // After this wait, the rewrite's change time falls after the last change, even though the
    // modification time is put back.
    waitPastLastChange(path);
    const Stamp before = stampOf(path);
    const QString changed = QFileInfo(path).canonicalFilePath() + u" changed"_s;

    if (reader == u"load"_s) {
        const QString database = f.folder() + u"/loaded.mdb"_s;
        QVERIFY(modJetDatabaseServices::fCreateJetDatabase(database));
        db::Database::openFile(database)->execute(u"CREATE TABLE [Loaded] ([Value] TEXT(50))"_s);
        // As soon as the loader has read from the file, its last line is written again with its
        // time kept: too quick a change for a look to fall between the write and the time.
        const int watch = inotify_init1(IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_ACCESS) >= 0);
        bool rewritten = false;
        std::thread rewrite([&] {
            pollfd ready{watch, POLLIN, 0};
            // Only the last line is rewritten: 199,999 × 32 = 6,399,968 is where the write starts.
            rewritten = ::poll(&ready, 1, 10000) == 1 && rewriteKeepingTimes(path, lineCount, lineCount);
        });
        const bool loaded = modJetDatabaseServices::fLoadTextFileIntoTable(f.folder(), u"loaded.mdb"_s, u"Loaded"_s,
                                                                           f.folder(), u"lines.txt"_s, u"|"_s);
        rewrite.join();
        ::close(watch);
        QVERIFY(rewritten);
        // Size and modification time are the same as before, so only the content and the change
        // time show the rewrite.
        QCOMPARE(stampOf(path), before);
        QVERIFY(!loaded);
        // A load that stopped must leave the table empty.
        QCOMPARE(db::Database::openFile(database)->scalar(u"SELECT COUNT(*) FROM [Loaded]"_s).toInt(), 0);
        const QString message = f.ui().lastMessage().text;
        QVERIFY2(message.contains(changed), qPrintable(message));
        return;
    }

    LineRule source(f, path, reader);
    const auto isCountedLine = [lineCount](const QString &value) {
        const qint64 number = value.mid(4, 10).toLongLong();
        return number >= 1 && number <= lineCount && value.toLatin1() + '\n' == fixedLine("old", number);
    };
    for (int i = 0; i < 50; ++i) {
        const QString value = f.next();
        QVERIFY2(isCountedLine(value), qPrintable(value));
    }
    QVERIFY(rewriteKeepingTimes(path, 1, lineCount));
    QCOMPARE(stampOf(path), before);
    // A change is seen at the first read a few milliseconds after it.
    QTest::qSleep(50);
    QString stop;
    // Up to twice the line count of reads, 4,000 here. Each value before the stop must still be an
    // old counted line.
    for (int i = 0; stop.isEmpty() && i < 2 * lineCount; ++i) {
        try {
            const QString value = f.next();
            QVERIFY2(isCountedLine(value), qPrintable(u"value "_s + QString::number(i) + u": "_s + value));
        } catch (const std::exception &e) {
            stop = runMessage(e);
        }
    }
    // Holds also when the loop ran out of reads with no stop, since an empty stop contains
    // nothing.
    QVERIFY2(stop.contains(changed), qPrintable(u"the run went on: "_s + stop));
}

QTEST_MAIN(tst_TextFileReaders)
#include "tst_textfilereaders.moc"
