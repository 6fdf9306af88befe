#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

//! The single [Options] row as the options dialog shows and stores it. The values are keyed by
//! the name of the control (or kept code) that shows them, so the dialog fills and reads its
//! controls by name and this module does every conversion, fallback and check.
namespace kestrova::optionsRecord
{

//! The pages of the dialog, numbered as its tab control counts them.
enum Page { DatabasePage = 0, DefaultsPage, FoldersPage, EditorPage, InputPage, OutputPage, IniFilePage };

//! What the dialog holds: control or kept-code name → value. Texts for text boxes and lists
//! ("" for a list without a selection), bool for check boxes, QDateTime, QDate or QTime for
//! the date pickers (null for one left as loading set it), the code string for the six kept
//! edit-pattern codes (ITFDateCode, ...).
using OptionValues = QVariantMap;

//! The row read from the repository and turned into what the dialog shows: null, empty and zero
//! values get their fallbacks, folders left empty show the program folder. A null edit pattern
//! gives an empty code. A list's value that is none of its items is given as it is stored.
OptionValues LoadOptionValues();

//! A failed page check: the message, the control to put the focus on and whether its whole
//! text is selected then.
struct PageFault {
    QString message;
    QString control;
    bool selectText = true;
};

//! The checks of one page, in their order; the first that fails is given back.
std::optional<PageFault> fOPTValidate(int page, const OptionValues &values);

//! Writes every option into the row (adding it when there is none) in one update, then sets
//! gDecimalPoint and gAutoConnect. A list without a selection and a picker left as loaded leave
//! their column as it is stored. A failure leaves the row and both copies as they were.
void StoreOptionValues(const OptionValues &values);

//! How values of one kind are quoted in delimited files; the columns name the kind by its letter
//! (C, I, B, D, T, S).
struct KindQuoting {
    bool inputInQuotes = false; //!< [Flag k Input File Textfile In Quotes]
    QString outputCode;         //!< [Code k Output Textfile In Quotes]
    QString outputChar;         //!< [Char k Output Textfile In Quotes]
};

//! The stored options that windows and modules read outside the options dialog, as the row
//! holds them: "" where a value is null or there is no row yet, 0 for a number and false for a
//! flag, an invalid QDateTime for a date.
struct StoredOptions {
    QString targetDatabase;      //!< [Target DataBase]
    QString databaseOwner;       //!< [DataBase Owner]
    QString codeDatabaseOwner;   //!< [Code DataBase Owner], its first letter
    QString dirSql;              //!< [Dir SQL]
    QString dirOutputTextFiles;  //!< [Dir Output Text Files]
    QString dirReport;           //!< [Dir Report]
    QString dirJetMdb;           //!< [Dir Jet MDB]
    QString outputFileDelimiter; //!< [Output File Delimiter]
    QString dirInputTextFiles;   //!< [Dir Input Text Files]
    QString dirInputExcelFiles;  //!< [Dir Input Excel Files]
    //! Whether there is a row at all: some readers have defaults of their own for none.
    bool stored = false;
    QDateTime defaultStartDate;             //!< [Default Start Date]
    QDateTime defaultStartTime;             //!< [Default Start Time]
    QDateTime defaultStartTimestamp;        //!< [Default Start Timestamp]
    QString fillCharacter;                  //!< [Fill Character]
    QString fillDigit;                      //!< [Fill Digit]
    long commitPoint = 0;                   //!< [Commit Point]
    QString decimalPointCharacter;          //!< [Decimal Point Character]
    QString valueTooLargeString;            //!< [Value Too Large String]
    long valueTooLargeNumber = 0;           //!< [Value Too Large Number]
    QString dirCoolGenModels;               //!< [Dir COOLGen Models]
    QString editorExe;                      //!< [Editor Exe]
    QString sqlHeaderFile;                  //!< [SQL Header File]
    bool openSqlFileWithEditor = false;     //!< [Flag Open SQL File With Editor]
    QString inputFileDelimiter;             //!< [Input File Delimiter]
    int yy2000Conversion = 0;               //!< [YY Year 2000 Conversion]
    QString inputDatePattern;               //!< [Code Input Date Edit Pattern]
    QString inputTimePattern;               //!< [Code Input Time Edit Pattern]
    QString inputTimestampPattern;          //!< [Code Input Timestamp Edit Pattern]
    QString outputDatePattern;              //!< [Code Output Date Edit Pattern]
    QString outputTimePattern;              //!< [Code Output Time Edit Pattern]
    QString outputTimestampPattern;         //!< [Code Output Timestamp Edit Pattern]
    long startRange = 0;                    //!< [Start Range]
    long endRange = 0;                      //!< [End Range]
    bool dbAutoConnect = false;             //!< [flag DB Auto Connect]
    QMap<QChar, KindQuoting> quotingByKind; //!< by the kind's letter; empty without a row
};

//! Reads the stored options, in the caller's repository when it holds one open.
StoredOptions ReadStoredOptions();

//! The number at the start of a text, blanks ignored, 0 when it starts with none.
double fLeadingNumber(const QString &text);

} // namespace kestrova::optionsRecord
