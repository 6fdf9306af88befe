#include "definitions/SourceColumns.h"

#include "definitions/DefinitionKeys.h"
#include "platform/Errors.h"

#include <QHash>
#include <QRegularExpression>

namespace kestrova::modDatabaseMaintenance
{

using namespace Qt::StringLiterals;

namespace
{

std::optional<int> digits(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

//! A catalogue's yes: PostgreSQL's boolean comes through its driver as 1 or 0, MariaDB's as a number.
bool truth(const QVariant &value)
{
    const QString text = value.toString().trimmed().toLower();
    return text == u"1"_s || text == u"t"_s || text == u"true"_s;
}

//! MariaDB's collation of a column; its binary types have none and compare by their bytes.
QString mariaDbCollation(const QString &dataType, const QVariant &collation)
{
    static const QStringList binaryTypes{u"binary"_s, u"varbinary"_s,  u"tinyblob"_s,
                                         u"blob"_s,   u"mediumblob"_s, u"longblob"_s};
    if (!collation.isNull() && !collation.toString().isEmpty()) {
        return collation.toString();
    }
    return binaryTypes.contains(dataType.toLower()) ? u"binary"_s : QString();
}

} // namespace

QHash<QString, QString> declaredCollations(const QString &createTable)
{
    // The column definitions are the parts of the outer parentheses at their top level; a
    // COLLATE inside a part's own parentheses belongs to a check or a default.
    const qsizetype open = createTable.indexOf(u'(');
    if (open < 0) {
        return {};
    }
    QStringList parts{QString()};
    int depth = 0;
    QChar quote;
    // A string after a column's name is a value, not a word of the definition.
    bool literal = false;
    for (qsizetype i = open + 1; i < createTable.size(); ++i) {
        const QChar c = createTable.at(i);
        bool nested = depth > 0 || literal;
        if (!quote.isNull()) {
            quote = c == quote ? QChar() : quote;
            literal = literal && !quote.isNull();
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            quote = c;
            literal = c == u'\'' && !parts.last().trimmed().isEmpty();
            nested = nested || literal;
        } else if (c == u'[') {
            quote = u']';
        } else if (c == u'(') {
            ++depth;
            nested = true;
        } else if (c == u')') {
            if (depth == 0) {
                break;
            }
            --depth;
            nested = true;
        } else if (c == u',' && depth == 0) {
            parts << QString();
            continue;
        }
        parts.last() += nested ? QChar(u' ') : c;
    }
    static const QRegularExpression name(
        u"^\\s*(?:\"((?:[^\"]|\"\")*)\"|`([^`]*)`|\\[([^\\]]*)\\]|'([^']*)'|(\\S+))"_s);
    static const QRegularExpression collate(
        u"\\bCOLLATE\\s+(?:\"((?:[^\"]|\"\")*)\"|`([^`]*)`|\\[([^\\]]*)\\]|'([^']*)'|(\\w+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    const auto captured = [](const QRegularExpressionMatch &m) {
        for (int i = 1; i <= 5; ++i) {
            if (m.capturedLength(i) > 0) {
                return m.captured(i).replace(u"\"\""_s, u"\""_s);
            }
        }
        return QString();
    };
    QHash<QString, QString> out;
    for (const QString &part : std::as_const(parts)) {
        const QRegularExpressionMatch column = name.match(part);
        if (!column.hasMatch()) {
            continue;
        }
        const QRegularExpressionMatch declared = collate.match(part, column.capturedEnd());
        QString collation = declared.hasMatch() ? captured(declared) : u"BINARY"_s;
        // The built-in collations are named without regard to case.
        for (const QString &builtIn : {u"BINARY"_s, u"NOCASE"_s, u"RTRIM"_s}) {
            if (collation.compare(builtIn, Qt::CaseInsensitive) == 0) {
                collation = builtIn;
            }
        }
        // A table's constraint begins with a word of its own, where a column begins with its name.
        static const QStringList constraintWords{u"constraint"_s, u"primary"_s, u"unique"_s, u"check"_s, u"foreign"_s};
        if (column.capturedLength(5) > 0 && constraintWords.contains(column.captured(5).toLower())) {
            continue;
        }
        out.insert(captured(column).toCaseFolded(), collation);
    }
    return out;
}

ServerKind serverKind(const db::Database &source)
{
    if (source.backend() != db::Backend::Odbc) {
        return ServerKind::Other;
    }
    const QString dbms = source.dbmsName();
    if (dbms == u"PostgreSQL"_s) {
        return ServerKind::PostgreSQL;
    }
    if (dbms.contains(u"MariaDB"_s, Qt::CaseInsensitive) || dbms.contains(u"MySQL"_s, Qt::CaseInsensitive)) {
        return ServerKind::MariaDB;
    }
    return ServerKind::Other;
}

QString ownerSchema(ServerKind server, const QString &owner, QVariantList &params)
{
    if (!owner.isEmpty()) {
        params << owner;
        return u"?"_s;
    }
    return server == ServerKind::MariaDB ? u"database()"_s : u"current_schema()"_s;
}

SourceColumnReader::SourceColumnReader(db::Database &source) : m_source(source), m_server(serverKind(source)) {}

QVector<SourceColumn> SourceColumnReader::columns(const QString &owner, const QString &table)
{
    const QVector<db::FieldInfo> fields = m_source.columns(owner, table);
    QVector<SourceColumn> out;
    out.reserve(fields.size());
    QHash<QString, ServerCatalogColumn> catalog;
    bool catalogued = m_server != ServerKind::Other;
    if (catalogued) {
        try {
            catalog = catalogColumns(owner, table);
        } catch (const DbError &) {
            // A catalogue view that is missing, or that the user may not read: the driver's facts
            // stand alone, as for any other server.
            catalogued = false;
        }
    }
    if (!catalogued) {
        const QString rowNumber = rowIdColumn(table);
        const QHash<QString, QString> collations = sqliteCollations(table);
        const bool sqlite = m_source.dbmsName() == u"SQLite"_s;
        for (const db::FieldInfo &field : fields) {
            SourceColumn column;
            column.field = withTypeNameKnown(sqlite ? withSqliteAffinity(field) : field);
            column.serverNumbered = !rowNumber.isEmpty() && field.name == rowNumber;
            if (!collations.isEmpty()) {
                column.collation = collations.value(field.name.toCaseFolded(), u"BINARY"_s);
            }
            out.append(column);
        }
        return out;
    }
    for (const db::FieldInfo &field : fields) {
        const ServerCatalogColumn facts = catalog.value(field.name);
        if (m_server == ServerKind::MariaDB) {
            out.append(withMariaDbCatalog(field, facts));
        } else {
            out.append(withServerCatalog(field, facts, facts.typeName == u"money"_s ? moneyScale() : 0));
        }
        out.last().collation = facts.collation;
    }
    return out;
}

QHash<QString, ServerCatalogColumn> SourceColumnReader::catalogColumns(const QString &owner, const QString &table)
{
    // Both servers describe their columns in the standard's catalogue; a table without an owner
    // is one of the connection's own schema (PostgreSQL) or database (MariaDB).
    const bool postgres = m_server == ServerKind::PostgreSQL;
    // What a column keeps and who fills it: a generated column is ALWAYS in PostgreSQL's catalogue
    // and GENERATED in the extra facts of MariaDB's (MySQL's DEFAULT_GENERATED is a default). The
    // server numbers an identity, an auto-increment and a default that is the next value of a
    // sequence (serial's, or one of the user's, named as a regclass or as text); a default that
    // only uses that value in a longer expression may repeat it (a remainder, say), so it is a
    // default like any other.
    QString sql = postgres ? u"select column_name, udt_name, numeric_precision, numeric_scale, '', "
                             "character_maximum_length, is_generated = 'ALWAYS', "
                             "coalesce(identity_generation = 'ALWAYS', false), datetime_precision, "
                             "is_identity = 'YES' or coalesce(column_default ~ "
                             "'^nextval[(]([^()]*|[(][^()]*[)]::regclass)[)](::[a-z ]+)?$', "
                             "false) "_s
                           : u"select column_name, data_type, numeric_precision, numeric_scale, column_type, "
                             "character_maximum_length, extra in ('VIRTUAL GENERATED', "
                             "'STORED GENERATED', 'PERSISTENT GENERATED'), 0, datetime_precision, "
                             "lower(extra) like '%auto_increment%' or "
                             "coalesce(column_default regexp '^nextval[(][^()]*[)]$', 0), collation_name "_s;
    sql += u"from information_schema.columns where table_name = ? and table_schema = "_s;
    QVariantList params{table};
    const QString schema = ownerSchema(m_server, owner, params);
    sql += schema;
    QHash<QString, ServerCatalogColumn> catalog;
    for (db::Recordset rs = m_source.openRecordset(sql, params); !rs.eof(); rs.moveNext()) {
        ServerCatalogColumn column;
        column.typeName = rs.value(1).toString();
        column.numericPrecision = digits(rs.value(2));
        column.numericScale = digits(rs.value(3));
        column.columnType = rs.value(4).toString();
        if (!rs.value(5).isNull()) {
            column.characterMaximumLength = rs.value(5).toLongLong();
        }
        column.generated = truth(rs.value(6));
        column.identityAlways = truth(rs.value(7));
        column.datetimePrecision = digits(rs.value(8));
        column.serverNumbered = truth(rs.value(9));
        if (!postgres) {
            column.collation = mariaDbCollation(column.typeName, rs.value(10));
        }
        catalog.insert(rs.value(0).toString(), column);
    }
    if (postgres) {
        try {
            takePostgresCollations(catalog, owner, table);
        } catch (const DbError &) {
            // A server before nondeterministic collations: its columns' collations are not kept,
            // and the target's default stands for them.
        }
    } else {
        // MariaDB's json is a long text that a check holds to JSON: the check names its column.
        QString checks = u"select constraint_name from information_schema.check_constraints where table_name = ? "
                         "and level = 'Column' and check_clause like 'json_valid(%' and constraint_schema = "_s;
        checks += schema;
        try {
            for (db::Recordset rs = m_source.openRecordset(checks, params); !rs.eof(); rs.moveNext()) {
                const auto found = catalog.find(rs.value(0).toString());
                if (found != catalog.end()) {
                    found->json = true;
                }
            }
        } catch (const DbError &) {
            // MySQL lists its checks without their tables; its json is a type of its own.
        }
    }
    return catalog;
}

QString SourceColumnReader::rowIdColumn(const QString &table)
{
    // The embedded engine, and SQLite through its driver, number the one column that stands for
    // a row's own number: the sole key column declared INTEGER (AUTOINCREMENT is allowed on no
    // other) of a table that keeps that number. Other drivers say nothing reliable of it.
    if (m_source.dbmsName() != u"SQLite"_s) {
        return {};
    }
    try {
        QStringList key;
        QString declared;
        // Each column's position in the key (0 for none) and its type as declared.
        for (db::Recordset rs =
                 m_source.openRecordset(u"pragma table_info("_s + m_source.quoteIdentifier(table) + u")"_s);
             !rs.eof(); rs.moveNext()) {
            if (rs.value(5).toInt() > 0) {
                key << rs.value(1).toString();
                declared = rs.value(2).toString().trimmed();
            }
        }
        if (key.size() != 1 || declared.compare(u"INTEGER"_s, Qt::CaseInsensitive) != 0) {
            return {};
        }
        // The table's options follow its last parenthesis.
        static const QRegularExpression withoutRowId(u"\\bwithout\\s+rowid\\b[^)]*$"_s,
                                                     QRegularExpression::CaseInsensitiveOption);
        const QString ddl =
            m_source
                .scalar(u"select sql from sqlite_master where type = 'table' and name = ? collate nocase"_s, {table})
                .toString();
        return ddl.isEmpty() || withoutRowId.match(ddl).hasMatch() ? QString() : key.first();
    } catch (const DbError &) {
        // A driver that hides the engine's own tables: nothing is taken as numbered.
        return {};
    }
}

void SourceColumnReader::takePostgresCollations(QHash<QString, ServerCatalogColumn> &catalog, const QString &owner,
                                                const QString &table)
{
    // The database's own collation stands behind "default"; citext compares without regard to
    // case whatever its collation says.
    // A nondeterministic collation is known by its ICU locale, which says what it weighs alike; the
    // catalogue's column for it changed its name between versions.
    QString sql = u"select a.attname, case when c.collname = 'default' then (select datcollate from pg_database "
                  "where datname = current_database()) when not c.collisdeterministic then "
                  "coalesce(to_jsonb(c) ->> 'colllocale', to_jsonb(c) ->> 'colliculocale', c.collname) "
                  "else c.collname end, c.collisdeterministic "
                  "from pg_attribute a join pg_class t on t.oid = a.attrelid "
                  "join pg_namespace n on n.oid = t.relnamespace join pg_collation c on c.oid = a.attcollation "
                  "where a.attnum > 0 and not a.attisdropped and t.relname = ? and n.nspname = "_s;
    QVariantList params{table};
    sql += ownerSchema(ServerKind::PostgreSQL, owner, params);
    for (db::Recordset rs = m_source.openRecordset(sql, params); !rs.eof(); rs.moveNext()) {
        const auto found = catalog.find(rs.value(0).toString());
        if (found != catalog.end()) {
            definitionKeys::StoredCollation collation;
            collation.name = rs.value(1).toString();
            collation.deterministic = truth(rs.value(2));
            collation.caseInsensitiveType = found->typeName == u"citext"_s;
            found->collation = definitionKeys::collationText(collation);
        }
    }
}

QHash<QString, QString> SourceColumnReader::sqliteCollations(const QString &table)
{
    if (m_source.dbmsName() != u"SQLite"_s) {
        return {};
    }
    try {
        const QString ddl =
            m_source
                .scalar(u"select sql from sqlite_master where type = 'table' and name = ? collate nocase"_s, {table})
                .toString();
        return declaredCollations(ddl);
    } catch (const DbError &) {
        return {};
    }
}

int SourceColumnReader::moneyScale()
{
    if (!m_moneyScale) {
        // Money keeps the decimals of the server's monetary locale; a zero shows them.
        m_moneyScale = m_source.scalar(u"select scale(0::money::numeric)"_s).toInt();
    }
    return *m_moneyScale;
}

} // namespace kestrova::modDatabaseMaintenance
