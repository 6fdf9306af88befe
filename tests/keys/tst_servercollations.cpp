#include "LiveServers.h"

#include "keys/ServerCollations.h"
#include "platform/Errors.h"

#include <QElapsedTimer>
#include <QtTest/QTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;
using textCollation::Server;

//! Two texts are one key where the connected server holds them as one: every pair of a table of
//! pairs, under each collation, as the run's collations weigh it (asked of the server) and as the
//! server itself answers a second insert into a unique column of that collation.
class TestServerCollations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneKeyWhereTheServerHoldsOne_data();
    void oneKeyWhereTheServerHoldsOne();

private:
    std::map<LiveServerKind, std::unique_ptr<LiveSchema>> m_schemas;
    int m_tables = 0;
};

namespace
{

const QString Schema = u"kestrova_servercollations"_s;

QString codePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

//! The pairs every collation is tried with.
QList<std::pair<QString, QString>> pairs()
{
    return {
        {u"M\u00fcller"_s, u"Myller"_s},
        {u"\u00c5sa"_s, u"Asa"_s},
        {u"\u00c4"_s, u"A"_s},
        {u"\u00d6"_s, u"O"_s},
        {u"\u00df"_s, u"s"_s},
        {u"\u00df"_s, u"ss"_s},
        {u"S\u00f8ren"_s, u"Soren"_s},
        {u"\u0141ukasz"_s, u"Lukasz"_s},
        {u"\u00c6"_s, u"AE"_s},
        {u"\u0110"_s, u"D"_s},
        {u"\u1e9e"_s, u"ss"_s},
        {u"\u10a0"_s, u"\u10d0"_s},
        {u"i"_s, u"I"_s},
        {u"\u0131"_s, u"I"_s},
        {u"\u0130"_s, u"i"_s},
        {u"\u00e4"_s, u"ae"_s},
        {u"a"_s, u"\u00e5"_s},
        {u"aa"_s, u"\u00e5"_s},
        {u"a"_s, u"A"_s},
        {u"\u00e9"_s, u"e"_s},
        {u"\u00e9"_s, u"e\u0301"_s},
        {u"\uff21"_s, u"A"_s},
        {u"K1"_s, u"K1 "_s},
        {u"K1"_s, u"K1\u00a0"_s},
        {u"K1"_s, u"K1\u2002"_s},
        {u"K1"_s, u"K1\u3000"_s},
        {u"a-b"_s, u"ab"_s},
        {u"ab"_s, u"a b"_s},
        {codePoint(0x1F600), codePoint(0x1F603)},
        {codePoint(0x1F600), u"a"_s},
        {codePoint(0x20000), codePoint(0x20001)},
        {u"ch"_s, u"Ch"_s},
        {u"cha"_s, u"\u010dha"_s},
        {u"d\u017e"_s, u"\u01c6"_s},
        {u"lj"_s, u"\u01c9"_s},
        {u"nj"_s, u"\u01cc"_s},
        {u"ll"_s, u"\u0142"_s},
        {u"ll"_s, u"l"_s},
    };
}

//! The server refused the second text as a repeat of the first; empty where it refused the
//! first (a character its character set does not hold), so the pair says nothing of the key.
std::optional<bool> serverHoldsOne(db::Database &db, const QString &table, const QString &first, const QString &second)
{
    db.execute(u"delete from "_s + table);
    const auto insert = db.prepare(u"insert into "_s + table + u" (v) values (?)"_s);
    try {
        insert->execute({first});
    } catch (const DbError &) {
        return std::nullopt;
    }
    try {
        insert->execute({second});
    } catch (const DbError &refused) {
        const QString text = QString::fromUtf8(refused.what());
        if (!text.contains(u"uplicate"_s)) {
            return std::nullopt;
        }
        return true;
    }
    return false;
}

} // namespace

void TestServerCollations::initTestCase()
{
    for (const LiveServerKind kind : liveServerKinds()) {
        if (!liveServer(kind).connectionString()) {
            continue;
        }
        auto schema = std::make_unique<LiveSchema>(kind, Schema);
        if (kind == LiveServerKind::PostgreSQL) {
            schema->execute({u"create extension if not exists citext schema public"_s,
                             u"create collation %1.icu_und (provider = icu, locale = 'und')"_s,
                             u"create collation %1.level2 (provider = icu, locale = 'und-u-ks-level2', "
                             "deterministic = false)"_s,
                             u"create collation %1.old_level2 (provider = icu, locale = 'und@colStrength=secondary', "
                             "deterministic = false)"_s,
                             u"create collation %1.tertiary (provider = icu, locale = 'und', deterministic = false)"_s,
                             u"create collation %1.shifted (provider = icu, locale = 'und-u-ka-shifted-ks-level2', "
                             "deterministic = false)"_s,
                             u"create collation %1.level1_case (provider = icu, locale = 'und-u-ks-level1-kc-true', "
                             "deterministic = false)"_s});
        }
        m_schemas[kind] = std::move(schema);
    }
}

void TestServerCollations::cleanupTestCase()
{
    m_schemas.clear();
}

void TestServerCollations::oneKeyWhereTheServerHoldsOne_data()
{
    QTest::addColumn<LiveServerKind>("server");
    // The column as declared, with "%1" for the schema.
    QTest::addColumn<QString>("column");
    // What a definition read from the server keeps of the column: its collation (a PostgreSQL
    // nondeterministic one by its locale) and its native type.
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QString>("nativeType");

    const auto maria = [](const char *name, const QString &charset, const QString &collation) {
        QTest::newRow(name) << LiveServerKind::MariaDB
                            << u"varchar(20) character set "_s + charset + u" collate "_s + collation << collation
                            << u"varchar"_s;
    };
    maria("MariaDB latin1_swedish_ci", u"latin1"_s, u"latin1_swedish_ci"_s);
    maria("MariaDB latin1_german2_ci", u"latin1"_s, u"latin1_german2_ci"_s);
    maria("MariaDB utf8mb4_unicode_ci", u"utf8mb4"_s, u"utf8mb4_unicode_ci"_s);
    maria("MariaDB utf8mb4_unicode_520_ci", u"utf8mb4"_s, u"utf8mb4_unicode_520_ci"_s);
    maria("MariaDB utf8mb4_uca1400_ai_ci", u"utf8mb4"_s, u"utf8mb4_uca1400_ai_ci"_s);
    maria("MariaDB utf8mb4_uca1400_as_cs", u"utf8mb4"_s, u"utf8mb4_uca1400_as_cs"_s);
    maria("MariaDB utf8mb4_uca1400_ai_cs", u"utf8mb4"_s, u"utf8mb4_uca1400_ai_cs"_s);
    maria("MariaDB utf8mb4_turkish_ci", u"utf8mb4"_s, u"utf8mb4_turkish_ci"_s);
    maria("MariaDB utf8mb4_german2_ci", u"utf8mb4"_s, u"utf8mb4_german2_ci"_s);
    maria("MariaDB utf8mb4_uca1400_swedish_ai_ci", u"utf8mb4"_s, u"utf8mb4_uca1400_swedish_ai_ci"_s);
    maria("MariaDB utf8mb4_czech_ci", u"utf8mb4"_s, u"utf8mb4_czech_ci"_s);
    maria("MariaDB utf8mb4_croatian_ci", u"utf8mb4"_s, u"utf8mb4_croatian_ci"_s);
    maria("MariaDB utf8mb4_spanish2_ci", u"utf8mb4"_s, u"utf8mb4_spanish2_ci"_s);
    maria("MariaDB utf8mb4_danish_ci", u"utf8mb4"_s, u"utf8mb4_danish_ci"_s);
    maria("MariaDB utf8mb4_unicode_nopad_ci", u"utf8mb4"_s, u"utf8mb4_unicode_nopad_ci"_s);
    maria("MariaDB utf8mb4_general_ci", u"utf8mb4"_s, u"utf8mb4_general_ci"_s);
    maria("MariaDB utf8mb4_bin", u"utf8mb4"_s, u"utf8mb4_bin"_s);

    const auto pg = [](const char *name, const QString &column, const QString &collation, const QString &type) {
        QTest::newRow(name) << LiveServerKind::PostgreSQL << column << collation << type;
    };
    pg("PostgreSQL C", u"text collate \"C\""_s, u"C"_s, u"text"_s);
    pg("PostgreSQL ICU deterministic", u"text collate %1.icu_und"_s, u"icu_und"_s, u"text"_s);
    pg("PostgreSQL und-u-ks-level2", u"text collate %1.level2"_s, u"und-u-ks-level2"_s, u"text"_s);
    pg("PostgreSQL und@colStrength=secondary", u"text collate %1.old_level2"_s, u"und@colStrength=secondary"_s,
       u"text"_s);
    pg("PostgreSQL nondeterministic und", u"text collate %1.tertiary"_s, u"und"_s, u"text"_s);
    pg("PostgreSQL und-u-ka-shifted-ks-level2", u"text collate %1.shifted"_s, u"und-u-ka-shifted-ks-level2"_s,
       u"text"_s);
    pg("PostgreSQL und-u-ks-level1-kc-true", u"text collate %1.level1_case"_s, u"und-u-ks-level1-kc-true"_s, u"text"_s);
    pg("PostgreSQL citext", u"public.citext"_s, {}, u"citext"_s);
    pg("PostgreSQL char(n)", u"char(8)"_s, {}, u"bpchar"_s);
    pg("PostgreSQL char(n) level 2", u"char(8) collate %1.level2"_s, u"und-u-ks-level2"_s, u"bpchar"_s);
}

//! The run's collation, asked of the server, and the server's own answer agree on every pair.
void TestServerCollations::oneKeyWhereTheServerHoldsOne()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, column);
    QFETCH(QString, collation);
    QFETCH(QString, nativeType);
    KESTROVA_REQUIRE_SERVER(server);
    LiveSchema &schema = *m_schemas.at(server);
    const QString table = schema.table(u"t"_s + QString::number(++m_tables));
    schema.execute({u"create table "_s + table + u" (v "_s + column + u" primary key)"_s});

    const Server kind = server == LiveServerKind::MariaDB ? Server::MariaDB : Server::PostgreSQL;
    const bool fixedWidth = nativeType == u"bpchar"_s;
    QElapsedTimer asking;
    asking.start();
    const textCollation::TargetCollations collations =
        serverCollations::fAskingServer(schema.db(), textCollation::TargetCollations(kind));
    const textCollation::TextCollation compared = collations.of(collation, nativeType, fixedWidth);
    qInfo("%s read in %lld ms", qPrintable(collation), qint64(asking.elapsed()));

    QStringList differ;
    for (const auto &[first, second] : pairs()) {
        const std::optional<bool> one = serverHoldsOne(schema.db(), table, first, second);
        if (!one) {
            continue;
        }
        if ((compared.keyOf(first) == compared.keyOf(second)) != *one) {
            differ << first + u" / "_s + second + (*one ? u": one to the server"_s : u": apart to the server"_s);
        }
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u"; "_s)));
}

QTEST_GUILESS_MAIN(TestServerCollations)
#include "tst_servercollations.moc"
