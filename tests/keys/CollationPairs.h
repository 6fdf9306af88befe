#pragma once

#include "LiveServers.h"

#include "platform/Database.h"
#include "platform/Errors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtTest/QTest>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

//! Pairs of texts that some collation holds as one key and another keeps apart, and the
//! collations of both live servers they are tried under: each test holds the program beside the
//! server's own answer to a second insert.
namespace kestrova::test::collationPairs
{

inline QString codePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

//! A flag of a region: the black flag and the region's letters as tag characters, then the cancel tag.
inline QString flag(std::u32string_view region)
{
    std::u32string flag(1, U'\U0001F3F4');
    for (const char32_t c : region) {
        flag += char32_t(0xE0000 + c);
    }
    flag += U'\U000E007F';
    return QString::fromStdU32String(flag);
}

//! The pairs every collation is tried with.
inline QList<std::pair<QString, QString>> pairs()
{
    using namespace Qt::StringLiterals;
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
        // Case counted without accents: an accent's own case weight pads like the blank's.
        {u"a\u0301B"_s, u"a\u0301b"_s},
        {u"\u00c5B"_s, u"AB"_s},
        {u"\uff21"_s, u"A"_s},
        {u"K1"_s, u"K1 "_s},
        {u"K1"_s, u"K1\u00a0"_s},
        {u"K1"_s, u"K1\u2002"_s},
        {u"K1"_s, u"K1\u3000"_s},
        {u"K1"_s, u"K1 \u0301"_s},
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
        // The algorithm's own contractions in other scripts, characters past the planes read and
        // those it passes over.
        {u"\u0439"_s, u"\u0438\u0306"_s},
        {u"\u0e01\u0e33"_s, u"\u0e01\u0e4d\u0e32"_s},
        {u"\u0e40\u0e01"_s, u"\u0e01\u0e40"_s},
        // A tailoring's contraction of two letters, which an ignorable character between them parts.
        {u"\u1025\u103f"_s, u"\u1025\u200b\u103f"_s},
        {u"l\u00b7"_s, u"\u0140"_s},
        {u"\u4e3d"_s, codePoint(0x2F800)},
        {u"\u845b"_s, u"\u845b"_s + codePoint(0xE0100)},
        {u"a"_s, u"a\ufe0f"_s},
        {flag(U"gbeng"), flag(U"gbsct")},
        // Characters of a double-byte character set.
        {u"\u4e2d"_s, u"\u6587"_s},
        {u"\u3105"_s, u"\u3106"_s},
        {u"\uff21"_s, u"\uff22"_s},
        {u"\u3042"_s, u"\u3044"_s},
        // Characters far into a large character set: its last scripts, and half-width kana.
        {u"\uac00"_s, u"\uac01"_s},
        {u"\uff71"_s, u"\u30a2"_s},
        // A tailoring's letters joined by a sign with a joiner the server passes over, and one of
        // three letters and signs that the tailoring weighs as one.
        {u"\u0d9a\u0dca\u0dbb"_s, u"\u0d9a\u0dca\u200d\u0dbb"_s},
        {u"\u1004\u103a\u1039\u1000"_s, u"\u1000\u1004\u103a\u1039"_s},
    };
}

//! The PostgreSQL collations the rows below name, made in the schema ("%1"), and citext.
inline void createPostgresCollations(LiveSchema &schema)
{
    using namespace Qt::StringLiterals;
    try {
        schema.execute({u"create extension if not exists citext schema public"_s});
    } catch (const DbError &) {
        // Another test made it at the same moment.
        if (schema.db().scalar(u"select count(*) from pg_extension where extname = 'citext'"_s).toInt() == 0) {
            throw;
        }
    }
    schema.execute({u"create collation %1.icu_und (provider = icu, locale = 'und')"_s,
                    u"create collation %1.level2 (provider = icu, locale = 'und-u-ks-level2', deterministic = false)"_s,
                    u"create collation %1.old_level2 (provider = icu, locale = 'und@colStrength=secondary', "
                    "deterministic = false)"_s,
                    u"create collation %1.tertiary (provider = icu, locale = 'und', deterministic = false)"_s,
                    u"create collation %1.shifted (provider = icu, locale = 'und-u-ka-shifted-ks-level2', "
                    "deterministic = false)"_s,
                    u"create collation %1.level1_case (provider = icu, locale = 'und-u-ks-level1-kc-true', "
                    "deterministic = false)"_s});
}

//! The `_data()` rows of every collation: "server"; "column", the column's type as declared, with
//! "%1" for the schema; "collation" and "nativeType", what a definition read from the server keeps
//! of the column (its collation, a PostgreSQL nondeterministic one by its locale, and its type).
inline void addCollationRows()
{
    using namespace Qt::StringLiterals;
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("column");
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
    maria("MariaDB utf8mb4_uca1400_nopad_ai_cs", u"utf8mb4"_s, u"utf8mb4_uca1400_nopad_ai_cs"_s);
    maria("MariaDB utf8mb4_turkish_ci", u"utf8mb4"_s, u"utf8mb4_turkish_ci"_s);
    maria("MariaDB utf8mb4_german2_ci", u"utf8mb4"_s, u"utf8mb4_german2_ci"_s);
    maria("MariaDB utf8mb4_uca1400_swedish_ai_ci", u"utf8mb4"_s, u"utf8mb4_uca1400_swedish_ai_ci"_s);
    maria("MariaDB utf8mb4_czech_ci", u"utf8mb4"_s, u"utf8mb4_czech_ci"_s);
    maria("MariaDB utf8mb4_croatian_ci", u"utf8mb4"_s, u"utf8mb4_croatian_ci"_s);
    maria("MariaDB utf8mb4_spanish2_ci", u"utf8mb4"_s, u"utf8mb4_spanish2_ci"_s);
    maria("MariaDB utf8mb4_danish_ci", u"utf8mb4"_s, u"utf8mb4_danish_ci"_s);
    maria("MariaDB utf8mb4_myanmar_ci", u"utf8mb4"_s, u"utf8mb4_myanmar_ci"_s);
    maria("MariaDB utf8mb4_sinhala_ci", u"utf8mb4"_s, u"utf8mb4_sinhala_ci"_s);
    maria("MariaDB utf8mb4_unicode_nopad_ci", u"utf8mb4"_s, u"utf8mb4_unicode_nopad_ci"_s);
    maria("MariaDB utf8mb4_general_ci", u"utf8mb4"_s, u"utf8mb4_general_ci"_s);
    maria("MariaDB utf8mb4_bin", u"utf8mb4"_s, u"utf8mb4_bin"_s);
    maria("MariaDB big5_chinese_ci", u"big5"_s, u"big5_chinese_ci"_s);
    maria("MariaDB euckr_korean_ci", u"euckr"_s, u"euckr_korean_ci"_s);
    maria("MariaDB sjis_japanese_ci", u"sjis"_s, u"sjis_japanese_ci"_s);
    maria("MariaDB tis620_thai_ci", u"tis620"_s, u"tis620_thai_ci"_s);
    maria("MariaDB utf8mb3_unicode_ci", u"utf8mb3"_s, u"utf8mb3_unicode_ci"_s);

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

//! The server refused the second text as a repeat of the first; empty where it refused the
//! first (a character its character set does not hold), so the pair says nothing of the key.
//! The table `table` (v) holds nothing afterwards.
inline std::optional<bool> serverHoldsOne(db::Database &db, const QString &table, const QString &first,
                                          const QString &second, const QString &column = QStringLiteral("v"))
{
    using namespace Qt::StringLiterals;
    db.execute(u"delete from "_s + table);
    const auto insert = db.prepare(u"insert into "_s + table + u" ("_s + column + u") values (?)"_s);
    std::optional<bool> one;
    try {
        insert->execute({first});
        try {
            insert->execute({second});
            one = false;
        } catch (const DbError &refused) {
            if (QString::fromUtf8(refused.what()).contains(u"uplicate"_s)) {
                one = true;
            }
        }
    } catch (const DbError &) {
    }
    db.execute(u"delete from "_s + table);
    return one;
}

} // namespace kestrova::test::collationPairs
