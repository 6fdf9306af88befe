#pragma once

#include "definitions/DataTypeMaps.h"
#include "keys/TextCollation.h"
#include "platform/Array2D.h"
#include "platform/Database.h"
#include "platform/ServerNames.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

//! What an insert run shares between its passes, value producers, readers and writers: the
//! column rules, the options copied at its start, and the one run state that the run owns and
//! hands down. Nothing here calls a module of the run, so every module may include it.
namespace kestrova::target
{
class TargetQuestions;
}

namespace kestrova::modGenerateData
{

struct RunState;

//! What a run needs of the window that started it: the output choice, the status panel, the row
//! counter, the progress bar and the question box of an unexpected error.
class RunWindow
{
public:
    virtual ~RunWindow() = default;
    //! The output goes to a file (optTextFile) ...
    virtual bool optTextFile() const = 0;
    //! ... or to the open target database (optDatabase).
    virtual bool optDatabase() const = 0;
    //! The output file's path (txtTextFile).
    virtual QString txtTextFile() const = 0;
    //! Panel 1 of the status bar.
    virtual void setStatusText(const QString &text) = 0;
    //! Adds one to the rows-produced counter (lblQtyNumber).
    virtual void addOneToQtyNumber() = 0;
    //! Counts one row of the progress bar.
    virtual void fProgress_Increment() = 0;
    //! Called between the rows of a long step that counts no progress: a window answers its
    //! paint and move events here from time to time. Cheap when nothing is due.
    virtual void keepAlive() {}
    //! The question box of kind "Insert SQL" for an error that ended the run; returns when it
    //! closes. The run is the one that failed, for its "Show SQL" button.
    virtual void showRunError(const std::exception &error, const RunState &run) = 0;
    //! The user answered No to a question before the run, which did not start; why says what the
    //! question was about.
    virtual void runDeclined(const QString &why) { (void)why; }
    //! Once nothing can refuse the run without asking: whether the output file (txtTextFile) may
    //! be written, which a window may ask the user about; false after it told why (runDeclined).
    virtual bool confirmOutputFile() { return true; }
    //! Once nothing can refuse a delete run on the target database without asking: whether the
    //! target's data may be deleted, which a window asks the user; false after it told why
    //! (runDeclined).
    virtual bool confirmDeletion() { return true; }
    //! A database run stopped before its end after sending this many rows, which stay in the
    //! target.
    virtual void runStoppedAfter(long rowsSent) { (void)rowsSent; }
    //! A table rule of the table named ended when its values ran out, after writing that many of
    //! the rows it was to make.
    virtual void ruleEndedEarly(const QString &tableName, long rowsWritten, long rowsPlanned)
    {
        (void)tableName;
        (void)rowsWritten;
        (void)rowsPlanned;
    }
    //! A delete run stopped at a statement that failed; these statements ran before it, each with
    //! the rows it deleted, which stay deleted.
    virtual void deletesStay(const QStringList &statements) { (void)statements; }
    //! At the end of a database run: what became of the numbering of a column the server numbers,
    //! which the run wrote values into (a sequence moved past them), in a sentence.
    virtual void numberingMoved(const QString &told) { (void)told; }
    //! A question the run asked the target database to learn what it holds was not answered: what
    //! was asked and the server's words, in a sentence. What rests on the answer is not guessed.
    virtual void targetNotAnswered(const QString &told) { (void)told; }
};

//! A row's text while it is put together: every append stays inline and the buffer is kept from
//! row to row, since a run appends a few dozen short pieces to each of millions of rows.
class RowText
{
public:
    void clear() noexcept { m_size = 0; }
    void append(QStringView text)
    {
        const qsizetype count = text.size();
        reserveMore(count);
        const char16_t *from = text.utf16();
        char16_t *to = m_data.get() + m_size;
        // Character by character: most pieces are short and were written an instant before, and
        // a block copy that reads them back whole waits for those writes.
        for (qsizetype i = 0; i < count; ++i) {
            to[i] = from[i];
        }
        m_size += count;
    }
    void append(char16_t c)
    {
        reserveMore(1);
        m_data[m_size++] = c;
    }
    RowText &operator+=(QStringView text)
    {
        append(text);
        return *this;
    }
    RowText &operator+=(char16_t c)
    {
        append(c);
        return *this;
    }
    RowText &operator+=(QChar c)
    {
        append(c.unicode());
        return *this;
    }
    //! Drops the last n characters (all of them when there are fewer).
    void chop(qsizetype n) { m_size -= std::clamp<qsizetype>(n, 0, m_size); }
    bool isEmpty() const noexcept { return m_size == 0; }
    qsizetype size() const noexcept { return m_size; }
    QStringView view() const noexcept { return {m_data.get(), m_size}; }
    QString toString() const { return view().toString(); }

private:
    void reserveMore(qsizetype count)
    {
        if (m_size + count > m_capacity) {
            grow(m_size + count);
        }
    }
    void grow(qsizetype needed)
    {
        const qsizetype capacity = std::max<qsizetype>({needed, 2 * m_capacity, 256});
        auto data = std::make_unique_for_overwrite<char16_t[]>(size_t(capacity));
        std::copy_n(m_data.get(), m_size, data.get());
        m_data = std::move(data);
        m_capacity = capacity;
    }

    std::unique_ptr<char16_t[]> m_data;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

//! A text file written through a buffer: UTF-8, one LF after every printed line. The text goes to
//! a temporary file beside the file named, which takes its place only when it is closed: a run
//! that stops on the way leaves the file as it was.
class OutputFile
{
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    //! Starts the file's new text; throws Error with the file error's number and text.
    void open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    void print(QStringView line);
    //! Prints the parts as one line.
    void print(std::initializer_list<QStringView> parts);
    //! Writes what is buffered and puts the new text in the file's place; harmless when it is
    //! closed. Throws on a failed write, leaving the file as it was.
    void close();
    //! Drops the new text: the file stays as it was. The way out of a run that failed.
    void closeQuietly() noexcept;
    //! A file stood at the path when it was opened, which a run that stops leaves as it was.
    bool hadEarlierFile() const { return m_hadEarlierFile; }

private:
    void append(QStringView text);
    void flush();

    QSaveFile m_file;
    QByteArray m_buffer;
    bool m_hadEarlierFile = false;
};

//! What a run that stopped did to its output file: "nothing was written to <path>", or, where an
//! earlier file stood at the path, "<path> was left as it was", so that the earlier file is not
//! taken for an empty one.
QString untouchedOutputText(const QString &path, bool hadEarlierFile);

//! Data types of the definitions ("Kestrova data type").
enum class DataType {
    Character,
    TinyInteger,
    Integer,
    LongInteger,
    BigInteger,
    Single,
    Double,
    Currency,
    Variant,
    Boolean,
    Date,
    Time,
    TimeStamp,
    Blob,
    Unknown
};
DataType dataTypeOf(const QString &name);

//! The value kinds that the options' quoting settings are kept for (C, I, B, D, T, S); a Blob
//! and an unknown type have none.
enum class ValueKind { Character, Number, Boolean, Date, Time, TimeStamp, None };
constexpr int ValueKindCount = 6;
//! The one map from a data type to its value kind.
ValueKind kindOf(DataType type);
//! The kind's letter as the options' field names hold it ("C" ... "S").
QChar kindLetter(ValueKind kind);

//! True when a one-letter code field holds exactly that letter (codes compare case-sensitively).
inline bool isCode(const QString &field, char16_t letter)
{
    return field.size() == 1 && field.front().unicode() == letter;
}

//! One column rule of the current table rule with its column, read once per table rule.
struct ColumnRule {
    long id = 0;
    long colId = 0;
    QString status;
    QString codeGenerateDataType;
    bool constantIsNull = true;
    QString constantValue;
    bool flagColumnUnique = false;
    bool flagCompoundColumnUnique = false;
    QString fillTheColumn;
    QString concatValueWithId;
    QString generatedValueTooLarge;
    QString dateTimeIncrement;
    QString outputDatetimeEditPattern;
    QString outputTextfileInQuotes;
    QString charOutputTextfileInQuotes;
    long startRange = 0; //!< 0 also for an empty field
    long endRange = 0;
    QString rangeOrder;
    // its column
    QString name;
    QString dataTypeName;
    DataType dataType = DataType::Unknown;
    long characterMaximumLength = 0;
    int numericPrecision = 0;
    int numericScale = 0;
    //! The range of its declared whole-number type, where that type has one of its own.
    std::optional<modDatabaseMaintenance::WholeNumberRange> wholeNumberRange;
    //! The server numbers the column itself unless a statement says it overrides it.
    bool identityAlways = false;
    //! The server numbers the column when a statement leaves it out.
    bool serverNumbered = false;
    //! Its declared type is a text of fixed width, char(n).
    bool fixedWidth = false;
    //! Its collation and its type as its server names them, where the definition holds them.
    QString collation;
    QString nativeType;
    //! Of a column a key holds otherwise than whole (its leading characters only), how that key
    //! compares its texts; none where it compares them by the column's collation.
    std::shared_ptr<const textCollation::TextCollation> keyCollation = {};
};

//! The settings of a [Value Source] row, as read when its table rule's reading starts.
struct ValueSourceSettings {
    QString type;
    long categoryId = 0;
    bool categoryIdNull = true;
    long conversionCodeId = 0;
    long connectionId = 0;
    QString nameAndPath;
    QString sheet;
    long startFromColumn = 0;
    long endAtColumn = 0;
    QString columnEndCell;
    long startFromRow = 0;
    long endAtRow = 0;
    QString rowEndCell;
    long delimitedFieldNumber = 0;
    QString delimiter;
    QString ifEndOfFile;
    QString readFileOrder;
    long fileReadInterval = 0;
    long fileReadHoldFrequency = 0;
    QString inputDatetimeEditPattern;
    QString inputValueInQuotes;
    bool inputValueInQuotesNull = true;

    bool randomOrder() const { return readFileOrder == u"R"; }
    bool holdOn() const { return fileReadHoldFrequency > 1; }
};

//! The options that hold for a whole run, copied from [Options] when it starts.
struct RunOptions {
    QDateTime startDate;
    QDateTime startTime;
    QDateTime startTimestamp;
    QString tooLargeString;
    long tooLargeNumber = 0;
    QString fillCharacter;
    QString fillDigit;
    QString outDatePattern;
    QString outTimePattern;
    QString outTimestampPattern;
    QString inDatePattern;
    QString inTimePattern;
    QString inTimestampPattern;
    int yy2000Pivot = 0;
    long commitPoint = 0;
    //! Flag k Input File Textfile in Quotes, by value kind.
    std::array<bool, ValueKindCount> inQuotes{};
    //! Code k / Char k Output Textfile In Quotes, by value kind.
    std::array<QString, ValueKindCount> outQuoteCode;
    std::array<QString, ValueKindCount> outQuoteChar;
    QString sqlHeaderFile;
    QString inputFileDelimiter;
    QString outputFileDelimiter;
};

//! A part of the run state that one module keeps for itself (the staged rows, the sources being
//! read); the run only owns it.
class RunPart
{
public:
    virtual ~RunPart() = default;
};

//! Everything an insert run keeps while it runs. TestDataGenerateAll owns one and hands it down;
//! a new one is a clean start.
struct RunState {
    RunWindow *window = nullptr;
    RunOptions options;
    bool useStaging = false;
    //! The target takes dates, times and timestamps bound as such: the run makes them in their
    //! one form (YYYY-MM-DD, HH:MI:SS, YYYY-MM-DD HH:MI:SS.nnnnnn), whatever the format, since a
    //! format's own form may leave out the seconds; a statement's text still writes the format's.
    bool dateTimesBound = false;
    //! The target counts a text's characters as code points, not as UTF-16 units.
    bool countsCodePoints = false;
    //! How the target compares the texts of a key, by each column's collation: every check of a key
    //! before and during the run compares text so.
    textCollation::TargetCollations collations;
    //! Told, while keys are counted, of each further stretch of values made for the count: a long
    //! count shows that it goes on.
    std::function<void(qint64 made)> keyValuesMade;
    //! The scenario's table rules in sort order (fLoadTableRuleArray).
    Array2D ttrArray;

    // The table rule under way.
    long tableRuleId = 0;
    long tableId = 0;
    //! Its row being made, counted from 1 within the rule.
    long stagingRowId = 0;
    //! The position within the rule's range.
    long rangeCounter = 0;

    //! The column rule of the current column step (null outside one) and its value.
    const ColumnRule *columnRule = nullptr;
    QString value;
    //! The value's number, when generation wrote a whole number as its digits: a bound value
    //! then needs no reading back.
    std::optional<long long> valueNumber;

    // The output.
    OutputFile outFile;
    //! How statements to the server the rows are sent to write a name: as its catalogue spells it,
    //! else by its rules (its quote, "`" on MariaDB, whose default mode reads a name in double
    //! quotes as a text; its folding; its reserved words); none for a script or file, whose names
    //! follow the format's.
    std::shared_ptr<db::ServerNames> targetNames;
    //! What the run asks the target database to learn what it holds, on the run's connection;
    //! none for a script or file.
    std::shared_ptr<target::TargetQuestions> questions;
    //! The owner and table of the statement being built, whose columns the head names.
    QString statementOwner;
    QString statementTable;
    //! The statement head and column list, built on a rule's first row.
    QString insertColumns;
    //! The current row's value list.
    RowText insertValues;
    long rowsSinceCommit = 0;
    //! The collation of a column rule's texts.
    const textCollation::TextCollation &textCollationOf(const ColumnRule &rule) const
    {
        return rule.keyCollation ? *rule.keyCollation
                                 : collations.ofColumn(rule.colId, rule.collation, rule.nativeType, rule.fixedWidth);
    }
    //! Rows the target database took.
    long rowsSent = 0;
    //! The table rules the output pass has finished, by Id, with the rows each wrote; those that
    //! ended when their values ran out are kept apart, for the rows that name theirs.
    std::unordered_map<long, long> rulesWritten;
    std::unordered_map<long, long> rulesEndedEarly;

    std::unique_ptr<db::Database> stagingDB;
    //! The scenario's files that this run made (the staging database, its file of keys): a run
    //! that stops removes these, and nothing else that stands there.
    QStringList madeFiles;
    std::unique_ptr<RunPart> staging;
    std::unique_ptr<RunPart> sources;
    std::unique_ptr<RunPart> numbering;
};

//! Which column rules of a table rule a pass reads: those the output writes (not excluded), or
//! those the staging pass tracks (status "T").
enum class ColumnRuleSelection { Output, Tracked };
//! A column rule as a run reads it: its [TSO Insert Column Rule] row with its [Column] row.
ColumnRule columnRuleOf(const db::Recordset &rule, const db::Recordset &column);
//! The column rules of a table rule of the current scenario with their columns, in sort order.
std::vector<ColumnRule> loadColumnRules(long tableId, long tableRuleId, ColumnRuleSelection which);

//! The run's one generator of fractions in [0, 1); never seeded, so every start repeats its sequence.
double fRandomFraction();
//! A whole number drawn uniformly from lower to upper (lower when upper is below it).
long fRandomBetween(long lower, long upper);

//! The rows a table rule produces: whole cycles of its range until at least quantity rows exist.
long fRowsOfTableRule(long startRange, long endRange, long quantity);

} // namespace kestrova::modGenerateData
