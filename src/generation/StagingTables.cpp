#include "generation/StagingTables.h"

#include "generation/Dialect.h"
#include "generation/RunState.h"
#include "platform/UiService.h"
#include "scenarios/PartlySetKeys.h"
#include "shell/modJetDatabaseServices.h"
#include "shell/modKestrova.h"

namespace kestrova::stagingTables
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using db::idValue;

namespace
{

constexpr long MemoWidth = 1024;
constexpr long DefaultWidth = 80;

//! The field width of a date, time or timestamp column in the output format; 0 when the format
//! is not known.
long dateTimeWidth(modGenerateData::DataType type)
{
    using modGenerateData::ValueKind;
    const ValueKind kind = modGenerateData::kindOf(type);
    return modSQLWriters::currentDialect().stagingWidths[kind == ValueKind::Date ? 0 : kind == ValueKind::Time ? 1 : 2];
}

} // namespace

QSet<ColumnKey> trackedColumns(db::Database &repository)
{
    const QVariantList scenario{idValue(gDBSId), idValue(gTSOId)};
    QSet<ColumnKey> tracked;
    const db::Recordset deps = repository.openRecordset(
        u"select * from [resolver TTR dependency] where [FK DBS Id] = ? and [FK TSO Id] = ?"_s, scenario);
    for (db::Recordset d = deps; !d.eof(); d.moveNext()) {
        tracked.insert({long(d.number(u"FK Parent TAB Id"_s)), long(d.number(u"FK Parent COL Id"_s))});
        tracked.insert({long(d.number(u"FK Child TAB Id"_s)), long(d.number(u"FK Child COL Id"_s))});
    }
    const db::Recordset unique = repository.openRecordset(
        u"select [FK TAB Id], [FK COL Id] from [TSO Insert Column Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"
        " and ([Flag Column Unique] <> 0 or [Flag Compound Column Unique] <> 0)"_s,
        scenario);
    for (db::Recordset u = unique; !u.eof(); u.moveNext()) {
        tracked.insert({long(u.number(u"FK TAB Id"_s)), long(u.number(u"FK COL Id"_s))});
    }
    // A key set in part is checked whole against the parent rows the run writes.
    for (const partlySetKeys::PartlySetKey &key : partlySetKeys::fPartlySetKeys(repository, gDBSId, gTSOId)) {
        for (const partlySetKeys::KeyColumn &column : key.own) {
            tracked.insert({key.table, column.column});
            tracked.insert({key.parentTable, column.parentColumn});
        }
    }
    return tracked;
}

std::optional<std::vector<StagingColumn>> stagingColumns(db::Database &repository, long tableId,
                                                         const QSet<ColumnKey> &tracked)
{
    using modGenerateData::DataType;
    std::vector<StagingColumn> columns;
    const db::Recordset rs = repository.openRecordset(
        u"select * from [Column] where [FK DBS Id] = ? and [FK TAB Id] = ?"_s, {idValue(gDBSId), idValue(tableId)});
    for (db::Recordset c = rs; !c.eof(); c.moveNext()) {
        const long columnId = long(c.number(u"Id"_s));
        if (!tracked.contains({tableId, columnId})) {
            continue;
        }
        const DataType type = modGenerateData::dataTypeOf(c.text(u"Kestrova Data Type"_s));
        long width = 0;
        if (type == DataType::Date || type == DataType::Time || type == DataType::TimeStamp) {
            width = dateTimeWidth(type);
            if (width == 0) {
                const QString function = type == DataType::Date   ? u"Function 'fCreateTestDataDB Column date' "_s
                                         : type == DataType::Time ? u"Function 'fCreateTestDataDB Column time' "_s
                                                                  : u"Function 'fCreateTestDataDB' Column Timestamp"_s;
                ui().msgBox(function + gTargetDBMS + u" not fully supported"_s, MsgButtons::OK, MsgIcon::Critical);
                return std::nullopt;
            }
        } else {
            const long length = long(c.number(u"Kestrova Character Maximum Length"_s));
            const long precision = long(c.number(u"Kestrova Numeric Precision"_s));
            width = length > 0 ? length : precision > 0 ? precision : DefaultWidth;
        }
        columns.push_back({columnId, c.text(u"Name"_s), width, width < MemoWidth ? u"10"_s : u"12"_s});
    }
    return columns;
}

QString unusedName(const QString &base, QSet<QString> &usedNames)
{
    QString name = base;
    for (int n = 2; usedNames.contains(name.toCaseFolded()); ++n) {
        name = base + u"_"_s + QString::number(n);
    }
    usedNames.insert(name.toCaseFolded());
    return name;
}

void createStagingTable(db::Database &staging, const QString &name, const std::vector<StagingColumn> &columns)
{
    modJetDatabaseServices::TableDef def;
    modJetDatabaseServices::Field field;
    const auto add = [&](const QString &fieldName, const QString &type, long width, const QString &request) {
        modJetDatabaseServices::Table_Create(staging, def, name, field, fieldName, type, width, request);
    };
    add({}, {}, 0, u"Create Table"_s);
    add(FieldId, u"4"_s, 0, u"Add Field"_s);
    add(FieldRule, u"4"_s, 0, u"Add Field"_s);
    add(FieldFlag, u"1"_s, 1, u"Add Field"_s);
    for (const StagingColumn &column : columns) {
        add(column.name, column.type, column.width, u"Add Field"_s);
    }
}

} // namespace kestrova::stagingTables
