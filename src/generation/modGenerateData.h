#pragma once

#include "platform/Array2D.h"
#include "platform/Database.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <exception>
#include <memory>
#include <vector>

//! The insert run: a scenario's table rules become rows sent to the target database, statements
//! of an SQL script or lines of a delimited text file. The module also holds the run state that
//! the value producers, readers and writers share while a run is under way.
namespace kestrova::modGenerateData
{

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
    //! The question box of kind "Insert SQL" for an error that ended the run; returns when it closes.
    virtual void showRunError(const std::exception &error) = 0;
};

//! A text file written through a buffer: UTF-8, one LF after every printed line.
class OutputFile
{
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    //! Creates or empties the file; throws Error with the file error's number and text.
    void open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    void print(QStringView line);
    //! Prints the parts as one line.
    void print(std::initializer_list<QStringView> parts);
    //! Writes what is buffered and closes the file; harmless when it is closed. Throws on a failed write.
    void close();
    //! Closes without reporting a failed write: the way out of a run that already failed.
    void closeQuietly() noexcept;

private:
    void flush();

    QFile m_file;
    QString m_buffer;
};

//! Data types of the definitions ("Kestrova data type"), each with its value kind.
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

//! True when a one-letter code field holds exactly that letter (codes compare case-sensitively).
inline bool isCode(const QString &field, char16_t letter)
{
    return field.size() == 1 && field.front().unicode() == letter;
}

//! One column rule of the current table rule with its column, read once per table rule.
struct ColumnRule {
    long id = 0;
    long colId = 0;
    int tcrRow = 0;  //!< its row in gTCRRS
    int colRow = -1; //!< its column's row in gColumnRS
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
};

//! Which column rules of a table rule a pass reads: those the output writes (not excluded), or
//! those the staging pass tracks (status "T").
enum class ColumnRuleSelection { Output, Tracked };
//! The column rules of a table rule of the current scenario with their columns, into gTCRRS and
//! gColumnRS (each rule knows its rows there), in sort order.
std::vector<ColumnRule> loadColumnRules(long tableId, long tableRuleId, ColumnRuleSelection which);

// Run state. It lives as long as the program and keeps its last values between runs.
extern OutputFile gOutFile;
extern QString gNullText;
extern QString gInsertColumns;
extern QString gInsertValues;
extern QString gValueLiteral;
extern long gCommitPoint;
extern long gRowsSinceCommit;
extern QString gTooLargeString;
extern long gTooLargeNumber;
extern long gRangeCounter;
extern QDateTime gStartDate;
extern QDateTime gStartTime;
extern QDateTime gStartTimestamp;
extern QString gFillCharacter;
extern QString gFillDigit;
extern QString gOutDatePattern;
extern QString gOutTimePattern;
extern QString gOutTimestampPattern;
extern QString gInDatePattern;
extern QString gInTimePattern;
extern QString gInTimestampPattern;
extern int gYY2000Pivot;
extern bool gInQuotesC;
extern bool gInQuotesI;
extern bool gInQuotesB;
extern bool gInQuotesD;
extern bool gInQuotesT;
extern bool gInQuotesS;
extern std::unique_ptr<db::Database> gStagingDB;
extern long gStagingRowId;
extern db::Recordset gStagingRS;
extern db::Recordset gColumnRS;
extern db::Recordset gTCRRS;
extern db::Recordset gTTRRS;
extern db::Recordset gVSRS;
extern db::Recordset gOptionsRS;
extern Array2D gTTRArray;
extern bool gUseStaging;
extern QString gPass;
extern QString gValue;
//! The column rule of the current column step (null outside a run).
extern const ColumnRule *gColumnRule;
//! The window of the run under way (null outside a run).
extern RunWindow *gRunWindow;
//! [Options] Code k / Char k Output Textfile In Quotes for the kinds C, I, B, D, T, S, read at run start.
extern QString gOutQuoteCode[6];
extern QString gOutQuoteChar[6];

//! Runs the current insert scenario; true when the output pass ran to its end.
bool TestDataGenerateAll(RunWindow &window);
//! The scenario's table rules in sort order into gTTRArray; always true.
bool fLoadTableRuleArray();
//! Empties the value-source connection cache without closing anything.
void ClearValueSourceConnections();
//! Shows the statement being built.
void ShowCurrentInsertSQL();
//! Sets gUseStaging: the scenario has dependencies or unique column rules.
void DecideStagingDatabase();

//! The run's one generator of fractions in [0, 1); never seeded, so every start repeats its sequence.
double fRandomFraction();
//! A whole number drawn uniformly from lower to upper (lower when upper is below it).
long fRandomBetween(long lower, long upper);

//! The rows a table rule produces: whole cycles of its range until at least quantity rows exist.
long fRowsOfTableRule(long startRange, long endRange, long quantity);

} // namespace kestrova::modGenerateData
