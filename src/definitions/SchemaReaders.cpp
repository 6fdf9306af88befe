#include "definitions/SchemaReaders.h"

#include "definitions/DataTypeMaps.h"
#include "definitions/DatabaseConnections.h"
#include "definitions/DefinitionKeys.h"
#include "definitions/ForeignKeyReaders.h"
#include "definitions/SourceColumns.h"
#include "definitions/SourceKeys.h"
#include "definitions/TableFilters.h"
#include "shell/WindowEvents.h"
#include "shell/modKestrova.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <functional>

namespace kestrova::modDatabaseMaintenance
{

using namespace modKestrova;

namespace
{

const QString ReadingText = QStringLiteral("Reading in database tables and columns");
const QString ReadFailedText = QStringLiteral("Unexpected error occurred reading tables from the physical database.");

//! One [Column] row as a reader fills it.
struct ColumnRow {
    long id = 0;
    QString name;
    QString adoDataType;
    qint64 adoLength = 0;
    int adoPrecision = 0;
    int adoScale = 0;
    QString kestrovaDataType;
    qint64 kestrovaLength = 0;
    int kestrovaPrecision = 0;
    int kestrovaScale = 0;
    qint64 kestrovaSize = 0;
    bool identifier = false;
    bool optional = true;
    //! The server fills the column itself when a statement leaves it out.
    bool hasDefault = false;
    bool generated = false;
    bool identityAlways = false;
    //! The server numbers each row's value when the statement leaves it out.
    bool serverNumbered = false;
    //! How the server compares a text or binary column's values; "" for none read.
    QString collation;
    int sortOrder = 0;
    long tableId = 0;
};

//! Writes the rows of one definition; every value, the source's names included, is bound.
class DefinitionWriter
{
public:
    DefinitionWriter(db::Database &repository, long dbsId)
        : m_dbsId(dbsId), m_table(repository.prepare(
                              QStringLiteral("insert into [Table] ([Id], [COOLGen Entity Name], [Name], [Owner], "
                                             "[FK DBS Id]) values (?, ?, ?, ?, ?)"))),
          m_column(repository.prepare(QStringLiteral(
              "insert into [Column] ([Id], [Name], [COOLGen Attribute Name], [ADO Data Type], "
              "[ADO Character Maximum Length], [ADO Numeric Precision], [ADO Numeric Scale], [Kestrova Data Type], "
              "[Kestrova Character Maximum Length], [Kestrova Numeric Precision], [Kestrova Numeric Scale], "
              "[Kestrova Size], [Flag Identifier], [Flag Optional], [Sort Order], [FK TAB Id], [FK DBS Id], [Role], "
              "[Flag Has Default], [Flag Generated], [Flag Identity Always], [Flag Server Numbered], [Collation]) "
              "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
    {
    }

    void addTable(long id, const QString &owner, const QString &name)
    {
        m_table->execute(
            {QVariant::fromValue(qint64(id)), QString(), name, owner, QVariant::fromValue(qint64(m_dbsId))});
    }

    void addColumn(const ColumnRow &c)
    {
        m_column->execute({QVariant::fromValue(qint64(c.id)),
                           c.name,
                           QString(),
                           c.adoDataType,
                           c.adoLength,
                           c.adoPrecision,
                           c.adoScale,
                           c.kestrovaDataType,
                           c.kestrovaLength,
                           c.kestrovaPrecision,
                           c.kestrovaScale,
                           c.kestrovaSize,
                           c.identifier,
                           c.optional,
                           c.sortOrder,
                           QVariant::fromValue(qint64(c.tableId)),
                           QVariant::fromValue(qint64(m_dbsId)),
                           QStringLiteral("Data"),
                           c.hasDefault,
                           c.generated,
                           c.identityAlways,
                           c.serverNumbered,
                           c.collation.isEmpty() ? QVariant() : QVariant(c.collation)});
        m_columnIds.insert(c.name, c.id);
    }

    //! Keeps the table's keys, by the Ids of the columns just added; a key on a column the read
    //! did not take is none of the definition's. A key the program does not judge is kept with the
    //! columns it reads, and named into `dropped`.
    void addKeys(db::Database &repository, long tableId, const QString &table, const QVector<SourceKey> &keys,
                 DroppedKeyColumns *dropped)
    {
        QVector<definitionKeys::StoredKey> stored;
        for (const SourceKey &key : keys) {
            definitionKeys::StoredKey kept{key.name,       key.primary,  {},           key.nullsNotDistinct,
                                           key.collations, key.prefixes, key.notJudged};
            if (!kept.judged()) {
                for (const QString &name : key.read) {
                    if (const std::optional<long> id = columnNamed(name); id && !kept.columnIds.contains(*id)) {
                        kept.columnIds.append(*id);
                    }
                }
                if (dropped != nullptr) {
                    dropped->append({table, {}, key.name, key.notJudged, true});
                }
                stored.append(kept);
                continue;
            }
            for (const QString &column : key.columns) {
                if (!m_columnIds.contains(column)) {
                    kept.columnIds.clear();
                    break;
                }
                kept.columnIds.append(m_columnIds.value(column));
            }
            stored.append(kept);
        }
        definitionKeys::replaceKeys(repository, m_dbsId, tableId, stored);
        m_columnIds.clear();
    }

private:
    //! The Id of the column an expression names: by its name as written, else without regard to
    //! case, as a server reads a name that is not quoted.
    std::optional<long> columnNamed(const QString &name) const
    {
        if (const auto found = m_columnIds.constFind(name); found != m_columnIds.cend()) {
            return *found;
        }
        for (auto it = m_columnIds.cbegin(); it != m_columnIds.cend(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                return it.value();
            }
        }
        return std::nullopt;
    }

    long m_dbsId;
    std::unique_ptr<db::Statement> m_table;
    std::unique_ptr<db::Statement> m_column;
    //! The Ids of the table's columns by name, while its columns are added.
    QHash<QString, long> m_columnIds;
};

QString fullName(const QString &owner, const QString &table)
{
    return owner.isEmpty() ? table : owner + QLatin1Char('.') + table;
}

void showProgress(const QString &text)
{
    windows().connectionProgress(text);
}

SchemaReadOptions optionsFromForm()
{
    SchemaReadOptions o;
    if (const std::optional<ConnectionFields> form = windows().connectionDialog()) {
        o.ownerFilter = form->owner;
        o.ignoreOwnerPrefix = form->ignoreOwnerPrefix;
        o.ignoreTablePrefix = form->ignoreTablePrefix;
        o.odbc = form->odbc;
        o.db2 = form->dbms == dbms::DB2;
        o.msSql = form->dbms == dbms::MSSQL;
        o.mdbFile = form->mdb;
    }
    return o;
}

//! Connects the new definition's source; the connection is in the variable of the protocol
//! that comes back. Nothing when it failed (reported).
DatabasePtr *connectSource(QString protocol)
{
    gConnectCaller = gConnectionMode;
    // One box says that the source cannot be reached, and why.
    ConnectFailureNote why;
    const bool opened = fOpenDatabaseConnection(protocol, false);
    DatabasePtr &connection = protocol == QLatin1String("A") ? gADOConnection : gDAODatabase;
    if (!opened || !connection || !connection->isOpen()) {
        closeConnection(connection);
        showProgress(QString());
        const QString reason = why.text();
        ui().msgBox(QStringLiteral("Cannot connect to source database.") +
                        (reason.isEmpty() ? QString() : QStringLiteral("\r\r") + reason),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Kestrova"));
        return nullptr;
    }
    return &connection;
}

//! Runs a read on the repository as one unit: a read that fails part-way leaves none of its
//! rows behind and is reported. The source is closed either way and the target shown
//! disconnected, since the source took its place.
bool runRead(DatabasePtr &source, const std::function<void(db::Database &)> &read)
{
    bool ok = false;
    {
        const auto closeSource = qScopeGuard([&source] { closeConnection(source); });
        try {
            db::Transaction transaction(repositoryDb());
            read(*source);
            transaction.commit();
            ok = true;
        } catch (const std::exception &e) {
            ShowUnexpectedError(ReadFailedText, e);
        }
    }
    gTargetState = QStringLiteral("D");
    ShowTargetConnectionState();
    return ok;
}

//! A read that kept a column in one of its two keys says so once it is done: the rows generated
//! for the other key would break it.
//! A column whose type reads no generated text is held as an object, under the server's own name
//! for its type: a run leaves it out unless the user gives it a value, sent as written.
void holdAsServerTyped(ColumnRow &row, const db::FieldInfo &field)
{
    row.adoDataType = field.typeName;
    row.kestrovaDataType = QStringLiteral("Blob");
    row.kestrovaLength = 0;
    row.kestrovaPrecision = 0;
    row.kestrovaScale = 0;
    row.kestrovaSize = 0;
}

//! Whether the database fills the column when a statement leaves it out. A default of null is
//! none: drivers write it as the word NULL (the SQLite3 driver for every column that has none).
bool hasServerDefault(const db::FieldInfo &field)
{
    static const QRegularExpression nullDefault(QStringLiteral("^\\s*\\(?\\s*NULL\\s*\\)?\\s*(::.*)?$"),
                                                QRegularExpression::CaseInsensitiveOption);
    return !field.defaultValue.trimmed().isEmpty() && !nullDefault.match(field.defaultValue).hasMatch();
}

//! What the server's catalogue says of a column beside the type map: a text column's length (its
//! driver guesses one for a column without a limit), the Kestrova type of a column the DAO map
//! takes for another, whether the server fills it itself, and the digits of a fraction of a
//! second that a time or timestamp keeps.
void takeCatalogue(ColumnRow &row, const SourceColumn &column)
{
    if (column.characterLength && row.kestrovaDataType == QLatin1String("Character")) {
        row.kestrovaLength = *column.characterLength;
        if (*column.characterLength != UnlimitedLength) {
            row.kestrovaSize = *column.characterLength;
        }
    }
    if (!column.catalogueDataType.isEmpty() && row.kestrovaDataType != column.catalogueDataType) {
        row.kestrovaDataType = column.catalogueDataType;
        const bool bigInteger = column.catalogueDataType == QLatin1String("Big Integer");
        row.kestrovaPrecision = bigInteger ? std::max(row.kestrovaPrecision, 19) : 0;
        row.kestrovaSize = 8;
    }
    row.generated = column.generated;
    row.identityAlways = column.identityAlways;
    row.serverNumbered = column.serverNumbered;
    if (row.kestrovaDataType == QLatin1String("Character") || row.kestrovaDataType == QLatin1String("Blob")) {
        row.collation = column.collation;
    }
    const bool time = row.kestrovaDataType == QLatin1String("Time");
    if (column.fractionDigits && (time || row.kestrovaDataType == QLatin1String("TimeStamp"))) {
        // As ODBC sizes a time: the characters of its text, and the digits after its point.
        const int digits = std::clamp(*column.fractionDigits, 0, 6);
        row.kestrovaScale = digits;
        row.kestrovaPrecision = (time ? 8 : 19) + (digits > 0 ? digits + 1 : 0);
    }
}

void tellDroppedKeyColumns(bool read, const DroppedKeyColumns &dropped)
{
    if (read && !dropped.isEmpty()) {
        ui().msgBox(fDroppedKeyColumnsText(dropped), MsgButtons::OK, MsgIcon::Information, QStringLiteral("Kestrova"));
    }
}

} // namespace

// ---- table listing ----

Array2D listSourceTables(db::Database &source, const QString &protocol, const QString &ownerFilter,
                         const QString &ignoreOwnerPrefix, const QString &ignoreTablePrefix)
{
    Array2D list(1, 0, 0, 1);
    const auto append = [&list](const QString &owner, const QString &table) {
        list.appendRows(1);
        const int row = list.upperBound(1);
        list.put(row, 0, owner);
        list.put(row, 1, table);
    };
    if (protocol == QLatin1String("A")) {
        for (const db::TableInfo &t : fFilterableTables(source, ownerFilter, true)) {
            if (!fSchemaTableExcluded(t.owner, t.type, ownerFilter)) {
                append(t.owner, t.name);
            }
        }
    } else {
        for (const db::TableInfo &t : fFilterableTables(source, ownerFilter)) {
            if (!fTableExcluded(ownerFilter, t.owner, t.name, ignoreOwnerPrefix, ignoreTablePrefix)) {
                append(t.owner, t.name);
            }
        }
    }
    return list;
}

bool fListSourceTables(const QString &protocol, const QString &ownerFilter, const QString &ignoreOwnerPrefix,
                       const QString &ignoreTablePrefix)
{
    gTableList = Array2D(1, 0, 0, 1);
    try {
        const DatabasePtr &connection = protocol == QLatin1String("A") ? gADOConnection : gDAODatabase;
        if (!connection || !connection->isOpen()) {
            throw DbError(ErrorNumber::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
        }
        gTableList = listSourceTables(*connection, protocol, ownerFilter, ignoreOwnerPrefix, ignoreTablePrefix);
        return true;
    } catch (const std::exception &e) {
        ShowUnexpectedError(ReadFailedText, e);
        return false;
    }
}

// ---- the readers ----

void readSchemaDAO(db::Database &source, db::Database &repository, long dbsId, const SchemaReadOptions &options,
                   DroppedKeyColumns *dropped)
{
    DefinitionWriter out(repository, dbsId);
    SourceColumnReader columns(source);
    long tableId = 0;
    for (const db::TableInfo &table : fFilterableTables(source, options.ownerFilter)) {
        if (fTableExcluded(options.ownerFilter, table.owner, table.name, options.ignoreOwnerPrefix,
                           options.ignoreTablePrefix)) {
            continue;
        }
        ++tableId;
        out.addTable(tableId, table.owner, table.name);

        QStringList primaryFields;
        if (!options.odbc) {
            for (const db::IndexInfo &index : source.indexes(table.owner, table.name)) {
                if (index.primary) {
                    primaryFields += index.columns;
                }
            }
        }

        long columnId = 0;
        for (const SourceColumn &sourceColumn : columns.columns(table.owner, table.name)) {
            const db::FieldInfo &field = sourceColumn.field;
            const int code = int(field.daoType);
            const qint64 size = daoFieldSize(field);
            const TypeQuestion question = daoTypeQuestion(code, size, options.db2, options.msSql);
            bool isCharacter = true;
            if (question != TypeQuestion::None) {
                isCharacter =
                    ui().msgBox(typeQuestionText(question, fullName(table.owner, table.name), field.name),
                                MsgButtons::YesNo, MsgIcon::None, QStringLiteral("Kestrova")) != MsgAnswer::No;
            }
            const DaoTypeMapping type = mapDaoType(code, size, isCharacter);

            ColumnRow row;
            row.id = ++columnId;
            row.name = field.name;
            row.adoDataType = recordedTypeName(type.adoDataType, sourceColumn);
            row.kestrovaDataType = type.kestrovaDataType;
            row.kestrovaLength = type.length;
            row.kestrovaPrecision = type.precision;
            row.kestrovaSize = type.size;
            if (field.daoType == db::DaoType::Numeric || field.daoType == db::DaoType::Decimal) {
                // The digits the column declares, none where it declares none, so that a value
                // is rounded as the column rounds it.
                row.kestrovaPrecision = field.precision;
                row.kestrovaScale = field.scale;
            }
            if (const std::optional<WholeNumberRange> range = declaredWholeNumberRange(row.adoDataType)) {
                // The DAO type's digits are those of its own range, which the column's may pass.
                row.kestrovaPrecision = int(std::max(range->lower.size(), range->upper.size()));
            }
            takeCatalogue(row, sourceColumn);
            if (sourceColumn.takesNoGeneratedText) {
                holdAsServerTyped(row, field);
            }
            row.identifier = primaryFields.contains(field.name, Qt::CaseSensitive);
            // Neither the embedded engine nor ODBC refuses "" in a text column.
            row.optional = daoFieldOptional(code, !field.nullable, true);
            row.hasDefault = hasServerDefault(field);
            row.sortOrder = field.position;
            row.tableId = tableId;
            out.addColumn(row);
        }
        out.addKeys(repository, tableId, table.name, readSourceKeys(source, table.owner, table.name), dropped);
    }
    if (!options.odbc) {
        readRelationsDAO(source, repository, dbsId, dropped, options.ownerFilter);
    }
}

void readSchemaADO(db::Database &source, db::Database &repository, long dbsId, const SchemaReadOptions &options,
                   DroppedKeyColumns *dropped)
{
    gTableList = Array2D(1, 0, 0, 1);
    gTableList = listSourceTables(source, QStringLiteral("A"), options.ownerFilter, {}, {});
    DefinitionWriter out(repository, dbsId);
    SourceColumnReader columns(source);
    for (int i = 1; i <= gTableList.upperBound(1); ++i) {
        const QString owner = gTableList.get(i, 0).toString();
        const QString table = gTableList.get(i, 1).toString();
        out.addTable(i, owner, table);

        QSet<QString> uniqueColumns;
        for (const db::IndexInfo &index : source.indexes(owner, table)) {
            if (index.unique) {
                for (const QString &column : index.columns) {
                    uniqueColumns.insert(column);
                }
            }
        }

        long columnId = 0;
        for (const SourceColumn &sourceColumn : columns.columns(owner, table)) {
            const db::FieldInfo &field = sourceColumn.field;
            const AdoColumnFacts facts = adoColumnFacts(field);
            // The catalogue's length of a text column: none where the server sets no limit.
            std::optional<qint64> characterLength = facts.characterMaximumLength;
            if (sourceColumn.characterLength) {
                characterLength = *sourceColumn.characterLength == UnlimitedLength
                                      ? std::nullopt
                                      : std::optional<qint64>(*sourceColumn.characterLength);
            }
            const qint64 length = characterLength.value_or(0);
            const int precision = facts.numericPrecision.value_or(0);
            const int scale = facts.numericScale.value_or(0);
            const AdoTypeMapping type = mapAdoType(facts.dataType, characterLength, precision);

            ColumnRow row;
            row.id = ++columnId;
            row.name = field.name;
            row.adoDataType = recordedTypeName(type.adoDataType, sourceColumn);
            row.adoLength = length;
            row.adoPrecision = precision;
            row.adoScale = scale;
            row.kestrovaDataType = type.kestrovaDataType;
            row.kestrovaLength = type.length;
            row.kestrovaPrecision = type.precision;
            row.kestrovaScale = scale;
            row.kestrovaSize = type.size;
            takeCatalogue(row, sourceColumn);
            if (sourceColumn.takesNoGeneratedText) {
                holdAsServerTyped(row, field);
            }
            row.identifier = uniqueColumns.contains(field.name);
            row.optional = facts.isNullable;
            row.hasDefault = hasServerDefault(field);
            row.sortOrder = int(row.id);
            row.tableId = i;
            out.addColumn(row);
        }
        out.addKeys(repository, i, table, readSourceKeys(source, owner, table), dropped);
    }
    readForeignKeysADO(source, repository, dbsId, options.ownerFilter, options.mdbFile, dropped);
}

bool fReadSchemaDAO()
{
    showProgress(ReadingText);
    OpenRepository();
    DatabasePtr *source = connectSource(QStringLiteral("D"));
    if (source == nullptr) {
        return false;
    }
    const SchemaReadOptions options = optionsFromForm();
    DroppedKeyColumns dropped;
    const bool read =
        runRead(*source, [&](db::Database &db) { readSchemaDAO(db, repositoryDb(), gDBSId, options, &dropped); });
    tellDroppedKeyColumns(read, dropped);
    return read;
}

bool fReadSchemaADO()
{
    showProgress(ReadingText);
    RepositoryScope repository;
    DatabasePtr *source = connectSource(QStringLiteral("A"));
    if (source == nullptr) {
        return false;
    }
    DroppedKeyColumns dropped;
    const bool read = runRead(*source, [&](db::Database &db) {
        SchemaReadOptions options = optionsFromForm();
        options.ownerFilter = gCONRecordset.text(QStringLiteral("Owner"));
        readSchemaADO(db, repository.db(), gDBSId, options, &dropped);
    });
    tellDroppedKeyColumns(read, dropped);
    return read;
}

} // namespace kestrova::modDatabaseMaintenance
