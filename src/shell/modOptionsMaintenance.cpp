#include "shell/modOptionsMaintenance.h"

#include "generation/Dialect.h"
#include "options/OptionsRecord.h"
#include "shell/modJetDatabaseServices.h"
#include "shell/modKestrova.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace kestrova::modOptionsMaintenance
{

using namespace modKestrova;

namespace
{

constexpr int CurrentVersion = 2;

bool hasColumn(db::Database &database, const QString &table, const QString &column)
{
    for (const auto &field : database.columns({}, table)) {
        if (field.name.compare(column, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void addTableIfMissing(db::Database &database, const QString &table,
                       std::initializer_list<std::tuple<const char *, const char *, long>> fields)
{
    if (database.tableExists(table)) {
        return;
    }
    modJetDatabaseServices::TableDef def;
    modJetDatabaseServices::Field field;
    modJetDatabaseServices::Table_Create(database, def, table, field, QStringLiteral("None"), QStringLiteral("None"), 0,
                                         QStringLiteral("Create Table"));
    for (const auto &[name, type, size] : fields) {
        modJetDatabaseServices::Table_Create(database, def, table, field, QLatin1String(name), QLatin1String(type),
                                             size, QStringLiteral("Add Field"));
    }
}

void addColumnIfMissing(db::Database &database, const QString &table, const QString &column, const QString &type,
                        long size = 0)
{
    if (hasColumn(database, table, column)) {
        return;
    }
    auto def = modJetDatabaseServices::OpenTableDef(database, table);
    modJetDatabaseServices::Field field;
    modJetDatabaseServices::Table_Create(database, def, table, field, column, type, size, QStringLiteral("Add Field"));
}

} // namespace

void CheckRepositoryVersion()
{
    bool upgrade = false;
    {
        RepositoryScope repository;
        auto &rdb = repository.db();
        db::Transaction transaction(rdb);
        const auto rs = rdb.openRecordset(QStringLiteral("SELECT rowid, * FROM [Schema] LIMIT 1"));
        const QDateTime now = QDateTime::currentDateTime();
        if (!rs.isEmpty()) {
            if (rs.number(QStringLiteral("Repository Version Number")) < CurrentVersion) {
                upgrade = true;
            }
            rdb.execute(
                QStringLiteral("UPDATE [Schema] SET [Date Last Executed] = ?, "
                               "[Number of Executions] = IFNULL([Number of Executions], 0) + 1 WHERE rowid = ?"),
                {now, rs.value(QStringLiteral("rowid"))});
        } else {
            // The version becomes 2 only once the upgrade has found every version-2 item, so a
            // failed upgrade is tried again at the next start.
            rdb.execute(QStringLiteral("INSERT INTO [Schema] ([Date Installed], [Date Last Executed], "
                                       "[Number of Executions], [Repository Version Number]) VALUES (?, ?, 1, 1)"),
                        {now, now});
            upgrade = true;
        }
        // The name of the foreign key a column belongs to came after version 2; a repository of
        // any version gets it, empty, so its keys are grouped as before until they are read again.
        addColumnIfMissing(rdb, QStringLiteral("Column"), QStringLiteral("Foreign Key Name"), QStringLiteral("10"),
                           255);
        // Whether the server fills a column a statement leaves out came later still; a column read
        // before has it empty, and counts as one the server does not fill until read again.
        addColumnIfMissing(rdb, QStringLiteral("Column"), QStringLiteral("Flag Has Default"), QStringLiteral("1"));
        // So did whether the server computes a column itself, or numbers it unless told to override.
        addColumnIfMissing(rdb, QStringLiteral("Column"), QStringLiteral("Flag Generated"), QStringLiteral("1"));
        addColumnIfMissing(rdb, QStringLiteral("Column"), QStringLiteral("Flag Identity Always"), QStringLiteral("1"));
        // Whether the server numbers a column it is not given, from a sequence or an identity, came
        // last: such a column keeps a key apart however the rest of the key repeats.
        addColumnIfMissing(rdb, QStringLiteral("Column"), QStringLiteral("Flag Server Numbered"), QStringLiteral("1"));
        // An identity the server always numbers was read before that flag was kept; it is numbered
        // by the server all the same, so a rule that leaves it out does not write one value.
        rdb.execute(QStringLiteral("UPDATE [Column] SET [Flag Server Numbered] = 1 "
                                   "WHERE [Flag Server Numbered] IS NULL AND [Flag Identity Always] <> 0"));
        // The server's own keys, each apart, and how a column's text compares, came after: a
        // definition read before has neither, and its identifier columns are its one key.
        addColumnIfMissing(rdb, QStringLiteral("Column"), QStringLiteral("Collation"), QStringLiteral("10"), 255);
        addTableIfMissing(rdb, QStringLiteral("Table Key Column"),
                          {{"FK DBS Id", "4", 0},
                           {"FK TAB Id", "4", 0},
                           {"Key Id", "4", 0},
                           {"Key Name", "10", 255},
                           {"Flag Primary Key", "1", 0},
                           {"Sort Order", "4", 0},
                           {"FK COL Id", "4", 0},
                           {"Flag Nulls Not Distinct", "1", 0},
                           {"Collation", "10", 255}});
        // Whether a key's nulls are one value came after its keys: a key read before holds its
        // nulls apart, as the servers do by default, until it is read again.
        addColumnIfMissing(rdb, QStringLiteral("Table Key Column"), QStringLiteral("Flag Nulls Not Distinct"),
                           QStringLiteral("1"));
        // So did an index's own collation of a column: a key read before compares each column by
        // the column's collation until it is read again.
        addColumnIfMissing(rdb, QStringLiteral("Table Key Column"), QStringLiteral("Collation"), QStringLiteral("10"),
                           255);
        // So did a key that holds only a column's leading characters, and a key the program does
        // not judge (an expression, a condition, a generated column): a key read before holds its
        // columns whole and is judged, as it was, until it is read again.
        addColumnIfMissing(rdb, QStringLiteral("Table Key Column"), QStringLiteral("Prefix Length"),
                           QStringLiteral("4"));
        addColumnIfMissing(rdb, QStringLiteral("Table Key Column"), QStringLiteral("Not Judged"), QStringLiteral("10"),
                           255);
        transaction.commit();
    }
    if (upgrade) {
        UpgradeRepository();
    }
}

void UpgradeRepository()
{
    try {
        {
            ValuesScope values;
            auto &vdb = values.db();
            db::Transaction transaction(vdb);
            addTableIfMissing(vdb, QStringLiteral("Conversion Code"), {{"Id", "4", 0}, {"Name", "10", 100}});
            addTableIfMissing(vdb, QStringLiteral("Conversion Code Value"),
                              {{"Id", "4", 0}, {"Code", "10", 200}, {"Value", "10", 200}, {"FK CNV Id", "4", 0}});
            transaction.commit();
        }
        RepositoryScope repository;
        auto &rdb = repository.db();
        db::Transaction transaction(rdb);
        addColumnIfMissing(rdb, QStringLiteral("Value Source"), QStringLiteral("FK CNV Id"), QStringLiteral("4"));
        addColumnIfMissing(rdb, QStringLiteral("Options"), QStringLiteral("flag DB Auto Connect"), QStringLiteral("1"));
        rdb.execute(QStringLiteral("UPDATE [Schema] SET [Repository Version Number] = ? "
                                   "WHERE rowid = (SELECT MIN(rowid) FROM [Schema])"),
                    {CurrentVersion});
        transaction.commit();
    } catch (const std::exception &e) {
        CloseValuesDatabase();
        ui().msgBox(QStringLiteral("Unexpected error upgrading repository from v1 to v2: ") + QStringLiteral("\r\r") +
                        errorLine(e),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Kestrova"));
    }
}

QString fGetDecimalSeparator()
{
    return QLocale().toString(1.1, 'f', 1).mid(1, 1);
}

void LoadOptions()
{
    RepositoryScope repository;
    auto &rdb = repository.db();
    optionsRecord::StoredOptions options = optionsRecord::ReadStoredOptions();
    if (!options.stored) {
        gDecimalPoint = fGetDecimalSeparator();
        // Files the user makes belong with the program's data, in the folder of its INI file, not
        // beside the executable.
        const QString folder =
            (gIniFile.isEmpty() ? ProgramFolder() : QFileInfo(gIniFile).absolutePath()) + QLatin1Char('/');
        const QString datePattern = QStringLiteral("Y001C002M001C002D001");
        const QString timePattern = QStringLiteral("H001C009I001C009S001");
        const QString stampPattern = QStringLiteral("Y001C002M001C002D001C002H001C003I001C003S001C003N001");
        const QVector<std::pair<const char *, QVariant>> defaults = {
            {"DataBase Owner", QString()},
            {"Code DataBase Owner", QStringLiteral("Y")},
            {"Target DataBase",
             QString::fromUtf16(modSQLWriters::dialectOf(modSQLWriters::Format::TextDelimited).name)},
            {"Default Start Timestamp", QDateTime(QDate(2000, 1, 1), QTime(1, 1, 1))},
            {"Default Start Date", QDateTime(QDate(2000, 1, 1), QTime(0, 0))},
            // A time alone is a date/time on the engine's day zero.
            {"Default Start Time", QDateTime(QDate(1899, 12, 30), QTime(1, 1, 1))},
            {"Fill Character", QStringLiteral("#")},
            {"Fill Digit", QStringLiteral("9")},
            {"Commit Point", 1000},
            {"Decimal Point Character", gDecimalPoint},
            {"Value Too Large String", QStringLiteral("*")},
            {"Value Too Large Number", 1},
            {"Dir SQL", folder},
            {"Dir Input Text Files", folder},
            {"Dir Output Text Files", folder},
            {"Dir Input Excel Files", folder},
            {"Dir Output Excel Files", folder},
            {"Dir Report", folder},
            {"Dir Jet MDB", folder},
            {"Dir COOLGen Models", folder},
            {"Editor Exe", QStringLiteral("Notepad")},
            {"Flag Open SQL File With Editor", true},
            {"Flag C Input File Textfile In Quotes", false},
            {"Flag I Input File Textfile In Quotes", false},
            {"Flag B Input File Textfile In Quotes", false},
            {"Flag D Input File Textfile In Quotes", false},
            {"Flag T Input File Textfile In Quotes", false},
            {"Flag S Input File Textfile In Quotes", false},
            {"Input File Delimiter", QStringLiteral(",")},
            {"YY Year 2000 Conversion", 69},
            {"Output File Delimiter", QStringLiteral(",")},
            {"Code C Output Textfile In Quotes", QStringLiteral("N")},
            {"Code I Output Textfile In Quotes", QStringLiteral("N")},
            {"Code B Output Textfile In Quotes", QStringLiteral("N")},
            {"Code D Output Textfile In Quotes", QStringLiteral("N")},
            {"Code T Output Textfile In Quotes", QStringLiteral("N")},
            {"Code S Output Textfile In Quotes", QStringLiteral("N")},
            {"Char C Output Textfile In Quotes", QStringLiteral("'")},
            {"Char I Output Textfile In Quotes", QStringLiteral("'")},
            {"Char B Output Textfile In Quotes", QStringLiteral("'")},
            {"Char D Output Textfile In Quotes", QStringLiteral("'")},
            {"Char T Output Textfile In Quotes", QStringLiteral("'")},
            {"Char S Output Textfile In Quotes", QStringLiteral("'")},
            {"Code Input Date Edit Pattern", datePattern},
            {"Code Input Time Edit Pattern", timePattern},
            {"Code Input Timestamp Edit Pattern", stampPattern},
            {"Code Output Date Edit Pattern", datePattern},
            {"Code Output Time Edit Pattern", timePattern},
            {"Code Output Timestamp Edit Pattern", stampPattern},
            {"Start Range", 1},
            {"End Range", 100},
            {"flag DB Auto Connect", false},
        };
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (const auto &[name, value] : defaults) {
            names.append(QLatin1Char('[') + QLatin1String(name) + QLatin1Char(']'));
            marks.append(QStringLiteral("?"));
            values.append(value);
        }
        rdb.execute(QStringLiteral("INSERT INTO [Options] (") + names.join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                    values);
        options = optionsRecord::ReadStoredOptions();
    }
    const QString &point = options.decimalPointCharacter;
    // An empty option would leave every number without a decimal point; the locale's is the sane fallback.
    gDecimalPoint = point.isEmpty() ? fGetDecimalSeparator() : point.left(1);
    gAutoConnect = options.dbAutoConnect;
}

} // namespace kestrova::modOptionsMaintenance
