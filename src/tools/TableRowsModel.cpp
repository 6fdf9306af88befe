#include "tools/TableRowsModel.h"

#include "shell/LoadValues.h"
#include "shell/modConsistencyCheck.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace kestrova
{

using namespace Qt::StringLiterals;

namespace
{

//! The database's own text of a column's value, in a cast the server reads.
QString asText(const db::Database &database, const db::FieldInfo &field, const QString &quotedColumn)
{
    const QString dbms = database.dbmsName();
    const bool mysqlFamily =
        database.backend() == db::Backend::Odbc &&
        (dbms.contains(u"MySQL"_s, Qt::CaseInsensitive) || dbms.contains(u"MariaDB"_s, Qt::CaseInsensitive));
    if (!mysqlFamily) {
        return u"CAST("_s + quotedColumn + u" AS VARCHAR(1000))"_s;
    }
    // These servers cast to CHAR only, and give a bit's bytes as they are: its number is its text.
    const bool bit = field.daoType == db::DaoType::Boolean;
    return u"CAST("_s + quotedColumn + (bit ? u" + 0"_s : QString()) + u" AS CHAR(1000))"_s;
}

//! The decimals a typed number needs, its exponent counted: -1 when it is no number.
int decimalsOf(const QString &typed)
{
    static const QRegularExpression number(u"^[+-]?(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?$"_s);
    const QRegularExpressionMatch m = number.match(typed);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
        return -1;
    }
    QString digits = m.captured(2);
    while (digits.endsWith(u'0')) {
        digits.chop(1);
    }
    const int exponent = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    return std::max(int(digits.size()) - exponent, 0);
}

[[noreturn]] void refuse(long number, const QString &text, const QString &why)
{
    throw DbError(number, u"The value "_s + text + u' ' + why + u": nothing was changed."_s);
}

//! A date, time or timestamp as typed, checked by the value checks of the program: the date as
//! YYYY-MM-DD, the time as HH:MI:SS with an optional fraction, a time zone only where allowed.
//! fraction receives the digits of the fraction that are not trailing zeros.
bool validMoment(TableRowsModel::Check check, const QString &typed, bool zoned, int *fraction)
{
    using Check = TableRowsModel::Check;
    static const QRegularExpression moment(
        u"^(\\d{4}-\\d{2}-\\d{2})?(?:(?:^|[ T])(\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,9}))?)?"
        u"(\\s*(?:Z|[+-]\\d{2}(?::?\\d{2}){0,2}))?$"_s);
    const QRegularExpressionMatch m = moment.match(typed);
    if (!m.hasMatch() || (!zoned && !m.captured(4).isEmpty())) {
        return false;
    }
    QString date = m.captured(1);
    QString time = m.captured(2);
    QString digits = m.captured(3);
    while (digits.endsWith(u'0')) {
        digits.chop(1);
    }
    *fraction = int(digits.size());
    switch (check) {
    case Check::Date:
        return !date.isEmpty() && time.isEmpty() && modConsistencyCheck::fValidDate(date, false);
    case Check::Time:
        return date.isEmpty() && !time.isEmpty() && modConsistencyCheck::fValidTime(time, false);
    case Check::DateTime:
    case Check::Timestamp: {
        if (date.isEmpty()) {
            return false;
        }
        // The check takes a timestamp of six fraction digits; fewer mean the same value, and more
        // are judged against the column's scale on their own.
        QString stamp =
            date + u' ' + (time.isEmpty() ? u"00:00:00"_s : time) + u'.' + QString(digits + u"000000"_s).left(6);
        return modConsistencyCheck::fValidTimestamp(stamp, false);
    }
    default:
        return true;
    }
}

//! Bytes typed as a cell shows them: \\x and two hex digits for each byte.
QByteArray typedBytes(const QString &text, const QString &column)
{
    static const QRegularExpression hex(u"^\\\\x((?:[0-9A-Fa-f]{2})*)$"_s);
    const QRegularExpressionMatch m = hex.match(text);
    if (!m.hasMatch()) {
        refuse(ErrorNumber::TypeMismatch, text,
               u"is no bytes for column "_s + column +
                   u", which takes \\x and two hex digits (0-9, a-f) for each byte"_s);
    }
    // Not null: no digits are no bytes, which a column keeps apart from null.
    QByteArray bytes = QByteArray::fromHex(m.captured(1).toLatin1());
    return bytes.isNull() ? QByteArray("") : bytes;
}

QString momentKind(TableRowsModel::Check check)
{
    using Check = TableRowsModel::Check;
    switch (check) {
    case Check::Date:
        return u"is not a valid date (YYYY-MM-DD)"_s;
    case Check::Time:
        return u"is not a valid time (HH:MI:SS)"_s;
    default:
        return u"is not a valid date and time (YYYY-MM-DD HH:MI:SS)"_s;
    }
}

//! The cents of the server's currency, which it rounds a money amount to, for each money column.
//! A server that cannot say leaves the amount to be judged by the server alone.
void learnMoneyScale(db::Database &database, QVector<db::ColumnKind> &kinds)
{
    const auto money = [](const db::ColumnKind &kind) { return kind.check == TableRowsModel::Check::Money; };
    if (std::none_of(kinds.cbegin(), kinds.cend(), money)) {
        return;
    }
    int scale = -1;
    try {
        const QVariant cents = database.scalar(u"SELECT scale(CAST(CAST(0 AS money) AS numeric))"_s);
        scale = cents.isNull() ? -1 : cents.toInt();
    } catch (const Error &) {
        scale = -1;
    }
    for (db::ColumnKind &kind : kinds) {
        if (money(kind)) {
            kind.scale = scale;
        }
    }
}

//! The decimals of an amount as typed: the digits after its last point, trailing zeros not counted.
int amountDecimals(const QString &typed)
{
    const qsizetype point = typed.lastIndexOf(u'.');
    if (point < 0) {
        return 0;
    }
    qsizetype end = point + 1;
    while (end < typed.size() && typed.at(end).isDigit()) {
        ++end;
    }
    QString digits = typed.mid(point + 1, end - point - 1);
    while (digits.endsWith(u'0')) {
        digits.chop(1);
    }
    return int(digits.size());
}

//! The whole numbers an embedded file's column keeps by its type; none for a type of 64 bits.
std::optional<std::pair<qlonglong, qlonglong>> wholeRange(db::DaoType type)
{
    switch (type) {
    case db::DaoType::Byte:
        return std::pair<qlonglong, qlonglong>{0, 255};
    case db::DaoType::Integer:
        return std::pair<qlonglong, qlonglong>{std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    case db::DaoType::Long:
        return std::pair<qlonglong, qlonglong>{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    default:
        return std::nullopt;
    }
}

} // namespace

TableRowsModel::TableRowsModel(QObject *parent) : QAbstractTableModel(parent) {}

void TableRowsModel::open(db::Database &database, const QString &owner, const QString &name)
{
    const QString qualified = owner.isEmpty() ? database.quoteIdentifier(name)
                                              : database.quoteIdentifier(owner) + u'.' + database.quoteIdentifier(name);
    const QVector<db::FieldInfo> fields = database.columns(owner, name);
    if (fields.isEmpty()) {
        throw DbError(ErrorNumber::TableNotFound, u"The table '"_s + name + u"' cannot be found."_s);
    }
    QStringList quoted;
    QVector<db::ColumnKind> kinds;
    QStringList selected;
    for (const auto &field : fields) {
        quoted << database.quoteIdentifier(field.name);
        kinds << db::ColumnKind::of(field, database.backend());
        selected << (kinds.last().form == CellForm::Text ? asText(database, field, quoted.last()) : quoted.last());
    }
    QVector<int> keys;
    QVector<int> keyTexts;
    QStringList order;
    for (const QString &key : database.primaryKey(owner, name)) {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i).name.compare(key, Qt::CaseInsensitive) == 0) {
                keys << i;
                // Named with its table: a bare name would name the column's text in the list,
                // and the rows would be ordered by that text.
                order << qualified + u'.' + quoted.at(i);
                if (fields.at(i).daoType == db::DaoType::Unknown) {
                    // A type the driver may hand back changed: its text names the row. Named apart,
                    // so that the key's own name still names one column of the list.
                    keyTexts << int(selected.size());
                    selected << asText(database, fields.at(i), quoted.at(i)) + u" AS key_text_"_s +
                                    QString::number(keyTexts.size());
                } else {
                    keyTexts << -1;
                }
            }
        }
    }
    learnMoneyScale(database, kinds);
    const int count = database.scalar(u"SELECT COUNT(*) FROM "_s + qualified).toInt();

    beginResetModel();
    m_database = &database;
    m_qualified = qualified;
    m_fields = fields;
    m_quotedColumns = quoted;
    m_kinds = kinds;
    m_keyColumns = keys;
    m_keyTexts = keyTexts;
    m_selectSql = u"SELECT "_s + selected.join(u", "_s) + u" FROM "_s + qualified;
    if (!order.isEmpty()) {
        m_selectSql += u" ORDER BY "_s + order.join(u", "_s);
    }
    m_count = count;
    m_pages.clear();
    m_recent.clear();
    m_newRow = QVector<QVariant>(fields.size());
    endResetModel();
}

void TableRowsModel::clear()
{
    beginResetModel();
    m_database = nullptr;
    m_qualified.clear();
    m_fields.clear();
    m_quotedColumns.clear();
    m_kinds.clear();
    m_keyColumns.clear();
    m_keyTexts.clear();
    m_count = 0;
    m_pages.clear();
    m_recent.clear();
    m_newRow.clear();
    endResetModel();
}

void TableRowsModel::setEditing(bool update, bool addNew, bool remove)
{
    if (update == m_update && addNew == m_addNew && remove == m_delete) {
        return;
    }
    beginResetModel();
    m_update = update;
    m_addNew = addNew;
    m_delete = remove;
    endResetModel();
}

const QVector<QVariant> &TableRowsModel::rowAt(int row) const
{
    static const QVector<QVariant> none;
    const int page = row / PageSize;
    auto found = m_pages.find(page);
    if (found == m_pages.end()) {
        QVector<QVector<QVariant>> rows;
        try {
            db::Recordset read = m_database->openRecordset(m_selectSql + u" LIMIT "_s + QString::number(PageSize) +
                                                           u" OFFSET "_s + QString::number(qint64(page) * PageSize));
            for (; !read.eof(); read.moveNext()) {
                QVector<QVariant> values(read.fieldCount());
                for (int i = 0; i < read.fieldCount(); ++i) {
                    values[i] = read.value(i);
                }
                rows.append(values);
            }
        } catch (const Error &) {
            // A page that cannot be read shows empty; the next look reads it again.
            return none;
        }
        if (m_pages.size() >= PagesKept && !m_recent.isEmpty()) {
            m_pages.remove(m_recent.takeFirst());
        }
        found = m_pages.insert(page, rows);
    } else {
        m_recent.removeOne(page);
    }
    m_recent.append(page);
    const int inPage = row % PageSize;
    return inPage < found->size() ? found->at(inPage) : none;
}

QVariant TableRowsModel::value(int row, int column) const
{
    if (row < 0 || row >= m_count || column < 0 || column >= m_fields.size()) {
        return {};
    }
    return rowAt(row).value(column);
}

QVariantList TableRowsModel::keyValues(int row) const
{
    QVariantList keys;
    if (row < 0 || row >= m_count) {
        return keys;
    }
    const QVector<QVariant> &values = rowAt(row);
    for (int i = 0; i < m_keyColumns.size(); ++i) {
        keys << values.value(m_keyTexts.at(i) >= 0 ? m_keyTexts.at(i) : m_keyColumns.at(i));
    }
    return keys;
}

QString TableRowsModel::keyCondition() const
{
    QStringList where;
    for (int i = 0; i < m_keyColumns.size(); ++i) {
        const int field = m_keyColumns.at(i);
        const QString &column = m_quotedColumns.at(field);
        // A double is matched by its value: a text of it could be rounded and name a neighbour too.
        const bool byText = m_keyTexts.at(i) >= 0 || m_kinds.at(field).form == CellForm::Text;
        where << (byText ? asText(*m_database, m_fields.at(field), column) : column) + u" = ?"_s;
    }
    return where.join(u" AND "_s);
}

void TableRowsModel::changeOneRow(int row, const QString &sql, QVariantList values)
{
    const QVariantList keys = keyValues(row);
    if (keys.size() != m_keyColumns.size() ||
        std::any_of(keys.cbegin(), keys.cend(), [](const QVariant &v) { return v.isNull(); })) {
        throw DbError(ErrorNumber::RecordDeleted,
                      u"The row cannot be found by its key, which is empty: nothing was changed."_s);
    }
    values << keys;
    db::Transaction transaction(*m_database);
    const qint64 changed = m_database->execute(sql + u" WHERE "_s + keyCondition(), values);
    if (changed == 0) {
        throw DbError(ErrorNumber::RecordDeleted,
                      u"The row is no longer in the table as it was read: nothing was changed."_s);
    }
    if (changed != 1) {
        throw DbError(ErrorNumber::Generic,
                      u"The key of the row matches "_s + QString::number(changed) +
                          u" rows of the table, so it cannot name the one row: nothing was changed."_s);
    }
    transaction.commit();
}

void TableRowsModel::reread()
{
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    m_count = m_database->scalar(u"SELECT COUNT(*) FROM "_s + m_qualified).toInt();
    endResetModel();
}

bool TableRowsModel::submitNewRow()
{
    if (!canAdd() || std::all_of(m_newRow.cbegin(), m_newRow.cend(), [](const QVariant &v) { return v.isNull(); })) {
        return false;
    }
    QStringList columns;
    QStringList markers;
    QVariantList values;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_newRow.at(i).isNull()) {
            columns << m_quotedColumns.at(i);
            markers << u"?"_s;
            values << m_newRow.at(i);
        }
    }
    m_database->execute(u"INSERT INTO "_s + m_qualified + u" ("_s + columns.join(u", "_s) + u") VALUES ("_s +
                            markers.join(u", "_s) + u')',
                        values);
    m_newRow = QVector<QVariant>(m_fields.size());
    reread();
    return true;
}

bool TableRowsModel::hasNewRowValues() const
{
    return std::any_of(m_newRow.cbegin(), m_newRow.cend(), [](const QVariant &v) { return !v.isNull(); });
}

void TableRowsModel::clearNewRow()
{
    m_newRow = QVector<QVariant>(m_fields.size());
    if (canAdd()) {
        emit dataChanged(index(m_count, 0), index(m_count, columnCount() - 1));
    }
}

void TableRowsModel::deleteRow(int row)
{
    if (!canDelete() || row < 0 || row >= m_count) {
        return;
    }
    changeOneRow(row, u"DELETE FROM "_s + m_qualified, {});
    reread();
}

int TableRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count + (canAdd() ? 1 : 0);
}

int TableRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TableRowsModel::shownText(int column, const QVariant &value) const
{
    if (column < 0 || column >= m_kinds.size()) {
        return value.isNull() ? QVariant() : QVariant(value.toString());
    }
    return m_kinds.at(column).text(value);
}

QVariant TableRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    // Shown and edited as the same text, so an editor left as it opened hands that text back.
    return shownText(index.column(),
                     isNewRowLine(index.row()) ? m_newRow.value(index.column()) : value(index.row(), index.column()));
}

QVariant TableRowsModel::toStored(int column, const QVariant &typed) const
{
    const db::FieldInfo &field = m_fields.at(column);
    const db::ColumnKind &kind = m_kinds.at(column);
    // Text is stored exactly as typed; only a number, a date or a time loses the blanks around it
    // before it is checked. An emptied cell stands for null, as the grid shows null.
    const QString exact = typed.toString();
    const QString text = kind.check == Check::None ? exact : exact.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    const auto tooManyDecimals = [&text](int scale) {
        refuse(ErrorNumber::Overflow, text,
               u"has more decimals than the column keeps ("_s + QString::number(scale) + u')');
    };
    // An embedded file keeps such a number in a double: what the table loader would not store,
    // the grid does not either, refused in the loader's words.
    const bool embeddedDecimal = m_database->backend() == db::Backend::EmbeddedFile &&
                                 (field.daoType == db::DaoType::Currency || field.daoType == db::DaoType::Numeric ||
                                  field.daoType == db::DaoType::Decimal);
    if (embeddedDecimal) {
        const loadValues::DecimalFieldValue number = loadValues::fDecimalFieldValue(text, field, u"."_s);
        if (!number.refusal.isEmpty()) {
            refuse(ErrorNumber::Overflow, text, number.refusal);
        }
        if (!number.value.isValid()) {
            refuse(ErrorNumber::TypeMismatch, text, u"is not a number"_s);
        }
        return number.value;
    }
    if (kind.form == CellForm::Binary) {
        return typedBytes(text.trimmed(), field.name);
    }
    switch (kind.check) {
    case Check::None: {
        // The embedded engine would keep a longer text whole, where its own type keeps no more.
        const bool sized = field.daoType == db::DaoType::Text || field.daoType == db::DaoType::Char;
        if (m_database->backend() == db::Backend::EmbeddedFile && sized && field.size > 0 && text.size() > field.size) {
            refuse(ErrorNumber::Overflow, text.left(40) + (text.size() > 40 ? u"..."_s : QString()),
                   u"is longer than the column keeps ("_s + QString::number(field.size) + u" characters)"_s);
        }
        return text;
    }
    case Check::Guid: {
        static const QRegularExpression guid(
            u"^(\\{)?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}(?(1)\\})$"_s);
        if (!guid.match(text).hasMatch()) {
            refuse(ErrorNumber::TypeMismatch, text, u"is not a valid GUID ({XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX})"_s);
        }
        return text;
    }
    case Check::Money:
        // The server reads the amount in its currency's own form and says what it cannot read;
        // the cents it would round away are refused here.
        if (kind.scale >= 0 && amountDecimals(text) > kind.scale) {
            tooManyDecimals(kind.scale);
        }
        return text;
    case Check::WholeNumber: {
        // A fraction would be rounded or refused in the engine's own words, and a text kept as
        // text by the embedded engine.
        const int decimals = decimalsOf(text);
        if (decimals < 0) {
            refuse(ErrorNumber::TypeMismatch, text, u"is not a number"_s);
        }
        if (decimals > 0) {
            tooManyDecimals(0);
        }
        static const QRegularExpression plain(u"^([+-]?\\d+)(?:\\.0*)?$"_s);
        const QRegularExpressionMatch m = plain.match(text);
        bool ok = m.hasMatch();
        const qlonglong whole = ok ? m.captured(1).toLongLong(&ok) : 0;
        // The embedded engine keeps any whole number of 64 bits, where the column's type keeps fewer.
        const auto range =
            m_database->backend() == db::Backend::EmbeddedFile ? wholeRange(field.daoType) : std::nullopt;
        if (!ok || (range && (whole < range->first || whole > range->second))) {
            refuse(ErrorNumber::Overflow, text, u"does not fit the column"_s);
        }
        return whole;
    }
    case Check::Real: {
        bool ok = false;
        const double number = QLocale::c().toDouble(text, &ok);
        if (!ok) {
            refuse(ErrorNumber::TypeMismatch, text, u"is not a number"_s);
        }
        return number;
    }
    case Check::Number:
    case Check::Decimal: {
        const int decimals = decimalsOf(text);
        if (decimals < 0) {
            refuse(ErrorNumber::TypeMismatch, text, u"is not a number"_s);
        }
        // The server would round a fraction longer than the column keeps; the user is told instead.
        if (kind.check == Check::Decimal && kind.scaleDeclared && decimals > kind.scale) {
            tooManyDecimals(kind.scale);
        }
        // The database converts the text itself, so what the user typed is what it stores.
        return text;
    }
    case Check::Flag:
        if (text != u"0"_s && text != u"1"_s) {
            refuse(ErrorNumber::TypeMismatch, text, u"is neither 0 nor 1"_s);
        }
        return text.toLongLong();
    case Check::Date:
    case Check::DateTime:
    case Check::Time:
    case Check::Timestamp: {
        int fraction = 0;
        if (!validMoment(kind.check, text, kind.zoned, &fraction)) {
            refuse(ErrorNumber::TypeMismatch, text, momentKind(kind.check));
        }
        // The server would round a fraction longer than the column keeps.
        if (field.scale > 0 && fraction > field.scale) {
            tooManyDecimals(field.scale);
        }
        return text;
    }
    }
    return text;
}

bool TableRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    // A cell opened and left as it was sends nothing, and is not judged either: its text is the
    // database's own.
    if (!isNewRowLine(index.row())) {
        const QVariant before = shownText(index.column(), this->value(index.row(), index.column()));
        if (before.isNull() ? value.toString().isEmpty() : value.toString() == before.toString()) {
            return true;
        }
    }
    try {
        const QVariant stored = toStored(index.column(), value);
        if (isNewRowLine(index.row())) {
            m_newRow[index.column()] = stored;
            emit dataChanged(index, index);
            return true;
        }
        changeOneRow(index.row(),
                     u"UPDATE "_s + m_qualified + u" SET "_s + m_quotedColumns.at(index.column()) + u" = ?"_s,
                     {stored});
    } catch (const Error &e) {
        emit writeFailed(e.number(), e.description(), e.fileReason());
        return false;
    }
    m_pages.remove(index.row() / PageSize);
    m_recent.removeOne(index.row() / PageSize);
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

Qt::ItemFlags TableRowsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && (isNewRowLine(index.row()) || canUpdate())) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

QVariant TableRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return section < m_fields.size() ? QVariant(m_fields.at(section).name) : QVariant();
    }
    return isNewRowLine(section) ? QVariant(u"*"_s) : QVariant(section + 1);
}

} // namespace kestrova
