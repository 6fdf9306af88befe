#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"

#include "definitions/SchemaReaders.h"
#include "platform/Database.h"
#include "scenarios/modTestScenarioMaintenance.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! The test's own database on the MariaDB server, so that the other live tests beside it see none
//! of its tables.
const QString Database = u"scripts_mariadb"_s;
const QString Parent = u"scr_parent"_s;
const QString Kinds = u"scr_kinds"_s;
//! The rows of each table.
constexpr qsizetype Rows = 3;

//! How a stored value and a written one are compared.
enum class Kind {
    Number, //!< as numbers: the server writes its own scale
    Flag,   //!< TRUE and FALSE are 1 and 0
    Real,   //!< as numbers of single precision
    Moment, //!< date, time and timestamp: their digits, a fraction of zeros left out
    Text,
};

struct Column {
    const char16_t *name;
    const char16_t *type;
    Kind kind;
    //! A constant for a column the program makes no values for; null: the default rule's value.
    const char16_t *constant = nullptr;
};

//! A table of every MariaDB column type its users meet, each integer signed and unsigned. A year,
//! enum, set, blob or JSON column takes no value that the program makes: it is given a constant.
const QList<Column> KindsColumns{
    {u"id", u"int not null primary key", Kind::Number},
    {u"parent_id", u"int unsigned not null", Kind::Number},
    {u"n_tiny", u"tinyint", Kind::Number},
    {u"n_tiny_u", u"tinyint unsigned", Kind::Number},
    {u"n_small", u"smallint", Kind::Number},
    {u"n_small_u", u"smallint unsigned", Kind::Number},
    {u"n_medium", u"mediumint", Kind::Number},
    {u"n_medium_u", u"mediumint unsigned", Kind::Number},
    {u"n_int", u"int", Kind::Number},
    {u"n_int_u", u"int unsigned", Kind::Number},
    {u"n_big", u"bigint", Kind::Number},
    {u"n_big_u", u"bigint unsigned", Kind::Number},
    {u"flag", u"tinyint(1)", Kind::Flag},
    {u"yes", u"boolean", Kind::Flag},
    {u"amount", u"decimal(10,2)", Kind::Number},
    {u"ratio", u"float", Kind::Real},
    {u"measure", u"double", Kind::Number},
    {u"born", u"date", Kind::Moment},
    {u"seen", u"datetime", Kind::Moment},
    {u"stamped", u"timestamp null", Kind::Moment},
    {u"at_time", u"time", Kind::Moment},
    {u"in_year", u"year", Kind::Number, u"2024"},
    {u"code", u"char(10)", Kind::Text},
    {u"label", u"varchar(30)", Kind::Text},
    {u"note", u"text", Kind::Text},
    // Every format but MariaDB's own reads a backslash in a literal as itself.
    {u"path", u"varchar(40)", Kind::Text, u"C:\\new\\it's"},
    {u"colour", u"enum('red','green','blue')", Kind::Text, u"green"},
    {u"tags", u"set('a','b','c')", Kind::Text, u"a,c"},
    {u"bytes", u"blob", Kind::Text, u"raw bytes"},
    {u"doc", u"json", Kind::Text, u"{\"k\": 1}"},
};

const QList<Column> ParentColumns{
    {u"id", u"int unsigned not null primary key", Kind::Number},
    {u"name", u"varchar(20) not null", Kind::Text},
};

qsizetype indexOf(const QList<Column> &columns, QStringView name)
{
    const auto found =
        std::find_if(columns.cbegin(), columns.cend(), [&](const Column &c) { return name == QStringView(c.name); });
    return found == columns.cend() ? -1 : found - columns.cbegin();
}

const QList<Column> &columnsOf(const QString &table)
{
    return table == Parent ? ParentColumns : KindsColumns;
}

QString ddlOf(const QString &table)
{
    QStringList columns;
    for (const Column &c : columnsOf(table)) {
        columns << QString::fromUtf16(c.name) + u' ' + QString::fromUtf16(c.type);
    }
    if (table == Kinds) {
        columns << u"constraint scr_kinds_parent foreign key (parent_id) references scr_parent (id)"_s;
    }
    return u"create table "_s + table + u" ("_s + columns.join(u", "_s) + u") engine=InnoDB"_s;
}

//! Sets a field of the column rule of the named column in the run scenario.
void setColumnRule(const QString &table, const QString &column, const QString &field, const QVariant &value)
{
    GenerationFixture::execute(
        u"update [TSO Insert Column Rule] set ["_s + field +
            u"] = ? where [FK TSO Id] = 1 and exists (select 1 from [Column] c join [Table] t on t.[Id] = "
            "c.[FK TAB Id] and t.[FK DBS Id] = c.[FK DBS Id] where t.[Name] = ? and c.[Name] = ? and c.[Id] = "
            "[TSO Insert Column Rule].[FK COL Id] and c.[FK TAB Id] = [TSO Insert Column Rule].[FK TAB Id])"_s,
        {value, table, column});
}

//! Whether the run scenario generates the table's rows.
void generateTable(const QString &table, bool generated)
{
    GenerationFixture::execute(
        u"update [TSO Insert Table Rule] set [Flag Use Generated Data] = ? where [FK TSO Id] = 1 and [FK TAB Id] = "
        "(select [Id] from [Table] where [FK DBS Id] = 1 and [Name] = ?)"_s,
        {generated, table});
}

//! The server's two tables read as the user reads a definition, into an insert scenario "Run" with
//! the default rules. Only the two tables are kept, whatever else the server lists.
void readIntoRunScenario(db::Database &server)
{
    modDatabaseMaintenance::SchemaReadOptions options;
    modKestrova::OpenRepository();
    modDatabaseMaintenance::readSchemaADO(server, *modKestrova::gRepository, 1, options);
    keepOnlyTables({Parent, Kinds});
    createRunScenario();
}

//! How the mariadb client is told where a statement of the format ends.
enum class End {
    Semicolon, //!< a line ";": the client's own delimiter
    Slash,     //!< a line "/": the client's delimiter set to it
    Go,        //!< a line "Go": the client's own go command, with its named commands on
    BlankLine, //!< a line holding a blank: the client has no such end, so the test puts ";" there
    Load,      //!< a delimited file: loaded by LOAD DATA LOCAL INFILE
};

//! A script as the client reads it; only a blank-line end is written out as ";".
QString forClient(const QString &script, End end)
{
    if (end != End::BlankLine) {
        return script;
    }
    QStringList lines;
    bool open = false;
    for (const QString &line : script.split(u'\n')) {
        if (line.trimmed().isEmpty()) {
            if (open) {
                lines << u";"_s;
                open = false;
            } else {
                lines << line;
            }
            continue;
        }
        open = open || !line.startsWith(u"--"_s);
        lines << line;
    }
    return lines.join(u'\n');
}

struct ClientRun {
    int exitCode = -1;
    QString errors;
};

//! Runs the statements of the file in the mariadb client on the test database, in the SQL mode
//! given. A script that commits runs without autocommit, so that only what it commits stays; one
//! whose target commits each statement by itself (the embedded engine's) runs with it.
ClientRun runClient(const QString &path, const QString &sqlMode, End end, bool scriptCommits)
{
    QStringList arguments{u"--no-defaults"_s,
                          u"--batch"_s,
                          u"--default-character-set=utf8mb4"_s,
                          u"-h"_s,
                          qEnvironmentVariable("KESTROVA_MARIADB_HOST"),
                          u"-P"_s,
                          qEnvironmentVariable("KESTROVA_MARIADB_PORT"),
                          u"-u"_s,
                          qEnvironmentVariable("KESTROVA_MARIADB_USER"),
                          u"--init-command=SET SESSION sql_mode = '"_s + sqlMode + u"', autocommit = "_s +
                              (scriptCommits ? u"0"_s : u"1"_s)};
    if (end == End::Slash) {
        arguments << u"--delimiter=/"_s;
    } else if (end == End::Go) {
        arguments << u"--named-commands"_s;
    } else if (end == End::Load) {
        arguments << u"--local-infile=1"_s;
    }
    arguments << Database;
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Never on the command line, where every user of the machine can read it.
    environment.insert(u"MYSQL_PWD"_s, qEnvironmentVariable("KESTROVA_MARIADB_PASSWORD"));
    client.setProcessEnvironment(environment);
    client.setStandardInputFile(path);
    client.start(u"mariadb"_s, arguments);
    ClientRun run;
    if (!client.waitForFinished(120000)) {
        run.errors = u"the mariadb client did not finish"_s;
        return run;
    }
    run.errors = QString::fromUtf8(client.readAllStandardError()).trimmed();
    run.exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    return run;
}

//! A row of a table: each column's value as text, null kept apart.
using Row = QList<std::optional<QString>>;

//! The rows the server holds, ordered by the table's key.
QList<Row> storedRows(db::Database &server, const QString &table, const QStringList &columns)
{
    QStringList fields;
    for (const QString &column : columns) {
        fields << u"cast("_s + column + u" as char)"_s;
    }
    return textRows(server, u"select "_s + fields.join(u", "_s) + u" from "_s + table + u" order by id"_s);
}

//! A literal of a script as its value: quotes and the date functions taken off, null kept apart.
std::optional<QString> literalValue(QString literal)
{
    literal = literal.trimmed();
    if (literal.compare(u"null"_s, Qt::CaseInsensitive) == 0 || literal == u"(null)"_s) {
        return std::nullopt;
    }
    static const QRegularExpression wrapped(uR"(^(?:\(|TO_DATE\(|DATE |TIME |TIMESTAMP )(.*?)(?:\)|, '[^']*'\))?$)"_s);
    if (const QRegularExpressionMatch m = wrapped.match(literal); m.hasMatch()) {
        literal = m.captured(1);
    }
    if (literal.size() >= 2 && (literal.front() == u'\'' || literal.front() == u'"') &&
        literal.back() == literal.front()) {
        const QChar quote = literal.front();
        return literal.mid(1, literal.size() - 2).replace(QString(2, quote), QString(quote));
    }
    return literal;
}

//! What a run wrote, table by table: the columns and the rows of values.
using Written = QMap<QString, QPair<QStringList, QList<Row>>>;

//! The rows of each table as a script writes them: the column list and the literals of every
//! insert statement.
Written writtenRows(const QString &script)
{
    Written tables;
    static const QRegularExpression insert(
        uR"(insert into =?\[?(?:\w+\.)?(\w+)\]?\n\(\n(.*?)\n\)\nvalues \(\n(.*?)\n\)\n)"_s,
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = insert.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        auto &[columns, rows] = tables[m.captured(1)];
        columns.clear();
        for (const QString &column : m.captured(2).split(u",\n"_s)) {
            columns << QString(column).remove(u'[').remove(u']').remove(u'"');
        }
        Row row;
        for (const QString &literal : m.captured(3).split(u",\n"_s)) {
            row << literalValue(literal);
        }
        rows << row;
    }
    return tables;
}

//! The fields of a delimited line: "," between them, a field in double quotes when it holds one.
Row fieldsOf(const QString &line)
{
    Row fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == u',') {
            fields << (field.isEmpty() ? std::nullopt : std::optional<QString>(field));
            field.clear();
        } else {
            field += c;
        }
    }
    fields << (field.isEmpty() ? std::nullopt : std::optional<QString>(field));
    return fields;
}

//! A value in the form it is compared in.
std::optional<QString> comparable(const std::optional<QString> &value, Kind kind)
{
    if (!value) {
        return value;
    }
    QString text = *value;
    switch (kind) {
    case Kind::Flag:
        if (text.compare(u"true"_s, Qt::CaseInsensitive) == 0) {
            return u"1"_s;
        }
        if (text.compare(u"false"_s, Qt::CaseInsensitive) == 0) {
            return u"0"_s;
        }
        [[fallthrough]];
    case Kind::Number: {
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? QString::number(number, 'g', 17) : text;
    }
    case Kind::Real: {
        bool ok = false;
        const float number = text.toFloat(&ok);
        return ok ? QString::number(number, 'g', 6) : text;
    }
    case Kind::Moment: {
        QString digits;
        for (const QChar c : std::as_const(text)) {
            if (c.isDigit()) {
                digits += c;
            } else if (!u"-:. "_s.contains(c)) {
                return text;
            }
        }
        // A timestamp's fraction of zeros is the second it stands on.
        while (digits.size() > 14 && digits.endsWith(u'0')) {
            digits.chop(1);
        }
        return digits;
    }
    case Kind::Text:
        break;
    }
    return text;
}

QString shown(const std::optional<QString> &value)
{
    return value ? *value : u"<null>"_s;
}

//! Where the stored rows differ from the written ones: "table row column: written … stored …".
QStringList differences(const QString &table, const QStringList &columns, const QList<Row> &written,
                        const QList<Row> &stored)
{
    QStringList found;
    if (written.size() != stored.size()) {
        found << table + u": "_s + QString::number(written.size()) + u" rows written, "_s +
                     QString::number(stored.size()) + u" stored"_s;
        return found;
    }
    const QList<Column> &known = columnsOf(table);
    for (qsizetype r = 0; r < written.size(); ++r) {
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const auto column = std::find_if(known.cbegin(), known.cend(),
                                             [&](const Column &k) { return columns[c] == QStringView(k.name); });
            const Kind kind = column == known.cend() ? Kind::Text : column->kind;
            const std::optional<QString> w = comparable(written[r].value(c), kind);
            const std::optional<QString> s = comparable(stored[r].value(c), kind);
            if (w != s) {
                found << u"%1 row %2 %3: written %4, stored %5"_s.arg(table).arg(r + 1).arg(
                    columns[c], shown(written[r].value(c)), shown(stored[r].value(c)));
            }
        }
    }
    return found;
}

QStringList columnNames(const QString &table)
{
    QStringList names;
    for (const Column &c : columnsOf(table)) {
        names << QString::fromUtf16(c.name);
    }
    return names;
}

//! The columns of the table that the definition holds as Blobs: the file writes their values
//! between apostrophes, whatever its quoting.
QStringList blobColumns(const QString &table)
{
    QStringList names;
    modKestrova::OpenRepository();
    for (db::Recordset rs = modKestrova::gRepository->openRecordset(
             u"select c.[Name] from [Column] c join [Table] t on t.[Id] = c.[FK TAB Id] and t.[FK DBS Id] = "
             "c.[FK DBS Id] where t.[FK DBS Id] = 1 and t.[Name] = ? and c.[Kestrova Data Type] = 'Blob'"_s,
             {table});
         !rs.eof(); rs.moveNext()) {
        names << rs.value(0).toString();
    }
    return names;
}

//! The rows of a delimited file of one table, after its two comment lines, as the program made
//! them: the apostrophes around a Blob's value are taken off, as the load takes them off.
QList<Row> fileRows(const QString &text, const QString &table)
{
    QStringList lines = text.split(u'\n');
    lines.removeLast();
    QList<qsizetype> blobs;
    for (const QString &name : blobColumns(table)) {
        blobs << indexOf(columnsOf(table), name);
    }
    QList<Row> rows;
    for (const QString &line : lines.mid(2)) {
        Row row = fieldsOf(line);
        for (const qsizetype at : std::as_const(blobs)) {
            if (row.value(at)) {
                row[at] = row[at]->mid(1).chopped(1).replace(u"''"_s, u"'"_s);
            }
        }
        rows << row;
    }
    return rows;
}

//! The statement that loads a table's delimited file as the program writes it: "," between the
//! fields, a field holding one in double quotes (doubled inside), nothing escaped, a line a row
//! after the two comment lines; an empty field a null, a Blob between apostrophes (doubled inside),
//! a Boolean a word.
QString loadStatement(const QString &path, const QString &table)
{
    QStringList variables;
    QStringList sets;
    const QStringList blobs = blobColumns(table);
    for (const Column &c : columnsOf(table)) {
        const QString name = QString::fromUtf16(c.name);
        const QString field = u"@"_s + name;
        variables << field;
        QString value = u"nullif("_s + field + u", '')"_s;
        if (blobs.contains(name)) {
            value = u"nullif(replace(substring("_s + field + u", 2, char_length("_s + field +
                    u") - 2), '''''', ''''), '')"_s;
        } else if (c.kind == Kind::Flag) {
            value = u"case upper("_s + field + u") when 'TRUE' then 1 when 'FALSE' then 0 else "_s + value + u" end"_s;
        }
        sets << name + u" = "_s + value;
    }
    return u"load data local infile '"_s + path + u"' into table "_s + table +
           u" character set utf8mb4 fields terminated by ',' optionally enclosed by '\"' escaped by '' lines "
           "terminated by '\\n' ignore 2 lines ("_s +
           variables.join(u", "_s) + u") set "_s + sets.join(u", "_s) + u";\n"_s;
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

//! Where the run's output is not what it made, or the server holds other values than it wrote.
QStringList faultsOf(db::Database &server, const Written &written)
{
    QStringList found;
    for (const QString &table : {Parent, Kinds}) {
        const auto &[columns, rows] = written.value(table);
        if (rows.size() != Rows) {
            found << table + u": "_s + QString::number(rows.size()) + u" rows written"_s;
        }
        // A constant stands as it was given.
        for (const Column &c : columnsOf(table)) {
            // MariaDB reads a column's name without regard to case, as a script that quotes a
            // reserved word in its DBMS's case ("PATH") relies on.
            const auto named = std::find_if(columns.cbegin(), columns.cend(), [&c](const QString &column) {
                return column.compare(QString::fromUtf16(c.name), Qt::CaseInsensitive) == 0;
            });
            const qsizetype at = named == columns.cend() ? -1 : named - columns.cbegin();
            for (const Row &row : rows) {
                if (c.constant != nullptr && row.value(at) != QString::fromUtf16(c.constant)) {
                    found << table + u" "_s + QString::fromUtf16(c.name) + u": written "_s + shown(row.value(at)) +
                                 u", given "_s + QString::fromUtf16(c.constant);
                }
            }
        }
        found << differences(table, columns, rows, storedRows(server, table, columns));
    }
    return found;
}

} // namespace

//! The scripts and the delimited file of a MariaDB table of every column type, each run in the
//! mariadb client in the SQL mode its format needs: each stores every value as it was written,
//! or fails for the reason that MariaDB reads the format's form of a value in no mode.
class tst_ScriptsMariaDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyFormatRunsInTheClientOrSaysWhyNot_data();
    void everyFormatRunsInTheClientOrSaysWhyNot();

private:
    std::unique_ptr<GenerationFixture> m_fixture;
    std::unique_ptr<LiveSchema> m_database;
    std::unique_ptr<db::Database> m_server;
};

void tst_ScriptsMariaDb::initTestCase()
{
    if (!mariaDbConnectionString()) {
        return;
    }
    m_database = std::make_unique<LiveSchema>(LiveServerKind::MariaDB, Database);
    m_server = m_database->connect();
    m_server->execute(ddlOf(Parent));
    m_server->execute(ddlOf(Kinds));
    m_fixture = std::make_unique<GenerationFixture>(false);
    QVERIFY(m_fixture->isValid());
    readIntoRunScenario(*m_server);
    setRunQuantity(Rows);
    // The parent's rows first, as the user orders the rules: the key is enforced row by row.
    GenerationFixture::execute(
        u"update [TSO Insert Table Rule] set [Sort Order] = case when [FK TAB Id] = (select [Id] from [Table] "
        "where [FK DBS Id] = 1 and [Name] = ?) then 1 else 2 end where [FK TSO Id] = 1"_s,
        {Parent});
    for (const Column &c : KindsColumns) {
        if (c.constant != nullptr) {
            setColumnRule(Kinds, QString::fromUtf16(c.name), u"Constant Value"_s, QString::fromUtf16(c.constant));
            setColumnRule(Kinds, QString::fromUtf16(c.name), u"Flag Exclude"_s, false);
        }
    }
}

void tst_ScriptsMariaDb::cleanupTestCase()
{
    m_server.reset();
    m_database.reset();
}

void tst_ScriptsMariaDb::everyFormatRunsInTheClientOrSaysWhyNot_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("sqlMode");
    QTest::addColumn<int>("end");
    // Whether the script commits at its COMMIT lines; one that has none runs with every
    // statement committed by itself, as its target does.
    QTest::addColumn<bool>("commits");
    // The columns whose values the format writes in a form that MariaDB reads in no mode, with the
    // client's refusal of the first; the script runs again with them null, and every other value
    // is stored as written. No refusal: the script runs whole.
    QTest::addColumn<QStringList>("unread");
    QTest::addColumn<QString>("refusal");
    // Strict, so that a value the server would change is refused instead; a backslash is no escape
    // in any of the formats' own dialects.
    const QString strict = u",STRICT_ALL_TABLES,NO_BACKSLASH_ESCAPES"_s;
    const QString column = u"' for column `scripts_mariadb`.`scr_kinds`.`"_s;
    const QStringList moments{u"born"_s, u"seen"_s, u"stamped"_s, u"at_time"_s};
    // Names in double quotes, pieces of a literal joined by ||; a DB2 time is HH.MM.SS.
    QTest::newRow("DB2") << u"DB2 Universal Database"_s << u"DB2"_s + strict << int(End::Semicolon) << true
                         << QStringList{u"at_time"_s} << u"Incorrect time value: '01.02.01"_s + column + u"at_time`"_s;
    // Its DATE "…" is a text in double quotes, which a mode with ANSI_QUOTES would read as a name.
    QTest::newRow("NonStop SQL") << u"NonStop SQL"_s << u"PIPES_AS_CONCAT"_s + strict << int(End::Semicolon) << true
                                 << QStringList{u"at_time"_s} << u"Incorrect TIME value: '01.02.01'"_s;
    // MariaDB 10.11 has no TO_DATE, in Oracle mode either.
    QTest::newRow("Oracle") << u"Oracle"_s << u"ORACLE"_s + strict << int(End::Slash) << true << moments
                            << u"FUNCTION scripts_mariadb.TO_DATE does not exist"_s;
    // Names in brackets; MariaDB reads no date with the month's name.
    QTest::newRow("MS/SQL Server") << u"MS/SQL Server"_s << u"MSSQL"_s + strict << int(End::BlankLine) << true
                                   << moments << u"Incorrect date value: 'Jan 2 2000 12:00AM"_s + column + u"born`"_s;
    // MariaDB has no Sybase mode: its Transact-SQL is MS/SQL Server's.
    QTest::newRow("Sybase") << u"Sybase"_s << u"MSSQL"_s + strict << int(End::Go) << true << moments
                            << u"Incorrect date value: 'Jan 2 2000"_s + column + u"born`"_s;
    // Every name in brackets; its dates are YYYY-MM-DD, its times and timestamps name the month.
    QTest::newRow("Jet") << u"Jet"_s << u"MSSQL"_s + strict << int(End::BlankLine) << false
                         << QStringList{u"seen"_s, u"stamped"_s, u"at_time"_s}
                         << u"Incorrect datetime value: 'Jan 1 2000 01:02AM"_s + column + u"seen`"_s;
    // Its table is named by a DEFINE of the NonStop system, "=name", which no mode reads.
    QTest::newRow("NonStop SQL (with define)")
        << u"NonStop SQL (with define)"_s << u"PIPES_AS_CONCAT"_s + strict << int(End::Semicolon) << true
        << QStringList() << u"the right syntax to use near '="_s;
    QTest::newRow("Text File - Delimited")
        << u"Text File - Delimited"_s << u"STRICT_ALL_TABLES"_s << int(End::Load) << true << QStringList() << QString();
}

void tst_ScriptsMariaDb::everyFormatRunsInTheClientOrSaysWhyNot()
{
    KESTROVA_REQUIRE_MARIADB();
    QFETCH(QString, format);
    QFETCH(QString, sqlMode);
    QFETCH(int, end);
    QFETCH(bool, commits);
    QFETCH(QStringList, unread);
    QFETCH(QString, refusal);
    QVERIFY(m_server);
    const End ending = End(end);
    const QDir folder(m_fixture->folder());

    // Runs the scenario in the format and its output in the client: how the client ended, and
    // where the output or what the server holds is not what was made.
    const auto run = [&](QStringList *found) {
        m_server->execute(u"delete from "_s + Kinds);
        m_server->execute(u"delete from "_s + Parent);
        Written written;
        QString statements;
        HeadlessRunWindow window;
        if (ending == End::Load) {
            // The file holds the rows of every table one after another, with nothing to tell them
            // apart: a run for each table makes a file that the loader reads whole.
            for (const QString &table : {Parent, Kinds}) {
                generateTable(Parent, table == Parent);
                generateTable(Kinds, table == Kinds);
                QString text;
                const bool ran = m_fixture->runToFile(format, table + u".txt"_s, &text, &window);
                generateTable(Parent, true);
                generateTable(Kinds, true);
                if (!ran) {
                    *found << u"the run stopped: "_s + window.runErrors.join(u' ');
                    return ClientRun();
                }
                written[table] = {columnNames(table), fileRows(text, table)};
                statements += loadStatement(folder.filePath(table + u".txt"_s), table);
            }
            statements += u"commit;\n"_s;
        } else {
            if (!m_fixture->runToFile(format, u"script.sql"_s, &statements, &window)) {
                *found << u"the run stopped: "_s + window.runErrors.join(u' ');
                return ClientRun();
            }
            written = writtenRows(statements);
            statements = forClient(statements, ending);
        }
        const QString path = folder.filePath(u"client.sql"_s);
        if (!writeFile(path, statements)) {
            *found << u"cannot write "_s + path;
            return ClientRun();
        }
        const ClientRun client = runClient(path, sqlMode, ending, commits);
        *found << faultsOf(*m_server, written);
        return client;
    };

    // A Jet script names a table's owner and the table inside one pair of brackets, one name to
    // MariaDB: its tables are named alone, in the client's own database.
    const QString owners = modKestrova::gCodeDatabaseOwner;
    const auto restoreOwners = qScopeGuard([&owners] { modKestrova::gCodeDatabaseOwner = owners; });
    if (format == u"Jet"_s) {
        modKestrova::gCodeDatabaseOwner = u"N"_s;
    }
    QStringList found;
    const ClientRun whole = run(&found);
    if (refusal.isEmpty()) {
        QVERIFY2(whole.exitCode == 0, qPrintable(whole.errors));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        return;
    }
    QVERIFY2(whole.exitCode != 0 && whole.errors.contains(refusal), qPrintable(whole.errors));
    if (unread.isEmpty()) {
        return;
    }
    // Without the values that MariaDB does not read, the rest is stored as written.
    for (const QString &column : unread) {
        setColumnRule(Kinds, column, u"Code Generate Data Type"_s, u"N"_s);
    }
    found.clear();
    const ClientRun rest = run(&found);
    for (const QString &column : unread) {
        setColumnRule(Kinds, column, u"Code Generate Data Type"_s, u"D"_s);
    }
    QVERIFY2(rest.exitCode == 0, qPrintable(rest.errors));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_ScriptsMariaDb)
#include "tst_scriptsmariadb.moc"
