#include "options/OptionsRecord.h"

#include "generation/Dialect.h"
#include "generation/RunState.h"
#include "shell/modKestrova.h"
#include "shell/modSequentialFileServices.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::optionsRecord
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

namespace
{

enum class Kind {
    Text,      //!< stored and shown as text
    Number,    //!< shown as the text of its number, stored as a whole number
    Commit,    //!< shown as stored, stored as a whole number
    Folder,    //!< a folder: stored with one trailing separator
    Flag,      //!< a check box
    Owner,     //!< "N", "O", "Y" ↔ "No", "Override", "Yes"
    Quoting,   //!< "Q" ↔ "Quotes", anything else "None"
    Choice,    //!< one item of a fixed list
    Timestamp, //!< date-time picker
    Date,      //!< date picker
    Time,      //!< time picker
    Pattern,   //!< a kept edit-pattern code
};

struct OptionField {
    const char *column;
    const char *control;
    Kind kind;
    QVariant whenNull;  //!< shown for a null value; null means the control keeps its empty start
    QVariant whenEmpty; //!< shown for an empty text; null means shown as it is
    QVariant whenZero;  //!< shown for a stored 0; null means shown as it is
};

const QVariant Keep;
//! Stands for the program folder in the fallbacks below.
const QVariant Folder = u"<program folder>"_s;

//! Every option in the order in which loading fills it.
const QVector<OptionField> &fields()
{
    const QString oracle = QString::fromUtf16(modSQLWriters::dialectOf(modSQLWriters::Format::Oracle).name);
    static const QVector<OptionField> table = {
        {"DataBase Owner", "txtOwner", Kind::Text, Keep, Keep, Keep},
        {"Code DataBase Owner", "cboOwner", Kind::Owner, Keep, Keep, Keep},
        {"Target DataBase", "cboDatabase", Kind::Choice, oracle, oracle, Keep},
        {"Default Start Timestamp", "dtpDefTStamp", Kind::Timestamp, QDateTime(QDate(2000, 1, 1), QTime(1, 1, 1)), Keep,
         Keep},
        {"Default Start Date", "dtpDefDate", Kind::Date, QDate(2000, 1, 1), Keep, Keep},
        {"Default Start Time", "dtpDefTime", Kind::Time, QTime(1, 1, 1), Keep, Keep},
        {"Fill Character", "txtFillText", Kind::Text, u""_s, Keep, Keep},
        {"Fill Digit", "txtFillNumeric", Kind::Number, u"9"_s, Keep, Keep},
        {"Start Range", "txtStartRange", Kind::Number, u"1"_s, Keep, u"1"_s},
        {"End Range", "txtEndRange", Kind::Number, u"10"_s, Keep, Keep},
        {"Commit Point", "txtCommit", Kind::Commit, u"1000"_s, Keep, Keep},
        {"Decimal Point Character", "cboDecimalPoint", Kind::Choice, u"."_s, u"."_s, Keep},
        {"Value Too Large String", "txtGeneratedTextLarge", Kind::Text, u"*"_s, Keep, Keep},
        {"Value Too Large Number", "txtGeneratedNumLarge", Kind::Number, u"1"_s, Keep, Keep},
        {"Dir Input Text Files", "txtInputTextFiles", Kind::Folder, Keep, Folder, Keep},
        {"SQL Header File", "txtSQLHeaderFile", Kind::Text, Keep, Keep, Keep},
        {"Dir Output Text Files", "txtOutputTextFiles", Kind::Folder, Folder, Folder, Keep},
        {"Dir Input Excel Files", "txtInExcel", Kind::Folder, Keep, Folder, Keep},
        {"Dir Output Excel Files", "txtOutExcel", Kind::Folder, Folder, Folder, Keep},
        {"Dir Report", "txtReportFiles", Kind::Folder, Keep, Folder, Keep},
        {"Dir Jet MDB", "txtJet", Kind::Folder, Keep, Folder, Keep},
        {"Dir SQL", "txtGenSQL", Kind::Folder, Folder, Folder, Keep},
        {"Dir COOLGen Models", "txtCOOLGen", Kind::Folder, Folder, Folder, Keep},
        {"Editor Exe", "txtEditor", Kind::Text, u"Notepad"_s, u"Notepad"_s, Keep},
        {"Flag Open SQL File With Editor", "chkOpenSQLFile", Kind::Flag, false, Keep, Keep},
        {"Flag C Input File Textfile In Quotes", "chkITFCharacter", Kind::Flag, false, Keep, Keep},
        {"flag DB Auto Connect", "chkAutoConnect", Kind::Flag, false, Keep, Keep},
        {"Flag I Input File Textfile In Quotes", "chkITFInteger", Kind::Flag, false, Keep, Keep},
        {"Flag B Input File Textfile In Quotes", "chkITFBoolean", Kind::Flag, false, Keep, Keep},
        {"Flag D Input File Textfile In Quotes", "chkITFDate", Kind::Flag, false, Keep, Keep},
        {"Flag T Input File Textfile In Quotes", "ChkITFTime", Kind::Flag, false, Keep, Keep},
        {"Flag S Input File Textfile In Quotes", "chkITFtimestamp", Kind::Flag, false, Keep, Keep},
        {"Input File Delimiter", "txtITFDelimiter", Kind::Text, Keep, u","_s, Keep},
        {"YY Year 2000 Conversion", "txtYrConversion", Kind::Number, u"69"_s, Keep, u"69"_s},
        {"Char C Output Textfile In Quotes", "txtOTFFieldChar", Kind::Text, Keep, Keep, Keep},
        {"Char I Output Textfile In Quotes", "txtOTFFieldInt", Kind::Text, Keep, Keep, Keep},
        {"Char B Output Textfile In Quotes", "txtOTFFieldBoolean", Kind::Text, Keep, Keep, Keep},
        {"Char D Output Textfile In Quotes", "txtOTFFieldDate", Kind::Text, Keep, Keep, Keep},
        {"Char T Output Textfile In Quotes", "txtOTFFieldTime", Kind::Text, Keep, Keep, Keep},
        {"Char S Output Textfile In Quotes", "txtOTFFieldTstamp", Kind::Text, Keep, Keep, Keep},
        {"Output File Delimiter", "txtOTFDelimiter", Kind::Text, Keep, u","_s, Keep},
        {"Code C Output Textfile In Quotes", "cboOTFChar", Kind::Quoting, u"None"_s, Keep, Keep},
        {"Code I Output Textfile In Quotes", "cboOTFInteger", Kind::Quoting, u"None"_s, Keep, Keep},
        {"Code B Output Textfile In Quotes", "cboOTFBoolean", Kind::Quoting, u"None"_s, Keep, Keep},
        {"Code D Output Textfile In Quotes", "cboOTFDate", Kind::Quoting, u"None"_s, Keep, Keep},
        {"Code T Output Textfile In Quotes", "cboOTFTime", Kind::Quoting, u"None"_s, Keep, Keep},
        {"Code S Output Textfile In Quotes", "cboOTFTstamp", Kind::Quoting, u"None"_s, Keep, Keep},
        {"Code Input Date Edit Pattern", "ITFDateCode", Kind::Pattern, Keep, Keep, Keep},
        {"Code Input Time Edit Pattern", "ITFTimeCode", Kind::Pattern, Keep, Keep, Keep},
        {"Code Input Timestamp Edit Pattern", "ITFTstampCode", Kind::Pattern, Keep, Keep, Keep},
        {"Code Output Date Edit Pattern", "OTFDateCode", Kind::Pattern, Keep, Keep, Keep},
        {"Code Output Time Edit Pattern", "OTFTimeCode", Kind::Pattern, Keep, Keep, Keep},
        {"Code Output Timestamp Edit Pattern", "OTFTstampCode", Kind::Pattern, Keep, Keep, Keep},
    };
    return table;
}

QString numberText(double number)
{
    return QString::number(number, 'g', 15);
}

//! A whole number the way the engine rounds a double into a Long column: to the nearest, halves
//! to even. Numbers beyond the column's range cannot be stored and are refused by the store.
qint64 wholeNumber(const QString &text)
{
    return static_cast<qint64>(std::nearbyint(fLeadingNumber(text)));
}

QVariant shown(const OptionField &field, const QVariant &stored, const QString &programFolder)
{
    const auto fallback = [&](const QVariant &value) -> QVariant {
        return value == Folder ? QVariant(programFolder) : value;
    };
    if (stored.isNull()) {
        if (field.whenNull.isNull()) {
            // The control keeps its empty start.
            switch (field.kind) {
            case Kind::Flag:
                return false;
            default:
                return QString();
            }
        }
        return fallback(field.whenNull);
    }
    const QString text = stored.toString();
    if (!field.whenEmpty.isNull() && text.isEmpty()) {
        return fallback(field.whenEmpty);
    }
    switch (field.kind) {
    case Kind::Number: {
        const double number = fLeadingNumber(text);
        if (!field.whenZero.isNull() && number == 0) {
            return field.whenZero;
        }
        // A text that is more than its number is shown as it is stored, not as the number read from it.
        return stored.typeId() == QMetaType::QString ? text : numberText(number);
    }
    case Kind::Owner:
        if (text == u"N"_s) {
            return u"No"_s;
        }
        if (text == u"O"_s) {
            return u"Override"_s;
        }
        if (text == u"Y"_s) {
            return u"Yes"_s;
        }
        return QString();
    case Kind::Quoting:
        return text == u"Q"_s ? u"Quotes"_s : u"None"_s;
    case Kind::Choice:
        // A value that is no item of the list is shown as it is, with no item chosen.
        return text;
    case Kind::Flag:
        return stored.toBool();
    case Kind::Timestamp: {
        const QDateTime value = stored.toDateTime();
        return value.isValid() ? value : field.whenNull;
    }
    case Kind::Date: {
        const QDate value = stored.toDate();
        return value.isValid() ? value : field.whenNull;
    }
    case Kind::Time: {
        const QTime value = stored.typeId() == QMetaType::QTime ? stored.toTime() : stored.toDateTime().time();
        return value.isValid() ? value : field.whenNull;
    }
    case Kind::Text:
    case Kind::Commit:
    case Kind::Folder:
    case Kind::Pattern:
        break;
    }
    return text;
}

//! What the column takes from the control; a null value leaves the column as it is.
QVariant storedValue(const OptionField &field, const QVariant &value)
{
    const QString text = value.toString();
    switch (field.kind) {
    case Kind::Number:
    case Kind::Commit: {
        const qint64 number = wholeNumber(text);
        if (number > std::numeric_limits<qint32>::max() || number < std::numeric_limits<qint32>::min()) {
            throw Error(ErrorNumber::Overflow, u"Overflow"_s, QLatin1String(field.column));
        }
        return number;
    }
    case Kind::Folder:
        // An empty folder stays empty: one separator alone would name the root.
        if (text.isEmpty() || text.endsWith(u'/') || text.endsWith(u'\\')) {
            return text;
        }
        return QString(text + u'/');
    case Kind::Flag:
        return value.toBool();
    case Kind::Owner:
        if (text == u"No"_s) {
            return u"N"_s;
        }
        if (text == u"Override"_s) {
            return u"O"_s;
        }
        if (text == u"Yes"_s) {
            return u"Y"_s;
        }
        return {};
    case Kind::Quoting:
        return text == u"Quotes"_s ? u"Q"_s : u"N"_s;
    case Kind::Timestamp:
        return value.toDateTime();
    case Kind::Date:
        return QDateTime(value.toDate(), QTime(0, 0));
    case Kind::Time:
        // A time alone is a date-time on the engine's day zero.
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    case Kind::Choice:
        // No item chosen: the list shows a stored value that is none of its items.
        return text.isEmpty() ? QVariant() : QVariant(text);
    case Kind::Text:
    case Kind::Pattern:
        break;
    }
    return text;
}

bool isPicker(Kind kind)
{
    return kind == Kind::Timestamp || kind == Kind::Date || kind == Kind::Time;
}

int rounded(const OptionValues &values, const char *control)
{
    const double number = std::nearbyint(fLeadingNumber(values.value(QLatin1String(control)).toString()));
    return static_cast<int>(
        std::clamp(number, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

QString textOf(const OptionValues &values, const char *control)
{
    return values.value(QLatin1String(control)).toString();
}

bool allDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

double fLeadingNumber(const QString &text)
{
    QString compact = text;
    compact.remove(u' ');
    compact.remove(u'\t');
    qsizetype end = 0;
    if (end < compact.size() && (compact[end] == u'-' || compact[end] == u'+')) {
        ++end;
    }
    bool digits = false;
    while (end < compact.size() && compact[end].isDigit()) {
        ++end;
        digits = true;
    }
    if (end < compact.size() && compact[end] == u'.') {
        ++end;
        while (end < compact.size() && compact[end].isDigit()) {
            ++end;
            digits = true;
        }
    }
    if (!digits) {
        return 0;
    }
    return compact.left(end).toDouble();
}

OptionValues LoadOptionValues()
{
    db::Recordset rs;
    {
        RepositoryScope repository;
        rs = repository.db().openRecordset(u"select * from [Options]"_s);
    }
    const QString programFolder = ProgramFolder();
    OptionValues values;
    for (const OptionField &field : fields()) {
        const QVariant stored = rs.isEmpty() ? QVariant() : rs.value(QLatin1String(field.column));
        values.insert(QLatin1String(field.control), shown(field, stored, programFolder));
    }
    return values;
}

StoredOptions ReadStoredOptions()
{
    db::Recordset rs;
    {
        RepositoryScope repository;
        rs = repository.db().openRecordset(u"select * from [Options]"_s);
    }
    StoredOptions options;
    if (rs.isEmpty()) {
        return options;
    }
    options.targetDatabase = rs.text(u"Target DataBase"_s);
    options.databaseOwner = rs.text(u"DataBase Owner"_s);
    options.codeDatabaseOwner = rs.text(u"Code DataBase Owner"_s).left(1);
    options.dirSql = rs.text(u"Dir SQL"_s);
    options.dirOutputTextFiles = rs.text(u"Dir Output Text Files"_s);
    options.dirReport = rs.text(u"Dir Report"_s);
    options.dirJetMdb = rs.text(u"Dir Jet MDB"_s);
    options.outputFileDelimiter = rs.text(u"Output File Delimiter"_s);
    options.dirInputTextFiles = rs.text(u"Dir Input Text Files"_s);
    options.dirInputExcelFiles = rs.text(u"Dir Input Excel Files"_s);
    options.stored = true;
    options.defaultStartDate = rs.value(u"Default Start Date"_s).toDateTime();
    options.defaultStartTime = rs.value(u"Default Start Time"_s).toDateTime();
    options.defaultStartTimestamp = rs.value(u"Default Start Timestamp"_s).toDateTime();
    options.fillCharacter = rs.text(u"Fill Character"_s);
    options.fillDigit = rs.text(u"Fill Digit"_s);
    options.commitPoint = static_cast<long>(rs.number(u"Commit Point"_s));
    options.decimalPointCharacter = rs.text(u"Decimal Point Character"_s);
    options.valueTooLargeString = rs.text(u"Value Too Large String"_s);
    options.valueTooLargeNumber = static_cast<long>(rs.number(u"Value Too Large Number"_s));
    options.dirCoolGenModels = rs.text(u"Dir COOLGen Models"_s);
    options.editorExe = rs.text(u"Editor Exe"_s);
    options.sqlHeaderFile = rs.text(u"SQL Header File"_s);
    options.openSqlFileWithEditor = rs.flag(u"Flag Open SQL File With Editor"_s);
    options.inputFileDelimiter = rs.text(u"Input File Delimiter"_s);
    options.yy2000Conversion = static_cast<int>(rs.number(u"YY Year 2000 Conversion"_s));
    options.inputDatePattern = rs.text(u"Code Input Date Edit Pattern"_s);
    options.inputTimePattern = rs.text(u"Code Input Time Edit Pattern"_s);
    options.inputTimestampPattern = rs.text(u"Code Input Timestamp Edit Pattern"_s);
    options.outputDatePattern = rs.text(u"Code Output Date Edit Pattern"_s);
    options.outputTimePattern = rs.text(u"Code Output Time Edit Pattern"_s);
    options.outputTimestampPattern = rs.text(u"Code Output Timestamp Edit Pattern"_s);
    options.startRange = static_cast<long>(rs.number(u"Start Range"_s));
    options.endRange = static_cast<long>(rs.number(u"End Range"_s));
    // A repository whose upgrade has not run yet has no such column; the other readers go on.
    options.dbAutoConnect = rs.hasField(u"flag DB Auto Connect"_s) && rs.flag(u"flag DB Auto Connect"_s);
    for (int k = 0; k < modGenerateData::ValueKindCount; ++k) {
        const QChar kind = modGenerateData::kindLetter(modGenerateData::ValueKind(k));
        options.quotingByKind.insert(kind, {rs.flag(u"Flag "_s + kind + u" Input File Textfile In Quotes"_s),
                                            rs.text(u"Code "_s + kind + u" Output Textfile In Quotes"_s),
                                            rs.text(u"Char "_s + kind + u" Output Textfile In Quotes"_s)});
    }
    return options;
}

std::optional<PageFault> fOPTValidate(int page, const OptionValues &values)
{
    switch (page) {
    case DatabasePage: {
        const QString header = textOf(values, "txtSQLHeaderFile");
        if (!header.isEmpty() && !modSequentialFileServices::fFileExists(header)) {
            return PageFault{u"SQL Header file does not exist"_s, u"txtSQLHeaderFile"_s};
        }
        break;
    }
    case DefaultsPage: {
        const int start = rounded(values, "txtStartRange");
        const int end = rounded(values, "txtEndRange");
        // An end of 0 means that the range has no end.
        if (start > end && end != 0) {
            return PageFault{u"Start range must be less than or equal to end range"_s, u"txtStartRange"_s};
        }
        if (start <= 0) {
            return PageFault{u"Please enter a start range greater than zero"_s, u"txtStartRange"_s};
        }
        if (textOf(values, "txtFillNumeric") == u" "_s) {
            return PageFault{u"Please enter a digit from 0 to 9 in the Numeric Fill Character"_s, u"txtFillNumeric"_s,
                             false};
        }
        break;
    }
    case InputPage: {
        if (textOf(values, "txtITFDelimiter").isEmpty()) {
            return PageFault{u"Please enter a default delimiter"_s, u"txtITFDelimiter"_s};
        }
        const QString pivot = textOf(values, "txtYrConversion");
        if (pivot.isEmpty()) {
            return PageFault{u"Please enter a Year 2000 conversion value"_s, u"txtYrConversion"_s};
        }
        // A two-digit year pivot outside 0 to 99 would turn every two-digit year into one century.
        if (!allDigits(pivot) || pivot.toInt() > 99) {
            return PageFault{u"Please enter a Year 2000 conversion value from 0 to 99"_s, u"txtYrConversion"_s};
        }
        break;
    }
    case OutputPage:
        // Every delimited data file needs its one delimiter character.
        if (textOf(values, "txtOTFDelimiter").isEmpty()) {
            return PageFault{u"Please enter a default delimiter"_s, u"txtOTFDelimiter"_s};
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

void StoreOptionValues(const OptionValues &values)
{
    RepositoryScope repository;
    auto &rdb = repository.db();
    db::Transaction transaction(rdb);
    db::Recordset rs = rdb.openRecordset(u"select * from [Options]"_s);
    const bool existing = !rs.isEmpty();
    const QString storedPoint = existing ? rs.text(u"Decimal Point Character"_s) : QString();
    if (existing) {
        rs.edit();
    } else {
        rs.addNew();
    }
    const QString programFolder = ProgramFolder();
    for (const OptionField &field : fields()) {
        const QString column = QLatin1String(field.column);
        QVariant given = values.value(QLatin1String(field.control));
        if (!values.contains(QLatin1String(field.control))) {
            // A box left as it was loaded: a stored value it showed stays exactly as stored; a
            // fallback it showed for a missing value is stored as any typed value is.
            const QVariant stored = existing ? rs.value(column) : QVariant();
            const QVariant asShown = shown(field, stored, programFolder);
            if (!stored.isNull() && asShown.toString() == stored.toString()) {
                continue;
            }
            given = asShown;
        }
        QVariant value = isPicker(field.kind) && given.isNull() ? QVariant() : storedValue(field, given);
        // The run quotes only for "Q": "None" keeps any other stored code, which means the same.
        if (field.kind == Kind::Quoting && given.toString() != u"Quotes"_s && existing) {
            const QString storedCode = rs.text(column);
            if (!storedCode.isEmpty() && storedCode != u"Q"_s) {
                continue;
            }
        }
        if (value.isNull() && (field.kind == Kind::Owner || field.kind == Kind::Choice || isPicker(field.kind))) {
            // No item chosen, or a picker left as loaded: the stored value stays as it is, also
            // where the control could not show it. A picker that showed its fallback stores it.
            if (!isPicker(field.kind) || (existing && !rs.value(column).isNull())) {
                continue;
            }
            value = storedValue(field, field.whenNull);
        }
        rs.setValue(column, value);
    }
    rs.update();
    transaction.commit();
    const QString chosen = textOf(values, "cboDecimalPoint");
    const QString point = chosen.isEmpty() ? storedPoint : chosen;
    gDecimalPoint = point.isEmpty() ? u" "_s : point.left(1);
    gAutoConnect = values.value(u"chkAutoConnect"_s).toBool();
}

} // namespace kestrova::optionsRecord
