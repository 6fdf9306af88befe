/*
 * Checks that generated text values reach each target whole, or that the run refuses them: a
 * value's characters must never end a statement, a line or the input of the tool that reads the
 * output. Each test builds an ITEM table through ValueSourceFixture, feeds it values from category
 * 1, runs generation for a target format and reads the result back. statementsOf splits a script
 * the way the format's tool would, literalsOf takes the value-list lines out of one statement, and
 * decoded turns a literal back into text to compare with what went in. Refusal cases check the
 * first message and that a file written beforehand keeps its bytes.
 */
#include "LiveDb.h"
#include "ValueSourceFixture.h"

#include "platform/Database.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <algorithm>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! Values that a target's command-line tool could read as part of the script when a literal
//! holds them as they are: line breaks of every kind, lines that end a statement, a terminator
//! at a line's end, SQL*Plus's substitution mark, and values that need nothing at all.
const QStringList HostileValues{
    u"first\rsecond"_s,
    u"first\nsecond"_s,
    u"first\r\nsecond"_s,
    u"above\n/\nbelow"_s,
    u"above\r\n/\r\nbelow"_s,
    u"above\nGo\nbelow"_s,
    u"above\ngo\nbelow"_s,
    u"ends;\nnext;"_s,
    u"ends;\r\n"_s,
    u"above\n\nbelow"_s,
    u"above\n \nbelow"_s,
    u"\n"_s,
    u"\r\n\r\n"_s,
    u"/"_s,
    u"Go"_s,
    u";"_s,
    u"R&D &amp; co"_s,
    u"O'Brien\n'quoted'\n''"_s,
    u"plain"_s,
    u"it's"_s,
};

//! Values holding a character that a tool reads as the end of its line (NUL: psql and the C
//! runtimes read a line up to it) or of its input (Ctrl-Z, for a Windows tool reading text).
const QStringList EndingValues{
    u"end\032"_s,      u"before\0after"_s, u"\0"_s,           u"'\0'\0''"_s,
    u"line\0\nnext"_s, u"\032after"_s,     u"both\0\032ok"_s, u"R&\0&D"_s,
};

//! The text that runs as SQL when the literal before it ends early.
const QString Injection = u"'); DROP TABLE CANARY; --"_s;

//! How a target's command-line tool ends a statement, and how its dialect writes a text literal.
struct Tool {
    // Each case names what makes the tool run the statement gathered so far; statementsOf switches
    // on it.
    enum class End { SlashLine, GoLine, BlankLine, SemicolonAtLineEnd };
    End end;
    QString join;     //!< the operator that joins the pieces of a literal
    QString function; //!< the function that gives the character of a code
};

// Exact, case-sensitive match on the format name; any other name, such as the two NonStop formats,
// falls through to the last return.
Tool toolOf(const QString &format)
{
    using E = Tool::End;
    if (format == u"Oracle"_s) {
        return {E::SlashLine, u"||"_s, u"CHR"_s};
    }
    if (format == u"Sybase"_s) {
        return {E::GoLine, u"+"_s, u"char"_s};
    }
    if (format == u"MS/SQL Server"_s) {
        return {E::BlankLine, u"+"_s, u"CHAR"_s};
    }
    if (format == u"Jet"_s) {
        return {E::BlankLine, u"||"_s, u"char"_s};
    }
    if (format == u"DB2 Universal Database"_s) {
        return {E::SemicolonAtLineEnd, u"||"_s, u"CHR"_s};
    }
    return {E::SemicolonAtLineEnd, u"||"_s, u"CHAR"_s};
}

//! The script's statements, split the way the tool splits them; the comment header is skipped.
QStringList statementsOf(const QString &script, const Tool &tool)
{
    QStringList statements;
    QString statement;
    // Keeps a statement only if it holds more than whitespace, so blank lines between statements
    // and the script's final newline add no empty entries; the buffer is cleared in both cases.
    const auto finish = [&] {
        if (!statement.trimmed().isEmpty()) {
            statements << statement;
        }
        statement.clear();
    };
    for (const QString &line : script.split(u'\n')) {
        // A "--" line is skipped only before a statement has started, so the header (or a user's
        // earlier file) is dropped, while such a line inside a statement is kept.
        if (statement.isEmpty() && line.startsWith(u"--"_s)) {
            continue;
        }
        const QString trimmed = line.trimmed();
        switch (tool.end) {
        case Tool::End::SlashLine:
            // If a literal carried "\n/\n" raw, this would split its statement in two and the
            // statement count in the tests would no longer match the row count.
            if (trimmed == u"/"_s) {
                finish();
                continue;
            }
            break;
        case Tool::End::GoLine:
            // Case-insensitive, so "Go", "go" and "GO" all end a batch; HostileValues holds both
            // spellings to probe this.
            if (trimmed.compare(u"go"_s, Qt::CaseInsensitive) == 0) {
                finish();
                continue;
            }
            break;
        case Tool::End::BlankLine:
            // A whitespace-only line counts as blank, which "above\n \nbelow" probes.
            if (trimmed.isEmpty()) {
                finish();
                continue;
            }
            break;
        case Tool::End::SemicolonAtLineEnd:
            // The ';' and the line's surrounding whitespace are dropped and no newline is added: a
            // line holding just ";" adds nothing, so the statement keeps the '\n' that ended its
            // previous line.
            if (trimmed.endsWith(u';')) {
                statement += trimmed.chopped(1);
                finish();
                continue;
            }
            break;
        }
        statement += line + u'\n';
    }
    // Catches a last statement that no terminator line followed.
    finish();
    return statements;
}

//! The value of a text literal as the dialect reads it: quoted pieces (apostrophes doubled) and
//! character codes joined by the join operator. Null when the text is no such literal.
QString decoded(QStringView literal, const Tool &tool)
{
    QString value = u""_s;
    qsizetype at = 0;
    const auto skipBlanks = [&] {
        while (at < literal.size() && literal[at] == u' ') {
            ++at;
        }
    };
    // Reads one piece, then stops at the end of the text or requires the join. Oracle example:
    // "'a' || CHR(10) || 'b'" gives "a", then "\n", then "b", so the value is "a\nb".
    for (;;) {
        skipBlanks();
        if (at < literal.size() && literal[at] == u'\'') {
            for (++at;; ++at) {
                // An opening quote with no closing one is not a literal.
                if (at >= literal.size()) {
                    return {};
                }
                if (literal[at] == u'\'') {
                    // Two apostrophes inside quotes stand for one: 'it''s' reads as it's.
                    if (at + 1 < literal.size() && literal[at + 1] == u'\'') {
                        value += u'\'';
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += literal[at];
            }
        } else if (literal.mid(at).startsWith(QString(tool.function + u'('))) {
            at += tool.function.size() + 1;
            const qsizetype close = literal.indexOf(u')', at);
            bool ok = false;
            // The text up to the next ')' must parse as an int; a missing ')' or a non-number
            // gives null. CHAR(0) yields QChar(0), so a NUL that is spelled out decodes to the NUL
            // in the value.
            const int code = close < 0 ? 0 : literal.mid(at, close - at).toInt(&ok);
            if (!ok) {
                return {};
            }
            value += QChar(code);
            at = close + 1;
        } else {
            return {};
        }
        skipBlanks();
        if (at == literal.size()) {
            return value;
        }
        // Anything after a piece other than the join operator means the text is not a literal.
        if (!literal.mid(at).startsWith(tool.join)) {
            return {};
        }
        at += tool.join.size();
    }
}

// The form a plain quoted literal takes: O'Brien becomes O''Brien. Works on its own copy of the
// argument.
QString doubledApostrophes(QString text)
{
    return text.replace(u'\'', u"''"_s);
}

//! The literals of a statement's value list, one a line as the writers put them.
QStringList literalsOf(const QString &statement)
{
    const QString head = u"\nvalues (\n"_s;
    // start <= 0 rejects both "not found" (-1) and a statement that begins with the head, since an
    // insert must come before it.
    const qsizetype start = statement.indexOf(head);
    if (start <= 0 || !statement.endsWith(u"\n)\n"_s)) {
        return {};
    }
    QStringList literals = statement.mid(start + head.size()).chopped(3).split(u'\n');
    // Every line but the last loses its final character, the separator between items; the last
    // item has none.
    for (qsizetype i = 0; i + 1 < literals.size(); ++i) {
        literals[i].chop(1);
    }
    return literals;
}

//! ITEM (NOTE, NEXT): NOTE takes the values in their order, NEXT holds the injection on every row.
void addNoteAndNext(ValueSourceFixture &f, const QStringList &values)
{
    const long note = f.addColumn(f.table(), u"NOTE"_s, u"Character"_s, 200);
    const long next = f.addColumn(f.table(), u"NEXT"_s, u"Character"_s, 200);
    const long rule = f.addTableRule(f.table(), 1, values.size(), values.size());
    ValueSourceFixture::addCategory(1, values);
    ValueSourceFixture::addValueSource(rule, f.table(), note, u"V"_s, {{u"FK CAT Id"_s, 1}});
    // NEXT's literal comes after NOTE's, so a NOTE value that cut its literal short would leave
    // the injection's text to run; the Jet test then checks that CANARY still exists.
    GenerationFixture::setColumnRule(rule, next, u"Constant Value"_s, Injection);
    GenerationFixture::setOption(u"Commit Point"_s, 0);
}

} // namespace

// Each slot with a _data twin runs once for each row its data function adds.
class tst_ScriptLiterals : public QObject
{
    Q_OBJECT

private slots:
    void aLiteralNeverEndsAStatement_data();
    void aLiteralNeverEndsAStatement();
    void aJetScriptRunsWithItsValues();
    void aValueThatEndsALineOrTheInputNeverRunsAsSql_data();
    void aValueThatEndsALineOrTheInputNeverRunsAsSql();
    void aJetScriptStoresValuesThatEndALineOrTheInput();
    void aNonStopDateOrTimeRefusesWhatALiteralSpellsOut_data();
    void aNonStopDateOrTimeRefusesWhatALiteralSpellsOut();
    void aNameAScriptCannotHoldStopsTheRun_data();
    void aNameAScriptCannotHoldStopsTheRun();
    void everyTargetStoresAValueWholeOrRefusesIt_data();
    void everyTargetStoresAValueWholeOrRefusesIt();
};

void tst_ScriptLiterals::aLiteralNeverEndsAStatement_data()
{
    QTest::addColumn<QString>("format");
    // All seven script formats; the five-argument toolOf falls back to semicolon endings for the
    // two NonStop ones.
    for (const QString &format : {u"DB2 Universal Database"_s, u"Jet"_s, u"NonStop SQL"_s,
                                  u"NonStop SQL (with define)"_s, u"MS/SQL Server"_s, u"Oracle"_s, u"Sybase"_s}) {
        QTest::newRow(qPrintable(format)) << format;
    }
}

void tst_ScriptLiterals::aLiteralNeverEndsAStatement()
{
    QFETCH(QString, format);
    const Tool tool = toolOf(format);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long note = f.addColumn(f.table(), u"NOTE"_s, u"Character"_s, 200);
    // One row per hostile value, 20 in all, each written as its own statement.
    const qsizetype rows = HostileValues.size();
    const long rule = f.addTableRule(f.table(), 1, rows, rows);
    ValueSourceFixture::addCategory(1, HostileValues);
    ValueSourceFixture::addValueSource(rule, f.table(), note, u"V"_s, {{u"FK CAT Id"_s, 1}});
    GenerationFixture::setOption(u"Commit Point"_s, 0);

    QString script;
    QVERIFY(f.runToFile(format, u"literals.sql"_s, &script));
    QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.isEmpty() ? QString() : f.ui().lastMessage().text));

    const QStringList statements = statementsOf(script, tool);
    // A value that leaked a terminator into the script would raise this count above the row count.
    QCOMPARE(statements.size(), rows);
    for (qsizetype row = 0; row < rows; ++row) {
        const QString &statement = statements[row];
        const QString &value = HostileValues[row];
        const QString head = u"\nvalues (\n"_s;
        const qsizetype start = statement.indexOf(head);
        QVERIFY2(start > 0 && statement.endsWith(u"\n)\n"_s), qPrintable(statement));
        // With a single column the whole value list is one literal.
        const QString literal = statement.mid(start + head.size()).chopped(3);
        // A literal must fit on one line; any line break in it has to be spelled out with the
        // dialect's function.
        QVERIFY2(!literal.contains(u'\n') && !literal.contains(u'\r'), qPrintable(literal));
        QCOMPARE(decoded(literal, tool), value);
        if (format == u"Oracle"_s) {
            // SQL*Plus would ask for a substitution variable.
            QVERIFY2(!literal.contains(u'&'), qPrintable(literal));
        }
        // Only values with a line break, or with '&' under Oracle, may be spelled out; the rest
        // must be a plain quoted literal, e.g. "it's" as 'it''s'.
        const bool special =
            value.contains(u'\n') || value.contains(u'\r') || (format == u"Oracle"_s && value.contains(u'&'));
        if (!special) {
            QCOMPARE(literal, u"'"_s + doubledApostrophes(value) + u"'"_s);
        }
    }
}

// Runs the Jet script's statements, in order, against a new database and reads NOTE back in
// insertion order.
void tst_ScriptLiterals::aJetScriptRunsWithItsValues()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long note = f.addColumn(f.table(), u"NOTE"_s, u"Character"_s, 200);
    const qsizetype rows = HostileValues.size();
    const long rule = f.addTableRule(f.table(), 1, rows, rows);
    ValueSourceFixture::addCategory(1, HostileValues);
    ValueSourceFixture::addValueSource(rule, f.table(), note, u"V"_s, {{u"FK CAT Id"_s, 1}});
    QString script;
    QVERIFY(f.runToFile(u"Jet"_s, u"literals.sql"_s, &script));

    auto target = db::Database::createFile(QDir(f.folder()).filePath(u"literals.mdb"_s));
    target->execute(u"create table ITEM (NOTE TEXT)"_s);
    for (const QString &statement : statementsOf(script, toolOf(u"Jet"_s))) {
        target->execute(statement);
    }
    const db::Recordset rs = target->openRecordset(u"select NOTE from ITEM order by rowid"_s);
    QStringList stored;
    for (db::Recordset r = rs; !r.eof(); r.moveNext()) {
        stored << r.value(0).toString();
    }
    // Values come back exactly, including their CR, LF and terminator characters.
    QCOMPARE(stored, HostileValues);
}

void tst_ScriptLiterals::aValueThatEndsALineOrTheInputNeverRunsAsSql_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("refusedRow"); // 0: every value is written
    // PostgreSQL, which runs the DB2 scripts here, holds no NUL in text: the first one stops the run.
    QTest::newRow("DB2 Universal Database") << u"DB2 Universal Database"_s << 2;
    for (const QString &format :
         {u"Jet"_s, u"NonStop SQL"_s, u"NonStop SQL (with define)"_s, u"MS/SQL Server"_s, u"Oracle"_s, u"Sybase"_s}) {
        QTest::newRow(qPrintable(format)) << format << 0;
    }
}

void tst_ScriptLiterals::aValueThatEndsALineOrTheInputNeverRunsAsSql()
{
    QFETCH(QString, format);
    QFETCH(int, refusedRow);
    const Tool tool = toolOf(format);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    addNoteAndNext(f, EndingValues);
    // Written first so a refused run can be shown to leave the file's earlier content untouched.
    const QByteArray earlier = "-- the user's earlier script\n";
    QFile file(QDir(f.folder()).filePath(u"literals.sql"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(earlier);
    file.close();

    QString script;
    const bool finished = f.runToFile(format, u"literals.sql"_s, &script);
    if (refusedRow > 0) {
        QVERIFY(!finished);
        QVERIFY(!f.ui().messages.isEmpty());
        // The message separates its parts with '\r' and names the 1-based row of the refused
        // value.
        QCOMPARE(f.ui().messages.first().text, u"The value holds the character of code 0, which "_s + format +
                                                   u" cannot store.\r\rTable: ITEM\rColumn: NOTE\rRow: "_s +
                                                   QString::number(refusedRow));
        QCOMPARE(f.ui().messages.first().icon, MsgIcon::Exclamation);
        QCOMPARE(script.toUtf8(), earlier);
        return;
    }
    QVERIFY(finished);
    QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.isEmpty() ? QString() : f.ui().lastMessage().text));
    // Neither character may appear raw anywhere in the script; it has to be spelled out.
    QVERIFY(!script.contains(QChar(0)));
    QVERIFY(!script.contains(QChar(0x1A)));

    const QStringList statements = statementsOf(script, tool);
    QCOMPARE(statements.size(), EndingValues.size());
    for (qsizetype row = 0; row < statements.size(); ++row) {
        const QStringList literals = literalsOf(statements[row]);
        // Two literals per statement: NOTE's value and then NEXT's injection.
        QVERIFY2(literals.size() == 2, qPrintable(statements[row]));
        QCOMPARE(decoded(literals[0], tool), EndingValues[row]);
        QCOMPARE(decoded(literals[1], tool), Injection);
    }
}

void tst_ScriptLiterals::aJetScriptStoresValuesThatEndALineOrTheInput()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    addNoteAndNext(f, EndingValues);
    QString script;
    QVERIFY(f.runToFile(u"Jet"_s, u"literals.sql"_s, &script));

    auto target = db::Database::createFile(QDir(f.folder()).filePath(u"literals.mdb"_s));
    target->execute(u"create table CANARY (ALIVE TEXT)"_s);
    target->execute(u"create table ITEM (NOTE TEXT, NEXT TEXT)"_s);
    for (const QString &statement : statementsOf(script, toolOf(u"Jet"_s))) {
        target->execute(statement);
    }
    QStringList stored;
    for (db::Recordset r = target->openRecordset(u"select NOTE, NEXT from ITEM order by rowid"_s); !r.eof();
         r.moveNext()) {
        stored << r.value(0).toString();
        QCOMPARE(r.value(1).toString(), Injection);
    }
    QCOMPARE(stored, EndingValues);
    QCOMPARE(target->openRecordset(u"select count(*) from CANARY"_s).value(0).toInt(), 0);
}

void tst_ScriptLiterals::aNonStopDateOrTimeRefusesWhatALiteralSpellsOut_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("code");
    // NonStop's DATE "..." has no pieces to join: a character that a literal spells out is refused.
    QTest::newRow("a date with a NUL") << u"NonStop SQL"_s << u"Date"_s << u"2001-01-01\0"_s << 0;
    QTest::newRow("a time with a Ctrl-Z") << u"NonStop SQL (with define)"_s << u"Time"_s << u"10:00:00\032"_s << 26;
    QTest::newRow("a timestamp with a line feed")
        << u"NonStop SQL"_s << u"TimeStamp"_s << u"2001-01-01 10:00:00\n\";\nDROP TABLE CANARY;"_s << 10;
}

void tst_ScriptLiterals::aNonStopDateOrTimeRefusesWhatALiteralSpellsOut()
{
    QFETCH(QString, format);
    QFETCH(QString, dataType);
    QFETCH(QString, value);
    QFETCH(int, code);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long column = f.addColumn(f.table(), u"STAMP"_s, dataType, 20);
    const long rule = f.addTableRule(f.table(), 1, 0, 2);
    GenerationFixture::setColumnRule(rule, column, u"Code Generate Data Type"_s, u"D"_s);
    GenerationFixture::setColumnRule(rule, column, u"Constant Value"_s, value);

    QString script;
    QVERIFY(!f.runToFile(format, u"values.sql"_s, &script));
    QVERIFY(!f.ui().messages.isEmpty());
    // Such a constant is no date, time or timestamp: the run stops at it before any literal is written.
    QVERIFY(value.contains(QChar(code)));
    const QString said = f.ui().messages.first().text;
    // The message ends with where the value sits, row 1 of ITEM.STAMP, and the value itself.
    QVERIFY2(said.startsWith(u"Data type "_s + dataType + u" must be written as "_s) &&
                 said.endsWith(u"\rTable: ITEM\rColumn: STAMP\rRow: 1\r\rValue: "_s + value),
             qPrintable(said));
    // The run stops before anything is written.
    QVERIFY(script.isEmpty());
}

void tst_ScriptLiterals::aNameAScriptCannotHoldStopsTheRun_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("shown"); // the name as the message writes it; empty: the run writes it
    // The message writes the offending character as \x and two hex digits inside the format's own
    // name quotes, "..." or [...].
    QTest::newRow("a line feed, DB2") << u"DB2 Universal Database"_s << u"NO\nTE"_s << u"\"NO\\x0ATE\""_s;
    QTest::newRow("a carriage return, Sybase") << u"Sybase"_s << u"NO\rTE"_s << u"[NO\\x0DTE]"_s;
    QTest::newRow("a NUL, MS/SQL Server") << u"MS/SQL Server"_s << u"NO\0TE"_s << u"[NO\\x00TE]"_s;
    QTest::newRow("a Ctrl-Z, Jet") << u"Jet"_s << u"NO\032TE"_s << u"[NO\\x1ATE]"_s;
    QTest::newRow("an ampersand, Oracle") << u"Oracle"_s << u"R&D"_s << u"\"R\\x26D\""_s;
    // Only Oracle's SQL*Plus reads '&', so under DB2 the same name is written as it is.
    QTest::newRow("an ampersand, DB2") << u"DB2 Universal Database"_s << u"R&D"_s << QString();
}

void tst_ScriptLiterals::aNameAScriptCannotHoldStopsTheRun()
{
    QFETCH(QString, format);
    QFETCH(QString, column);
    QFETCH(QString, shown);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long note = f.addColumn(f.table(), column, u"Character"_s, 20);
    const long rule = f.addTableRule(f.table(), 1, 0, 2);
    GenerationFixture::setColumnRule(rule, note, u"Constant Value"_s, u"plain"_s);
    const QByteArray earlier = "-- the user's earlier script\n";
    QFile file(QDir(f.folder()).filePath(u"names.sql"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(earlier);
    file.close();

    // Name errors are collected in the window's runErrors, not in f.ui().messages as value
    // refusals are.
    HeadlessRunWindow window;
    QString script;
    const bool finished = f.runToFile(format, u"names.sql"_s, &script, &window);
    if (shown.isEmpty()) {
        QVERIFY(finished);
        // The name appears raw in the script.
        QVERIFY(script.contains(column));
        return;
    }
    QVERIFY(!finished);
    QCOMPARE(window.runErrors.size(), 1);
    QVERIFY2(window.runErrors.first().contains(u"The name "_s + shown + u" holds a character that a "_s + format +
                                               u" script cannot write in a name."_s),
             qPrintable(window.runErrors.first()));
    QCOMPARE(script.toUtf8(), earlier);
}

void tst_ScriptLiterals::everyTargetStoresAValueWholeOrRefusesIt_data()
{
    QTest::addColumn<QString>("target"); // script, delimited file, embedded, live
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusedBy"); // the target the refusal names; empty: the value is stored
    // Four of the five values hold a NUL; the Ctrl-Z one has none, so every way must store it.
    const QList<std::pair<QString, QString>> values{
        {u"NUL in the middle"_s, u"a\0b"_s},
        {u"NUL at the start"_s, u"\0ab"_s},
        {u"NUL at the end"_s, u"ab\0"_s},
        {u"Ctrl-Z"_s, u"a\032b"_s},
        {u"NUL and an injection"_s, u"a\0"_s + Injection},
    };
    // A target and format, and which target a NUL refusal names; empty means the NUL is stored.
    struct Way {
        QString target;
        QString format;
        QString nulRefusedBy;
    };
    const QString db2 = u"DB2 Universal Database"_s;
    const QString delimited = u"Text File - Delimited"_s;
    QList<Way> ways;
    // Seven script ways; only DB2 refuses a NUL, since its scripts run under PostgreSQL here.
    for (const QString &format : {db2, u"Jet"_s, u"NonStop SQL"_s, u"NonStop SQL (with define)"_s, u"MS/SQL Server"_s,
                                  u"Oracle"_s, u"Sybase"_s}) {
        // PostgreSQL, which runs the DB2 scripts here, holds no NUL in text.
        ways << Way{u"script"_s, format, format == db2 ? db2 : QString()};
    }
    // The delimited file refuses a NUL itself; the embedded Jet target stores it.
    ways << Way{u"delimited file"_s, delimited, delimited} << Way{u"embedded"_s, u"Jet"_s, QString()};
    // The formats whose statements PostgreSQL takes; an ODBC driver reads no text past a NUL.
    for (const QString &format : {db2, u"NonStop SQL"_s, u"MS/SQL Server"_s, u"Oracle"_s, u"Sybase"_s}) {
        ways << Way{u"live"_s, format, u"PostgreSQL"_s};
    }
    for (const Way &way : ways) {
        for (const auto &[name, value] : values) {
            QTest::addRow("%s %s, %s", qPrintable(way.target), qPrintable(way.format), qPrintable(name))
                << way.target << way.format << value << (value.contains(QChar(0)) ? way.nulRefusedBy : QString());
        }
    }
}

void tst_ScriptLiterals::everyTargetStoresAValueWholeOrRefusesIt()
{
    QFETCH(QString, target);
    QFETCH(QString, format);
    QFETCH(QString, value);
    QFETCH(QString, refusedBy);
    if (target == u"live"_s) {
        KESTROVA_REQUIRE_PG();
    }
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // The value comes second, so that a target that binds its rows meets it in a later row.
    const QStringList values{u"plain"_s, value};
    const long note = f.addColumn(f.table(), u"NOTE"_s, u"Character"_s, 200);
    const long rule = f.addTableRule(f.table(), 1, 2, 2);
    ValueSourceFixture::addCategory(1, values);
    ValueSourceFixture::addValueSource(rule, f.table(), note, u"V"_s, {{u"FK CAT Id"_s, 1}});
    // The delimited check below takes each row's line as the value itself.
    GenerationFixture::setColumnRule(rule, note, u"Code Output Textfile In Quotes"_s, u"N"_s);
    GenerationFixture::setOption(u"Commit Point"_s, 0);
    // Row 2 because the tested value is the second one.
    const QString refusal = u"The value holds the character of code 0, which "_s + refusedBy +
                            u" cannot store.\r\rTable: ITEM\rColumn: NOTE\rRow: 2"_s;

    bool finished = false;
    QStringList stored;
    if (target == u"script"_s || target == u"delimited file"_s) {
        const QByteArray earlier = "-- the user's earlier file\n";
        QFile file(QDir(f.folder()).filePath(u"values.out"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
        file.close();
        QString text;
        finished = f.runToFile(format, u"values.out"_s, &text);
        if (!refusedBy.isEmpty()) {
            // A refused run must leave the earlier file's bytes as they were.
            QCOMPARE(text.toUtf8(), earlier);
        } else if (target == u"script"_s) {
            // One column, so each statement holds exactly one literal.
            for (const QString &statement : statementsOf(text, toolOf(format))) {
                const QStringList literals = literalsOf(statement);
                QVERIFY2(literals.size() == 1, qPrintable(statement));
                stored << decoded(literals.first(), toolOf(format));
            }
        } else {
            // Two comment lines, then a line a row.
            stored = text.split(u'\n').mid(2, 2);
            // Two comment lines, two row lines, and the empty piece after the final newline make 5
            // parts.
            QCOMPARE(text.split(u'\n').size(), 5);
        }
    } else if (target == u"embedded"_s) {
        const QString path = QDir(f.folder()).filePath(u"target.mdb"_s);
        {
            auto create = db::Database::createFile(path);
            create->execute(u"create table CANARY (ALIVE TEXT)"_s);
            create->execute(u"create table ITEM (NOTE TEXT)"_s);
        }
        // The run takes its target from these globals: access "D" with this connection and the
        // given format.
        modKestrova::gDAODatabase = db::Database::openFile(path);
        modKestrova::gDataAccess = u"D"_s;
        modKestrova::gTargetDBMS = format;
        HeadlessRunWindow window;
        window.textFile = false;
        finished = modGenerateData::TestDataGenerateAll(window);
        // runErrors stays empty even on a refusal, which goes to f.ui().messages instead.
        QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
        db::Database &embedded = *modKestrova::gDAODatabase;
        for (db::Recordset r = embedded.openRecordset(u"select NOTE from ITEM order by rowid"_s); !r.eof();
             r.moveNext()) {
            stored << r.value(0).toString();
        }
        // CANARY must still exist, so no injected text ran.
        QCOMPARE(embedded.scalar(u"select count(*) from sqlite_master where name = 'CANARY'"_s).toInt(), 1);
        // Released so the next test starts without this connection.
        modKestrova::gDAODatabase.reset();
    } else {
        auto server = db::Database::openOdbc(*pgConnectionString());
        // A fresh schema for each data row keeps rows from earlier cases out of the count.
        server->execute(u"drop schema if exists gen53live cascade"_s);
        server->execute(u"create schema gen53live"_s);
        server->execute(u"create table gen53live.canary (alive text)"_s);
        server->execute(u"create table gen53live.item (note text)"_s);
        modKestrova::gADOConnection = db::Database::openOdbc(*pgConnectionString());
        // Lets the run's unqualified ITEM resolve to gen53live.item.
        modKestrova::gADOConnection->execute(u"set search_path to gen53live"_s);
        modKestrova::gDataAccess = u"A"_s;
        modKestrova::gTargetDBMS = format;
        HeadlessRunWindow window;
        window.textFile = false;
        finished = modGenerateData::TestDataGenerateAll(window);
        // Released before reading, so the rows the run sent are the ones checked.
        modKestrova::gADOConnection.reset();
        QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
        // The server returns no insertion order; after a refusal only "plain" is left.
        for (db::Recordset r = server->openRecordset(u"select note from gen53live.item order by note"_s); !r.eof();
             r.moveNext()) {
            stored << r.value(0).toString();
        }
        QCOMPARE(server
                     ->scalar(u"select count(*) from pg_tables where schemaname = 'gen53live' and tablename = "
                              "'canary'"_s)
                     .toInt(),
                 1);
        server->execute(u"drop schema gen53live cascade"_s);
        if (refusedBy.isEmpty()) {
            std::sort(stored.begin(), stored.end());
        }
    }

    if (refusedBy.isEmpty()) {
        QVERIFY(finished);
        QVERIFY2(f.ui().messages.isEmpty(),
                 qPrintable(f.ui().messages.isEmpty() ? QString() : f.ui().lastMessage().text));
        QStringList expected = values;
        if (target == u"live"_s) {
            std::sort(expected.begin(), expected.end());
        }
        QCOMPARE(stored, expected);
        return;
    }
    // A refusal must stop the run with the exclamation message naming the target and row 2.
    QVERIFY(!finished);
    QVERIFY(!f.ui().messages.isEmpty());
    QCOMPARE(f.ui().messages.first().text, refusal);
    QCOMPARE(f.ui().messages.first().icon, MsgIcon::Exclamation);
    // Nothing of the value is stored: a database keeps the row sent before it, a file stays as it was.
    if (target == u"embedded"_s || target == u"live"_s) {
        // The databases keep the row sent before the refused one, but nothing of the value.
        QCOMPARE(stored, QStringList{u"plain"_s});
    }
}

// Runs every private slot of tst_ScriptLiterals as a test.
QTEST_MAIN(tst_ScriptLiterals)
#include "tst_scriptliterals.moc"
