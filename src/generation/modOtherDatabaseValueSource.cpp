#include "generation/modOtherDatabaseValueSource.h"

#include "definitions/DatabaseConnections.h"
#include "generation/ValueSourceReading.h"
#include "platform/DatabaseSupport.h"
#include "platform/Errors.h"
#include "platform/RowStream.h"
#include "platform/ServerNames.h"
#include "platform/UiService.h"
#include "platform/Workbook.h"
#include "shell/modKestrova.h"

#include <QDateTime>
#include <QRegularExpression>

#include <optional>
#include <vector>

namespace kestrova::modOtherDatabaseValueSource
{

using namespace Qt::StringLiterals;
using namespace modValueSources;
using namespace modKestrova;

namespace
{

//! A time or timestamp in the forms the input conversion reads whatever the options' layout
//! (HH:MI:SS, YYYY-MM-DD HH:MI:SS, YYYY-MM-DD at midnight), with its fraction of a second where it has one; nothing for
//! a value of another type. Regional text would leave the fraction out.
std::optional<QString> timeText(const QVariant &value)
{
    QTime time;
    QString text;
    if (value.typeId() == QMetaType::QTime) {
        time = value.toTime();
    } else if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime stamp = value.toDateTime();
        time = stamp.time();
        text = stamp.date().toString(u"yyyy-MM-dd"_s);
        // As in regional text, a timestamp at midnight is its date: a date column of an embedded
        // file is one.
        if (time == QTime(0, 0)) {
            return text;
        }
        text += u' ';
    } else {
        return std::nullopt;
    }
    if (!time.isValid()) {
        return std::nullopt;
    }
    text += time.toString(u"HH:mm:ss"_s);
    if (time.msec() != 0) {
        QString fraction = QString::number(time.msec()).rightJustified(3, u'0');
        while (fraction.endsWith(u'0')) {
            fraction.chop(1);
        }
        text += u'.' + fraction;
    }
    return text;
}

//! The column a source reads, kept for the rest of its table rule so that a value costs a lookup.
//! A column may have millions of rows: it is read row by row, never held as a recordset too, and
//! each value is kept as its text only, all of them end to end in one string.
class ColumnData : public SourceData
{
public:
    void append(const QVariant &value)
    {
        if (value.isNull()) {
            m_nulls.resize(m_ends.size() + 1);
            m_nulls.back() = true;
        } else if (const std::optional<QString> digits =
                       value.typeId() == QMetaType::Double ? sourceNumberText(value.toDouble()) : std::nullopt) {
            // Every digit the field holds: its regional text would give only fifteen of them.
            m_texts += *digits;
        } else if (const std::optional<QString> time = timeText(value)) {
            m_texts += *time;
        } else {
            m_texts += regionalText(value);
        }
        m_ends.push_back(m_texts.size());
    }
    //! Frees what the reading reserved beyond the values.
    void squeeze()
    {
        m_texts.squeeze();
        m_ends.shrink_to_fit();
    }
    long size() const { return long(m_ends.size()); }
    //! Row from 0.
    bool isNull(long row) const { return size_t(row) < m_nulls.size() && m_nulls[size_t(row)]; }
    QString text(long row) const
    {
        const qsizetype begin = row == 0 ? 0 : m_ends[size_t(row) - 1];
        return m_texts.mid(begin, m_ends[size_t(row)] - begin);
    }

private:
    QString m_texts;
    std::vector<qsizetype> m_ends; //!< where each value's text ends in m_texts
    std::vector<bool> m_nulls;     //!< up to the last null value only
};

//! The open connection of a slot, or null.
db::Database *slotConnection(int slot)
{
    if (slot < 1 || slot > VSConnectionSlots) {
        return nullptr;
    }
    if (gVSADOConnections.at(slot)) {
        return gVSADOConnections.at(slot).get();
    }
    return gVSDAODatabases.at(slot).get();
}

//! A name quoted so that the source reads it as one name and nothing else.
QString quoted(const db::Database &source, const QString &name)
{
    if (source.backend() == db::Backend::EmbeddedFile) {
        // The embedded engine takes a double-quoted name that names nothing for a text value;
        // a back-quoted one is always a name.
        QString inner = name;
        inner.replace(u'`', u"``"_s);
        return u'`' + inner + u'`';
    }
    return source.quoteIdentifier(name);
}

//! A stored table or column name as the source database must read it: a Jet source's in
//! brackets; any other's by the source's own rules (plain names as stored, others quoted in its
//! way), so that the name cannot become part of the statement. A table stored with its owner
//! (owner.table, each part a name that needs no quotes but for its case or a reserved word) is
//! written part by part.
QString sourceName(const db::Database &source, const QString &name, bool jet)
{
    if (jet) {
        return name.contains(u']') ? quoted(source, name) : u"["_s + name + u"]"_s;
    }
    const db::NameRules &rules = source.nameRules();
    const auto written = [&](const QString &part) { return rules.isPlain(part) ? part : quoted(source, part); };
    static const QRegularExpression qualified(u"^[A-Za-z_][A-Za-z0-9_$#@]*(\\.[A-Za-z_][A-Za-z0-9_$#@]*)+$"_s);
    if (qualified.match(name).hasMatch()) {
        QStringList parts = name.split(u'.');
        for (QString &part : parts) {
            part = written(part);
        }
        return parts.join(u'.');
    }
    return written(name);
}

//! "column from table" as the source must read them: a server's as its catalogue spells the
//! table (an owner stored with it, as owner.table) and the column, asked once for the read.
QString sourceColumnAndTable(db::Database &source, const QString &table, const QString &column, bool jet)
{
    if (jet || source.backend() != db::Backend::Odbc) {
        return sourceName(source, column, jet) + u" from "_s + sourceName(source, table, jet);
    }
    QString owner;
    QString name = table;
    static const QRegularExpression qualified(u"^([A-Za-z_][A-Za-z0-9_$#@]*)\\.([A-Za-z_][A-Za-z0-9_$#@]*)$"_s);
    if (const QRegularExpressionMatch parts = qualified.match(table); parts.hasMatch()) {
        owner = parts.captured(1);
        name = parts.captured(2);
    }
    const db::ServerNames names(source);
    return names.column(owner, name, column) + u" from "_s + names.qualifiedTable(owner, name);
}

void showErrorNo(const std::exception &e)
{
    const auto *error = dynamic_cast<const Error *>(&e);
    const QString number = QString::number(error != nullptr ? error->number() : ErrorNumber::Generic);
    const QString description = error != nullptr ? error->description() : QString::fromLocal8Bit(e.what());
    ui().msgBox(u"Error no: "_s + number + u" "_s + redactSecrets(description), MsgButtons::OK, MsgIcon::Critical,
                u"Kestrova"_s);
}

QString connectionDescription()
{
    return gCONRecordset.eof() ? QString() : gCONRecordset.text(u"Description"_s);
}

//! The source's column, read through its cached connection (opened when the run has none for
//! its Id yet); null after a failure that has been reported.
std::unique_ptr<ColumnData> readColumn(const ValueSourceSettings &settings)
{
    gValueCONId = settings.connectionId;
    gConnectCaller = u"Get_Value"_s;
    gCONRecordset = db::Recordset(); // so that a failed load names no other connection
    QString protocol;
    if (!modDatabaseMaintenance::fOpenDatabaseConnection(protocol, true)) {
        showSourceMessage(u"Cannot connect to Input Value Database: "_s + connectionDescription());
        return nullptr;
    }
    const QString description = connectionDescription();
    const bool jet = gCONRecordset.text(u"Type"_s) == u"Jet"_s;
    const QString table = gCONRecordset.text(u"Table"_s);
    const QString column = gCONRecordset.text(u"Column"_s);

    try {
        // One connection per stored connection for the whole run, whichever rule opened it.
        int slot = fFindValueSourceConnection();
        db::Database *source = slotConnection(slot);
        if (source == nullptr) {
            gConnectCaller = u"Get_Value"_s;
            if (!modDatabaseMaintenance::fOpenDatabaseConnection(protocol, false)) {
                showSourceMessage(u"Cannot connect to Input Value Database: "_s + description);
                return nullptr;
            }
            slot = fAddValueSourceConnection(protocol);
            if (slot == 0) {
                modDatabaseMaintenance::closeConnection(protocol == u"A"_s ? gValueADOConnection : gValueDAODatabase);
                throw Error(ErrorNumber::SubscriptOutOfRange, u"Subscript out of range"_s);
            }
            source = slotConnection(slot);
        }
        gSQL2 = u"select "_s + sourceColumnAndTable(*source, table, column, jet);
        auto data = std::make_unique<ColumnData>();
        db::forEachRow(*source, gSQL2, [&data](const QVector<QVariant> &row) { data->append(row.value(0)); });
        data->squeeze();
        return data;
    } catch (const std::exception &e) {
        showErrorNo(e);
        return nullptr;
    }
}

} // namespace

bool fGetOtherDatabaseValue(QString &value)
{
    const ValueSourceSettings &settings = currentSettings();
    auto *data = static_cast<ColumnData *>(sourceData());
    if (data == nullptr) {
        std::unique_ptr<ColumnData> read = readColumn(settings);
        if (!read) {
            return false;
        }
        data = read.get();
        setSourceData(std::move(read));
        setTotalRows(data->size());
    }
    // An empty table, or a start past its rows, ends the values here.
    const long row = chooseSourceRow(settings.startFromRow, settings.endAtRow, data->size());
    if (row == 0) {
        return false;
    }
    if (data->isNull(row - 1)) {
        throw GenerationError(ErrorNumber::InvalidUseOfNull, u"Invalid use of Null"_s);
    }
    value = data->text(row - 1);
    holdValueRead(value);
    return true;
}

int fAddValueSourceConnection(const QString &protocol)
{
    for (int slot = 1; slot <= VSConnectionSlots; ++slot) {
        if (gVSConnectionIds.at(slot) == 0) {
            gVSConnectionIds[slot] = gValueCONId;
            if (protocol == u"A"_s) {
                gVSADOConnections[slot] = std::move(gValueADOConnection);
            } else {
                gVSDAODatabases[slot] = std::move(gValueDAODatabase);
            }
            return slot;
        }
    }
    return 0;
}

int fFindValueSourceConnection()
{
    for (int slot = 1; slot <= VSConnectionSlots; ++slot) {
        if (gVSConnectionIds.at(slot) == gValueCONId) {
            return slot;
        }
    }
    return 0;
}

void CloseValueSourceConnections() noexcept
{
    for (int slot = 1; slot <= VSConnectionSlots; ++slot) {
        if (gVSConnectionIds.at(slot) > 0) {
            db::closeQuietly(gVSADOConnections[slot]);
            db::closeQuietly(gVSDAODatabases[slot]);
        }
    }
}

} // namespace kestrova::modOtherDatabaseValueSource
