#include "definitions/SourceKeys.h"

#include "definitions/DefinitionKeys.h"
#include "definitions/SourceColumns.h"
#include "platform/Errors.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace kestrova::modDatabaseMaintenance
{

using namespace Qt::StringLiterals;

namespace
{

bool truth(const QVariant &value)
{
    const QString text = value.toString().trimmed().toLower();
    return text == u"1"_s || text == u"t"_s || text == u"true"_s;
}

//! Makes the key one the program does not judge, for what it holds that the program does not
//! weigh; nothing for a key that holds none.
void holdUnjudged(SourceKey &key, const QStringList &notWeighed)
{
    if (notWeighed.isEmpty()) {
        return;
    }
    key.notJudged = notWeighed.join(u" and "_s);
    // Its columns are all it reads; how it compares them is not told.
    QStringList read = key.columns;
    for (const QString &name : std::as_const(key.read)) {
        if (!read.contains(name)) {
            read << name;
        }
    }
    key.columns.clear();
    key.read = read;
    key.collations.clear();
    key.prefixes.clear();
}

//! Rows of (key name, primary, column or null for an expression, the leading characters it holds
//! or null, nulls not distinct, the index's own collation of the column or null, that collation
//! deterministic, the part as the server writes it, the index's condition or null, the expression
//! of a generated column or null) in key order, one key after another. A key with a part the
//! program does not weigh is kept as one it does not judge, with the names that part reads.
QVector<SourceKey> keysOfRows(db::Recordset rs)
{
    QVector<SourceKey> keys;
    QStringList notWeighed;
    const auto close = [&keys, &notWeighed] {
        if (!keys.isEmpty()) {
            holdUnjudged(keys.last(), notWeighed);
        }
        notWeighed.clear();
    };
    for (; !rs.eof(); rs.moveNext()) {
        const QString name = rs.value(0).toString();
        if (keys.isEmpty() || keys.last().name != name) {
            close();
            keys.append({name, truth(rs.value(1)), {}, truth(rs.value(4)), {}});
            if (const QString condition = rs.value(8).toString(); !condition.isEmpty()) {
                notWeighed << u"the condition "_s + condition;
                keys.last().read << namesIn(condition);
            }
        }
        SourceKey &key = keys.last();
        const QString column = rs.value(2).toString();
        if (rs.value(2).isNull() || column.isEmpty()) {
            const QString expression = rs.value(7).toString();
            notWeighed << u"the expression "_s + expression;
            key.read << namesIn(expression);
            continue;
        }
        if (const QString generated = rs.value(9).toString(); !generated.isEmpty()) {
            notWeighed << u"the generated column "_s + column;
            key.read << namesIn(generated);
        }
        key.columns << column;
        key.prefixes << qint32(std::max<qlonglong>(rs.value(3).toLongLong(), 0));
        definitionKeys::StoredCollation own;
        own.name = rs.value(5).toString();
        own.deterministic = rs.value(6).isNull() || truth(rs.value(6));
        key.collations << definitionKeys::collationText(own);
    }
    close();
    return keys;
}

QVector<SourceKey> postgresKeys(db::Database &source, const QString &owner, const QString &table)
{
    // A key's columns are its first indnkeyatts; those an index only INCLUDEs do not count. An
    // expression has no column number (0), a partial index a predicate. A constraint is named as
    // the user declared it, an index by its own name. A server before NULLS NOT DISTINCT has no
    // column for it, and holds nulls apart. An index column may name a collation other than its
    // column's, described as the column reader describes a column's. A generated column (stored)
    // holds its expression's value.
    QString sql = u"select coalesce(con.conname, ic.relname), i.indisprimary, a.attname, null, "
                  "coalesce((to_jsonb(i) ->> 'indnullsnotdistinct')::boolean, false), "
                  "case when c.collname = 'default' then (select datcollate from pg_database "
                  "where datname = current_database()) when not c.collisdeterministic then "
                  "coalesce(to_jsonb(c) ->> 'colllocale', to_jsonb(c) ->> 'colliculocale', c.collname) "
                  "else c.collname end, c.collisdeterministic, "
                  "pg_get_indexdef(i.indexrelid, k.ord::int, true), pg_get_expr(i.indpred, i.indrelid, true), "
                  "case when coalesce(to_jsonb(a) ->> 'attgenerated', '') <> '' then pg_get_expr(ad.adbin, ad.adrelid) "
                  "end "
                  "from pg_index i join pg_class t on t.oid = i.indrelid "
                  "join pg_namespace n on n.oid = t.relnamespace "
                  "join pg_class ic on ic.oid = i.indexrelid "
                  "left join pg_constraint con on con.conindid = i.indexrelid and con.conrelid = t.oid "
                  "and con.contype in ('p', 'u') "
                  "cross join lateral unnest(i.indkey::int2[], i.indcollation::oid[]) with ordinality "
                  "as k(attnum, coll, ord) "
                  "left join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum "
                  "left join pg_attrdef ad on ad.adrelid = a.attrelid and ad.adnum = a.attnum "
                  "left join pg_collation c on c.oid = k.coll and k.coll <> 0 and k.coll <> a.attcollation "
                  "where i.indisunique and k.ord <= i.indnkeyatts and t.relname = ? and n.nspname = "_s;
    QVariantList params{table};
    sql += ownerSchema(ServerKind::PostgreSQL, owner, params);
    sql += u" order by i.indisprimary desc, i.indexrelid, k.ord"_s;
    return keysOfRows(source.openRecordset(sql, params));
}

QVector<SourceKey> mariaDbKeys(db::Database &source, const QString &owner, const QString &table)
{
    // A prefix (sub_part) holds the leading characters only; MySQL's functional key part has no
    // column name; a virtual or persistent column holds its expression's value.
    QString sql = u"select s.index_name, s.index_name = 'PRIMARY', s.column_name, s.sub_part, 0, null, 1, "
                  "s.column_name, null, case when c.is_generated = 'ALWAYS' then c.generation_expression end "
                  "from information_schema.statistics s left join information_schema.columns c on "
                  "c.table_schema = s.table_schema and c.table_name = s.table_name and c.column_name = s.column_name "
                  "where s.non_unique = 0 and s.table_name = ? and s.table_schema = "_s;
    QVariantList params{table};
    sql += ownerSchema(ServerKind::MariaDB, owner, params);
    sql += u" order by s.index_name = 'PRIMARY' desc, s.index_name, s.seq_in_index"_s;
    return keysOfRows(source.openRecordset(sql, params));
}

//! The collation each column of the table declares, by its name case-folded; none where the
//! table's text cannot be read.
QHash<QString, QString> sqliteCollations(db::Database &source, const QString &table)
{
    try {
        return declaredCollations(
            source.scalar(u"select sql from sqlite_master where type = 'table' and name = ? collate nocase"_s, {table})
                .toString());
    } catch (const DbError &) {
        return {};
    }
}

//! What an SQLite CREATE INDEX says beyond the engine's pragmas: the text of each of its parts, in
//! their order, and its condition ("" for none).
struct IndexText {
    QStringList parts;
    QString condition;
};

IndexText indexText(const QString &createIndex)
{
    // The parts are those of the first parentheses outside a quoted name; a comma or parenthesis in
    // a quoted name or a literal is none of them.
    IndexText out;
    QString part;
    QChar quote;
    int depth = 0;
    qsizetype end = -1;
    for (qsizetype i = 0; i < createIndex.size() && end < 0; ++i) {
        const QChar c = createIndex.at(i);
        if (!quote.isNull()) {
            quote = c == quote ? QChar() : quote;
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            quote = c;
        } else if (c == u'[') {
            quote = u']';
        } else if (c == u'(' && depth++ == 0) {
            continue;
        } else if ((c == u')' && --depth == 0) || (c == u',' && depth == 1)) {
            out.parts << part.trimmed();
            part.clear();
            end = c == u')' ? i + 1 : -1;
            continue;
        }
        if (depth > 0) {
            part += c;
        }
    }
    static const QRegularExpression condition(u"^\\s*WHERE\\s+(.*?)[\\s;]*$"_s,
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    if (end >= 0) {
        out.condition = condition.match(createIndex.mid(end)).captured(1);
    }
    // A part's order and collation say how it is sorted and compared, not what it holds.
    static const QRegularExpression order(u"(\\s+COLLATE\\s+(\"(?:[^\"]|\"\")*\"|\\S+))?(\\s+(ASC|DESC))?\\s*$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    for (QString &text : out.parts) {
        text.remove(order.match(text).capturedStart(), text.size());
    }
    return out;
}

QVector<SourceKey> sqliteKeys(db::Database &source, const QString &table)
{
    const QString quotedTable = source.quoteIdentifier(table);
    QVector<SourceKey> keys;
    bool primaryFound = false;
    // seq, name, unique, origin, partial
    struct Listed {
        QString name;
        bool primary;
        bool partial;
    };
    QVector<Listed> listed;
    for (db::Recordset rs = source.openRecordset(u"pragma index_list("_s + quotedTable + u")"_s); !rs.eof();
         rs.moveNext()) {
        if (rs.value(2).toInt() != 0) {
            listed.append({rs.value(1).toString(), rs.value(3).toString() == u"pk"_s, rs.value(4).toInt() != 0});
        }
        primaryFound = primaryFound || rs.value(3).toString() == u"pk"_s;
    }
    const QHash<QString, QString> declared =
        listed.isEmpty() ? QHash<QString, QString>{} : sqliteCollations(source, table);
    for (const Listed &index : listed) {
        SourceKey key{index.name, index.primary, {}, false, {}};
        bool plain = !index.partial;
        // seqno, cid, name, desc, coll, key; an expression's cid is -2 and has no name (-1 is the
        // row's own number); the rows past the key's columns (key 0) are the row's own number
        std::map<qlonglong, std::pair<QString, QString>> ordered;
        for (db::Recordset rs =
                 source.openRecordset(u"pragma index_xinfo("_s + source.quoteIdentifier(index.name) + u")"_s);
             !rs.eof(); rs.moveNext()) {
            if (rs.value(5).toInt() == 0) {
                continue;
            }
            const bool column = rs.value(1).toInt() >= 0 && !rs.value(2).isNull();
            plain = plain && column;
            ordered[rs.value(0).toLongLong()] = {column ? rs.value(2).toString() : QString(), rs.value(4).toString()};
        }
        // The engine keeps the text of an index that holds more than columns, as it was written.
        const IndexText text =
            plain
                ? IndexText{}
                : indexText(
                      source.scalar(u"select sql from sqlite_master where type = 'index' and name = ?"_s, {index.name})
                          .toString());
        QStringList notWeighed;
        if (index.partial) {
            notWeighed << u"the condition "_s + text.condition;
            key.read << namesIn(text.condition);
        }
        for (const auto &[seq, column] : ordered) {
            if (column.first.isEmpty()) {
                const QString expression = text.parts.value(qsizetype(seq));
                notWeighed << u"the expression "_s + expression;
                key.read << namesIn(expression);
                continue;
            }
            key.columns << column.first;
            // A column the table's text does not name (it could not be read) is taken as compared
            // by the index as by the column.
            const QString own = declared.value(column.first.toCaseFolded(), column.second);
            key.collations << (own.compare(column.second, Qt::CaseInsensitive) == 0 ? QString()
                                                                                    : column.second.toUpper());
        }
        holdUnjudged(key, notWeighed);
        if (!key.columns.isEmpty() || !key.notJudged.isEmpty()) {
            keys.append(key);
        }
    }
    if (!primaryFound) {
        // A key of the row's own number (INTEGER PRIMARY KEY) has no index of its own.
        std::map<int, QString> ordered;
        for (db::Recordset rs = source.openRecordset(u"pragma table_info("_s + quotedTable + u")"_s); !rs.eof();
             rs.moveNext()) {
            if (rs.value(5).toInt() > 0) {
                ordered[rs.value(5).toInt()] = rs.value(1).toString();
            }
        }
        if (!ordered.empty()) {
            SourceKey key{u"primary key"_s, true, {}, false, {}};
            for (const auto &entry : ordered) {
                key.columns << entry.second;
            }
            keys.prepend(key);
        }
    }
    return keys;
}

//! What a driver's index list says; it tells no condition, so a server that knows partial
//! indexes is asked in its own catalogue instead.
QVector<SourceKey> driverKeys(db::Database &source, const QString &owner, const QString &table)
{
    QVector<SourceKey> keys;
    for (const db::IndexInfo &index : source.indexes(owner, table)) {
        if (index.unique && !index.columns.isEmpty() && !index.columns.contains(QString())) {
            keys.append({index.name, index.primary, index.columns, false, {}});
        }
    }
    return keys;
}

} // namespace

QStringList namesIn(const QString &expression)
{
    // A quoted name ("a""b", `a``b`), a literal to pass over ('...'), or a plain word.
    static const QRegularExpression Token(
        uR"RX("((?:[^"]|"")*)"|`((?:[^`]|``)*)`|'(?:[^']|'')*'|([A-Za-z_][A-Za-z0-9_$]*))RX"_s);
    QStringList names;
    for (auto it = Token.globalMatch(expression); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString name;
        if (match.capturedLength(1) > 0) {
            name = match.captured(1).replace(u"\"\""_s, u"\""_s);
        } else if (match.capturedLength(2) > 0) {
            name = match.captured(2).replace(u"``"_s, u"`"_s);
        } else {
            name = match.captured(3);
        }
        if (!name.isEmpty() && !names.contains(name)) {
            names << name;
        }
    }
    return names;
}

QVector<SourceKey> readSourceKeys(db::Database &source, const QString &owner, const QString &table)
{
    try {
        if (source.dbmsName() == u"SQLite"_s) {
            return sqliteKeys(source, table);
        }
        switch (serverKind(source)) {
        case ServerKind::PostgreSQL:
            return postgresKeys(source, owner, table);
        case ServerKind::MariaDB:
            return mariaDbKeys(source, owner, table);
        case ServerKind::Other:
            break;
        }
    } catch (const DbError &) {
        // A catalogue the user may not read: the driver's index list stands in for it.
    }
    return driverKeys(source, owner, table);
}

} // namespace kestrova::modDatabaseMaintenance
