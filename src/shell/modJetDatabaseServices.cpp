#include "shell/modJetDatabaseServices.h"

#include "options/OptionsRecord.h"
#include "platform/RegularFile.h"
#include "platform/TextDecoding.h"
#include "platform/TextLines.h"
#include "platform/UiService.h"
#include "shell/DelimitedRecords.h"
#include "shell/LoadValues.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <vector>

namespace kestrova::modJetDatabaseServices
{

using db::DaoType;

namespace
{

const QString CR3 = QStringLiteral("\r\r\r");

//! The DAO type of a type text of Table_Create, Unknown for anything it refuses.
DaoType typeFromText(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || text.trimmed() != text) {
        return DaoType::Unknown;
    }
    switch (n) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
        return static_cast<DaoType>(n);
    default:
        return DaoType::Unknown;
    }
}

QString quoted(const QString &name)
{
    return db::embeddedName(name);
}

QString fieldDdl(const Field &field)
{
    return quoted(field.name) + QLatin1Char(' ') + db::jetTypeName(field.type, int(field.size));
}

} // namespace

namespace
{

//! fCreateJetDatabase, with the new database filled by build before it takes the path's place:
//! it is made whole beside the path, so that a failure (a full disk) leaves an earlier file there
//! as it was, and what a making stopped on the way left there is removed first. The new database
//! takes the path with no journal of the earlier one beside it.
bool createJetDatabase(const QString &path, const std::function<void(db::Database &)> &build)
{
    QString made;
    try {
        // Replacing it would put a database in the place of a named pipe or a device, or of a
        // file its owner made read-only.
        if (const QString refusal = cannotReplaceText(path); !refusal.isEmpty()) {
            throw FileError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"), refusal);
        }
        // A file this program holds open is refused as a locked one is: replacing it would only
        // take its name from under the connection that writes to it. Only the target connection
        // stays open between commands.
        if (QFileInfo::exists(path) && isOpenInThisProcess(path)) {
            throw Error(ErrorNumber::PathFileAccess,
                        QStringLiteral("Path/File access error: the target connection holds the file open. "
                                       "Disconnect the target database first."));
        }
        const MakingBesideScope making(path);
        made = freeNameBeside(path);
        db::Database::createWholeFile(made, {}, build);
        putInPlace(made, path);
        // The journal of the database it replaced (a run killed in its transaction) would be
        // rolled into the new one at its first opening. Only now: a database that stays keeps
        // its journal.
        db::Database::removeJournals(path);
        return true;
    } catch (const std::exception &e) {
        if (!made.isEmpty()) {
            QFile::remove(made);
        }
        ui().msgBox(QStringLiteral("Unexpected error creating database: ") + QStringLiteral("\r\r") + path + CR3 +
                        errorLineWithReason(e),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Kestrova"));
        return false;
    }
}

} // namespace

bool fCreateJetDatabase(const QString &path)
{
    return createJetDatabase(path, {});
}

void DropTableIfExists(db::Database &database, const QString &tableName)
{
    for (const auto &table : database.tables()) {
        if (table.name.compare(tableName, Qt::CaseInsensitive) == 0) {
            database.execute(QStringLiteral("DROP TABLE ") + quoted(table.name));
            return;
        }
    }
}

TableDef OpenTableDef(db::Database &database, const QString &tableName)
{
    TableDef def;
    for (const auto &table : database.tables()) {
        if (table.name.compare(tableName, Qt::CaseInsensitive) == 0) {
            def.name = table.name;
            def.appended = true;
            for (const auto &column : database.columns({}, table.name)) {
                def.fields.append(Field{column.name, column.daoType, long(column.size)});
            }
            return def;
        }
    }
    throw DbError(ErrorNumber::ItemNotFound, QStringLiteral("Item not found in this collection."));
}

void Table_Create(db::Database &database, TableDef &tableDef, const QString &tableName, Field &field,
                  const QString &fieldName, const QString &fieldType, long size, const QString &request)
{
    const auto refuse = [](const QString &text) {
        ui().msgBox(text, MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Kestrova"));
    };

    if (request == QLatin1String("Create Table")) {
        DropTableIfExists(database, tableName);
        tableDef = TableDef{tableName, {}, false};
        return;
    }
    if (request != QLatin1String("Add Field")) {
        refuse(QStringLiteral("procedure Table_Create: invalid Request value: ") + request);
        return;
    }

    const DaoType type = typeFromText(fieldType);
    if (type == DaoType::Unknown) {
        refuse(QStringLiteral("procedure Table_Create: invalid NewField_Type value: ") + fieldType);
        return;
    }
    const bool sized = type == DaoType::Text || type == DaoType::Char;
    if (sized && size <= 0) {
        refuse(QStringLiteral("procedure Table_Create: invalid NewField_Size value: ") + QString::number(size) +
               QStringLiteral(" for ") + fieldType);
        return;
    }

    Field newField{fieldName, type, sized ? size : 0};
    for (const auto &existing : std::as_const(tableDef.fields)) {
        if (existing.name.compare(fieldName, Qt::CaseInsensitive) == 0) {
            throw DbError(ErrorNumber::FieldDefinedTwice, QStringLiteral("Cannot define field more than once."));
        }
    }
    if (!tableDef.appended) {
        if (!tableDef.fields.isEmpty()) {
            throw DbError(ErrorNumber::TableNotAppended,
                          QStringLiteral("Reserved error; the table definition was not appended."));
        }
        if (database.tableExists(tableDef.name)) {
            throw DbError(ErrorNumber::TableExists,
                          QStringLiteral("Table '") + tableDef.name + QStringLiteral("' already exists."));
        }
        database.execute(QStringLiteral("CREATE TABLE ") + quoted(tableDef.name) + QStringLiteral(" (") +
                         fieldDdl(newField) + QLatin1Char(')'));
        tableDef.appended = true;
    } else {
        database.execute(QStringLiteral("ALTER TABLE ") + quoted(tableDef.name) + QStringLiteral(" ADD COLUMN ") +
                         fieldDdl(newField));
    }
    tableDef.fields.append(newField);
    field = newField;
}

QString SchemaIniTypeWord(const db::FieldInfo &field)
{
    const auto width = [](const char *word, qint64 size) -> QString {
        return QLatin1String(word) + QStringLiteral(" width ") + QString::number(size);
    };
    switch (field.daoType) {
    case DaoType::Boolean:
        return QStringLiteral("bit");
    case DaoType::Byte:
        return width("byte", 1);
    case DaoType::Integer:
        return QStringLiteral("integer");
    case DaoType::Long:
        return width("long", 4);
    case DaoType::Currency:
        return QStringLiteral("currency");
    case DaoType::Single:
        return QStringLiteral("single");
    case DaoType::Double:
        return QStringLiteral("double");
    case DaoType::Float:
        return QStringLiteral("float");
    case DaoType::Date:
        return QStringLiteral("datetime");
    case DaoType::Text:
        return width("text", field.size);
    case DaoType::Char:
        return width("char", field.size);
    case DaoType::Memo:
        return QStringLiteral("memo");
    case DaoType::Binary:
        return QStringLiteral("binary");
    case DaoType::LongBinary:
    case DaoType::Guid:
        return QStringLiteral("byte");
    // Types the loader's tables do not hold: the nearest text driver word.
    case DaoType::BigInt:
        return QStringLiteral("long");
    case DaoType::Numeric:
    case DaoType::Decimal:
        return QStringLiteral("double");
    case DaoType::Time:
    case DaoType::TimeStamp:
        return QStringLiteral("datetime");
    case DaoType::VarBinary:
        return QStringLiteral("binary");
    case DaoType::Unknown:
        break;
    }
    return QStringLiteral("text");
}

namespace
{

//! Rewrites schema.ini in the folder with our section for the file, keeping every other
//! section the user may have written there. The file keeps the encoding it was read in (and its
//! byte order mark), so that the sections kept keep their bytes; its lines end with CR LF.
void writeSchemaIni(const QString &folder, const QString &fileName, const QStringList &sectionLines)
{
    const QString path = QDir(folder).filePath(QStringLiteral("schema.ini"));
    QStringList kept;
    TextEncoding encoding = TextEncoding::Utf8;
    bool mark = false;
    QFile in(path);
    if (QString refusal; !openRegularFile(in, &refusal)) {
        if (!refusal.isEmpty()) {
            throw Error(ErrorNumber::PathFileAccess, refusal);
        }
        // Nothing there is no fault: the file is made.
        if (QFileInfo::exists(path)) {
            throw Error(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"), path);
        }
    } else {
        const QString header = QLatin1Char('[') + fileName + QLatin1Char(']');
        bool skipping = false;
        // A read the system refuses throws before anything is written: the sections the file
        // holds would otherwise be lost with it.
        const QByteArray bytes = readWholeFile(in, path);
        if (const QString refusal = textFileRefusal(path, bytes); !refusal.isEmpty()) {
            throw Error(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"), refusal);
        }
        encoding = textEncoding(bytes);
        mark = byteOrderMark(bytes).size > 0;
        for (const QString &line : splitTextLines(decodeText(bytes))) {
            if (line.trimmed().startsWith(QLatin1Char('['))) {
                skipping = line.trimmed().compare(header, Qt::CaseInsensitive) == 0;
            }
            if (!skipping) {
                kept.append(line);
            }
        }
        while (!kept.isEmpty() && kept.constLast().trimmed().isEmpty()) {
            kept.removeLast();
        }
        in.close();
    }
    QStringList all = kept;
    all += sectionLines;
    const QString text = all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    bool encoded = false;
    QByteArray bytes = encodeText(text, encoding, mark, &encoded);
    if (!encoded) {
        // A name that the file's code page cannot hold: UTF-8 with its mark holds every section
        // as it reads, where the code page would put question marks in its place.
        bytes = encodeText(text, TextEncoding::Utf8, true);
    }
    if (QString why; !saveRegularFile(path, bytes, &why)) {
        if (!notAFileKind(path).isEmpty()) {
            throw Error(ErrorNumber::PathFileAccess, why);
        }
        throw Error(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"),
                    path + QStringLiteral(": ") + why);
    }
}

//! The forms the run wrote its values in: the options' output edit patterns and decimal point.
//! Without a repository (a bare load) the canonical forms alone are read.
loadValues::WrittenForms writtenForms()
{
    if (modKestrova::gRepositoryFile.isEmpty()) {
        return {};
    }
    return loadValues::FormsFromOptions();
}

} // namespace

bool fLoadTextFileIntoTable(const QString &databaseFolder, const QString &databaseFile, const QString &targetTable,
                            const QString &textFolder, const QString &textFileName, const QString &delimiter,
                            QString *refusal)
{
    try {
        // The user's table keeps its keys: a line that breaks one is refused like any other.
        auto database = db::Database::openFile(QDir(databaseFolder.trimmed()).filePath(databaseFile), {}, false,
                                               db::ForeignKeys::Enforced);
        const QString folder = textFolder.trimmed();
        const QString fileName = textFileName.trimmed();

        QVector<db::FieldInfo> fields;
        QString tableName;
        for (const auto &table : database->tables()) {
            if (table.name.trimmed() == targetTable.trimmed()) {
                tableName = table.name;
                fields = database->columns({}, table.name);
                break;
            }
        }

        QStringList section{QLatin1Char('[') + fileName + QLatin1Char(']'), QStringLiteral("ColNameHeader = False"),
                            QStringLiteral("Format=Delimited(") + delimiter + QLatin1Char(')'),
                            QStringLiteral("CharacterSet=ANSI")};
        for (int i = 0; i < fields.size(); ++i) {
            section.append(QStringLiteral("Col") + QString::number(i + 1) + QStringLiteral("=\"") + fields[i].name +
                           QStringLiteral("\" ") + SchemaIniTypeWord(fields[i]));
        }
        // The file is opened before schema.ini is touched: a file that cannot be loaded changes nothing.
        QFile text(QDir(folder).filePath(fileName));
        if (QString refusal; !openRegularFile(text, &refusal)) {
            if (!refusal.isEmpty()) {
                throw Error(ErrorNumber::PathFileAccess, refusal);
            }
            throw Error(ErrorNumber::FileNotFound, QStringLiteral("File not found"), text.fileName());
        }
        writeSchemaIni(folder, fileName, section);

        if (tableName.isEmpty()) {
            throw DbError(ErrorNumber::TableNotFound,
                          QStringLiteral("The database engine cannot find the input table or query '") + targetTable +
                              QStringLiteral("'."));
        }

        // Each field is read back in the form a run writes it.
        const loadValues::FieldReader convertField(writtenForms());
        QStringList placeholders;
        QStringList names;
        for (const auto &f : std::as_const(fields)) {
            names.append(quoted(f.name));
            placeholders.append(QStringLiteral("?"));
        }
        db::Transaction transaction(*database);
        auto insert = database->prepare(QStringLiteral("INSERT INTO ") + quoted(tableName) + QStringLiteral(" (") +
                                        names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                        placeholders.join(QStringLiteral(", ")) + QLatin1Char(')'));
        // The same rule as every text file the program reads: UTF-8, else the Windows code page.
        // Record by record, so that the file is never held whole. A file that a run wrote opens
        // with its two comment lines, which hold no row.
        DelimitedRecordReader records(text, delimiter, true);
        for (DelimitedRecord record; records.next(record);) {
            QVariantList params;
            for (int i = 0; i < fields.size(); ++i) {
                params.append(i < record.fields.size() ? convertField(record.fields[i], fields[i], record.line)
                                                       : QVariant());
            }
            try {
                insert->execute(params);
            } catch (const DbError &e) {
                // A row the engine refuses is named by its line, as a field that does not convert is.
                throw DbError(e.number(), e.description(),
                              QStringLiteral("line %1: %2").arg(record.line).arg(e.detail()));
            }
        }
        insert.reset();
        transaction.commit();
        database->close();
        return true;
    } catch (const std::exception &e) {
        // Where the file went wrong (its line and field) follows the error, so the user can mend it.
        const auto *error = dynamic_cast<const Error *>(&e);
        const QString where = error != nullptr && !error->detail().isEmpty()
                                  ? QStringLiteral("\r\r") + redactSecrets(error->detail())
                                  : QString();
        if (refusal != nullptr) {
            *refusal = errorLine(e) + where;
            return false;
        }
        ui().msgBox(QStringLiteral("Unexpected error occurred loading Jet table.") + CR3 + errorLine(e) + where,
                    MsgButtons::OK, MsgIcon::None, QStringLiteral("Kestrova"));
        return false;
    }
}

void MakeTestDataTable(db::Database &database)
{
    TableDef def;
    Field field;
    Table_Create(database, def, QStringLiteral("Test_Data_Type"), field, QStringLiteral("None"), QStringLiteral("None"),
                 0, QStringLiteral("Create Table"));
    const struct {
        const char *name;
        const char *type;
        long size;
    } fields[] = {{"dbBinary", "9", 0}, {"dbBoolean", "1", 0},     {"dbByte", "2", 0},  {"dbCurrency", "5", 0},
                  {"dbDate", "8", 0},   {"dbDouble", "7", 0},      {"dbGUID", "15", 0}, {"dbInteger", "3", 0},
                  {"dbLong", "4", 0},   {"dbLongBinary", "11", 0}, {"dbMemo", "12", 0}, {"dbSingle", "6", 0},
                  {"dbText", "10", 10}};
    for (const auto &f : fields) {
        Table_Create(database, def, QStringLiteral("Test_Data_Type"), field, QLatin1String(f.name),
                     QLatin1String(f.type), f.size, QStringLiteral("Add Field"));
    }
}

bool CreateTestDatabaseAt(const QString &path)
{
    // The table is made before the new file takes the place of an earlier one: a disk that fills
    // up on the way leaves the earlier sample as it was.
    return createJetDatabase(path, MakeTestDataTable);
}

void CreateTestDatabase()
{
    QString folder = optionsRecord::ReadStoredOptions().dirJetMdb;
    if (folder.isEmpty()) {
        folder = modKestrova::ProgramFolder();
    }
    const QString path = QDir(folder).filePath(QStringLiteral("TestDataBase.mdb"));
    // A file that will be refused is refused at once, without a question about replacing it.
    if (QFileInfo::exists(path) && cannotReplaceText(path).isEmpty() &&
        ui().msgBox(QStringLiteral("The file ") + path +
                        QStringLiteral(" already exists.\r\rDo you want to replace it?"),
                    MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Kestrova")) != MsgAnswer::Yes) {
        return;
    }
    if (CreateTestDatabaseAt(path)) {
        ui().msgBox(QStringLiteral("The test database has been created: ") + path, MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("Kestrova"));
    }
}

} // namespace kestrova::modJetDatabaseServices
