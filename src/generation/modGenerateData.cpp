#include "generation/modGenerateData.h"

#include "generation/modColumnValues.h"
#include "generation/modOtherDatabaseValueSource.h"
#include "generation/modSQLWriters.h"
#include "generation/modStagingDatabase.h"
#include "generation/modValueSources.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <unordered_map>

namespace kestrova::modGenerateData
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using modSQLWriters::Format;

OutputFile gOutFile;
QString gNullText;
QString gInsertColumns;
QString gInsertValues;
QString gValueLiteral;
long gCommitPoint = 0;
long gRowsSinceCommit = 0;
QString gTooLargeString;
long gTooLargeNumber = 0;
long gRangeCounter = 0;
QDateTime gStartDate;
QDateTime gStartTime;
QDateTime gStartTimestamp;
QString gFillCharacter;
QString gFillDigit;
QString gOutDatePattern;
QString gOutTimePattern;
QString gOutTimestampPattern;
QString gInDatePattern;
QString gInTimePattern;
QString gInTimestampPattern;
int gYY2000Pivot = 0;
bool gInQuotesC = false;
bool gInQuotesI = false;
bool gInQuotesB = false;
bool gInQuotesD = false;
bool gInQuotesT = false;
bool gInQuotesS = false;
std::unique_ptr<db::Database> gStagingDB;
long gStagingRowId = 0;
db::Recordset gStagingRS;
db::Recordset gColumnRS;
db::Recordset gTCRRS;
db::Recordset gTTRRS;
db::Recordset gVSRS;
db::Recordset gOptionsRS;
Array2D gTTRArray;
bool gUseStaging = false;
QString gPass;
QString gValue;
const ColumnRule *gColumnRule = nullptr;
RunWindow *gRunWindow = nullptr;
QString gOutQuoteCode[6];
QString gOutQuoteChar[6];

namespace
{

constexpr qsizetype OutputBufferChars = 1 << 16;
constexpr long DeviceIOError = 57;
constexpr long PathFileAccessError = 75;
constexpr long NoCurrentRecord = 3021;

enum class RuleEnd { Done, EndOfValues, Stop };

QVariant idValue(long id)
{
    return QVariant(qlonglong(id));
}

QString firstCharacterOrBlank(const QString &text)
{
    return text.isEmpty() ? u" "_s : text.left(1);
}

void showMessage(const QString &text, MsgIcon icon)
{
    ui().msgBox(text, MsgButtons::OK, icon, u"Kestrova"_s);
}

//! The open target connection the options' data access names; null when there is none.
db::Database *targetDatabase()
{
    db::Database *target = nullptr;
    if (gDataAccess == u"A") {
        target = gADOConnection.get();
    } else if (gDataAccess == u"D") {
        target = gDAODatabase.get();
    }
    return target != nullptr && target->isOpen() ? target : nullptr;
}

//! Sets the run's window for the procedures it calls and forgets it when the run ends.
class RunScope
{
public:
    explicit RunScope(RunWindow &window) { gRunWindow = &window; }
    ~RunScope()
    {
        gRunWindow = nullptr;
        gColumnRule = nullptr;
    }
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;
};

//! What makes a run fail whatever its rules hold is refused before anything is written.
bool runCanStart(const RunWindow &window)
{
    const Format format = modSQLWriters::currentFormat();
    if (format == Format::Unknown) {
        showMessage(u"Function 'TestDataGenerateAll' "_s + gTargetDBMS + u" not fully supported"_s, MsgIcon::Critical);
        return false;
    }
    if (window.optDatabase()) {
        if (format == Format::TextDelimited) {
            showMessage(u"A delimited text file cannot be sent to the target database."_s + u"\r\r"_s +
                            u"Please choose a database format, or create a text file."_s,
                        MsgIcon::Exclamation);
            return false;
        }
        if (gDataAccess != u"A" && gDataAccess != u"D") {
            showMessage(u"Function 'TestDataGenerateAll' data access '"_s + gDataAccess + u"' not fully supported"_s,
                        MsgIcon::Critical);
            return false;
        }
        if (targetDatabase() == nullptr) {
            showMessage(u"Please connect to the target database."_s, MsgIcon::Exclamation);
            return false;
        }
    }
    // A range that ends before it starts would produce cycles without rows, forever.
    RepositoryScope repository;
    const db::Recordset rules = repository.db().openRecordset(
        u"select * from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"
        " and [End Range] > 0 and [End Range] < [Start Range] order by [Sort Order] asc"_s,
        {idValue(gDBSId), idValue(gTSOId)});
    if (!rules.eof()) {
        const db::Recordset table =
            repository.db().openRecordset(u"select * from [Table] where [FK DBS Id] = ? and [Id] = ?"_s,
                                          {idValue(gDBSId), rules.value(u"FK TAB Id"_s)});
        const QString name = table.eof() ? QString() : table.text(u"Name"_s);
        showMessage(u"The End Range of the rule for table "_s + name + u" is below its Start Range."_s + u"\r\r"_s +
                        u"Edit the scenario and correct the range."_s,
                    MsgIcon::Exclamation);
        return false;
    }
    return true;
}

void copyOptions()
{
    const db::Recordset &o = gOptionsRS;
    gStartDate = o.value(u"Default Start Date"_s).toDateTime();
    gStartTime = o.value(u"Default Start Time"_s).toDateTime();
    gStartTimestamp = o.value(u"Default Start Timestamp"_s).toDateTime();
    gTooLargeString = o.text(u"Value Too Large String"_s);
    gTooLargeNumber = long(o.number(u"Value Too Large Number"_s));
    gFillCharacter = firstCharacterOrBlank(o.text(u"Fill Character"_s));
    gFillDigit = firstCharacterOrBlank(o.text(u"Fill Digit"_s));
    gOutDatePattern = o.text(u"Code Output Date Edit Pattern"_s);
    gOutTimePattern = o.text(u"Code Output Time Edit Pattern"_s);
    gOutTimestampPattern = o.text(u"Code Output Timestamp Edit Pattern"_s);
    gInDatePattern = o.text(u"Code Input Date Edit Pattern"_s);
    gInTimePattern = o.text(u"Code Input Time Edit Pattern"_s);
    gInTimestampPattern = o.text(u"Code Input Timestamp Edit Pattern"_s);
    gYY2000Pivot = int(o.number(u"YY Year 2000 Conversion"_s));
    gInQuotesC = o.flag(u"Flag C Input File Textfile in Quotes"_s);
    gInQuotesI = o.flag(u"Flag I Input File Textfile in Quotes"_s);
    gInQuotesB = o.flag(u"Flag B Input File Textfile in Quotes"_s);
    gInQuotesD = o.flag(u"Flag D Input File Textfile in Quotes"_s);
    gInQuotesT = o.flag(u"Flag T Input File Textfile in Quotes"_s);
    gInQuotesS = o.flag(u"Flag S Input File Textfile in Quotes"_s);
    gCommitPoint = long(o.number(u"Commit Point"_s));
    const QString kinds = u"CIBDTS"_s;
    for (int k = 0; k < 6; ++k) {
        gOutQuoteCode[k] = o.text(u"Code "_s + kinds[k] + u" Output Textfile In Quotes"_s);
        gOutQuoteChar[k] = o.text(u"Char "_s + kinds[k] + u" Output Textfile In Quotes"_s);
    }
}

//! The column rules of a table rule that a pass works on, each with its column, into gTCRRS and
//! gColumnRS. They hold still during a pass, so they are read once per table rule.
std::vector<ColumnRule> readColumnRules(long tableId, long tableRuleId, ColumnRuleSelection which)
{
    db::Database &repository = *gRepository;
    const QString selection = which == ColumnRuleSelection::Tracked
                                  ? u" and [Status] = 'T'"_s
                                  : u" and ([Flag Exclude] = 0 or [Flag Exclude] is null)"_s;
    gTCRRS = repository.openRecordset(
        u"select * from [TSO Insert Column Rule] where [FK DBS Id] = ? and [FK TAB Id] = ? and [FK TTR Id] = ?"
        " and [FK TSO Id] = ?"_s +
            selection + u" order by [Sort Order] asc"_s,
        {idValue(gDBSId), idValue(tableId), idValue(tableRuleId), idValue(gTSOId)});
    gColumnRS = repository.openRecordset(u"select * from [Column] where [FK DBS Id] = ? and [FK TAB Id] = ?"_s,
                                         {idValue(gDBSId), idValue(tableId)});
    std::unordered_map<long, int> columnRows;
    for (int row = 0; row < gColumnRS.recordCount(); ++row) {
        gColumnRS.move(row);
        columnRows.emplace(long(gColumnRS.number(u"Id"_s)), row);
    }

    std::vector<ColumnRule> rules;
    rules.reserve(size_t(gTCRRS.recordCount()));
    for (int row = 0; row < gTCRRS.recordCount(); ++row) {
        gTCRRS.move(row);
        const db::Recordset &t = gTCRRS;
        ColumnRule rule;
        rule.id = long(t.number(u"Id"_s));
        rule.colId = long(t.number(u"FK COL Id"_s));
        rule.tcrRow = row;
        rule.status = t.text(u"Status"_s);
        rule.codeGenerateDataType = t.text(u"Code Generate Data Type"_s);
        const QVariant constant = t.value(u"Constant Value"_s);
        rule.constantIsNull = constant.isNull();
        rule.constantValue = constant.toString();
        rule.flagColumnUnique = t.flag(u"Flag Column Unique"_s);
        rule.flagCompoundColumnUnique = t.flag(u"Flag Compound Column Unique"_s);
        rule.fillTheColumn = t.text(u"Fill The Column"_s);
        rule.concatValueWithId = t.text(u"Concat Value with Id"_s);
        rule.generatedValueTooLarge = t.text(u"Generated Value Too Large"_s);
        rule.dateTimeIncrement = t.text(u"Date Time Increment"_s);
        rule.outputDatetimeEditPattern = t.text(u"Code Output Datetime Edit Pattern"_s);
        rule.outputTextfileInQuotes = t.text(u"Code Output Textfile In Quotes"_s);
        rule.charOutputTextfileInQuotes = t.text(u"Char Output Textfile In Quotes"_s);
        rule.startRange = long(t.number(u"Start Range"_s));
        rule.endRange = long(t.number(u"End Range"_s));
        rule.rangeOrder = t.text(u"Range order"_s);

        const auto column = columnRows.find(rule.colId);
        if (column == columnRows.end()) {
            throw DbError(NoCurrentRecord, u"No current record."_s,
                          u"[Column] "_s + QString::number(rule.colId) + u" of table "_s + QString::number(tableId));
        }
        rule.colRow = column->second;
        gColumnRS.move(rule.colRow);
        const db::Recordset &c = gColumnRS;
        rule.name = c.text(u"Name"_s);
        rule.dataTypeName = c.text(u"Kestrova Data Type"_s);
        rule.dataType = dataTypeOf(rule.dataTypeName);
        rule.characterMaximumLength = long(c.number(u"Kestrova Character Maximum Length"_s));
        rule.numericPrecision = int(c.number(u"Kestrova Numeric Precision"_s));
        rule.numericScale = int(c.number(u"Kestrova Numeric Scale"_s));
        rules.push_back(std::move(rule));
    }
    return rules;
}

//! Each statement sent to an embedded target commits on its own. For the output pass the file
//! commits through a write-ahead log without a disk flush (a commit then costs one write), and
//! its lock is held instead of being taken again for every statement. When the pass ends the
//! file gets its own journal, flush setting and lock back, with everything flushed to disk.
class EmbeddedTargetMode
{
public:
    explicit EmbeddedTargetMode(db::Database *target)
        : m_target(target != nullptr && target->backend() == db::Backend::EmbeddedFile ? target : nullptr)
    {
        if (m_target == nullptr) {
            return;
        }
        static const QStringList modes{u"delete"_s, u"truncate"_s, u"persist"_s, u"memory"_s, u"wal"_s, u"off"_s};
        m_journalMode = m_target->scalar(u"PRAGMA journal_mode"_s).toString().toLower();
        if (!modes.contains(m_journalMode)) {
            m_journalMode = u"delete"_s;
        }
        m_synchronous = m_target->scalar(u"PRAGMA synchronous"_s).toInt();
        m_target->execute(u"PRAGMA journal_mode = WAL"_s);
        m_target->execute(u"PRAGMA synchronous = OFF"_s);
        // Read once under shared locking, so that the log's index lives in shared memory and the
        // lock can be given back later.
        m_target->scalar(u"select count(*) from sqlite_master"_s);
        m_target->execute(u"PRAGMA locking_mode = EXCLUSIVE"_s);
    }
    ~EmbeddedTargetMode()
    {
        if (m_target == nullptr || !m_target->isOpen()) {
            return;
        }
        try {
            m_target->execute(u"PRAGMA synchronous = "_s + QString::number(std::clamp(m_synchronous, 0, 3)));
            if (m_journalMode == u"wal"_s) {
                m_target->scalar(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
            } else {
                // Leaving the log copies it into the file and flushes the file.
                m_target->scalar(u"PRAGMA journal_mode = "_s + m_journalMode);
            }
            m_target->execute(u"PRAGMA locking_mode = NORMAL"_s);
            // The lock goes at the next access.
            m_target->scalar(u"select count(*) from sqlite_master"_s);
        } catch (const std::exception &) {
            // The connection's owner finds a connection that keeps its lock until it is closed.
        }
    }
    EmbeddedTargetMode(const EmbeddedTargetMode &) = delete;
    EmbeddedTargetMode &operator=(const EmbeddedTargetMode &) = delete;

private:
    db::Database *m_target;
    QString m_journalMode;
    int m_synchronous = 2;
};

//! The options and choices that hold for the whole output pass.
struct OutputPass {
    explicit OutputPass(RunWindow &w) : window(w) {}
    RunWindow &window;
    Format format = Format::Unknown;
    bool toFile = false;
    QString delimiter;
    db::Database *target = nullptr;
};

//! Builds one row's values (and on the first row of a rule the statement head).
RuleEnd outputRow(OutputPass &pass, const std::vector<ColumnRule> &rules, bool firstRow)
{
    pass.window.fProgress_Increment();
    gInsertValues.truncate(0);
    const bool head = firstRow && (pass.target != nullptr || pass.format != Format::TextDelimited);
    if (head && !modSQLWriters::InsertStart(gRS2.text(u"Owner"_s), gRS2.text(u"Name"_s))) {
        return RuleEnd::Stop;
    }
    for (const ColumnRule &rule : rules) {
        gColumnRule = &rule;
        gTCRRS.move(rule.tcrRow);
        gColumnRS.move(rule.colRow);
        if (head) {
            modSQLWriters::InsertColumnName(rule.name);
        }
        if (gUseStaging && isCode(rule.status, u'T')) {
            // A staged column is not generated again; past the last staged row the rule ends,
            // as its staging did.
            if (!modStagingDatabase::GetValueFromStaging()) {
                return RuleEnd::EndOfValues;
            }
        } else {
            // An end of values counts only for the read that met it.
            gEndOfValues.clear();
            if (!modColumnValues::fGenerateColumnValue()) {
                return gEndOfValues == u"EOF" ? RuleEnd::EndOfValues : RuleEnd::Stop;
            }
        }
        const bool written = !isCode(rule.codeGenerateDataType, u'N')
                                 ? modSQLWriters::InsertValue(rule.dataType, rule.dataTypeName, gValue, pass.delimiter)
                                 : modSQLWriters::InsertNull(pass.delimiter);
        if (!written) {
            return RuleEnd::Stop;
        }
    }
    return RuleEnd::Done;
}

//! Completes the row's texts and writes or sends them.
bool outputRowEnd(OutputPass &pass, bool firstRow)
{
    pass.window.addOneToQtyNumber();
    const QString separatorAndBreak = u",\n"_s;
    if (firstRow && gInsertColumns.size() > separatorAndBreak.size()) {
        gInsertColumns.chop(separatorAndBreak.size());
        gInsertColumns += u"\n)"_s;
    }
    if (pass.format == Format::TextDelimited) {
        if (!gInsertValues.isEmpty()) {
            gInsertValues.chop(1);
        }
    } else if (gInsertValues.size() > separatorAndBreak.size()) {
        gInsertValues.chop(separatorAndBreak.size());
    }

    if (pass.target != nullptr) {
        if (!gInsertColumns.isEmpty()) {
            // The statement sent is the one Show SQL shows: head, " values (", the closed value list.
            gInsertValues += u"\n)"_s;
            const QString statement = gInsertColumns + u" values (\n"_s + gInsertValues;
            if (pass.target->backend() == db::Backend::EmbeddedFile) {
                // Every statement differs: prepared on its own, it stays out of the engine's cache.
                pass.target->prepare(statement)->execute({});
            } else {
                pass.target->execute(statement);
            }
        }
        return true;
    }
    if (pass.format == Format::TextDelimited) {
        gOutFile.print(gInsertValues);
        return true;
    }
    if (!gInsertColumns.isEmpty()) {
        gOutFile.print(gInsertColumns);
        gOutFile.print({u"values (\n", gInsertValues, u"\n)"});
        if (!modSQLWriters::InsertEndofStatement()) {
            return false;
        }
    }
    if (pass.format != Format::Jet && gCommitPoint > 0 && modSQLWriters::fCommitDue()) {
        gOutFile.print(u"COMMIT");
        if (!modSQLWriters::InsertEndofStatement()) {
            return false;
        }
        gOutFile.print(u"");
    }
    return true;
}

//! Every row of the current table rule of gTTRRS: whole cycles of its range until at least
//! its quantity of rows exists.
RuleEnd tableRule(OutputPass &pass)
{
    const long tableId = long(gTTRRS.number(u"FK TAB Id"_s));
    gRS2 = gRepository->openRecordset(u"select * from [Table] where [FK DBS Id] = ? and [Id] = ?"_s,
                                      {idValue(gDBSId), idValue(tableId)});
    const long startRange = long(gTTRRS.number(u"Start Range"_s));
    const long endValue = long(gTTRRS.number(u"End Range"_s));
    const long endRange = endValue > 0 ? endValue : startRange;
    const long quantity = long(gTTRRS.number(u"Quantity"_s));
    gStagingRowId = 0;
    bool firstRow = true;
    gInsertColumns.clear();
    gInsertValues.clear();
    const std::vector<ColumnRule> rules =
        readColumnRules(tableId, long(gTTRRS.number(u"Id"_s)), ColumnRuleSelection::Output);

    while (gStagingRowId < quantity) {
        for (gRangeCounter = startRange; gRangeCounter <= endRange; ++gRangeCounter) {
            ++gStagingRowId;
            if (!rules.empty()) {
                const RuleEnd row = outputRow(pass, rules, firstRow);
                if (row != RuleEnd::Done) {
                    return row;
                }
            }
            if (!outputRowEnd(pass, firstRow)) {
                return RuleEnd::Stop;
            }
            firstRow = false;
        }
    }
    return RuleEnd::Done;
}

bool outputPass(RunWindow &window, bool &openedFile)
{
    window.setStatusText(u"Generating data"_s);
    OutputPass pass(window);
    pass.format = modSQLWriters::currentFormat();
    pass.toFile = window.optTextFile();
    if (pass.toFile) {
        try {
            gOutFile.open(window.txtTextFile());
        } catch (const Error &e) {
            showMessage(u"Error occurred trying to create the Output Text File."_s + u"\r\r"_s + e.errorLine(),
                        MsgIcon::Exclamation);
            return false;
        }
        openedFile = true;
        if (!modSQLWriters::CommentHeader()) {
            return false;
        }
        modSQLWriters::CopySQLHeaderFile();
    } else {
        pass.target = targetDatabase();
    }
    const EmbeddedTargetMode targetMode(pass.target);
    pass.delimiter = u","_s;
    if (pass.toFile && pass.format == Format::TextDelimited) {
        pass.delimiter = firstCharacterOrBlank(gOptionsRS.text(u"Output File Delimiter"_s));
    }

    gTTRRS =
        gRepository->openRecordset(u"select * from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"
                                   " and [Flag Use Generated Data] <> 0 order by [Sort Order] asc"_s,
                                   {idValue(gDBSId), idValue(gTSOId)});
    if (gTTRRS.eof()) {
        showMessage(u"No tables were selected in this scenario for data generation!"_s + u"\r\r"_s +
                        u"Edit the scenario and drag and drop the desired tables to the right hand tree to select "
                        "them."_s,
                    MsgIcon::Information);
        return true;
    }
    for (gTTRRS.moveFirst(); !gTTRRS.eof(); gTTRRS.moveNext()) {
        if (tableRule(pass) == RuleEnd::Stop) {
            return false;
        }
    }
    return true;
}

void closeRunDatabases()
{
    if (gStagingDB) {
        gStagingDB->close();
        gStagingDB.reset();
    }
    modStagingDatabase::EndStaging();
    modValueSources::endValueSourceRun();
    CloseRepository();
    CloseValuesDatabase();
    modOtherDatabaseValueSource::CloseValueSourceConnections();
}

//! The way out of every run but the error path: the closing COMMIT, the file, the databases.
void endRun(bool openedFile)
{
    if (openedFile) {
        if (modSQLWriters::currentFormat() != Format::Jet && gRowsSinceCommit >= 1) {
            gOutFile.print(u"COMMIT");
            modSQLWriters::InsertEndofStatement();
            gOutFile.print(u"");
        }
        gOutFile.close();
    }
    closeRunDatabases();
}

} // namespace

std::vector<ColumnRule> loadColumnRules(long tableId, long tableRuleId, ColumnRuleSelection which)
{
    return readColumnRules(tableId, tableRuleId, which);
}

OutputFile::~OutputFile()
{
    closeQuietly();
}

void OutputFile::open(const QString &path)
{
    closeQuietly();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.absoluteDir().exists()) {
            throw Error(ErrorNumber::PathNotFound, u"Path not found"_s, m_file.errorString());
        }
        throw Error(PathFileAccessError, u"Path/File access error"_s, m_file.errorString());
    }
    m_buffer.clear();
    m_buffer.reserve(OutputBufferChars + OutputBufferChars / 4);
}

void OutputFile::print(QStringView line)
{
    m_buffer += line;
    m_buffer += u'\n';
    if (m_buffer.size() >= OutputBufferChars) {
        flush();
    }
}

void OutputFile::print(std::initializer_list<QStringView> parts)
{
    for (QStringView part : parts) {
        m_buffer += part;
    }
    m_buffer += u'\n';
    if (m_buffer.size() >= OutputBufferChars) {
        flush();
    }
}

void OutputFile::flush()
{
    if (m_buffer.isEmpty() || !m_file.isOpen()) {
        return;
    }
    const QByteArray bytes = m_buffer.toUtf8();
    m_buffer.truncate(0);
    if (m_file.write(bytes) != bytes.size()) {
        throw Error(DeviceIOError, u"Device I/O error"_s, m_file.errorString());
    }
}

void OutputFile::close()
{
    if (!m_file.isOpen()) {
        return;
    }
    try {
        flush();
    } catch (...) {
        m_file.close();
        throw;
    }
    m_file.close();
    if (m_file.error() != QFileDevice::NoError) {
        throw Error(DeviceIOError, u"Device I/O error"_s, m_file.errorString());
    }
}

void OutputFile::closeQuietly() noexcept
{
    try {
        close();
    } catch (...) {
        m_buffer.clear();
    }
}

DataType dataTypeOf(const QString &name)
{
    static const std::array<std::pair<QString, DataType>, 14> names{{
        {u"Character"_s, DataType::Character},
        {u"Integer"_s, DataType::Integer},
        {u"Long Integer"_s, DataType::LongInteger},
        {u"Date"_s, DataType::Date},
        {u"Time"_s, DataType::Time},
        {u"TimeStamp"_s, DataType::TimeStamp},
        {u"Double"_s, DataType::Double},
        {u"Single"_s, DataType::Single},
        {u"Currency"_s, DataType::Currency},
        {u"Big Integer"_s, DataType::BigInteger},
        {u"Tiny Integer"_s, DataType::TinyInteger},
        {u"Variant"_s, DataType::Variant},
        {u"Boolean"_s, DataType::Boolean},
        {u"Blob"_s, DataType::Blob},
    }};
    for (const auto &[text, type] : names) {
        if (name == text) {
            return type;
        }
    }
    return DataType::Unknown;
}

double fRandomFraction()
{
    // Twenty-four bits, as fine as the single-precision fractions that rules were written for.
    static std::mt19937 generator;
    return double(generator() >> 8) / double(1 << 24);
}

long fRandomBetween(long lower, long upper)
{
    if (upper <= lower) {
        return lower;
    }
    const double count = double(upper) - double(lower) + 1.0;
    const long k = long(std::floor(fRandomFraction() * count));
    return std::min(upper, lower + k);
}

long fRowsOfTableRule(long startRange, long endRange, long quantity)
{
    const long end = endRange > 0 ? endRange : startRange;
    const long span = end - startRange + 1;
    if (quantity <= 0 || span < 1) {
        return 0;
    }
    return (quantity + span - 1) / span * span;
}

bool fLoadTableRuleArray()
{
    gTTRArray.redim(1, 0, 0, 8);
    RepositoryScope repository;
    db::Recordset rules = repository.db().openRecordset(
        u"select * from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ? order by [Sort Order] asc"_s,
        {idValue(gDBSId), idValue(gTSOId)});
    for (; !rules.eof(); rules.moveNext()) {
        gTTRId = long(rules.number(u"Id"_s));
        gRS2 = repository.db().openRecordset(u"select * from [Table] where [FK DBS Id] = ? and [Id] = ?"_s,
                                             {idValue(gDBSId), rules.value(u"FK TAB Id"_s)});
        gTTRArray.appendRows(1);
        const int row = gTTRArray.upperBound(1);
        gTTRArray.put(row, 0, qlonglong(gTTRId));
        gTTRArray.put(row, 1, rules.number(u"FK TAB Id"_s));
        gTTRArray.put(row, 2, gRS2.text(u"Name"_s));
        gTTRArray.put(row, 3, false);
        gTTRArray.put(row, 4, rules.number(u"Quantity"_s));
        gTTRArray.put(row, 5, rules.number(u"Start Range"_s));
        gTTRArray.put(row, 6, rules.number(u"End Range"_s));
        gTTRArray.put(row, 7, rules.number(u"Sort Order"_s));
        gTTRArray.put(row, 8, gRS2.text(u"Owner"_s));
    }
    return true;
}

void ClearValueSourceConnections()
{
    gVSConnectionIds.fill(0);
    gVSADOConnections.fill(nullptr);
    gVSDAODatabases.fill(nullptr);
}

void ShowCurrentInsertSQL()
{
    ui().msgBox(gInsertColumns + u" values ("_s + u"\n"_s + gInsertValues, MsgButtons::OK, MsgIcon::None);
}

void DecideStagingDatabase()
{
    gUseStaging = false;
    RepositoryScope repository;
    const QVariantList scenario{idValue(gDBSId), idValue(gTSOId)};
    const db::Recordset dependencies = repository.db().openRecordset(
        u"select * from [resolver TTR dependency] where [FK DBS Id] = ? and [FK TSO Id] = ?"_s, scenario);
    if (!dependencies.eof()) {
        gUseStaging = true;
        return;
    }
    const db::Recordset unique = repository.db().openRecordset(
        u"select * from [TSO Insert Column Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"
        " and ([Flag Column Unique] <> 0 or [Flag Compound Column Unique] <> 0)"_s,
        scenario);
    gUseStaging = !unique.eof();
}

bool TestDataGenerateAll(RunWindow &window)
{
    RunScope scope(window);
    bool result = false;
    bool openedFile = false;
    try {
        gRowsSinceCommit = 0;
        gEndOfValues.clear();
        window.setStatusText(u"Preparing Test Scenario for data generation"_s);
        // Held open from here to the end: every step of the run reads the repository.
        OpenRepository();
        if (!runCanStart(window)) {
            closeRunDatabases();
            return false;
        }
        fLoadTableRuleArray();
        ClearValueSourceConnections();
        OpenValuesDatabase();
        modTTRandRTDmaintenance::ResetRuleStatus();
        DecideStagingDatabase();
        if (gUseStaging) {
            window.setStatusText(u"Creating empty temporary database"_s);
            if (!modStagingDatabase::PrepareStaging()) {
                endRun(false);
                return false;
            }
        }
        gPass = gUseStaging ? u"TempDB"_s : u"InsertSQL"_s;
        OpenRepository();
        gOptionsRS = gRepository->openRecordset(u"select * from [Options]"_s);
        if (!gOptionsRS.eof()) {
            copyOptions();
        }
        if (gUseStaging && !modStagingDatabase::StagingPass(window)) {
            endRun(false);
            return false;
        }
        gPass = u"InsertSQL"_s;
        result = outputPass(window, openedFile);
        endRun(openedFile);
    } catch (const ProgramEnded &) {
        throw;
    } catch (const std::exception &e) {
        gQuestionKind = u"Insert SQL"_s;
        window.showRunError(e);
        gOutFile.closeQuietly();
        closeRunDatabases();
        result = false;
    }
    if (!result) {
        // Only a run that finished may be taken for one that met the end of its values.
        gEndOfValues.clear();
    }
    return result;
}

} // namespace kestrova::modGenerateData
