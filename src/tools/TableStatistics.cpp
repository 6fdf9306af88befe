#include "tools/TableStatistics.h"

#include "shell/modKestrova.h"

namespace kestrova::tableStatistics
{

using namespace Qt::StringLiterals;

namespace
{

QVariant key(long value)
{
    return QVariant(static_cast<qlonglong>(value));
}

} // namespace

QVector<std::pair<long, QString>> ListTables(long dbsId)
{
    modKestrova::RepositoryScope repository;
    QVector<std::pair<long, QString>> tables;
    db::Recordset rs = repository.db().openRecordset(u"select * from [Table] where [FK DBS Id] = ?"_s, {key(dbsId)});
    for (; !rs.eof(); rs.moveNext()) {
        tables.append({static_cast<long>(rs.number(u"Id"_s)), rs.text(u"Name"_s)});
    }
    return tables;
}

Totals ShowTableStatistics(long dbsId, long tableId, bool &done)
{
    modKestrova::RepositoryScope repository;
    db::Recordset rs = repository.db().openRecordset(
        u"select * from [Column] where [FK DBS Id] = ? and [FK TAB Id] = ?"_s, {key(dbsId), key(tableId)});
    Totals totals;
    totals.columns = rs.recordCount();
    // Type names and the role compare exactly: "timestamp" is not "TimeStamp".
    static const QStringList numeric = {u"Integer"_s,     u"Long Integer"_s, u"Currency"_s, u"Single"_s,
                                        u"Big Integer"_s, u"Tiny Integer"_s, u"Double"_s};
    for (; !rs.eof(); rs.moveNext()) {
        const QString type = rs.text(u"Kestrova Data Type"_s);
        if (type == u"Character"_s) {
            ++totals.character;
        } else if (numeric.contains(type)) {
            ++totals.numeric;
        } else if (type == u"Boolean"_s) {
            ++totals.boolean;
        } else if (type == u"Blob"_s) {
            ++totals.blob;
        } else if (type == u"Date"_s) {
            ++totals.date;
        } else if (type == u"Time"_s) {
            ++totals.time;
        } else if (type == u"TimeStamp"_s) {
            ++totals.timestamp;
        }
        // A null flag counts neither way.
        const QVariant identifier = rs.value(u"Flag Identifier"_s);
        if (!identifier.isNull() && identifier.toBool()) {
            ++totals.identifiers;
        }
        const QVariant optional = rs.value(u"Flag Optional"_s);
        if (!optional.isNull()) {
            ++(optional.toBool() ? totals.optional : totals.mandatory);
        }
        if (rs.text(u"Role"_s) == u"Foreign Key"_s) {
            ++totals.foreignKeys;
        }
    }
    done = true;
    return totals;
}

} // namespace kestrova::tableStatistics
