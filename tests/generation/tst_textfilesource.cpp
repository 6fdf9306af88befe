/*
 * Tests the text-file value source at two levels: its static field splitters are called directly,
 * and whole table-rule runs go through ValueSourceFixture, with FileRule setting up a column, a
 * rule and a value source over a file the fixture writes. Most slots are data-driven, so each
 * _data function supplies rows that its slot fetches with QFETCH. Some tests drive scanTextLines
 * and TextLineReader directly over in-memory buffers to measure bytes read and line lengths. Other
 * tests bound elapsed time or memory, so the time a split takes and the memory a read holds are
 * checked along with its values.
 */
#include "NotAFile.h"
#include "TestSupport.h"
#include "ValueSourceFixture.h"

#include "generation/modGenerateData.h"
#include "generation/modTextFileValueSource.h"
#include "generation/modValueSources.h"
#include "platform/Errors.h"
#include "platform/TextDecoding.h"
#include "platform/TextLines.h"
#include "shell/DelimitedRecords.h"
#include "shell/modKestrova.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

QByteArray numberedLines(int count, const QByteArray &lineEnd = "\n")
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i) {
        bytes += "line " + QByteArray::number(i) + ",field " + QByteArray::number(i) + lineEnd;
    }
    return bytes;
}

//! A table rule whose Character column TEXT reads the file through a value source of the kind.
struct FileRule {
    // The column is added before the rule and the value source before startRule, since each step
    // takes the ids the earlier ones return.
    FileRule(ValueSourceFixture &f, const QString &kind, const QString &path, const QVariantMap &fields = {})
    {
        column = f.addColumn(f.table(), u"TEXT"_s, u"Character"_s, 50);
        rule = f.addTableRule(f.table(), 1, 0, 1);
        QVariantMap all{{u"Name and Path"_s, path},       {u"Delimiter"_s, u","_s},
                        {u"Delimited Field Number"_s, 1}, {u"Start from Column"_s, 1},
                        {u"End at Column"_s, 50},         {u"Code Input Value In Quotes"_s, u"N"_s}};
        // QVariantMap::insert with a map replaces the values of keys already present, so the
        // caller's fields override these defaults and add any others.
        all.insert(fields);
        ValueSourceFixture::addValueSource(rule, f.table(), column, kind, all);
        f.startRule(rule, column, u"TEXT"_s, u"Character"_s);
    }
    // Both ids are kept so tests can read the rule's runtime fields after a run.
    long column = 0;
    long rule = 0;
};

} // namespace

// Each private slot is a test case; a slot with a matching _data slot runs once per row that slot
// adds.
class tst_TextFileSource : public QObject
{
    Q_OBJECT

private slots:
    void delimitedFields_data();
    void delimitedFields();
    void hostileLinesSplitInLinearTime_data();
    void hostileLinesSplitInLinearTime();
    void positionalFields_data();
    void positionalFields();
    void linesReadFromAFile_data();
    void linesReadFromAFile();
    void theDelimiter_data();
    void theDelimiter();
    void aQuotedFieldKeepsItsDelimiter();
    void aMissingFileSaysSo();
    void anEmptyFileEndsTheValues_data();
    void anEmptyFileEndsTheValues();
    void randomLinesStayInTheRange();
    void holdBookkeeping_data();
    void holdBookkeeping();
    void aFileEditedBetweenTableRulesIsCountedAfresh();
    void aFieldNumberBelowOneEndsTheRun();
    void aLineLongerThanTheLimitEndsTheRunWithItsNumber();
    void aLargeFileIsReadLineByLine();
    void bothReadersSplitLinesAlike_data();
    void bothReadersSplitLinesAlike();
    void aFileOfOneEndlessLineIsRefusedAtOnce();
    void randomLinesOfEveryEncoding_data();
    void randomLinesOfEveryEncoding();
    void aJumpReadsOnlyWhatItsLineNeeds();
    void theCountReadsAFileOnceToChooseItsEncoding_data();
    void theCountReadsAFileOnceToChooseItsEncoding();
    void aLineIsMeasuredInCharactersNotBytes_data();
    void aLineIsMeasuredInCharactersNotBytes();
    void aPathThatIsNoFileIsRefusedAtOnce_data();
    void aPathThatIsNoFileIsRefusedAtOnce();
};

void tst_TextFileSource::delimitedFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QString>("expected");

    // Fields are numbered from 1; an empty field and a field past the last both give a null
    // QString, as the rows below show.
    QTest::newRow("first") << u"a,b,,d"_s << u","_s << 1 << false << u"a"_s;
    QTest::newRow("an empty field") << u"a,b,,d"_s << u","_s << 3 << false << QString();
    QTest::newRow("the last") << u"a,b,,d"_s << u","_s << 4 << false << u"d"_s;
    QTest::newRow("past the last") << u"a,b,,d"_s << u","_s << 5 << false << QString();
    QTest::newRow("after a final delimiter") << u"a,b,"_s << u","_s << 3 << false << QString();
    QTest::newRow("an empty line") << QString() << u","_s << 1 << false << QString();
    QTest::newRow("blanks are kept") << u" a ; b "_s << u";"_s << 2 << false << u" b "_s;
    // With quoting off, a quote is an ordinary character, so the comma inside it still splits:
    // field 1 is "\"x" and field 2 is "y\"".
    QTest::newRow("quotes do not count unless quoted") << u"\"x,y\",z"_s << u","_s << 1 << false << u"\"x"_s;
    QTest::newRow("the rest of the split field") << u"\"x,y\",z"_s << u","_s << 2 << false << u"y\""_s;
    // With quoting on, the quoted field keeps its quote marks; only the delimiter inside it stops
    // splitting.
    QTest::newRow("a quoted field") << u"\"x,y\",z"_s << u","_s << 1 << true << u"\"x,y\""_s;
    QTest::newRow("the field after it") << u"\"x,y\",z"_s << u","_s << 2 << true << u"z"_s;
    // An apostrophe quotes a field just as a double quote does.
    QTest::newRow("apostrophes") << u"1;'x;y';z"_s << u";"_s << 2 << true << u"'x;y'"_s;
    QTest::newRow("a quote inside the field") << u"\"a\"b,c"_s << u","_s << 1 << true << u"\"a\"b"_s;
    // A quote that never closes does not swallow the rest of the line: field 2 is still "x".
    QTest::newRow("a quote that never closes") << u"\"open,x"_s << u","_s << 2 << true << u"x"_s;
    QTest::newRow("a quoted last field") << u"a,\"b,c\""_s << u","_s << 2 << true << u"\"b,c\""_s;
}

void tst_TextFileSource::delimitedFields()
{
    QFETCH(QString, line);
    QFETCH(QString, delimiter);
    QFETCH(int, field);
    QFETCH(bool, quoted);
    QFETCH(QString, expected);
    // Only the first character of the delimiter string is passed, so each row's delimiter is one
    // character.
    QCOMPARE(modTextFileValueSource::delimitedField(line, delimiter.front(), field, quoted), expected);
}

void tst_TextFileSource::hostileLinesSplitInLinearTime_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");

    const int fields = 150'000; // a line of 300 KB
    // Each of the 150,000 repeats ends in a comma, so "end" is field 150,001; no quote closes, so
    // every comma splits.
    QTest::newRow("every field opens a quote that never closes")
        << u"\"x,"_s.repeated(fields) + u"end"_s << fields + 1 << u"end"_s;
    QTest::newRow("apostrophes and quotes that never close")
        << u"'a,\"b,"_s.repeated(fields / 2) + u"end"_s << fields + 1 << u"end"_s;
    // The first quote opens at column 1 and the last character closes it, so field 1 is the whole
    // line.
    QTest::newRow("quotes that close only at the end")
        << u"\"x,"_s.repeated(fields) + u"y\""_s << 1 << u"\"x,"_s.repeated(fields) + u"y\""_s;
    // Each repeat is one closed quoted field and its comma, so 75,000 fields come before "end",
    // which is field 75,001.
    QTest::newRow("every field quoted and closed")
        << u"\"a,b\","_s.repeated(fields / 2) + u"end"_s << fields / 2 + 1 << u"end"_s;
}

void tst_TextFileSource::hostileLinesSplitInLinearTime()
{
    QFETCH(QString, line);
    QFETCH(int, field);
    QFETCH(QString, expected);
    // qint64(256) << 20 is 268,435,456 bytes, 256 MiB, given to the cap for the rest of the slot.
    const test::MemoryCap cap(qint64(256) << 20);
    QElapsedTimer timer;
    timer.start();
    // Quoting is on here, so the split must track quote state across the whole line.
    QCOMPARE(modTextFileValueSource::delimitedField(line, u',', field, true), expected);
    // Linear splitting takes milliseconds; a quadratic one takes minutes at this length, so the
    // bound leaves a busy machine all the room it needs.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

void tst_TextFileSource::positionalFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("expected");

    // Columns are 1-based and both ends are included: 3 to 5 of "ABCDEFG" are the characters at
    // indexes 2, 3 and 4, "CDE".
    QTest::newRow("within the line") << u"ABCDEFG"_s << 3 << 5 << u"CDE"_s;
    // An end past the line is clipped to the line, and a start past it gives a null QString.
    QTest::newRow("the line ends earlier") << u"ABCD"_s << 3 << 5 << u"CD"_s;
    QTest::newRow("the line is shorter than the start") << u"AB"_s << 3 << 5 << QString();
    QTest::newRow("no blanks are trimmed") << u"  X  "_s << 1 << 5 << u"  X  "_s;
    QTest::newRow("an end just before the start") << u"ABCDEFG"_s << 3 << 2 << QString();
}

void tst_TextFileSource::positionalFields()
{
    QFETCH(QString, line);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, expected);
    QCOMPARE(modTextFileValueSource::positionalField(line, start, end), expected);
}

void tst_TextFileSource::linesReadFromAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("expected");

    QStringList tenLines;
    for (int i = 1; i <= 10; ++i) {
        tenLines << u"line %1"_s.arg(i);
    }
    // The default rows run from 1 to the end; asking for 12 values from 10 lines gives the ten
    // lines and then "<EOF>". QStringList(tenLines) appends to a copy, so later rows still see ten
    // lines.
    QTest::newRow("rows 1 to past the end")
        << u"D"_s << numberedLines(10) << QVariantMap{} << 12 << (QStringList(tenLines) << u"<EOF>"_s);
    QTest::newRow("rows 3 to 12") << u"D"_s << numberedLines(10)
                                  << QVariantMap{{u"Start from Row"_s, 3}, {u"End at Row"_s, 12}} << 12
                                  << (tenLines.mid(2) << u"<EOF>"_s);
    // The CR of CR LF is not left in field 2: each value is "field i" with no trailing CR.
    QTest::newRow("the second field, CR LF")
        << u"D"_s << numberedLines(2, "\r\n") << QVariantMap{{u"Delimited Field Number"_s, 2}} << 3
        << QStringList{u"field 1"_s, u"field 2"_s, u"<EOF>"_s};
    QTest::newRow("a last line without a line end")
        << u"D"_s << QByteArray("a\nb") << QVariantMap{} << 3 << QStringList{u"a"_s, u"b"_s, u"<EOF>"_s};
    QTest::newRow("empty lines count") << u"D"_s << QByteArray("a\n\nc\n") << QVariantMap{} << 4
                                       << QStringList{u"a"_s, QString(), u"c"_s, u"<EOF>"_s};
    // The byte 0xE9 is not valid UTF-8 on its own, so this file is read as Windows-1252 and gives
    // "café".
    QTest::newRow("a Windows file") << u"D"_s << QByteArray("caf\xe9,1\n") << QVariantMap{} << 1
                                    << QStringList{u"café"_s};
    QTest::newRow("UTF-8") << u"D"_s
                           << QByteArray("\xef\xbb\xbf"
                                         "caf\xc3\xa9,1\n")
                           << QVariantMap{} << 1 << QStringList{u"café"_s};
    // After a UTF-8 byte order mark, the lone 0xFF byte decodes to U+FFFD rather than changing the
    // file's encoding.
    QTest::newRow("UTF-8 with its mark and a byte that is no UTF-8")
        << u"D"_s
        << QByteArray("\xef\xbb\xbf"
                      "caf\xc3\xa9,1\n\xff,2\n")
        << QVariantMap{} << 2 << QStringList{u"café"_s, u"\ufffd"_s};
    // U+010A, U+0D0A and U+040D hold the bytes of LF and CR, which end no line in UTF-16.
    const QString wide = u"café,1\r\n\u010a\u0d0a\u040d,2\nlast,3"_s;
    // Both byte orders get the same text and must give the same four values.
    for (const QString &encoding : {u"UTF-16LE"_s, u"UTF-16BE"_s}) {
        QTest::newRow(qPrintable(encoding + u" with its mark"_s))
            << u"D"_s << test::withByteOrderMark(encoding, wide) << QVariantMap{} << 4
            << QStringList{u"café"_s, u"\u010a\u0d0a\u040d"_s, u"last"_s, u"<EOF>"_s};
    }
    // In UTF-16 the columns count characters, not bytes, and the CR LF is not counted in the line.
    QTest::newRow("UTF-16LE positional") << u"P"_s << test::withByteOrderMark(u"UTF-16LE"_s, u"ABCDEFG\r\nABCD\n"_s)
                                         << QVariantMap{{u"Start from Column"_s, 3}, {u"End at Column"_s, 5}} << 2
                                         << QStringList{u"CDE"_s, u"CD"_s};
    // With If End of File set to L, the fourth value over three lines is "CDE" again, the first
    // line's slice; the third line "AB" ends before column 3 and gives an empty value.
    QTest::newRow("positional") << u"P"_s << QByteArray("ABCDEFG\nABCD\nAB\n")
                                << QVariantMap{{u"Start from Column"_s, 3},
                                               {u"End at Column"_s, 5},
                                               {u"If End of File"_s, u"L"_s}}
                                << 4 << QStringList{u"CDE"_s, u"CD"_s, QString(), u"CDE"_s};
}

void tst_TextFileSource::linesReadFromAFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QVariantMap, fields);
    QFETCH(int, rows);
    QFETCH(QStringList, expected);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // writeFile stores content in the fixture's folder and returns the path the rule is given.
    FileRule source(f, kind, f.writeFile(u"values.txt"_s, content), fields);
    QCOMPARE(f.read(rows), expected);
}

void tst_TextFileSource::theDelimiter_data()
{
    QTest::addColumn<QVariant>("delimiter");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");

    // The file line is "a|b;c|b w x": split on "|", field 2 is "b;c".
    QTest::newRow("its own") << QVariant(u"|"_s) << u";"_s << u"b;c"_s;
    // Only "|", the first character of "|;", is used, so the result matches the row above.
    QTest::newRow("only its first character") << QVariant(u"|;"_s) << u","_s << u"b;c"_s;
    // An empty or null Delimiter falls back to the Input File Delimiter option ";", splitting into
    // "a|b" and "c|b w x", so field 2 is "c|b w x".
    QTest::newRow("empty: the option") << QVariant(u""_s) << u";"_s << u"c|b w x"_s;
    QTest::newRow("null: the option") << QVariant() << u";"_s << u"c|b w x"_s;
    // With no delimiter in either place a blank splits: "a|b;c|b", "w", "x", so field 2 is "w".
    QTest::newRow("neither: a blank") << QVariant(u""_s) << QString() << u"w"_s;
}

void tst_TextFileSource::theDelimiter()
{
    QFETCH(QVariant, delimiter);
    QFETCH(QString, option);
    QFETCH(QString, expected);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // The option is set before FileRule is built, so it is in place when the rule starts.
    ValueSourceFixture::setOption(u"Input File Delimiter"_s, option);
    FileRule source(f, u"D"_s, f.writeFile(u"values.txt"_s, "a|b;c|b w x\n"),
                    {{u"Delimiter"_s, delimiter}, {u"Delimited Field Number"_s, 2}});
    QCOMPARE(f.next(), expected);
}

void tst_TextFileSource::aQuotedFieldKeepsItsDelimiter()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    FileRule source(f, u"D"_s, f.writeFile(u"names.txt"_s, "\"Smith, John\",42\n\"Doe, Jane\",7\n"),
                    {{u"Code Input Value In Quotes"_s, u"Q"_s}});
    // Unlike delimitedField, which keeps the quote marks, values read with Q come back without
    // them and with the comma inside.
    QCOMPARE(f.read(2), (QStringList{u"Smith, John"_s, u"Doe, Jane"_s}));
}

void tst_TextFileSource::aMissingFileSaysSo()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const QString path = f.folder() + u"/no such file.txt"_s;
    FileRule source(f, u"D"_s, path);
    // A file that cannot be opened gives "<false>" and exactly two messages: the path as an
    // exclamation, then the table and column as a critical one.
    QCOMPARE(f.next(), u"<false>"_s);
    QCOMPARE(f.ui().messages.size(), 2);
    QCOMPARE(f.ui().messages.at(0).text, u"Cannot open the Input Value text file: "_s + path);
    QCOMPARE(f.ui().messages.at(0).icon, MsgIcon::Exclamation);
    QCOMPARE(f.ui().messages.at(1).text,
             u"Error occurred reading values from a Delimited Text File for \r\rTable: ITEM\rColumn: TEXT"_s);
    QCOMPARE(f.ui().messages.at(1).icon, MsgIcon::Critical);
}

void tst_TextFileSource::anEmptyFileEndsTheValues_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("delimited") << u"D"_s << u"End of File occurred reading values from a Delimited Text File for "_s;
    // Each kind has its own message text, and the slot compares it exactly.
    QTest::newRow("positional") << u"P"_s << u"End Of File occurred reading values from a Positional Text File for "_s;
}

void tst_TextFileSource::anEmptyFileEndsTheValues()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // writeFile with an empty array creates a file of zero bytes.
    FileRule source(f, kind, f.writeFile(u"empty.txt"_s, {}), {{u"If End of File"_s, u"L"_s}});
    QCOMPARE(f.next(), u"<EOF>"_s);
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text, message + u"\r\rTable: ITEM\rColumn: TEXT"_s);
    // The count of an empty file is 0, kept in the runtime field temp Total Rows.
    QCOMPARE(ValueSourceFixture::runtimeField(source.rule, source.column, u"temp Total Rows"_s).toLongLong(), 0);
}

void tst_TextFileSource::randomLinesStayInTheRange()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // Random order is drawn only from rows 4 to 6 of the 100 lines.
    FileRule source(f, u"D"_s, f.writeFile(u"hundred.txt"_s, numberedLines(100)),
                    {{u"Read File Order"_s, u"R"_s}, {u"Start from Row"_s, 4}, {u"End at Row"_s, 6}});
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        seen.insert(f.next());
    }
    // Equality checks both sides: no line outside rows 4 to 6 appears, and in 200 draws each of
    // the three appears.
    QCOMPARE(seen, (QSet<QString>{u"line 4"_s, u"line 5"_s, u"line 6"_s}));
}

void tst_TextFileSource::holdBookkeeping_data()
{
    QTest::addColumn<int>("hold");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("lastValue");

    // With hold 3 each line is given three times: reads 1 to 3 give "a", read 4 gives "b", which
    // then has been given once, so the counter is 1 and the last value is "b".
    QTest::newRow("hold 3") << 3 << QStringList{u"a"_s, u"a"_s, u"a"_s, u"b"_s} << 1 << u"b"_s;
    // Holds of 1 and 0 repeat nothing, and leave the counter at 0 and the last value null.
    QTest::newRow("hold 1") << 1 << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << 0 << QString();
    QTest::newRow("hold 0") << 0 << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << 0 << QString();
}

void tst_TextFileSource::holdBookkeeping()
{
    QFETCH(int, hold);
    QFETCH(QStringList, expected);
    QFETCH(int, counter);
    QFETCH(QString, lastValue);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    FileRule source(f, u"D"_s, f.writeFile(u"letters.txt"_s, "a\nb\nc\nd\n"), {{u"File Read Hold Frequency"_s, hold}});
    QCOMPARE(f.read(4), expected);
    // The positions reach the row when the table rule's pass ends.
    modValueSources::writeSourcePositions(f.run());
    QCOMPARE(ValueSourceFixture::runtimeField(source.rule, source.column, u"temp Hold Counter"_s).toInt(), counter);
    QCOMPARE(ValueSourceFixture::runtimeField(source.rule, source.column, u"temp Last Value"_s).toString(), lastValue);
}

void tst_TextFileSource::aFileEditedBetweenTableRulesIsCountedAfresh()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // The same path is rewritten later, so it is kept.
    const QString path = f.writeFile(u"grows.txt"_s, "a\nb\n");
    FileRule source(f, u"D"_s, path);
    // Two lines give two values and then "<EOF>".
    QCOMPARE(f.read(3), (QStringList{u"a"_s, u"b"_s, u"<EOF>"_s}));
    // The file now has three lines instead of two.
    f.writeFile(u"grows.txt"_s, "c\nd\ne\n");
    // Resetting the staging row and clearing gEndOfValues lets the next reads run as a new table
    // rule over the rewritten file.
    f.run().stagingRowId = 0;
    modKestrova::gEndOfValues.clear();
    QCOMPARE(f.read(4), (QStringList{u"c"_s, u"d"_s, u"e"_s, u"<EOF>"_s}));
    // The positions reach the row when the table rule's pass ends.
    modValueSources::writeSourcePositions(f.run());
    // Total Rows is 3, the new file's count, not the 2 counted before the rewrite.
    QCOMPARE(ValueSourceFixture::runtimeField(source.rule, source.column, u"temp Total Rows"_s).toLongLong(), 3);
}

void tst_TextFileSource::aFieldNumberBelowOneEndsTheRun()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    FileRule source(f, u"D"_s, f.writeFile(u"values.txt"_s, "a,b\n"), {{u"Delimited Field Number"_s, 0}});
    // Field number 0 is below the 1-based range, so the first read throws GenerationError.
    QVERIFY_THROWS_EXCEPTION(GenerationError, f.next());
}

void tst_TextFileSource::aLineLongerThanTheLimitEndsTheRunWithItsNumber()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const QByteArray content = "a,b\r\nc,d\n" + QByteArray(MaxTextLineLength, 'x') + "\r\ne\n" +
                               QByteArray(MaxTextLineLength + 1, 'y') + "\nf\n";
    FileRule source(f, u"D"_s, f.writeFile(u"values.txt"_s, content));
    try {
        f.next();
        QFAIL("the file was read");
    } catch (const GenerationError &e) {
        QVERIFY2(e.detail().contains(u"line 5 of "_s) && e.detail().contains(u" is longer than 1048576 characters"_s),
                 qPrintable(e.detail()));
    }
}

void tst_TextFileSource::aLargeFileIsReadLineByLine()
{
    // 32 MB in 2,000,000 lines: held whole, with an entry per line, it would take several times that.
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // Each line is "value ", seven zero-padded digits and ",x\n", 16 bytes, so 2,000,000 lines
    // make 32,000,000 bytes.
    constexpr int Lines = 2000000;
    // An empty file is created only to get its path; the loop below fills it.
    const QString path = f.writeFile(u"values.txt"_s, {});
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray chunk;
        for (int i = 1; i <= Lines; ++i) {
            chunk += "value " + QByteArray::number(i).rightJustified(7, '0') + ",x\n";
            // The chunk is written each time it passes 1 MiB (1 << 20), so writing the file never
            // holds all 32 MB at once.
            if (chunk.size() > (1 << 20)) {
                file.write(chunk);
                chunk.clear();
            }
        }
        file.write(chunk);
    }
    // Start from Row 1,999,998 leaves three lines and then the end of the file.
    FileRule source(f, u"D"_s, path, {{u"Start from Row"_s, Lines - 2}});
    // The cap of 24 MiB (24 << 20) is set after the file is written, so only the reads are
    // measured, and it is below the file's size.
    const test::MemoryCap cap(qint64(24) << 20);
    QCOMPARE(f.read(4), (QStringList{u"value 1999998"_s, u"value 1999999"_s, u"value 2000000"_s, u"<EOF>"_s}));
}

void tst_TextFileSource::bothReadersSplitLinesAlike_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines"); // the first 50 characters of each

    const QByteArray wide((1 << 20) - 1, 'x'); // its line end starts at the last byte of a read
    QTest::newRow("LF") << QByteArray("3,c\n4,d\n") << QStringList{u"3,c"_s, u"4,d"_s};
    QTest::newRow("CR LF") << QByteArray("3,c\r\n4,d\r\n") << QStringList{u"3,c"_s, u"4,d"_s};
    // A lone CR ends a line just as LF and CR LF do.
    QTest::newRow("a lone CR") << QByteArray("3,c\r4,d") << QStringList{u"3,c"_s, u"4,d"_s};
    QTest::newRow("every end, and none at the end")
        << QByteArray("1,a\n2,b\r\n3,c\r4,d") << QStringList{u"1,a"_s, u"2,b"_s, u"3,c"_s, u"4,d"_s};
    QTest::newRow("CR CR: an empty line between")
        << QByteArray("1,a\r\r2,b\r") << QStringList{u"1,a"_s, QString(), u"2,b"_s};
    // A CR right after an LF is a second line end, not a pair, so an empty line lies between.
    QTest::newRow("LF CR: an empty line between")
        << QByteArray("1,a\n\r2,b") << QStringList{u"1,a"_s, QString(), u"2,b"_s};
    QTest::newRow("CR LF CR LF") << QByteArray("1,a\r\n\r\n2,b") << QStringList{u"1,a"_s, QString(), u"2,b"_s};
    QTest::newRow("a Windows file with lone CRs") << QByteArray("caf\xe9\r2,b\r") << QStringList{u"café"_s, u"2,b"_s};
    // CR LF split across two reads must still end one line, not two.
    QTest::newRow("CR LF across two reads") << wide + "\r\n2,b\n" << QStringList{QString(50, u'x'), u"2,b"_s};
    QTest::newRow("a lone CR across two reads") << wide + "\r2,b\n" << QStringList{QString(50, u'x'), u"2,b"_s};
}

void tst_TextFileSource::bothReadersSplitLinesAlike()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const QString path = f.writeFile(u"values.txt"_s, content);

    // Columns 1 to 50 give each line whole or its first 50 characters, matching the expected list.
    FileRule source(f, u"P"_s, path, {{u"Start from Column"_s, 1}, {u"End at Column"_s, 50}});
    // One value past the lines gives "<EOF>", so no extra line is produced after the last.
    QCOMPARE(f.read(int(lines.size()) + 1), QStringList(lines) << u"<EOF>"_s);

    // The table loader: the same lines, less the empty ones, which hold no record.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The content holds no "|", so each record is one field and joining with "|" rebuilds the
    // line.
    DelimitedRecordReader records(file, u"|"_s);
    QStringList loaded;
    for (DelimitedRecord record; records.next(record);) {
        loaded << record.fields.join(u'|').left(50);
    }
    // Null entries are removed before comparing, since the loader gives no record for an empty
    // line.
    lines.removeAll(QString());
    QCOMPARE(loaded, lines);
}

void tst_TextFileSource::aFileOfOneEndlessLineIsRefusedAtOnce()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const QString path = f.writeFile(u"values.txt"_s, "a\n");
    {
        // 4 GiB in its second line, a hole on the disk that takes no room.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(qint64(4) << 30));
    }
    FileRule source(f, u"D"_s, path);
    try {
        f.next();
        QFAIL("the file was read");
    } catch (const GenerationError &e) {
        QVERIFY2(e.detail().contains(u"line 2 of "_s) && e.detail().contains(u" is longer than 1048576 characters"_s),
                 qPrintable(e.detail()));
    }
}

void tst_TextFileSource::randomLinesOfEveryEncoding_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF-8") << u"UTF-8"_s;
    QTest::newRow("UTF-16LE") << u"UTF-16LE"_s;
    QTest::newRow("UTF-16BE") << u"UTF-16BE"_s;
}

void tst_TextFileSource::randomLinesOfEveryEncoding()
{
    // Jumps far apart start from where the count found lines; each lands on a whole line.
    QFETCH(QString, encoding);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // numberedLines(500) is ASCII, so fromUtf8 gives the same text, which is written with a byte
    // order mark in the row's encoding.
    FileRule source(
        f, u"D"_s,
        f.writeFile(u"lines.txt"_s, test::withByteOrderMark(encoding, QString::fromUtf8(numberedLines(500)))),
        {{u"Read File Order"_s, u"R"_s}});
    QSet<QString> seen;
    for (int i = 0; i < 300; ++i) {
        const QString value = f.next();
        bool number = false;
        // mid(5) drops "line ", and field 1 stops at the comma, so a whole line parses as a
        // number.
        const int line = value.mid(5).toInt(&number);
        QVERIFY2(value.startsWith(u"line "_s) && number && line >= 1 && line <= 500, qPrintable(value));
        seen.insert(value);
    }
    // More than 100 distinct lines among 300 draws show the jumps spread over the file.
    QVERIFY(seen.size() > 100);
}

namespace
{

//! A file in memory that counts the bytes read from it.
class CountingBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    // Running total of bytes the buffer handed out; tests reset it before each measured read.
    qint64 delivered = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = QBuffer::readData(data, maxSize);
        // A negative return from QBuffer::readData adds nothing, so the total counts only bytes
        // delivered.
        delivered += std::max<qint64>(n, 0);
        return n;
    }
};

} // namespace

void tst_TextFileSource::aJumpReadsOnlyWhatItsLineNeeds()
{
    // Lines of about 500 bytes, as a file of addresses has; a jump starts from a line that the
    // count noted, at most 31 lines before the one wanted.
    QByteArray content;
    for (int i = 1; i <= 20000; ++i) {
        // Each line is "line ", its number, a comma, 490 x's and a line end, about 500 bytes.
        content += "line " + QByteArray::number(i) + "," + QByteArray(490, 'x') + "\n";
    }
    CountingBuffer file(&content);
    QVERIFY(file.open(QIODevice::ReadOnly));
    std::vector<qint64> starts;
    // The callback stores each byte offset it is given; starts[from - 1] below is used as the
    // offset of line from.
    const TextScan scan =
        scanTextLines(file, MaxTextLineLength, [&starts](qsizetype, qint64 offset) { starts.push_back(offset); });
    QCOMPARE(scan.lines, 20000);
    TextLineReader reader(file, scan.encoding);
    // A fixed seed makes the jumps the same on every run.
    QRandomGenerator random(53);
    qint64 most = 0;
    for (int jump = 0; jump < 200; ++jump) {
        const qsizetype line = 1 + random.bounded(20000);
        const qsizetype from = line - (line - 1) % 32;
        file.delivered = 0;
        reader.seek(starts[size_t(from - 1)], from);
        QString text;
        for (qsizetype at = from; at <= line; ++at) {
            // Lines before the wanted one are read with nullptr, skipping their text; only the
            // last fills text.
            QCOMPARE(reader.next(at == line ? &text : nullptr), TextLineReader::Read::Line);
        }
        QVERIFY(text.startsWith(u"line "_s + QString::number(line) + u","_s));
        // The largest number of bytes any one jump read is kept for the bound below.
        most = std::max(most, file.delivered);
    }
    // 32 lines are 16 KB; a read of the whole next MiB for each jump made random reads slow.
    QVERIFY2(most <= qint64(64) << 10, qPrintable(QString::number(most)));
}

void tst_TextFileSource::theCountReadsAFileOnceToChooseItsEncoding_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("encoding");
    // The two-byte é is valid UTF-8, so the file is judged UTF-8.
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 au lait\n") << int(TextEncoding::Utf8);
    // The single byte 0xE9 is not valid UTF-8, so the file is judged Windows-1252.
    QTest::newRow("Windows-1252") << QByteArray("caf\xe9 au lait\n") << int(TextEncoding::Windows1252);
    // Pure ASCII is reported as UTF-8.
    QTest::newRow("ASCII") << QByteArray("cafe au lait\n") << int(TextEncoding::Utf8);
}

void tst_TextFileSource::theCountReadsAFileOnceToChooseItsEncoding()
{
    // Three pieces of the size that encodings are judged in; a file of 500 MB read again for its
    // encoding costs as much as the count itself.
    QFETCH(QByteArray, line);
    QFETCH(int, encoding);
    // Enough copies to pass 3 MiB: the 14-byte UTF-8 line gives 3,145,728 / 14 + 1 = 224,695
    // copies, 3,145,730 bytes.
    const QByteArray content = line.repeated((qsizetype(3) << 20) / line.size() + 1);
    CountingBuffer file;
    file.setData(content);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // No callback is passed; only the count and the encoding are needed.
    const TextScan scan = scanTextLines(file, MaxTextLineLength);
    QCOMPARE(int(scan.encoding), encoding);
    // What the look for a byte order mark read ahead may be read again.
    QVERIFY2(file.delivered <= content.size() + (qint64(64) << 10), qPrintable(QString::number(file.delivered)));
}

void tst_TextFileSource::aLineIsMeasuredInCharactersNotBytes_data()
{
    // The limit is 21 characters; the lines lie across the eight-byte steps the count takes.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("fits");
    QTest::newRow("21 ASCII letters") << QString(21, u'a') << true;
    QTest::newRow("22 ASCII letters") << QString(22, u'a') << false;
    // 21 é letters are 42 bytes in UTF-8 but fit, since the limit counts characters.
    QTest::newRow("21 letters of two bytes") << QString(21, u'\u00e9') << true;
    QTest::newRow("22 letters of two bytes") << QString(22, u'\u00e9') << false;
    QTest::newRow("21 letters of three bytes") << QString(21, u'\u20ac') << true;
    QTest::newRow("mixed, 21 letters") << u"a\u00e9\u20ac"_s.repeated(7) << true;
    QTest::newRow("mixed, 22 letters") << u"a\u00e9\u20ac"_s.repeated(7) + u"b"_s << false;
    // Ten four-byte letters and an x are 41 bytes, 21 UTF-16 units and 11 code points; the line
    // fits.
    QTest::newRow("10 letters of four bytes and one") << QString::fromUcs4(U"\U0001F600").repeated(10) + u"x"_s << true;
}

void tst_TextFileSource::aLineIsMeasuredInCharactersNotBytes()
{
    QFETCH(QString, line);
    QFETCH(bool, fits);
    // The line is read alone and after a jump, where the lines skipped are measured too.
    QByteArray content = "first\n" + line.toUtf8() + "\nlast\n";
    QBuffer file(&content);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qsizetype limit = 21;
    const TextScan scan = scanTextLines(file, limit);
    // tooLongLine is 0 when every line fits and otherwise 2, the tested line's number.
    QCOMPARE(scan.tooLongLine, fits ? 0 : 2);
    QCOMPARE(scan.encoding, TextEncoding::Utf8);
    // The reader gets the same limit of 21 as the count.
    TextLineReader reader(file, TextEncoding::Utf8, limit);
    QString text;
    QCOMPARE(reader.next(&text), TextLineReader::Read::Line);
    QCOMPARE(reader.next(&text), fits ? TextLineReader::Read::Line : TextLineReader::Read::TooLong);
    if (fits) {
        QCOMPARE(text, line);
        reader.seek(0, 1, 64);
        QCOMPARE(reader.next(nullptr), TextLineReader::Read::Line);
        QCOMPARE(reader.next(nullptr), TextLineReader::Read::Line);
        QCOMPARE(reader.next(&text), TextLineReader::Read::Line);
        QCOMPARE(text, u"last"_s);
    }
}

void tst_TextFileSource::aPathThatIsNoFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << u"folder"_s;
    QTest::newRow("a named pipe") << u"named pipe"_s;
}

void tst_TextFileSource::aPathThatIsNoFileIsRefusedAtOnce()
{
    QFETCH(QString, kind);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const QString path = f.folder() + u"/values.txt"_s;
    // NotAFile puts a folder or a named pipe at the path the rule reads.
    const test::NotAFile notAFile(kind, path);
    QVERIFY(notAFile.isValid());
    FileRule source(f, u"D"_s, path);
    QElapsedTimer timer;
    timer.start();
    // A path that is not a file gives "<false>", as a missing file does.
    QCOMPARE(f.next(), u"<false>"_s);
    // The read must return within a second, and released() must be false for the named-pipe path
    // to count as not waited on.
    QVERIFY2(timer.elapsed() < 1000 && !notAFile.released(), "the reader waited on the path");
    // The message gives the path, then on its own lines the path in quotes and what kind of thing
    // it is.
    QCOMPARE(f.ui().messages.at(0).text, u"Cannot open the Input Value text file: "_s + path + u"\r\r'"_s + path +
                                             u"' is "_s + (kind == u"folder"_s ? u"a folder"_s : u"a named pipe"_s) +
                                             u", not a file."_s);
}

// QTEST_MAIN supplies main, which runs every private slot of the class in order.
QTEST_MAIN(tst_TextFileSource)
#include "tst_textfilesource.moc"
