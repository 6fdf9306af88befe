/*
 * Checks the program's text collation rule against how MariaDB, PostgreSQL and embedded SQLite
 * servers actually compare texts in a key. Each data-driven case creates a fresh table whose
 * primary or unique key is one text column, inserts two texts, and records whether the second
 * insert is refused with a DbError. It then builds the rule with textCollation::collationOf from
 * the column's type and collation, and requires that keyOf gives equal keys exactly when the
 * server refused. initTestCase must run first, since it opens one schema per configured server
 * that the live cases look up. The last cases need no server and check what a rule reports when it
 * stands in for an unknown collation or could not be proven.
 */
#include "LiveServers.h"

#include "keys/CharacterWeights.h"
#include "keys/TextCollation.h"
#include "platform/Errors.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;
using textCollation::Server;

//! When two texts are one key, as the rule says and as the server itself holds them: each row's
//! two values are inserted into a table whose unique key is a column of that collation or type.
class TestTextCollation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneKeyAsTheServerHoldsIt_data();
    void oneKeyAsTheServerHoldsIt();
    void aKeyOfLeadingCharactersAsTheServerHoldsIt_data();
    void aKeyOfLeadingCharactersAsTheServerHoldsIt();
    void collationNotKnownIsComparedByTheNearest_data();
    void collationNotKnownIsComparedByTheNearest();
    void sqliteCollations_data();
    void sqliteCollations();
    void aCollationTheServerDidNotAnswerForHoldsOneOnlyTheSameText_data();
    void aCollationTheServerDidNotAnswerForHoldsOneOnlyTheSameText();
    void aColumnWhoseCollationTheServerDidNotShowIsTheServersToCheck();

private:
    // One schema per server kind that has a connection string. The live cases call the require
    // macro before they look theirs up with at(), which throws for a kind that was never added.
    std::map<LiveServerKind, std::unique_ptr<LiveSchema>> m_schemas;
    // Raised before each table is named, so every row of every case gets its own table (t1, t2,
    // ...) in the shared schema, and no earlier row's inserts can collide. It is never reset.
    int m_tables = 0;
};

namespace
{

// The schema opened on each live server for every table these cases create.
const QString Schema = u"kestrova_textcollation"_s;

// Any kind other than MariaDB maps to PostgreSQL. Only those two kinds reach this, because SQLite
// runs on a local file instead.
Server serverOf(LiveServerKind kind)
{
    return kind == LiveServerKind::MariaDB ? Server::MariaDB : Server::PostgreSQL;
}

// Builds text from one UCS-4 code point, so a character past U+FFFF becomes two UTF-16 units in
// the QString, as the prefix rows rely on.
QString codePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

} // namespace

void TestTextCollation::initTestCase()
{
    // A server with no connection string is skipped and gets no entry, so its rows are skipped by
    // the require macro.
    for (const LiveServerKind kind : liveServerKinds()) {
        if (!liveServer(kind).connectionString()) {
            continue;
        }
        auto schema = std::make_unique<LiveSchema>(kind, Schema);
        // The citext type and the two nondeterministic ICU collations, level2 and level1, are made
        // here because the PostgreSQL rows name them. The rows qualify the collations with this
        // schema's name.
        if (kind == LiveServerKind::PostgreSQL) {
            schema->execute({u"create extension if not exists citext schema public"_s,
                             u"create collation %1.level2 (provider = icu, locale = 'und-u-ks-level2', "
                             "deterministic = false)"_s,
                             u"create collation %1.level1 (provider = icu, locale = 'und-u-ks-level1', "
                             "deterministic = false)"_s});
        }
        // The map takes ownership. Each schema lives until cleanupTestCase clears the map.
        m_schemas[kind] = std::move(schema);
    }
}

void TestTextCollation::cleanupTestCase()
{
    // Destroys every LiveSchema opened in initTestCase.
    m_schemas.clear();
}

void TestTextCollation::oneKeyAsTheServerHoldsIt_data()
{
    QTest::addColumn<LiveServerKind>("server");
    // The column's declared type, and the collation named in it (none: the server's default).
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Whether the server refuses the second insert, that is, whether it holds the two texts as one
    // key value.
    QTest::addColumn<bool>("oneKey");

    // Keeps each row on one line. The name is the row's tag in the test output.
    const auto row = [](const char *name, LiveServerKind server, const QString &type, const QString &collation,
                        const QString &first, const QString &second, bool oneKey) {
        QTest::newRow(name) << server << type << collation << first << second << oneKey;
    };
    constexpr LiveServerKind Maria = LiveServerKind::MariaDB;
    constexpr LiveServerKind Pg = LiveServerKind::PostgreSQL;
    const QString varchar = u"varchar(20)"_s;
    const QString general = u"utf8mb4_general_ci"_s;
    // The precomposed e acute and the letter e followed by a combining acute are canonically
    // equivalent but differ in code points and bytes.
    const QString eAcute = u"\u00e9"_s;
    const QString eCombining = u"e\u0301"_s;

    // MariaDB's default collation, one code point at a time.
    row("MariaDB default: sharp s is s", Maria, varchar, {}, u"\u00df"_s, u"s"_s, true);
    row("MariaDB default: dotless i is i", Maria, varchar, {}, u"\u0131"_s, u"i"_s, true);
    row("MariaDB default: dotless i is I", Maria, varchar, {}, u"\u0131"_s, u"I"_s, true);
    row("MariaDB default: two emoji are one", Maria, varchar, {}, codePoint(0x1F600), codePoint(0x1F680), true);
    row("MariaDB default: an emoji is not a letter", Maria, varchar, {}, codePoint(0x1F600), u"a"_s, false);
    row("MariaDB default: e acute and e with a combining accent", Maria, varchar, {}, eAcute, eCombining, false);
    row("MariaDB default: K and the Kelvin sign", Maria, varchar, {}, u"K"_s, u"\u212a"_s, false);
    row("MariaDB default: A ring and the Angstrom sign", Maria, varchar, {}, u"\u00c5"_s, u"\u212b"_s, false);
    row("MariaDB default: case", Maria, varchar, {}, u"abc"_s, u"ABC"_s, true);
    row("MariaDB default: accents", Maria, varchar, {}, u"\u00e9t\u00e9"_s, u"ete"_s, true);
    // MariaDB's default pads: trailing blanks are ignored, so "a" and "a  " collide. Leading
    // blanks are not ignored, as the next row shows.
    row("MariaDB default: trailing blanks", Maria, varchar, {}, u"a"_s, u"a  "_s, true);
    row("MariaDB default: leading blanks", Maria, varchar, {}, u"a"_s, u" a"_s, false);
    row("MariaDB general_ci named", Maria, varchar, general, u"\u00df"_s, u"S"_s, true);
    row("MariaDB general_nopad_ci: trailing blanks count", Maria, varchar, u"utf8mb4_general_nopad_ci"_s, u"a"_s,
        u"a "_s, false);
    row("MariaDB general_nopad_ci: case", Maria, varchar, u"utf8mb4_general_nopad_ci"_s, u"a"_s, u"A"_s, true);
    // By code points, and binary types by bytes.
    row("MariaDB bin: case", Maria, varchar, u"utf8mb4_bin"_s, u"a"_s, u"A"_s, false);
    // The bin collation compares code points but still pads trailing blanks, whereas the nopad
    // variant counts them.
    row("MariaDB bin: trailing blanks", Maria, varchar, u"utf8mb4_bin"_s, u"a"_s, u"a "_s, true);
    row("MariaDB nopad_bin: trailing blanks", Maria, varchar, u"utf8mb4_nopad_bin"_s, u"a"_s, u"a "_s, false);
    // A varbinary column has no collation and compares raw bytes, so only identical bytes collide.
    row("MariaDB varbinary: case", Maria, u"varbinary(20)"_s, {}, u"a"_s, u"A"_s, false);
    row("MariaDB varbinary: trailing blanks", Maria, u"varbinary(20)"_s, {}, u"a"_s, u"a "_s, false);
    row("MariaDB varbinary: same bytes", Maria, u"varbinary(20)"_s, {}, u"ab"_s, u"ab"_s, true);
    // The Unicode collation algorithm.
    row("MariaDB unicode_ci: sharp s is ss", Maria, varchar, u"utf8mb4_unicode_ci"_s, u"\u00df"_s, u"ss"_s, true);
    row("MariaDB unicode_ci: sharp s is not s", Maria, varchar, u"utf8mb4_unicode_ci"_s, u"\u00df"_s, u"s"_s, false);
    row("MariaDB unicode_ci: combining accent", Maria, varchar, u"utf8mb4_unicode_ci"_s, eAcute, eCombining, true);
    row("MariaDB unicode_ci: accents and case", Maria, varchar, u"utf8mb4_unicode_ci"_s, u"\u00c9"_s, u"e"_s, true);
    row("MariaDB unicode_ci: trailing blanks", Maria, varchar, u"utf8mb4_unicode_ci"_s, u"a"_s, u"a "_s, true);
    // unicode_520_ci folds the Kelvin sign to k, which the default collation holds apart in the
    // row above.
    row("MariaDB unicode_520_ci: Kelvin sign", Maria, varchar, u"utf8mb4_unicode_520_ci"_s, u"k"_s, u"\u212a"_s, true);
    row("MariaDB unicode_ci: two emoji are one", Maria, varchar, u"utf8mb4_unicode_ci"_s, codePoint(0x1F600),
        codePoint(0x1F680), true);
    row("MariaDB unicode_520_ci: two emoji apart", Maria, varchar, u"utf8mb4_unicode_520_ci"_s, codePoint(0x1F600),
        codePoint(0x1F680), false);
    row("MariaDB unicode_ci: dotless i apart", Maria, varchar, u"utf8mb4_unicode_ci"_s, u"\u0131"_s, u"i"_s, false);
    row("MariaDB unicode_ci: circled digit", Maria, varchar, u"utf8mb4_unicode_ci"_s, u"\u2460"_s, u"1"_s, true);
    row("MariaDB unicode_520_ci: letters apart", Maria, varchar, u"utf8mb4_unicode_520_ci"_s, u"a"_s, u"b"_s, false);

    // PostgreSQL: a deterministic collation holds apart what differs in a byte.
    row("PostgreSQL default: case", Pg, varchar, {}, u"a"_s, u"A"_s, false);
    // PostgreSQL's default collation is deterministic: "a" and "a " differ in a byte, so both
    // inserts succeed.
    row("PostgreSQL default: trailing blanks", Pg, varchar, {}, u"a"_s, u"a "_s, false);
    row("PostgreSQL default: combining accent", Pg, varchar, {}, eAcute, eCombining, false);
    row("PostgreSQL default: same text", Pg, u"text"_s, {}, u"ab"_s, u"ab"_s, true);
    // char(5) pads both values to five characters, so trailing blanks vanish. That is why the rule
    // gets a padding flag for char.
    row("PostgreSQL char(n): trailing blanks", Pg, u"char(5)"_s, {}, u"a"_s, u"a  "_s, true);
    row("PostgreSQL char(n): case", Pg, u"char(5)"_s, {}, u"a"_s, u"A"_s, false);
    // citext was created in the public schema, so the type is named with that prefix.
    row("PostgreSQL citext: case", Pg, u"public.citext"_s, {}, u"a"_s, u"A"_s, true);
    row("PostgreSQL citext: accented capitals", Pg, u"public.citext"_s, {}, u"\u00c9T\u00c9"_s, u"\u00e9t\u00e9"_s,
        true);
    row("PostgreSQL citext: dotted capital I", Pg, u"public.citext"_s, {}, u"\u0130"_s, u"i"_s, true);
    row("PostgreSQL citext: accents", Pg, u"public.citext"_s, {}, u"\u00e9"_s, u"e"_s, false);
    row("PostgreSQL citext: trailing blanks", Pg, u"public.citext"_s, {}, u"a"_s, u"a "_s, false);
    // level2 ignores case but not accents; level1, two rows below, ignores both.
    row("PostgreSQL nondeterministic level 2: case", Pg, u"text"_s, u"level2"_s, u"a"_s, u"A"_s, true);
    row("PostgreSQL nondeterministic level 2: accents", Pg, u"text"_s, u"level2"_s, eAcute, u"e"_s, false);
    row("PostgreSQL nondeterministic level 1: accents", Pg, u"text"_s, u"level1"_s, eAcute, u"E"_s, true);
}

//! The rule and the server agree on every row; the server's answer is the test's ground truth.
void TestTextCollation::oneKeyAsTheServerHoldsIt()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, type);
    QFETCH(QString, collation);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, oneKey);
    // Skips the row when this server is not configured, before m_schemas.at could throw.
    KESTROVA_REQUIRE_SERVER(server);
    LiveSchema &schema = *m_schemas.at(server);

    // The server: a table whose one unique key is the column, and the two texts inserted.
    const QString table = schema.table(u"t"_s + QString::number(++m_tables));
    // The column definition is the type, plus a collate clause when the row names a collation.
    QString column = type;
    if (!collation.isEmpty()) {
        column +=
            u" collate "_s + (server == LiveServerKind::PostgreSQL ? schema.name() + u"."_s + collation : collation);
    }
    // The column is the primary key, so a second value the server holds equal to the first makes
    // the insert throw.
    schema.db().execute(u"create table "_s + table + u" (v "_s + column + u" primary key)"_s);
    const auto insert = schema.db().prepare(u"insert into "_s + table + u" (v) values (?)"_s);
    // The table is new, so the first insert always succeeds, and only the second can be refused.
    insert->execute({first});
    bool refused = false;
    try {
        insert->execute({second});
    } catch (const DbError &) {
        refused = true;
    }
    QCOMPARE(refused, oneKey);

    // The rule, from what a definition holds of the column.
    const QString nativeType = type.section(u'(', 0, 0).section(u'.', -1);
    // The definition's view of the column: "varchar(20)" gives native type "varchar" and
    // "public.citext" gives "citext". For PostgreSQL a named collation is stored as its ICU
    // locale, so "level2" becomes "und-u-ks-level2", the locale initTestCase gave it.
    const QString stored =
        server == LiveServerKind::PostgreSQL && !collation.isEmpty() ? u"und-u-ks-"_s + collation : collation;
    const textCollation::TextCollation rule = textCollation::collationOf(
        serverOf(server), stored, nativeType, nativeType == u"char"_s, textCollation::serverDefault(serverOf(server)));
    // The rule must reach the server's answer: equal keys exactly when the second insert was
    // refused.
    QCOMPARE(rule.keyOf(first) == rule.keyOf(second), oneKey);
    // ICU's root is of a later version than MariaDB's collations of the algorithm: it stands in
    // for them, and says so.
    QCOMPARE(rule.nearestTo(), collation.contains(u"unicode"_s) ? collation : QString());
}

void TestTextCollation::aKeyOfLeadingCharactersAsTheServerHoldsIt_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("oneKey");

    // The type string carries its collation, so the test reads both the native type and the
    // collation from it.
    const QString varchar = u"varchar(40) collate utf8mb4_general_ci"_s;
    QTest::newRow("the same first 3 characters") << varchar << 3 << u"abcd"_s << u"abce"_s << true;
    QTest::newRow("apart in the first 3 characters") << varchar << 3 << u"abd"_s << u"abe"_s << false;
    // With prefix 3, "ÉTE" and "ete" are one under general_ci, which ignores case and accents. The
    // differing fourth character lies outside the key.
    QTest::newRow("the first 3 one by case and accents") << varchar << 3 << u"ÉTEx"_s << u"etey"_s << true;
    QTest::newRow("a shorter text and a longer one that begins with it")
        << varchar << 3 << u"ab"_s << u"abc"_s << false;
    // The key keeps "a  ", which pads to "a", the same as the first text.
    QTest::newRow("trailing blanks within the first 3") << varchar << 3 << u"a"_s << u"a  x"_s << true;
    // The emoji counts as one character, so a prefix of 2 keeps "a" plus the emoji in both texts,
    // and only the differing x and y are cut off.
    QTest::newRow("a character past U+FFFF counts as one")
        << varchar << 2 << u"a"_s + codePoint(0x1F600) + u"x"_s << u"a"_s + codePoint(0x1F600) + u"y"_s << true;
    QTest::newRow("a character past U+FFFF, apart in the first 2")
        << varchar << 2 << u"a"_s + codePoint(0x1F600) << u"ab"_s << false;
    // A binary column's prefix counts bytes: é is two of them, the second telling it from è.
    QTest::newRow("varbinary: the same first 3 bytes")
        << u"varbinary(40)"_s << 3 << u"ab\u00e9"_s << u"ab\u00e8"_s << true;
    // In UTF-8 both é and è start with the same byte, so three bytes agree and the fourth tells
    // them apart.
    QTest::newRow("varbinary: apart in the fourth byte")
        << u"varbinary(40)"_s << 4 << u"ab\u00e9"_s << u"ab\u00e8"_s << false;
    QTest::newRow("varbinary: case") << u"varbinary(40)"_s << 2 << u"aBc"_s << u"abc"_s << false;
    // A blob needs a prefix length for its key at all, and it counts bytes as varbinary does.
    QTest::newRow("blob: the same first 2 bytes") << u"blob"_s << 2 << u"abX"_s << u"abY"_s << true;
}

//! A key that holds a column's leading characters (bytes of a binary column) as the server holds it.
void TestTextCollation::aKeyOfLeadingCharactersAsTheServerHoldsIt()
{
    QFETCH(QString, type);
    QFETCH(int, prefix);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, oneKey);
    KESTROVA_REQUIRE_MARIADB();
    LiveSchema &schema = *m_schemas.at(LiveServerKind::MariaDB);
    const QString table = schema.table(u"t"_s + QString::number(++m_tables));
    // unique key (v(n)) indexes only the first n characters, or bytes for binary types, so texts
    // agreeing there collide.
    schema.db().execute(u"create table "_s + table + u" (v "_s + type + u", unique key (v("_s +
                        QString::number(prefix) + u")))"_s);
    const auto insert = schema.db().prepare(u"insert into "_s + table + u" (v) values (?)"_s);
    insert->execute({first});
    bool refused = false;
    try {
        insert->execute({second});
    } catch (const DbError &) {
        refused = true;
    }
    QCOMPARE(refused, oneKey);

    // "varchar(40) collate utf8mb4_general_ci" gives "varchar", and "blob" gives "blob".
    const QString nativeType = type.section(u'(', 0, 0).section(u' ', 0, 0);
    // The collation is the last word of the type, or empty for the binary types, which carry none.
    const QString collation = type.contains(u"collate"_s) ? type.section(u' ', -1) : QString();
    const textCollation::TextCollation rule = textCollation::collationOf(Server::MariaDB, collation, nativeType, false,
                                                                         textCollation::serverDefault(Server::MariaDB))
                                                  .leading(prefix);
    QCOMPARE(rule.keyOf(first) == rule.keyOf(second), oneKey);
}

void TestTextCollation::collationNotKnownIsComparedByTheNearest_data()
{
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QString>("comparedAs");
    // Each row pairs a collation the program does not model with the one it compares by instead.
    QTest::newRow("a character set of its own") << u"latin1_swedish_ci"_s << u"utf8mb4_general_ci"_s;
    QTest::newRow("a case-sensitive one") << u"latin7_estonian_cs"_s << u"utf8mb4_bin"_s;
    QTest::newRow("a language's tailoring")
        << u"utf8mb4_german2_ci"_s << u"the Unicode collation algorithm's root collation"_s;
    QTest::newRow("the algorithm's 4.0.0")
        << u"utf8mb4_unicode_ci"_s << u"the Unicode collation algorithm's root collation"_s;
    QTest::newRow("the algorithm's 14.0.0")
        << u"utf8mb4_uca1400_ai_ci"_s << u"the Unicode collation algorithm's root collation"_s;
}

//! A collation the program does not know is compared by the nearest it knows, and the message
//! names both.
void TestTextCollation::collationNotKnownIsComparedByTheNearest()
{
    QFETCH(QString, collation);
    QFETCH(QString, comparedAs);
    const textCollation::TextCollation rule = textCollation::collationOf(
        Server::MariaDB, collation, u"varchar"_s, false, textCollation::serverDefault(Server::MariaDB));
    // nearestTo returns the unknown name itself, and standIn builds the message from it and the
    // nearest known collation.
    QCOMPARE(rule.nearestTo(), collation);
    QCOMPARE(rule.standIn(),
             u", compared as "_s + comparedAs + u", the nearest collation known to the program to "_s + collation);
}

void TestTextCollation::sqliteCollations_data()
{
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("BINARY: case") << u"BINARY"_s << u"a"_s << u"A"_s;
    QTest::newRow("NOCASE: case") << u"NOCASE"_s << u"a"_s << u"A"_s;
    QTest::newRow("NOCASE: accented capitals") << u"NOCASE"_s << u"\u00e9"_s << u"\u00c9"_s;
    QTest::newRow("RTRIM: trailing blanks") << u"RTRIM"_s << u"a"_s << u"a  "_s;
    QTest::newRow("RTRIM: case") << u"RTRIM"_s << u"a"_s << u"A"_s;
    // An empty collation leaves the column under SQLite's default, which collationOf also gets as
    // its fallback.
    QTest::newRow("none: trailing blanks") << QString() << u"a"_s << u"a "_s;
}

//! SQLite's own collations, held against the embedded engine's answer.
void TestTextCollation::sqliteCollations()
{
    QFETCH(QString, collation);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The database file lives in a temporary folder, which is removed when the folder goes out of
    // scope.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::unique_ptr<db::Database> file = db::Database::createFile(folder.filePath(u"t.db"_s));
    const QString collate = collation.isEmpty() ? QString() : u" collate "_s + collation;
    file->execute(u"create table t (v text"_s + collate + u" primary key)"_s);
    const auto insert = file->prepare(u"insert into t (v) values (?)"_s);
    insert->execute({first});
    bool refused = false;
    try {
        insert->execute({second});
    } catch (const DbError &) {
        refused = true;
    }
    // There is no expected column: the embedded engine's refusal is the expected answer.
    const textCollation::TextCollation rule = textCollation::collationOf(Server::SQLite, collation, u"text"_s, false,
                                                                         textCollation::serverDefault(Server::SQLite));
    QCOMPARE(rule.keyOf(first) == rule.keyOf(second), refused);
}

void TestTextCollation::aCollationTheServerDidNotAnswerForHoldsOneOnlyTheSameText_data()
{
    QTest::addColumn<bool>("whole"); // its texts weighed whole by a server that refuses the ask
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Each pair of texts runs twice: once with a rule that was never proven, and once with one
    // whose whole-text weighing fails.
    for (const bool whole : {false, true}) {
        const char *how = whole ? "weighed whole, the ask refused" : "its collation not answered for";
        QTest::addRow("%s: the same text", how) << whole << u"M\u00fcller"_s << u"M\u00fcller"_s;
        // The row names a pair that latin1_swedish_ci holds as one. The unproven rule must still
        // keep them apart because the texts differ.
        QTest::addRow("%s: one to latin1_swedish_ci", how) << whole << u"M\u00fcller"_s << u"Myller"_s;
        QTest::addRow("%s: case", how) << whole << u"asa"_s << u"Asa"_s;
        QTest::addRow("%s: a trailing blank", how) << whole << u"Asa"_s << u"Asa "_s;
    }
}

//! Where the server did not say how a collation weighs texts, no other collation's rule stands
//! in: two texts are one key only where they are the same, as under any collation, and the
//! collation says which question failed, so that the key is named as the server's to check.
void TestTextCollation::aCollationTheServerDidNotAnswerForHoldsOneOnlyTheSameText()
{
    QFETCH(bool, whole);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The exact text the failing callback reports. The collation must later show it unchanged as
    // its reason.
    const QString refused = u"asking the server for the weights of texts under collation latin1_swedish_ci failed: "
                            "refused"_s;
    // The baseline: a rule that was never proven, carrying the reason given here.
    textCollation::TextCollation collation =
        textCollation::TextCollation::notProven(u"latin1_swedish_ci"_s, u"asking the server failed"_s);
    if (whole) {
        // Weights with nothing read and beyondWeighedWhole set. With these, keyOf must reach the
        // whole-text callback, as the two unproven checks below show: nothing is recorded before,
        // and the refusal after.
        auto weights = std::make_shared<textCollation::CharacterWeights>();
        weights->read = 0;
        weights->beyondWeighedWhole = true;
        weights->beyond = {QString()};
        collation = textCollation::TextCollation(
            weights, true, u"latin1_swedish_ci"_s,
            std::make_shared<const textCollation::WholeTextWeights>(
                [&refused](const QStringList &, QString &told) -> std::optional<std::vector<std::vector<QString>>> {
                    told = refused;
                    return std::nullopt;
                }));
        // Before any key is asked for, nothing has failed yet.
        QVERIFY(collation.unproven().isEmpty());
    }
    // Once the rule is unproven, only identical texts share a key, so case and trailing blanks
    // keep texts apart.
    QCOMPARE(collation.keyOf(first) == collation.keyOf(second), first == second);
    QCOMPARE(collation.unproven(), whole ? refused : u"asking the server failed"_s);
}

//! A column whose definition holds no collation, and whose collation the server refused to show:
//! no other collation stands in for it, where a column the server showed nothing of compares by
//! the server's default, named as a stand-in.
void TestTextCollation::aColumnWhoseCollationTheServerDidNotShowIsTheServersToCheck()
{
    const QString refused = u"asking the server for the collations of the columns of table w failed: refused"_s;
    textCollation::TargetCollations target(textCollation::Server::MariaDB);
    // Column 7's answer from the server carries only the refusal text and no collation.
    target.takeServerColumns({{7, {QString(), QString(), refused}}});
    // Empty definitions mean the column's own definition names nothing, so only the server's
    // refusal decides the rule.
    const textCollation::TextCollation &unanswered = target.ofColumn(7, {}, {}, false);
    QCOMPARE(unanswered.unproven(), refused);
    // No collation stands in, so a difference in case alone keeps two texts apart, while the same
    // text still gives one key.
    QVERIFY(unanswered.keyOf(u"asa"_s) != unanswered.keyOf(u"Asa"_s));
    QCOMPARE(unanswered.keyOf(u"Asa"_s), unanswered.keyOf(u"Asa"_s));
    const textCollation::TextCollation &unread = target.ofColumn(8, {}, {}, false);
    QVERIFY(unread.unproven().isEmpty());
    QVERIFY(!unread.standIn().isEmpty());
}

// These cases need no GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestTextCollation)
#include "tst_textcollation.moc"
