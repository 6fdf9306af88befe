#include "generation/RunState.h"

#include "definitions/DefinitionKeys.h"

#include "definitions/DataTypeMaps.h"
#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>

namespace kestrova::modGenerateData
{

using namespace Qt::StringLiterals;

namespace
{

//! Bytes gathered before a write: few system calls, and a buffer that stays in the cache.
constexpr qsizetype OutputBufferBytes = 1 << 18;

using db::idValue;

} // namespace

OutputFile::~OutputFile()
{
    closeQuietly();
}

void OutputFile::open(const QString &path)
{
    closeQuietly();
    m_file.setFileName(path);
    // Saved through a temporary file, whose rename would replace a named pipe or a device at the
    // path, or a file that its owner made read-only even where this process could write it (as
    // root): such a path is refused before anything is written.
    if (const QString refusal = cannotReplaceText(path); !refusal.isEmpty()) {
        throw FileError(ErrorNumber::PathFileAccess, u"Path/File access error"_s, refusal);
    }
    m_hadEarlierFile = QFileInfo::exists(path);
    // The file's own buffer would copy every byte once more: this one gathers whole blocks.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.absoluteDir().exists()) {
            throw FileError(ErrorNumber::PathNotFound, u"Path not found"_s, path + u": "_s + m_file.errorString());
        }
        throw FileError(ErrorNumber::PathFileAccess, u"Path/File access error"_s,
                        path + u": "_s + m_file.errorString());
    }
    m_buffer.clear();
    m_buffer.reserve(OutputBufferBytes + OutputBufferBytes / 4);
}

void OutputFile::append(QStringView text)
{
    // Most output is ASCII: copied byte for byte until the first other character, from where
    // the rest of the text is encoded.
    const qsizetype start = m_buffer.size();
    m_buffer.resize(start + text.size());
    char *out = m_buffer.data() + start;
    const char16_t *in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (in[i] >= 0x80) {
            m_buffer.truncate(start + i);
            m_buffer += text.sliced(i).toUtf8();
            return;
        }
        out[i] = char(in[i]);
    }
}

void OutputFile::print(QStringView line)
{
    append(line);
    m_buffer += '\n';
    if (m_buffer.size() >= OutputBufferBytes) {
        flush();
    }
}

void OutputFile::print(std::initializer_list<QStringView> parts)
{
    for (QStringView part : parts) {
        append(part);
    }
    m_buffer += '\n';
    if (m_buffer.size() >= OutputBufferBytes) {
        flush();
    }
}

void OutputFile::flush()
{
    if (m_buffer.isEmpty() || !m_file.isOpen()) {
        return;
    }
    // A write that stops short (a disk that fills up) is tried again for the rest, so that the
    // failure comes with the system's reason.
    qint64 done = 0;
    while (done < m_buffer.size()) {
        const qint64 written = m_file.write(m_buffer.constData() + done, m_buffer.size() - done);
        if (written <= 0) {
            break;
        }
        done += written;
    }
    const bool complete = done == m_buffer.size();
    // Emptied without giving its memory back, for the next block.
    m_buffer.truncate(0);
    if (!complete) {
        throw FileError(ErrorNumber::DeviceIO, u"Device I/O error"_s,
                        m_file.fileName() + u": "_s + m_file.errorString());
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
        closeQuietly();
        throw;
    }
    if (QString why; !commitRegularSaveFile(m_file, &why)) {
        if (!cannotReplaceText(m_file.fileName()).isEmpty()) {
            throw FileError(ErrorNumber::PathFileAccess, u"Path/File access error"_s, why);
        }
        throw FileError(ErrorNumber::DeviceIO, u"Device I/O error"_s, m_file.fileName() + u": "_s + why);
    }
}

void OutputFile::closeQuietly() noexcept
{
    m_buffer.clear();
    if (m_file.isOpen()) {
        // A cancelled file is removed by its commit.
        m_file.cancelWriting();
        m_file.commit();
    }
}

QString untouchedOutputText(const QString &path, bool hadEarlierFile)
{
    return hadEarlierFile ? path + u" was left as it was"_s : u"nothing was written to "_s + path;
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

ValueKind kindOf(DataType type)
{
    switch (type) {
    case DataType::Character:
        return ValueKind::Character;
    case DataType::Integer:
    case DataType::LongInteger:
    case DataType::Single:
    case DataType::Double:
    case DataType::Currency:
    case DataType::BigInteger:
    case DataType::TinyInteger:
    case DataType::Variant:
        return ValueKind::Number;
    case DataType::Boolean:
        return ValueKind::Boolean;
    case DataType::Date:
        return ValueKind::Date;
    case DataType::Time:
        return ValueKind::Time;
    case DataType::TimeStamp:
        return ValueKind::TimeStamp;
    case DataType::Blob:
    case DataType::Unknown:
        break;
    }
    return ValueKind::None;
}

QChar kindLetter(ValueKind kind)
{
    static constexpr char16_t Letters[] = u"CIBDTS";
    return kind == ValueKind::None ? QChar() : QChar(Letters[int(kind)]);
}

ColumnRule columnRuleOf(const db::Recordset &t, const db::Recordset &c)
{
    ColumnRule rule;
    rule.id = long(t.number(u"Id"_s));
    rule.colId = long(t.number(u"FK COL Id"_s));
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

    rule.identityAlways = c.flag(u"Flag Identity Always"_s);
    rule.serverNumbered = c.flag(u"Flag Server Numbered"_s);
    rule.name = c.text(u"Name"_s);
    rule.dataTypeName = c.text(u"Kestrova Data Type"_s);
    rule.dataType = dataTypeOf(rule.dataTypeName);
    rule.characterMaximumLength = long(c.number(u"Kestrova Character Maximum Length"_s));
    // The digits the column declares, as the rule editor checks a constant against them: a
    // floating column has no scale to round to.
    const QString adoDataType = c.text(u"ADO Data Type"_s);
    rule.numericScale = modDatabaseMaintenance::declaredScale(adoDataType, int(c.number(u"Kestrova Numeric Scale"_s)));
    rule.numericPrecision = modDatabaseMaintenance::declaredPrecision(
        adoDataType, int(c.number(u"Kestrova Numeric Precision"_s)), rule.numericScale);
    rule.wholeNumberRange = modDatabaseMaintenance::declaredWholeNumberRange(adoDataType);
    rule.fixedWidth = modDatabaseMaintenance::declaredFixedWidth(adoDataType);
    // A binary type compares its bytes, whatever collation the server's texts have.
    static const QStringList BinaryTypes{u"adBinary"_s, u"adVarBinary"_s, u"adLongVarBinary"_s};
    if (BinaryTypes.contains(adoDataType)) {
        rule.nativeType = u"varbinary"_s;
    }
    // A year and a set are compared as the values they stand for, whatever the text written.
    if (rule.dataType == DataType::Blob && (adoDataType == u"YEAR"_s || adoDataType == u"SET"_s)) {
        rule.nativeType = adoDataType;
    }
    const definitionKeys::StoredCollation collation =
        definitionKeys::collationFromText(c.text(u"Collation"_s), adoDataType);
    rule.collation = collation.name;
    if (collation.caseInsensitiveType) {
        rule.nativeType = u"citext"_s;
    }
    return rule;
}

std::vector<ColumnRule> loadColumnRules(long tableId, long tableRuleId, ColumnRuleSelection which)
{
    using namespace modKestrova;
    db::Database &repository = repositoryDb();
    const QString selection = which == ColumnRuleSelection::Tracked
                                  ? u" and [Status] = 'T'"_s
                                  : u" and ([Flag Exclude] = 0 or [Flag Exclude] is null)"_s;
    db::Recordset tcrRS = repository.openRecordset(
        u"select * from [TSO Insert Column Rule] where [FK DBS Id] = ? and [FK TAB Id] = ? and [FK TTR Id] = ?"
        " and [FK TSO Id] = ?"_s +
            selection + u" order by [Sort Order] asc"_s,
        {idValue(gDBSId), idValue(tableId), idValue(tableRuleId), idValue(gTSOId)});
    db::Recordset columnRS = repository.openRecordset(
        u"select * from [Column] where [FK DBS Id] = ? and [FK TAB Id] = ?"_s, {idValue(gDBSId), idValue(tableId)});
    std::unordered_map<long, int> columnRows;
    for (int row = 0; row < columnRS.recordCount(); ++row) {
        columnRS.move(row);
        columnRows.emplace(long(columnRS.number(u"Id"_s)), row);
    }

    std::vector<ColumnRule> rules;
    rules.reserve(size_t(tcrRS.recordCount()));
    for (int row = 0; row < tcrRS.recordCount(); ++row) {
        tcrRS.move(row);
        const db::Recordset &t = tcrRS;
        const auto column = columnRows.find(long(t.number(u"FK COL Id"_s)));
        if (column == columnRows.end()) {
            throw noCurrentRecord(u"[Column] "_s + QString::number(long(t.number(u"FK COL Id"_s))) + u" of table "_s +
                                  QString::number(tableId));
        }
        columnRS.move(column->second);
        if (columnRS.flag(u"Flag Generated"_s)) {
            // The server computes it and refuses any value for it.
            continue;
        }
        rules.push_back(columnRuleOf(t, columnRS));
    }
    return rules;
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

} // namespace kestrova::modGenerateData
