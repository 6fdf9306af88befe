/*
 * Implements the recordset's cursor and edit buffer over rows read in full, and the parts of
 * Database shared by every backend. An edit runs in order: addNew or edit opens the buffer,
 * setValue fills it, and update hands it to the database's writeRow before closing it; remove goes
 * to deleteRow. While an edit is open, reads come from the buffer. The Transaction guard begins a
 * real transaction when none is open, takes a savepoint inside one on an embedded file, and
 * otherwise leaves the outer guard to decide. boundKind and timestampOf classify values for
 * binding.
 */
#include "platform/Database.h"

#include "platform/DatabaseSupport.h"

#include <QDateTime>

#include <algorithm>

namespace kestrova::db
{

// ---- Recordset ----

namespace
{

[[noreturn]] void throwItemNotFound(const QString &name)
{
    throw DbError(ErrorNumber::ItemNotFound, QStringLiteral("Item not found in this collection."), name);
}

} // namespace

void Recordset::moveNext()
{
    if (m_onRemoved) {
        // The removed row's place is already taken by the row that followed it.
        m_onRemoved = false;
        return;
    }
    // At the end m_pos equals the row count; moving on throws rather than going past it.
    if (eof()) {
        throw noCurrentRecord();
    }
    ++m_pos;
}

int Recordset::fieldIndex(const QString &name) const
{
    // A linear scan, so among names that differ only in case the first field wins.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

void Recordset::requireRow() const
{
    // After remove, reads fail with RecordDeleted until a move, even though another row now stands
    // at m_pos.
    if (m_onRemoved) {
        throw DbError(ErrorNumber::RecordDeleted, QStringLiteral("Record is deleted."));
    }
    if (m_pos < 0 || m_pos >= m_rows.size()) {
        throw noCurrentRecord();
    }
}

QVariant Recordset::value(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0) {
        throwItemNotFound(name);
    }
    return value(index);
}

QVariant Recordset::value(int index) const
{
    if (index < 0 || index >= m_fields.size()) {
        throwItemNotFound(QString::number(index));
    }
    // An open edit reads the buffer, so a value set by setValue reads back before update, and
    // after addNew an unset field reads null without any current row.
    if (m_editMode != EditMode::None) {
        return m_buffer.at(index);
    }
    requireRow();
    return m_rows.at(m_pos).at(index);
}

QString Recordset::text(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? QString() : v.toString();
}

qint64 Recordset::number(const QString &name) const
{
    return value(name).toLongLong();
}

bool Recordset::flag(const QString &name) const
{
    return value(name).toBool();
}

void Recordset::addNew()
{
    if (!updatable()) {
        throw DbError(ErrorNumber::ReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
    }
    // One null per field; m_changed stays false for a field until setValue marks it.
    m_buffer = QVector<QVariant>(m_fields.size());
    m_changed = QVector<bool>(m_fields.size(), false);
    m_editMode = EditMode::AddNew;
}

void Recordset::edit()
{
    if (!updatable()) {
        throw DbError(ErrorNumber::ReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
    }
    requireRow();
    // The buffer starts as a copy of the current row, so fields left unset keep their values.
    m_buffer = m_rows.at(m_pos);
    m_changed = QVector<bool>(m_fields.size(), false);
    m_editMode = EditMode::Edit;
}

void Recordset::setValue(const QString &name, const QVariant &value)
{
    const int index = fieldIndex(name);
    if (index < 0) {
        throwItemNotFound(name);
    }
    if (m_editMode == EditMode::None) {
        throw DbError(ErrorNumber::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    }
    // QStringList::value gives "" past its end, so a field with no table column behind it, or none
    // listed, is refused.
    if (m_baseColumns.value(index).isEmpty()) {
        throw DbError(ErrorNumber::FieldNotUpdatable, QStringLiteral("Field cannot be updated."),
                      m_fields.at(index).name);
    }
    m_buffer[index] = value;
    m_changed[index] = true;
}

void Recordset::update()
{
    if (m_editMode == EditMode::None) {
        throw DbError(ErrorNumber::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    }
    // On failure the edit stays open, so the caller may correct a value and update again.
    m_db->writeRow(*this, m_editMode == EditMode::AddNew);
    // Reached only when writeRow returned; closing the edit makes value read the rows again.
    cancelUpdate();
}

void Recordset::cancelUpdate()
{
    m_editMode = EditMode::None;
    m_buffer.clear();
    m_changed.clear();
}

void Recordset::remove()
{
    if (!updatable()) {
        throw DbError(ErrorNumber::ReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
    }
    requireRow();
    // Any open edit is dropped first, so its buffer is not read after the row is gone.
    cancelUpdate();
    m_db->deleteRow(*this);
}

// ---- Database ----

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    const Recordset rs = openRecordset(sql, params);
    // No rows, or rows without columns, give a null QVariant.
    if (rs.isEmpty() || rs.fieldCount() == 0) {
        return {};
    }
    return rs.m_rows.first().first();
}

bool Database::tableExists(const QString &table)
{
    // tables() with its defaults: any owner, and views left out, so a view name gives false.
    const QVector<TableInfo> list = tables();
    return std::any_of(list.cbegin(), list.cend(),
                       [&table](const TableInfo &t) { return t.name.compare(table, Qt::CaseInsensitive) == 0; });
}

QString Database::quoteIdentifier(const QString &name) const
{
    // A driver without quotes takes the name as it stands.
    return identifierQuote().trimmed().isEmpty() ? name : nameRules().quoted(name);
}

// ---- Transaction ----

Transaction::Transaction(Database &db) : m_db(db)
{
    // Only the outermost guard owns the transaction; m_owner makes commit commit it and the
    // destructor roll it back.
    if (!m_db.inTransaction()) {
        m_db.beginTransaction();
        m_owner = true;
    } else if (m_db.backend() == Backend::EmbeddedFile) {
        // Within an outer transaction a step that fails takes back its own rows and no more, so
        // the outer work can go on without them.
        static int s_next = 0;
        // The counter is shared by every guard, so nested savepoints get distinct names: the first
        // is kestrova_step_1. On ODBC an inner guard has neither owner flag nor savepoint, and its
        // commit and destructor leave the outer transaction alone.
        m_savepoint = QStringLiteral("kestrova_step_") + QString::number(++s_next);
        m_db.execute(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
}

Transaction::~Transaction()
{
    // Nothing to undo after commit, once the database is closed, or when the transaction has
    // already ended.
    if (m_done || !m_db.isOpen() || !m_db.inTransaction()) {
        return;
    }
    try {
        if (m_owner) {
            m_db.rollback();
        } else if (!m_savepoint.isEmpty()) {
            // ROLLBACK TO undoes the work since the savepoint but keeps it; RELEASE then drops it,
            // so the outer transaction goes on.
            m_db.execute(QStringLiteral("ROLLBACK TO ") + m_savepoint);
            m_db.execute(QStringLiteral("RELEASE ") + m_savepoint);
        }
    } catch (const std::exception &) {
        // A destructor must not throw; the engine has already ended a failed transaction.
    }
}

void Transaction::commit()
{
    if (!m_done) {
        if (m_owner) {
            m_db.commit();
        } else if (!m_savepoint.isEmpty()) {
            m_db.execute(QStringLiteral("RELEASE ") + m_savepoint);
        }
    }
    // Set even when there was nothing to commit, so the destructor skips and a second commit does
    // nothing.
    m_done = true;
}

BoundKind boundKind(const QVariant &value)
{
    // An invalid variant and a null one both bind as Null.
    if (!value.isValid() || value.isNull()) {
        return BoundKind::Null;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return BoundKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return BoundKind::WholeNumber;
    case QMetaType::Double:
    case QMetaType::Float:
        return BoundKind::RealNumber;
    case QMetaType::QDate:
        // An invalid date binds as Null rather than as a date.
        return value.toDate().isValid() ? BoundKind::Date : BoundKind::Null;
    case QMetaType::QTime:
        return value.toTime().isValid() ? BoundKind::Time : BoundKind::Null;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? BoundKind::Timestamp : BoundKind::Null;
    case QMetaType::QByteArray:
        return BoundKind::Bytes;
    default:
        break;
    }
    // Timestamp is no built-in type, so it is tested after the switch; a Timestamp lacking a valid
    // date or time binds as Null.
    if (value.metaType() == QMetaType::fromType<Timestamp>()) {
        const Timestamp stamp = value.value<Timestamp>();
        return stamp.date.isValid() && stamp.time.isValid() ? BoundKind::Timestamp : BoundKind::Null;
    }
    // Anything else, QString included, binds as Text.
    return BoundKind::Text;
}

Timestamp timestampOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Timestamp>()) {
        return value.value<Timestamp>();
    }
    const QDateTime dateTime = value.toDateTime();
    const QTime time = dateTime.time();
    // The time is cut to whole seconds and its milliseconds go into the third member times 1000:
    // 12:30:05.250 gives 12:30:05 and 250000.
    return {dateTime.date(), QTime(time.hour(), time.minute(), time.second()), time.msec() * 1000};
}

} // namespace kestrova::db
