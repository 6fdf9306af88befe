#include "generation/Dialect.h"

#include "definitions/SourceColumns.h"
#include "generation/ReservedWords.h"
#include "platform/Errors.h"
#include "shell/modKestrova.h"
#include "target/TargetQuestions.h"

#include <optional>

namespace kestrova::modSQLWriters
{

using textCollation::Rule;
using textCollation::Server;
using textCollation::TargetCollations;
using textCollation::TextCollation;
using textCollation::Weighing;
using UniqueNulls = keyNulls::UniqueNulls;

namespace
{

using L = LiteralForm;

constexpr std::array<LiteralForm, ValueKindCount> literalsWith(LiteralForm dateTime)
{
    return {L::Quoted, L::AsIs, L::AsIs, dateTime, dateTime, dateTime};
}

constexpr std::array<LiteralForm, ValueKindCount> TextFields{L::TextField, L::TextField, L::TextField,
                                                             L::TextField, L::TextField, L::TextField};

constexpr std::array<Dialect, 9> Dialects{{
    // Its scripts are also run by psql on PostgreSQL, whose text holds no NUL: chr(0) is an error.
    {.format = Format::DB2,
     .name = u"DB2 Universal Database",
     .statementEnd = u";",
     .commits = true,
     .quoting = NameQuoting::QuotesWhenNeeded,
     .tableMark = u"",
     .nullLiteral = u"NULL",
     .trueLiteral = u"TRUE",
     .falseLiteral = u"FALSE",
     .literals = literalsWith(L::Quoted),
     .date = DateForm::Iso,
     .time = TimeForm::Dotted,
     .timestamp = TimestampForm::DashDotted,
     .stagingWidths = {10, 8, 26},
     .characterFunction = u"CHR",
     .literalJoin = u" || ",
     .spellsAmpersand = false,
     .holdsNul = false,
     .deleteScript = true,
     .loadFile = true,
     .reservedWords = reservedWords::Db2,
     .standardWords = true,
     .folding = db::NameCase::Upper,
     .textKeyRule = {.padded = true},
     .fixedWidthKeyRule = {.padded = true},
     .uniqueNulls = UniqueNulls::OneValue},
    // The embedded engine: every name bracketed, a qualified one inside one pair.
    {.format = Format::Jet,
     .name = u"Jet",
     .statementEnd = u" ",
     .commits = false,
     .quoting = NameQuoting::Brackets,
     .tableMark = u"",
     .nullLiteral = u"null",
     .trueLiteral = u"-1",
     .falseLiteral = u"0",
     .literals = literalsWith(L::Quoted),
     .date = DateForm::Iso,
     .time = TimeForm::FirstDay1900TwelveHour,
     .timestamp = TimestampForm::MonthDayYearTwelveHour,
     .stagingWidths = {19, 19, 19},
     .characterFunction = u"char",
     .literalJoin = u" || ",
     .spellsAmpersand = false,
     .holdsNul = true,
     .deleteScript = true,
     .loadFile = true,
     .reservedWords = nullptr,
     .standardWords = true,
     .folding = db::NameCase::Unknown,
     .textKeyRule = {},
     .fixedWidthKeyRule = {},
     .uniqueNulls = UniqueNulls::Apart},
    {.format = Format::NonStop,
     .name = u"NonStop SQL",
     .statementEnd = u";",
     .commits = true,
     .quoting = NameQuoting::QuotesWhenNeeded,
     .tableMark = u"",
     .nullLiteral = u"NULL",
     .trueLiteral = u"TRUE",
     .falseLiteral = u"FALSE",
     .literals = literalsWith(L::Keyword),
     .date = DateForm::Iso,
     .time = TimeForm::Dotted,
     .timestamp = TimestampForm::DashDotted,
     .stagingWidths = {10, 8, 26},
     .characterFunction = u"CHAR",
     .literalJoin = u" || ",
     .spellsAmpersand = false,
     .holdsNul = true,
     .deleteScript = true,
     .loadFile = false,
     .reservedWords = reservedWords::NonStop,
     .standardWords = true,
     .folding = db::NameCase::Upper,
     .textKeyRule = {.padded = true},
     .fixedWidthKeyRule = {.padded = true},
     .uniqueNulls = UniqueNulls::OneValue},
    {.format = Format::NonStopDefine,
     .name = u"NonStop SQL (with define)",
     .statementEnd = u";",
     .commits = true,
     .quoting = NameQuoting::QuotesWhenNeeded,
     .tableMark = u"=",
     .nullLiteral = u"NULL",
     .trueLiteral = u"TRUE",
     .falseLiteral = u"FALSE",
     .literals = literalsWith(L::Keyword),
     .date = DateForm::Iso,
     .time = TimeForm::Dotted,
     .timestamp = TimestampForm::DashDotted,
     .stagingWidths = {10, 8, 26},
     .characterFunction = u"CHAR",
     .literalJoin = u" || ",
     .spellsAmpersand = false,
     .holdsNul = true,
     .deleteScript = true,
     .loadFile = false,
     .reservedWords = reservedWords::NonStop,
     .standardWords = true,
     .folding = db::NameCase::Upper,
     .textKeyRule = {.padded = true},
     .fixedWidthKeyRule = {.padded = true},
     .uniqueNulls = UniqueNulls::OneValue},
    {.format = Format::MSSQLServer,
     .name = u"MS/SQL Server",
     .statementEnd = u" ",
     .commits = true,
     .quoting = NameQuoting::BracketsWhenNeeded,
     .tableMark = u"",
     .nullLiteral = u"(null)",
     .trueLiteral = u"1",
     .falseLiteral = u"0",
     .literals = literalsWith(L::Parenthesized),
     .date = DateForm::MonthDayYearMidnight,
     .time = TimeForm::FirstDay1900TwelveHour,
     .timestamp = TimestampForm::MonthDayYearTwelveHour,
     .stagingWidths = {19, 19, 19},
     .characterFunction = u"CHAR",
     .literalJoin = u" + ",
     .spellsAmpersand = false,
     .holdsNul = true,
     .deleteScript = true,
     .loadFile = true,
     .reservedWords = reservedWords::SqlServer,
     .standardWords = false,
     .folding = db::NameCase::Unknown,
     .textKeyRule = {.weighing = Weighing::CaseFolded, .padded = true},
     .fixedWidthKeyRule = {.weighing = Weighing::CaseFolded, .padded = true},
     .uniqueNulls = UniqueNulls::OneValue},
    {.format = Format::Oracle,
     .name = u"Oracle",
     .statementEnd = u"/",
     .commits = true,
     .quoting = NameQuoting::QuotesWhenNeeded,
     .tableMark = u"",
     .nullLiteral = u"null",
     .trueLiteral = u"TRUE",
     .falseLiteral = u"FALSE",
     .literals = literalsWith(L::ToDate),
     .date = DateForm::IsoMidnight,
     .time = TimeForm::FirstDayDotted,
     .timestamp = TimestampForm::DateDotted,
     .stagingWidths = {18, 18, 18},
     .characterFunction = u"CHR",
     .literalJoin = u" || ",
     .spellsAmpersand = true,
     .holdsNul = true,
     .deleteScript = true,
     .loadFile = true,
     .reservedWords = reservedWords::Oracle,
     .standardWords = false,
     .folding = db::NameCase::Upper,
     .textKeyRule = {},
     .fixedWidthKeyRule = {.padded = true},
     .uniqueNulls = UniqueNulls::ApartWhenAllNull},
    {.format = Format::Sybase,
     .name = u"Sybase",
     .statementEnd = u"Go",
     .commits = true,
     .quoting = NameQuoting::BracketsWhenNeeded,
     .tableMark = u"",
     .nullLiteral = u"NULL",
     .trueLiteral = u"TRUE",
     .falseLiteral = u"FALSE",
     .literals = literalsWith(L::Quoted),
     .date = DateForm::MonthDayYear,
     .time = TimeForm::TwelveHour,
     .timestamp = TimestampForm::MonthDayYearTwelveHour,
     .stagingWidths = {11, 7, 19},
     .characterFunction = u"char",
     .literalJoin = u" + ",
     .spellsAmpersand = false,
     .holdsNul = true,
     .deleteScript = true,
     .loadFile = false,
     .reservedWords = reservedWords::Sybase,
     .standardWords = false,
     .folding = db::NameCase::Unknown,
     .textKeyRule = {.padded = true},
     .fixedWidthKeyRule = {.padded = true},
     .uniqueNulls = UniqueNulls::OneValue},
    // The delimited file has no statements: a null is an empty field and values stand as they are.
    {.format = Format::TextDelimited,
     .name = u"Text File - Delimited",
     .statementEnd = nullptr,
     .commits = false,
     .quoting = NameQuoting::QuotesWhenNeeded,
     .tableMark = u"",
     .nullLiteral = u"",
     .trueLiteral = nullptr,
     .falseLiteral = nullptr,
     .literals = TextFields,
     .date = DateForm::EditPattern,
     .time = TimeForm::EditPattern,
     .timestamp = TimestampForm::EditPattern,
     .stagingWidths = {50, 50, 50},
     .characterFunction = nullptr,
     .literalJoin = nullptr,
     .spellsAmpersand = false,
     .holdsNul = false,
     .deleteScript = false,
     .loadFile = false,
     .reservedWords = nullptr,
     .standardWords = true,
     .folding = db::NameCase::Unknown,
     .textKeyRule = {},
     .fixedWidthKeyRule = {},
     .uniqueNulls = UniqueNulls::Apart},
    // A name the writers do not know: refused before anything is written.
    {.format = Format::Unknown,
     .name = u"",
     .statementEnd = nullptr,
     .commits = false,
     .quoting = NameQuoting::QuotesWhenNeeded,
     .tableMark = u"",
     .nullLiteral = nullptr,
     .trueLiteral = nullptr,
     .falseLiteral = nullptr,
     .literals = literalsWith(L::Quoted),
     .date = DateForm::Iso,
     .time = TimeForm::Iso,
     .timestamp = TimestampForm::Seconds,
     .stagingWidths = {0, 0, 0},
     .characterFunction = nullptr,
     .literalJoin = nullptr,
     .spellsAmpersand = false,
     .holdsNul = false,
     .deleteScript = false,
     .loadFile = false,
     .reservedWords = nullptr,
     .standardWords = true,
     .folding = db::NameCase::Unknown,
     .textKeyRule = {},
     .fixedWidthKeyRule = {},
     .uniqueNulls = UniqueNulls::Apart},
}};

constexpr bool indexedByFormat()
{
    for (size_t i = 0; i < Dialects.size(); ++i) {
        if (size_t(Dialects[i].format) != i) {
            return false;
        }
    }
    return true;
}
static_assert(indexedByFormat(), "one row per format, in the order of Format");

} // namespace

const Dialect &dialectOf(Format format)
{
    return Dialects[size_t(format)];
}

std::span<const Dialect> namedDialects()
{
    return std::span<const Dialect>(Dialects).first(size_t(Format::Unknown));
}

Format formatOf(const QString &targetDBMS)
{
    for (const Dialect &dialect : Dialects) {
        if (dialect.format != Format::Unknown && targetDBMS == QStringView(dialect.name)) {
            return dialect.format;
        }
    }
    return Format::Unknown;
}

Format currentFormat()
{
    // The writers ask once per value; the name rarely changes.
    static QString lastName;
    static Format lastFormat = Format::Unknown;
    const QString &name = modKestrova::gTargetDBMS;
    // The copy kept shares the name's text, so the same text at the same place is the same name.
    if (name.constData() != lastName.constData() || name.size() != lastName.size()) {
        lastName = name;
        lastFormat = formatOf(lastName);
    }
    return lastFormat;
}

const Dialect &currentDialect()
{
    return dialectOf(currentFormat());
}

const db::NameRules &scriptNameRules(const Dialect &dialect)
{
    static const std::array<db::NameRules, Dialects.size()> rules = [] {
        std::array<db::NameRules, Dialects.size()> made;
        for (const Dialect &row : Dialects) {
            QSet<QString> words = db::NameRules::wordsOf(QStringView(reservedWords::EveryScript));
            if (row.standardWords) {
                words.unite(db::NameRules::wordsOf(QStringView(reservedWords::SqlStandard)));
            }
            if (row.reservedWords != nullptr) {
                words.unite(db::NameRules::wordsOf(QStringView(row.reservedWords)));
            }
            const QString quote =
                row.quoting == NameQuoting::QuotesWhenNeeded ? QStringLiteral("\"") : QStringLiteral("[");
            made[size_t(row.format)] = db::NameRules(quote, row.folding, words).withReservedWordsFolded();
        }
        return made;
    }();
    return rules[size_t(dialect.format)];
}

namespace
{

//! The script format written for the server an ODBC connection reaches; none for another server.
std::optional<Format> scriptFormatOf(const db::Database &database)
{
    static constexpr std::pair<const char16_t *, Format> Servers[] = {
        {u"SQL Server", Format::MSSQLServer}, {u"Oracle", Format::Oracle}, {u"DB2", Format::DB2},
        {u"Adaptive Server", Format::Sybase}, {u"Sybase", Format::Sybase}, {u"NonStop", Format::NonStop},
    };
    const QString dbms = database.dbmsName();
    for (const auto &[name, format] : Servers) {
        if (dbms.contains(QStringView(name), Qt::CaseInsensitive)) {
            return format;
        }
    }
    return std::nullopt;
}

//! The SQL mode of the run's own session refuses a row that leaves out a column that takes no null
//! and has no default: STRICT_ALL_TABLES, or STRICT_TRANS_TABLES, which refuses the first row of a
//! statement whatever the table's engine, and the run writes one row a statement. Without either
//! the server gives the column its type's implicit default. A mode that cannot be read is taken
//! as not strict, as the program took every MariaDB before it asked; the run says it was not read.
bool strictSqlMode(db::Database &database, const target::TargetQuestions *questions)
{
    if (questions != nullptr) {
        return questions->strictSqlMode().value_or(false);
    }
    return target::TargetQuestions(database).strictSqlMode().value_or(false);
}

} // namespace

TargetCollations fTargetCollations(const Dialect &dialect, const db::Database *database)
{
    // The program knows no collation of such a target: a verdict that rests on the format's usual
    // one says so.
    const auto usualOf = [database](const Dialect &row) {
        const QString why = QStringLiteral(", as ") + QString::fromUtf16(row.name) +
                            QStringLiteral(" usually compares texts: ") +
                            (database == nullptr ? QStringLiteral("a script's target is not asked")
                                                 : QStringLiteral("the program does not ask this server"));
        return TargetCollations(TextCollation(row.textKeyRule).standingIn(why),
                                TextCollation(row.fixedWidthKeyRule).standingIn(why));
    };
    if (database == nullptr) {
        return usualOf(dialect);
    }
    if (database->backend() == db::Backend::EmbeddedFile) {
        return TargetCollations(Server::SQLite);
    }
    switch (modDatabaseMaintenance::serverKind(*database)) {
    case modDatabaseMaintenance::ServerKind::MariaDB:
        return TargetCollations(Server::MariaDB);
    case modDatabaseMaintenance::ServerKind::PostgreSQL:
        return TargetCollations(Server::PostgreSQL);
    case modDatabaseMaintenance::ServerKind::Other:
        break;
    }
    // A server that a script format is written for compares as the format's row says; SQLite and
    // the others compare text as it stands.
    if (const std::optional<Format> format = scriptFormatOf(*database)) {
        return usualOf(dialectOf(*format));
    }
    if (database->dbmsName().contains(u"SQLite", Qt::CaseInsensitive)) {
        return TargetCollations(Server::SQLite);
    }
    return {};
}

UniqueNulls fTargetUniqueNulls(const Dialect &dialect, const db::Database *database)
{
    if (database == nullptr) {
        return dialect.uniqueNulls;
    }
    if (database->backend() == db::Backend::EmbeddedFile ||
        modDatabaseMaintenance::serverKind(*database) != modDatabaseMaintenance::ServerKind::Other) {
        return UniqueNulls::Apart;
    }
    const std::optional<Format> format = scriptFormatOf(*database);
    return format ? dialectOf(*format).uniqueNulls : UniqueNulls::Apart;
}

keys::JudgedTarget fJudgedTarget(const Dialect &dialect, db::Database *database,
                                 const target::TargetQuestions *questions)
{
    keys::JudgedTarget target;
    target.known = true;
    target.collations = fTargetCollations(dialect, database);
    target.uniqueNulls = fTargetUniqueNulls(dialect, database);
    // A delimited file has no field for a column left out, and PostgreSQL fills in no value that
    // is not declared; MariaDB gives a column that takes no null an implicit default (an ENUM its
    // first member) unless its SQL mode is strict, and a script's server is not known, so there it
    // is one value in every row.
    if (database == nullptr) {
        target.leftOutRequired =
            dialect.format == Format::TextDelimited ? keys::LeftOutRequired::NoValue : keys::LeftOutRequired::OneValue;
    } else {
        switch (modDatabaseMaintenance::serverKind(*database)) {
        case modDatabaseMaintenance::ServerKind::PostgreSQL:
            target.leftOutRequired = keys::LeftOutRequired::Refused;
            break;
        case modDatabaseMaintenance::ServerKind::MariaDB:
            target.leftOutRequired =
                strictSqlMode(*database, questions) ? keys::LeftOutRequired::Refused : keys::LeftOutRequired::OneValue;
            break;
        case modDatabaseMaintenance::ServerKind::Other:
            target.leftOutRequired = keys::LeftOutRequired::OneValue;
            break;
        }
    }
    return target;
}

bool targetHoldsNul(const Dialect &dialect, const db::Database *database)
{
    if (database == nullptr) {
        return dialect.holdsNul;
    }
    // PostgreSQL's text holds none, and its driver ends a bound text there: a value arrives cut.
    return database->backend() == db::Backend::EmbeddedFile && dialectOf(Format::Jet).holdsNul;
}

} // namespace kestrova::modSQLWriters
