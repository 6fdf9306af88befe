#include "tools/TableRowsModel.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace kestrova
{

using namespace Qt::StringLiterals;

namespace
{

//! A driver hands dates, times and decimals back rounded (to the millisecond, to a double), and
//! an editor would round them again, so these are read, shown, edited and compared as the
//! database's own text of them. A double keeps its value, shown in the fewest digits that give it back.
TableRowsModel::CellForm cellForm(db::DaoType type)
{
    using db::DaoType;
    switch (type) {
    case DaoType::Date:
    case DaoType::Time:
    case DaoType::TimeStamp:
    case DaoType::Currency:
    case DaoType::Single:
    case DaoType::Numeric:
    case DaoType::Decimal:
        return TableRowsModel::CellForm::Text;
    case DaoType::Double:
    case DaoType::Float:
        return TableRowsModel::CellForm::Real;
    default:
        return TableRowsModel::CellForm::AsRead;
    }
}

QString asText(const QString &quotedColumn)
{
    return u"CAST("_s + quotedColumn + u" AS VARCHAR(1000))"_s;
}

QString realText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

//! The digits of a typed decimal or time beyond its point that are not trailing zeros.
int fractionDigits(const QString &typed)
{
    static const QRegularExpression fraction(u"[.,](\\d+)\\s*$"_s);
    const QRegularExpressionMatch m = fraction.match(typed);
    if (!m.hasMatch()) {
        return 0;
    }
    QString digits = m.captured(1);
    while (digits.endsWith(u'0')) {
        digits.chop(1);
    }
    return int(digits.size());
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
    QVector<CellForm> forms;
    QStringList selected;
    for (const auto &field : fields) {
        quoted << database.quoteIdentifier(field.name);
        forms << cellForm(field.daoType);
        selected << (forms.last() == CellForm::Text ? asText(quoted.last()) : quoted.last());
    }
    QVector<int> keys;
    QVector<int> keyTexts;
    QStringList order;
    for (const QString &key : database.primaryKey(owner, name)) {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i).name.compare(key, Qt::CaseInsensitive) == 0) {
                keys << i;
                order << quoted.at(i);
                if (fields.at(i).daoType == db::DaoType::Unknown) {
                    // A type the driver may hand back changed: its text names the row. Named apart,
                    // so that the key's own name still names one column of the list.
                    keyTexts << int(selected.size());
                    selected << asText(quoted.at(i)) + u" AS key_text_"_s + QString::number(keyTexts.size());
                } else {
                    keyTexts << -1;
                }
            }
        }
    }
    const int count = database.scalar(u"SELECT COUNT(*) FROM "_s + qualified).toInt();

    beginResetModel();
    m_database = &database;
    m_qualified = qualified;
    m_fields = fields;
    m_quotedColumns = quoted;
    m_forms = forms;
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
    m_forms.clear();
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
        const QString &column = m_quotedColumns.at(m_keyColumns.at(i));
        // A double is matched by its value: a text of it could be rounded and name a neighbour too.
        const bool byText = m_keyTexts.at(i) >= 0 || m_forms.at(m_keyColumns.at(i)) == CellForm::Text;
        where << (byText ? asText(column) : column) + u" = ?"_s;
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

QVariant TableRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    QVariant v = isNewRowLine(index.row()) ? m_newRow.value(index.column()) : value(index.row(), index.column());
    if (v.typeId() == QMetaType::Double && m_forms.value(index.column()) == CellForm::Real) {
        return realText(v.toDouble());
    }
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDateTime) {
        return QLocale().toString(v.toDateTime(), QLocale::ShortFormat);
    }
    return v;
}

QVariant TableRowsModel::toStored(int column, const QVariant &typed) const
{
    const QString text = typed.toString();
    // An emptied cell stands for null, as the grid shows null.
    if (text.isEmpty()) {
        return {};
    }
    const db::FieldInfo &field = m_fields.at(column);
    switch (m_forms.at(column)) {
    case CellForm::AsRead:
        return typed;
    case CellForm::Real: {
        bool ok = false;
        const double number =
            typed.typeId() == QMetaType::Double ? typed.toDouble() : QLocale::c().toDouble(text.trimmed(), &ok);
        if (typed.typeId() != QMetaType::Double && !ok) {
            throw DbError(ErrorNumber::TypeMismatch,
                          u"The value "_s + text + u" is not a number: nothing was changed."_s);
        }
        return number;
    }
    case CellForm::Text: {
        // The server would round a fraction longer than the column keeps; the user is told instead.
        const bool decimal = field.daoType == db::DaoType::Numeric || field.daoType == db::DaoType::Decimal;
        const bool timed = field.daoType == db::DaoType::Time || field.daoType == db::DaoType::TimeStamp;
        if ((decimal || timed) && field.scale > 0 && fractionDigits(text) > field.scale) {
            throw DbError(ErrorNumber::Overflow, u"The value "_s + text +
                                                     u" has more decimals than the column keeps ("_s +
                                                     QString::number(field.scale) + u"): nothing was changed."_s);
        }
        // The database converts the text itself, so what the user typed is what it stores.
        return text;
    }
    }
    return typed;
}

bool TableRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    try {
        const QVariant stored = toStored(index.column(), value);
        if (isNewRowLine(index.row())) {
            m_newRow[index.column()] = stored;
            emit dataChanged(index, index);
            return true;
        }
        // A cell opened and left as it was sends nothing: no write can change it then.
        const QVariant before = this->value(index.row(), index.column());
        if (before.isNull() ? stored.isNull() : !stored.isNull() && before == stored) {
            return true;
        }
        changeOneRow(index.row(),
                     u"UPDATE "_s + m_qualified + u" SET "_s + m_quotedColumns.at(index.column()) + u" = ?"_s,
                     {stored});
    } catch (const Error &e) {
        emit writeFailed(e.number(), e.description());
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
