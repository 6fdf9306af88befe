#include "generation/modSQLWriters.h"

#include "generation/ShortText.h"
#include "generation/TextFileFields.h"

#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "platform/TextDecoding.h"
#include "platform/TextLines.h"
#include "platform/UiService.h"
#include "shell/modEditPatterns.h"
#include "shell/modKestrova.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>

namespace kestrova::modSQLWriters
{

using modGenerateData::isCode;
using modGenerateData::kindOf;
using modGenerateData::RowText;
using modGenerateData::ShortText;
using modGenerateData::textOf;
using modGenerateData::ValueKind;
using namespace Qt::StringLiterals;
using modKestrova::gTargetDBMS;

namespace
{

// SQL literals are read by the targets, which expect English month names and AM/PM.
constexpr std::array<const char16_t *, 12> MonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                      u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

void notSupported(const QString &text)
{
    ui().msgBox(text, MsgButtons::OK, MsgIcon::Critical, u"Kestrova"_s);
}

void notSupported(const char16_t *operation)
{
    notSupported(u"Function '"_s + QStringView(operation) + u"' "_s + gTargetDBMS + u" not fully supported"_s);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

//! The number of the digits from..from+count-1, or -1 when one of them is no digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    if (from + count > text.size()) {
        return -1;
    }
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isDigit(text[i])) {
            return -1;
        }
        number = number * 10 + (text[i].unicode() - u'0');
    }
    return number;
}

struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
};

bool readDate(QStringView text, DateParts &date)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') {
        return false;
    }
    date.year = digitsAt(text, 0, 4);
    date.month = digitsAt(text, 5, 2);
    date.day = digitsAt(text, 8, 2);
    return date.year >= 0 && date.month >= 1 && date.month <= 12 && date.day >= 1;
}

struct TimeParts {
    int hour = 0;
    int minute = 0;
    int second = 0;
    //! The digits of a fraction of a second after the seconds; empty for none.
    QStringView fraction;
};

//! HH:MI:SS, with up to six digits of a fraction of a second after a point, as a time may hold.
bool readTime(QStringView text, TimeParts &time)
{
    if (text.size() < 8 || text.size() == 9 || text.size() > 15 || text[2] != u':' || text[5] != u':' ||
        (text.size() > 8 && text[8] != u'.')) {
        return false;
    }
    time.hour = digitsAt(text, 0, 2);
    time.minute = digitsAt(text, 3, 2);
    time.second = digitsAt(text, 6, 2);
    time.fraction = text.size() > 9 ? text.sliced(9) : QStringView();
    for (const QChar c : time.fraction) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return time.hour >= 0 && time.minute >= 0 && time.second >= 0;
}

//! mmm d yyyy
void appendMonthDayYear(ShortText &out, const DateParts &date)
{
    out.add(QStringView(MonthNames[date.month - 1]));
    out.add(u' ');
    out.addPadded(date.day, 1);
    out.add(u' ');
    out.addPadded(date.year, 4);
}

//! HH.nn.SS
void appendDottedTime(ShortText &out, const TimeParts &time)
{
    out.addPadded(time.hour, 2);
    out.add(u'.');
    out.addPadded(time.minute, 2);
    out.add(u'.');
    out.addPadded(time.second, 2);
}

//! HH:nn followed by AM or PM, on the 12-hour clock.
void appendTwelveHourTime(ShortText &out, const TimeParts &time)
{
    const int hour = time.hour % 24;
    out.addPadded(hour % 12 == 0 ? 12 : hour % 12, 2);
    out.add(u':');
    out.addPadded(time.minute, 2);
    out.add(hour < 12 ? u"AM" : u"PM");
}

//! The edit pattern of a date, time or timestamp in a delimited file: the column rule's own,
//! else the options' pattern of its kind.
const QString &editPattern(const RunState &run, const QString &optionPattern)
{
    if (run.columnRule != nullptr && !run.columnRule->outputDatetimeEditPattern.isEmpty()) {
        return run.columnRule->outputDatetimeEditPattern;
    }
    return optionPattern;
}

//! An edit pattern read once into its parts, with the locale's month and day names, so that a
//! delimited file of a million dates does not read every pattern and name again.
struct CompiledPattern {
    using Part = modEditPatterns::PatternPart;
    using enum modEditPatterns::PatternPart;
    QString pattern;
    QVector<std::pair<Part, QChar>> parts;
    bool usesDate = false;
    bool usesTime = false;
};

//! A copy (its parts are shared, not copied): the cache drops its entries when it is full.
CompiledPattern compiledPattern(const QString &pattern)
{
    static QVector<CompiledPattern> cache;
    for (const CompiledPattern &entry : std::as_const(cache)) {
        if (entry.pattern == pattern) {
            return entry;
        }
    }
    CompiledPattern compiled;
    compiled.pattern = pattern;
    for (const modEditPatterns::PatternCode &code : modEditPatterns::PatternCodes(pattern)) {
        compiled.parts.append({code.part, QChar(code.separator)});
        compiled.usesDate = compiled.usesDate || modEditPatterns::isDatePart(code.part);
        compiled.usesTime = compiled.usesTime || modEditPatterns::isTimePart(code.part);
    }
    if (cache.size() >= 16) {
        cache.clear();
    }
    cache.append(compiled);
    return cache.constLast();
}

struct LocaleNames {
    QString months[12];
    QString days[7];
    bool latinDigits = true;
};

const LocaleNames &localeNames()
{
    static const LocaleNames names = [] {
        LocaleNames n;
        const QLocale locale;
        for (int m = 1; m <= 12; ++m) {
            n.months[m - 1] = locale.toString(QDate(2001, m, 1), u"MMM"_s);
        }
        // 1 January 2001 was a Monday.
        for (int d = 1; d <= 7; ++d) {
            n.days[d - 1] = locale.toString(QDate(2001, 1, d), u"ddd"_s);
        }
        n.latinDigits = locale.zeroDigit() == u"0"_s;
        return n;
    }();
    return names;
}

//! Appends the value laid out by the edit pattern, as fEditPatternToFormat lays it out: done here
//! for the canonical texts that generation produces, handed to fEditPatternToFormat for anything else.
void appendEditPatternFormat(QString &out, char16_t kind, QStringView value, const QString &pattern)
{
    const CompiledPattern compiled = compiledPattern(pattern);
    const LocaleNames &names = localeNames();
    const auto general = [&] {
        out += modEditPatterns::fEditPatternToFormat(QString(QChar(kind)), value.toString(), pattern);
    };
    QStringView datePart;
    QStringView timePart;
    QStringView fraction;
    if (kind == u'D') {
        datePart = value;
    } else if (kind == u'T') {
        timePart = value;
    } else {
        if (value.size() != 26) {
            general();
            return;
        }
        datePart = value.left(10);
        timePart = value.mid(11, 8);
        fraction = value.mid(20, 6);
    }
    DateParts date;
    TimeParts time;
    const bool dateOk =
        readDate(datePart, date) && QDate::isValid(date.year, date.month, date.day) && date.year >= 1000;
    const bool timeOk = readTime(timePart, time) && time.minute <= 59 && time.second <= 59 &&
                        (time.hour <= 23 || (time.hour == 24 && time.minute == 0 && time.second == 0));
    const bool dateWanted = compiled.usesDate && !datePart.isEmpty();
    const bool timeWanted = compiled.usesTime && !timePart.isEmpty();
    if (!names.latinDigits || (dateWanted && !dateOk) || (timeWanted && !timeOk)) {
        general();
        return;
    }
    // Numbers and separators gather here; a name goes out with what is gathered before it.
    ShortText text;
    for (const auto &[part, separator] : compiled.parts) {
        if (text.size() > ShortText::Capacity - 8) {
            text.appendTo(out);
            text.clear();
        }
        switch (part) {
        case CompiledPattern::Year4:
        case CompiledPattern::Year2:
        case CompiledPattern::Month:
        case CompiledPattern::MonthName:
        case CompiledPattern::Day:
        case CompiledPattern::DayName:
            if (!dateOk) {
                break;
            }
            if (part == CompiledPattern::Year4) {
                text.addPadded(date.year, 4);
            } else if (part == CompiledPattern::Year2) {
                text.addPadded(date.year % 100, 2);
            } else if (part == CompiledPattern::Month) {
                text.addPadded(date.month, 2);
            } else if (part == CompiledPattern::Day) {
                text.addPadded(date.day, 2);
            } else {
                text.appendTo(out);
                text.clear();
                out += part == CompiledPattern::MonthName
                           ? names.months[date.month - 1]
                           : names.days[QDate(date.year, date.month, date.day).dayOfWeek() - 1];
            }
            break;
        case CompiledPattern::Hour:
        case CompiledPattern::Minute:
        case CompiledPattern::Second:
            if (timeOk) {
                text.addPadded(part == CompiledPattern::Hour     ? time.hour
                               : part == CompiledPattern::Minute ? time.minute
                                                                 : time.second,
                               2);
            }
            break;
        case CompiledPattern::Fraction:
            if (kind == u'S') {
                text.add(fraction);
            } else if (kind == u'T' && timeOk) {
                // A time's fraction takes six digits, as a timestamp's does; none is zero.
                text.add(time.fraction);
                for (qsizetype d = time.fraction.size(); d < 6; ++d) {
                    text.add(u'0');
                }
            }
            break;
        case CompiledPattern::Separator:
            text.add(separator.unicode());
            break;
        }
    }
    text.appendTo(out);
}

QString doubled(QString text, QChar quote)
{
    return text.replace(quote, QString(2, quote));
}

//! The owner that qualifies table names under the options' owner handling; "" for none.
QString chosenOwner(const QString &owner)
{
    if (modKestrova::gCodeDatabaseOwner == u"Y") {
        return owner;
    }
    if (modKestrova::gCodeDatabaseOwner == u"O") {
        return modKestrova::gDatabaseOwner;
    }
    return {};
}

//! A number literal. Numbers are read with the options' decimal point, but SQL has
//! its own: a "1,5" read under a decimal comma is the literal 1.5.
void appendNumber(RowText &out, const QString &value)
{
    const QString &point = modKestrova::gDecimalPoint;
    if (point.size() != 1 || point.front() == u'.') {
        out += value;
        return;
    }
    const char16_t decimal = point.front().unicode();
    for (const QChar c : value) {
        out += c.unicode() == decimal ? u'.' : c.unicode();
    }
}

constexpr char16_t Nul = 0x00;
//! Ctrl-Z: a Windows tool that reads its script as text takes it for the end of the file.
constexpr char16_t EndOfFile = 0x1A;

//! A character that a script's literal must not hold as it is: its tool would read it as script,
//! or stop reading its line (NUL) or its input (Ctrl-Z) there.
bool spelledOut(const Dialect &spelling, char16_t c)
{
    return c == u'\n' || c == u'\r' || c == Nul || c == EndOfFile || (c == u'&' && spelling.spellsAmpersand);
}

bool isTextLiteral(LiteralForm form)
{
    return form == LiteralForm::Quoted || form == LiteralForm::Parenthesized || form == LiteralForm::ToDate;
}

//! The first character of a script's value that a literal other than a text literal would have to
//! spell out, or -1: such a literal has no pieces to join.
int unspelledCharacter(const Dialect &spelling, QStringView value)
{
    for (const QChar c : value) {
        if (spelledOut(spelling, c.unicode())) {
            return c.unicode();
        }
    }
    return -1;
}

//! Refuses a value of the row under way, naming the target and where the value stands, so the
//! run stops before the target holds any of it.
void refuseValue(const RunState &run, int code, const QString &target)
{
    ui().msgBox(u"The value holds the character of code "_s + QString::number(code) + u", which "_s + target +
                    u" cannot store."_s + u"\r\r"_s + u"Table: "_s + modKestrova::gRS2.text(u"Name"_s) + u"\r"_s +
                    u"Column: "_s + (run.columnRule != nullptr ? run.columnRule->name : QString()) + u"\r"_s +
                    u"Row: "_s + QString::number(run.stagingRowId),
                MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
}

//! A chain of pieces joined by the dialect's operator is as deep, for an engine's parser, as it
//! is long: longer chains are grouped in parentheses, chains of groups likewise, so that a value's
//! depth grows with the logarithm of its pieces instead of their number.
constexpr qsizetype PiecesPerChain = 16;

//! The pieces of a literal whose characters are spelled out: each run of other characters
//! quoted, apostrophes doubled, and each spelled character its own function call.
qsizetype spelledPieceCount(QStringView value, const Dialect &spelling)
{
    qsizetype pieces = 0;
    bool inRun = false;
    for (const QChar c : value) {
        if (spelledOut(spelling, c.unicode())) {
            ++pieces;
            inRun = false;
        } else if (!inRun) {
            ++pieces;
            inRun = true;
        }
    }
    return pieces;
}

template <typename Text> void appendCharacterFunction(Text &out, const Dialect &spelling, char16_t c)
{
    ShortText code;
    code.add(QStringView(spelling.characterFunction));
    code.add(u'(');
    code.addNumber(c);
    code.add(u')');
    out += code.view();
}

//! The pieces of the value in one chain.
template <typename Text> void appendSpelledChain(Text &out, QStringView value, const Dialect &spelling)
{
    const QStringView join(spelling.literalJoin);
    bool open = false;
    bool written = false;
    for (const QChar c : value) {
        if (spelledOut(spelling, c.unicode())) {
            if (open) {
                out += u'\'';
                open = false;
            }
            if (written) {
                out += join;
            }
            appendCharacterFunction(out, spelling, c.unicode());
        } else {
            if (!open) {
                if (written) {
                    out += join;
                }
                out += u'\'';
                open = true;
            }
            out += c;
            if (c == u'\'') {
                out += c;
            }
        }
        written = true;
    }
    if (open) {
        out += u'\'';
    }
}

//! A text literal whose value holds characters that are spelled out: quoted runs and character
//! functions joined by the dialect's operator, so that no line of the script lies inside the
//! literal.
void appendSpelled(RowText &out, QStringView value, const Dialect &spelling)
{
    if (spelledPieceCount(value, spelling) <= PiecesPerChain) {
        appendSpelledChain(out, value, spelling);
        return;
    }
    // Only a value with many line breaks comes here: its pieces are put together apart.
    QStringList level;
    qsizetype runStart = -1;
    for (qsizetype i = 0; i <= value.size(); ++i) {
        const bool spelled = i < value.size() && spelledOut(spelling, value[i].unicode());
        if ((spelled || i == value.size()) && runStart >= 0) {
            QString piece;
            appendSpelledChain(piece, value.sliced(runStart, i - runStart), spelling);
            level << piece;
            runStart = -1;
        }
        if (spelled) {
            QString piece;
            appendCharacterFunction(piece, spelling, value[i].unicode());
            level << piece;
        } else if (i < value.size() && runStart < 0) {
            runStart = i;
        }
    }
    const QString join = QString::fromUtf16(spelling.literalJoin);
    while (level.size() > PiecesPerChain) {
        QStringList groups;
        for (qsizetype first = 0; first < level.size(); first += PiecesPerChain) {
            const QStringList chain = level.mid(first, PiecesPerChain);
            groups << (chain.size() == 1 ? chain.front() : u'(' + chain.join(join) + u')');
        }
        level = std::move(groups);
    }
    out += level.join(join);
}

//! Appends a text literal: the value between apostrophes, apostrophes doubled. Written in place,
//! since it runs for most values of a run. With a spelling dialect (a script's), characters its
//! tool would read as script are spelled out.
void appendQuoted(RowText &out, QStringView value, const Dialect *spelling)
{
    const qsizetype start = out.size();
    out += u'\'';
    for (const QChar c : value) {
        // Every character spelled out sorts before the apostrophe: one test for most characters.
        if (c.unicode() < u'\'' && spelling != nullptr && spelledOut(*spelling, c.unicode())) {
            out.chop(out.size() - start);
            appendSpelled(out, value, *spelling);
            return;
        }
        out += c;
        if (c == u'\'') {
            out += c;
        }
    }
    out += u'\'';
}

} // namespace

bool CommentHeader(OutputFile &out)
{
    if (currentFormat() == Format::Unknown) {
        notSupported(u"CommentHeader");
        return false;
    }
    const QString &source = modKestrova::gDBSSource;
    if (source != u"T" && source != u"R") {
        out.print({u"--", u" File generated by Kestrova v", modKestrova::gVersion.trimmed(), u" on ",
                   QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)});
        out.print({u"--", u" Target format = ", gTargetDBMS});
    }
    return true;
}

void CopySQLHeaderFile(RunState &run)
{
    const QString &source = modKestrova::gDBSSource;
    if (currentFormat() == Format::TextDelimited || source == u"T" || source == u"R") {
        return;
    }
    const QString &path = run.options.sqlHeaderFile;
    if (path.isEmpty()) {
        return;
    }
    const auto refuse = [&path](const QString &refusal) {
        // A path that names no file says what it names instead.
        ui().msgBox(u"Cannot open the SQL Header File: "_s + path + u"\r\r"_s +
                        (refusal.isEmpty() ? QString() : refusal + u"\r\r"_s) +
                        u"Please check the settings in Options."_s,
                    MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
    };
    QFile header(path);
    if (QString refusal; !openRegularFile(header, &refusal)) {
        refuse(refusal);
        return;
    }
    // A read the system refuses stops the run: the script would otherwise lack its header unseen.
    const QByteArray bytes = readWholeFile(header, path);
    if (const QString refusal = textFileRefusal(path, bytes); !refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    const QString text = decodeText(bytes);
    if (const QString refusal = scriptTextRefusal(path, text); !refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    if (text.isEmpty()) {
        return;
    }
    for (const QString &line : splitTextLines(text)) {
        run.outFile.print(line);
    }
}

QString fQualifiedTableName(const QString &owner, const QString &tableName)
{
    const QString chosen = chosenOwner(owner);
    return chosen.isEmpty() ? tableName : chosen + u'.' + tableName;
}

QString fOutputName(const QString &name, const db::NameRules *names)
{
    if (names != nullptr) {
        return names->written(name);
    }
    const Dialect &dialect = currentDialect();
    if (dialect.quoting == NameQuoting::Brackets) {
        return db::embeddedName(name);
    }
    return scriptNameRules(dialect).written(name);
}

void CheckScriptName(const QString &written)
{
    const Dialect &dialect = currentDialect();
    const auto ends = [&dialect](QChar c) { return spelledOut(dialect, c.unicode()); };
    if (std::none_of(written.cbegin(), written.cend(), ends)) {
        return;
    }
    // A name has no pieces to join as a literal has: its line break or NUL would end the tool's
    // line inside the quotes (and SQL*Plus substitutes "&" there too), so the rest would run as script.
    QString visible;
    for (const QChar c : written) {
        visible += ends(c) ? u"\\x"_s + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper() : QString(c);
    }
    throw GenerationError(ErrorNumber::Generic, u"The name "_s + visible + u" holds a character that a "_s +
                                                    gTargetDBMS + u" script cannot write in a name."_s);
}

QString fStatementOwner(const QString &owner)
{
    return chosenOwner(owner);
}

QString fOutputTableName(const QString &owner, const QString &tableName, const db::ServerNames *names)
{
    const QString chosen = chosenOwner(owner);
    if (names != nullptr) {
        return names->qualifiedTable(chosen, tableName);
    }
    if (currentDialect().quoting == NameQuoting::Brackets) {
        // The embedded engine's script brackets the owner and the name together, as one name.
        return db::embeddedName(fQualifiedTableName(owner, tableName));
    }
    return chosen.isEmpty() ? fOutputName(tableName) : fOutputName(chosen) + u'.' + fOutputName(tableName);
}

QString fStatementHead(const QString &verb, const QString &owner, const QString &tableName,
                       const db::ServerNames *names)
{
    // A server is sent the table its catalogue holds: a script's mark (a NonStop define's "=")
    // is no part of that name, and the server would read it as an error.
    const QStringView mark = names != nullptr ? QStringView() : QStringView(currentDialect().tableMark);
    return verb + mark + fOutputTableName(owner, tableName, names);
}

bool InsertStart(RunState &run, const QString &owner, const QString &tableName)
{
    const Format format = currentFormat();
    if (format == Format::TextDelimited) {
        return true;
    }
    if (format == Format::Unknown) {
        notSupported(u"InsertStart");
        return false;
    }
    if (run.outFile.isOpen()) {
        CheckScriptName(fOutputTableName(owner, tableName));
    }
    run.insertColumns += fStatementHead(u"insert into "_s, owner, tableName, targetNames(run)) + u"\n(\n"_s;
    run.statementOwner = chosenOwner(owner);
    run.statementTable = tableName;
    return true;
}

void InsertColumnName(RunState &run, const QString &columnName)
{
    const db::ServerNames *names = targetNames(run);
    const QString name =
        names != nullptr ? names->column(run.statementOwner, run.statementTable, columnName) : fOutputName(columnName);
    if (run.outFile.isOpen()) {
        CheckScriptName(name);
    }
    run.insertColumns += name;
    run.insertColumns += u",\n"_s;
}

QString fQuotedText(const QString &value)
{
    if (!value.contains(u'\'')) {
        return u'\'' + value + u'\'';
    }
    return u'\'' + doubled(value, u'\'') + u'\'';
}

bool fValueHeld(const RunState &run, QStringView value, const db::Database *database)
{
    if (targetHoldsNul(currentDialect(), database) || !value.contains(QChar(Nul))) {
        return true;
    }
    refuseValue(run, Nul, database != nullptr ? database->dbmsName() : gTargetDBMS);
    return false;
}

namespace
{

void appendFormatDate(const RunState &run, QString &out, QStringView value);
void appendFormatTime(const RunState &run, QString &out, QStringView value);
void appendFormatTimestamp(const RunState &run, QString &out, QStringView value);

//! A date, time or timestamp that the run made in its one form, as the format writes it.
QString inFormatForm(const RunState &run, ValueKind kind, const QString &value)
{
    QString formed;
    if (kind == ValueKind::Date) {
        appendFormatDate(run, formed, value);
    } else if (kind == ValueKind::Time) {
        appendFormatTime(run, formed, value);
    } else {
        appendFormatTimestamp(run, formed, value);
    }
    return formed;
}

} // namespace

bool InsertValue(RunState &run, const QString &dataType, QString &value, const QString &separator)
{
    return InsertValue(run, modGenerateData::dataTypeOf(dataType), dataType, value, separator);
}

bool InsertValue(RunState &run, DataType type, const QString &dataType, QString &value, const QString &separator)
{
    if (type == DataType::Unknown) {
        notSupported(u"Function 'InsertValue' format '"_s + dataType + u"' not fully supported"_s);
        return false;
    }
    const Dialect &dialect = currentDialect();
    if (dialect.format == Format::Unknown) {
        notSupported(u"Function 'InsertValue' format '"_s + dataType + u"' "_s + gTargetDBMS +
                     u" not fully supported"_s);
        return false;
    }
    RowText &out = run.insertValues;
    // A database's own values are checked by the run, which knows the database.
    if (run.outFile.isOpen() && !fValueHeld(run, value)) {
        return false;
    }
    // Only a script is cut into statements by a tool; a statement sent to a database keeps its
    // values as they are.
    const Dialect *spelling = run.outFile.isOpen() && dialect.characterFunction != nullptr ? &dialect : nullptr;
    const ValueKind kind = kindOf(type);
    // A value bound as a date, time or timestamp is written in the format's form all the same:
    // the text is the statement that Show SQL shows.
    QString formed;
    const bool bound =
        run.dateTimesBound && (kind == ValueKind::Date || kind == ValueKind::Time || kind == ValueKind::TimeStamp);
    if (bound) {
        formed = inFormatForm(run, kind, value);
    }
    QString &literal = bound ? formed : value;
    // A Blob has no kind: its value is always text.
    const LiteralForm form = kind == ValueKind::None ? LiteralForm::Quoted : dialect.literals[size_t(kind)];
    if (spelling != nullptr && !isTextLiteral(form)) {
        const int unwritable = unspelledCharacter(dialect, literal);
        if (unwritable >= 0) {
            refuseValue(run, unwritable, gTargetDBMS);
            return false;
        }
    }
    switch (form) {
    case LiteralForm::AsIs:
        if (kind == ValueKind::Number) {
            appendNumber(out, literal);
        } else {
            out += literal;
        }
        break;
    case LiteralForm::Quoted:
        // A delimited file writes only a Blob so: its apostrophes are the value's, and the field
        // around them follows the file's rule, so that a delimiter inside does not split it.
        if (dialect.format == Format::TextDelimited) {
            out += fDelimitedField(fQuotedText(literal), separator);
            break;
        }
        appendQuoted(out, literal, spelling);
        break;
    case LiteralForm::Keyword:
        out += kind == ValueKind::Date ? u"DATE \""_s : kind == ValueKind::Time ? u"TIME \""_s : u"TIMESTAMP \""_s;
        out += doubled(literal, u'"');
        out += u'"';
        break;
    case LiteralForm::Parenthesized:
        out += u'(';
        appendQuoted(out, literal, spelling);
        out += u')';
        break;
    case LiteralForm::ToDate:
        out += u"TO_DATE(";
        appendQuoted(out, literal, spelling);
        out += u", 'YYYY-MM-DDHH24.MI.SS')";
        break;
    case LiteralForm::TextField:
        QuoteForTextFile(run.columnRule, literal, run.options.outQuoteCode[size_t(kind)],
                         run.options.outQuoteChar[size_t(kind)], separator);
        out += literal;
        break;
    }
    out += separator;
    if (dialect.statementEnd != nullptr) {
        out += u'\n';
    }
    return true;
}

bool InsertNull(RunState &run, const QString &separator)
{
    const Dialect &dialect = currentDialect();
    if (dialect.format == Format::Unknown) {
        notSupported(u"InsertNull");
        return false;
    }
    run.insertValues += QStringView(dialect.nullLiteral);
    run.insertValues += separator;
    if (dialect.statementEnd != nullptr) {
        run.insertValues += u'\n';
    }
    return true;
}

void QuoteForTextFile(const ColumnRule *rule, QString &value, const QString &optionCode, const QString &optionChar,
                      const QString &delimiter)
{
    const QString *quote = nullptr;
    if (rule != nullptr && isCode(rule->outputTextfileInQuotes, u'Q')) {
        quote = &rule->charOutputTextfileInQuotes;
    } else if ((rule == nullptr || isCode(rule->outputTextfileInQuotes, u'D')) && isCode(optionCode, u'Q')) {
        quote = &optionChar;
    }
    if (quote != nullptr && !quote->isEmpty()) {
        value = *quote + QString(value).replace(*quote, *quote + *quote) + *quote;
        return;
    }
    // A field that holds the delimiter, a quote or a line break would be read as something else.
    value = fDelimitedField(value, delimiter);
}

bool InsertEndofStatement(OutputFile &out)
{
    const Dialect &dialect = currentDialect();
    if (dialect.statementEnd == nullptr) {
        notSupported(u"InsertEndofStatement");
        return false;
    }
    out.print(QStringView(dialect.statementEnd));
    return true;
}

bool fCommitDue(RunState &run)
{
    ++run.rowsSinceCommit;
    if (run.rowsSinceCommit < run.options.commitPoint) {
        return false;
    }
    run.rowsSinceCommit = 0;
    return true;
}

namespace
{

void appendFormatDate(const RunState &run, QString &out, QStringView value)
{
    const DateForm form = currentDialect().date;
    if (form == DateForm::EditPattern) {
        appendEditPatternFormat(out, u'D', value, editPattern(run, run.options.outDatePattern));
        return;
    }
    DateParts date;
    const bool ok = readDate(value, date);
    ShortText text;
    switch (form) {
    case DateForm::IsoMidnight:
        out += value;
        out += u"00.00.00"_s;
        return;
    case DateForm::MonthDayYearMidnight:
        if (ok) {
            appendMonthDayYear(text, date);
            text.appendTo(out);
        } else {
            out += value;
        }
        out += u" 12:00AM"_s;
        return;
    case DateForm::MonthDayYear:
        if (!ok) {
            break;
        }
        appendMonthDayYear(text, date);
        text.appendTo(out);
        return;
    case DateForm::Iso:
    case DateForm::EditPattern:
        break;
    }
    out += value;
}

void appendFormatTime(const RunState &run, QString &out, QStringView value)
{
    const TimeForm form = currentDialect().time;
    if (form == TimeForm::EditPattern) {
        appendEditPatternFormat(out, u'T', value, editPattern(run, run.options.outTimePattern));
        return;
    }
    TimeParts time;
    const bool ok = readTime(value, time);
    ShortText text;
    switch (form) {
    case TimeForm::FirstDayDotted:
        out += u"0001-01-01"_s;
        [[fallthrough]];
    case TimeForm::Dotted:
        if (!ok) {
            break;
        }
        appendDottedTime(text, time);
        text.appendTo(out);
        return;
    case TimeForm::FirstDay1900TwelveHour:
        out += u"Jan 1 1900 "_s;
        [[fallthrough]];
    case TimeForm::TwelveHour:
        if (!ok) {
            break;
        }
        appendTwelveHourTime(text, time);
        text.appendTo(out);
        return;
    case TimeForm::Iso:
    case TimeForm::EditPattern:
        break;
    }
    out += value;
}

void appendFormatTimestamp(const RunState &run, QString &out, QStringView value)
{
    const TimestampForm form = currentDialect().timestamp;
    if (form == TimestampForm::EditPattern) {
        appendEditPatternFormat(out, u'S', value, editPattern(run, run.options.outTimestampPattern));
        return;
    }
    DateParts date;
    TimeParts time;
    const bool ok = value.size() == 26 && value[10] == u' ' && value[19] == u'.' && readDate(value.left(10), date) &&
                    readTime(value.mid(11, 8), time);
    if (!ok) {
        out += form == TimestampForm::Seconds ? value.left(19) : value;
        return;
    }
    ShortText text;
    switch (form) {
    case TimestampForm::DashDotted:
        text.add(value.left(10));
        text.add(u'-');
        appendDottedTime(text, time);
        text.add(u'.');
        text.add(value.mid(20, 6));
        break;
    case TimestampForm::DateDotted:
        text.add(value.left(10));
        appendDottedTime(text, time);
        break;
    case TimestampForm::MonthDayYearTwelveHour:
        appendMonthDayYear(text, date);
        text.add(u' ');
        appendTwelveHourTime(text, time);
        break;
    case TimestampForm::Seconds:
    case TimestampForm::EditPattern:
        out += value.left(19);
        return;
    }
    text.appendTo(out);
}

} // namespace

void appendOutputDate(const RunState &run, QString &out, QStringView value)
{
    if (run.dateTimesBound) {
        out += value;
        return;
    }
    appendFormatDate(run, out, value);
}

void appendOutputTime(const RunState &run, QString &out, QStringView value)
{
    if (run.dateTimesBound) {
        out += value;
        return;
    }
    appendFormatTime(run, out, value);
}

void appendOutputTimestamp(const RunState &run, QString &out, QStringView value)
{
    if (run.dateTimesBound) {
        out += value;
        return;
    }
    appendFormatTimestamp(run, out, value);
}

QString fOutputDate(const RunState &run, const QString &value)
{
    return textOf([&](QString &out) { appendOutputDate(run, out, value); });
}

QString fOutputTime(const RunState &run, const QString &value)
{
    return textOf([&](QString &out) { appendOutputTime(run, out, value); });
}

QString fOutputTimestamp(const RunState &run, const QString &value)
{
    return textOf([&](QString &out) { appendOutputTimestamp(run, out, value); });
}

} // namespace kestrova::modSQLWriters
