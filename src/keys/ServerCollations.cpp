#include "keys/ServerCollations.h"

#include "keys/CharacterWeights.h"
#include "platform/Errors.h"

#include <QRegularExpression>

#include <array>
#include <map>

namespace kestrova::serverCollations
{

using namespace Qt::StringLiterals;
using textCollation::CharacterWeights;
using textCollation::Server;
using textCollation::TextCollation;

namespace
{

constexpr char32_t Plane = 0x10000;

//! The numbers from `base` to `base` + 65535, as a derived table of one column n: joined digits
//! rather than a recursive query, which the server limits to a thousand steps by default.
QString numbersFrom(char32_t base)
{
    static const QString Digits = []() -> QString {
        QStringList digits;
        for (int d = 0; d < 16; ++d) {
            digits << u"select "_s + QString::number(d) + u" d"_s;
        }
        return u"("_s + digits.join(u" union all "_s) + u")"_s;
    }();
    return u"(select "_s + QString::number(base) + u" + a.d * 4096 + b.d * 256 + c.d * 16 + e.d n from "_s + Digits +
           u" a, "_s + Digits + u" b, "_s + Digits + u" c, "_s + Digits + u" e) t"_s;
}

//! What the server's weights of one collation are read with.
struct Weigher {
    QString collation;
    QString charset;
    //! The levels the collation compares at, as WEIGHT_STRING's LEVEL names them; one level is
    //! read without naming it.
    std::vector<int> levels;

    QString character(const QString &codePoint) const
    {
        return u"convert(char("_s + codePoint + u" using utf32) using "_s + charset + u")"_s;
    }
    QString weight(const QString &text, size_t level) const
    {
        return u"hex(weight_string("_s + text + u" collate "_s + collation +
               (levels.size() > 1 ? u" level "_s + QString::number(levels[level]) : QString()) + u"))"_s;
    }
    //! The weights of a text at each level, as the columns of a query.
    QString weights(const QString &text) const
    {
        QStringList columns;
        for (size_t level = 0; level < levels.size(); ++level) {
            columns << weight(text, level);
        }
        return columns.join(u", "_s);
    }
};

//! A weight as the server shows it in hexadecimal, one byte a unit.
QString unitsOf(const QVariant &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toString().toLatin1());
    QString units(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        units[i] = QChar(char16_t(quint8(bytes[i])));
    }
    return units;
}

std::vector<QString> unitsOfRow(const db::Recordset &row, int first, size_t levels)
{
    std::vector<QString> units;
    for (size_t level = 0; level < levels; ++level) {
        units.push_back(unitsOf(row.value(first + int(level))));
    }
    return units;
}

//! The levels the collation compares at: those whose weights, one after another, make the whole
//! weight of a text with a small and a capital letter.
std::vector<int> levelsOf(db::Database &target, const QString &collation, const QString &charset)
{
    const QString text = u"convert('aB' using "_s + charset + u") collate "_s + collation;
    db::Recordset rs = target.openRecordset(u"select hex(weight_string("_s + text + u")), hex(weight_string("_s + text +
                                            u" level 1)), hex(weight_string("_s + text +
                                            u" level 2)), hex(weight_string("_s + text + u" level 3))"_s);
    const QString whole = rs.value(0).toString();
    const std::array<QString, 3> level{rs.value(1).toString(), rs.value(2).toString(), rs.value(3).toString()};
    for (const std::vector<int> &levels : {std::vector<int>{1}, {1, 2}, {1, 3}, {1, 2, 3}}) {
        QString joined;
        for (const int n : levels) {
            joined += level[size_t(n - 1)];
        }
        if (joined == whole) {
            return levels;
        }
    }
    return {1};
}

void readPlane(db::Database &target, const Weigher &weigher, char32_t base, std::vector<std::vector<QString>> &read)
{
    const QString filter = base == 0 ? u" where n < 55296 or n > 57343"_s : QString();
    db::Recordset rs = target.openRecordset(u"select n, "_s + weigher.weights(weigher.character(u"n"_s)) + u" from "_s +
                                            numbersFrom(base) + filter);
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 n = rs.value(0).toLongLong();
        if (n >= 0 && size_t(n) < read.size()) {
            read[size_t(n)] = unitsOfRow(rs, 1, weigher.levels.size());
        }
    }
}

//! The collation names a language whose letters it tailors, not only the root of its version.
bool tailorsALanguage(const QString &collation)
{
    static const QStringList Words{u"unicode"_s, u"520"_s,   u"uca1400"_s, u"ai"_s,  u"as"_s,       u"ci"_s,
                                   u"cs"_s,      u"nopad"_s, u"general"_s, u"bin"_s, u"mysql500"_s, u"0900"_s};
    const QStringList words = collation.split(u'_').mid(1);
    return std::any_of(words.cbegin(), words.cend(), [](const QString &w) { return !Words.contains(w); });
}

//! A derived table (n, x) of the characters given, each in the collation.
QString charactersTable(const Weigher &weigher, const QList<int> &codePoints)
{
    QStringList rows;
    for (const int n : codePoints) {
        const QString number = QString::number(n);
        rows << u"select "_s + number + u" n, "_s + weigher.character(number) + u" collate "_s + weigher.collation +
                    u" x"_s;
    }
    return u"("_s + rows.join(u" union all "_s) + u")"_s;
}

//! Letters that the collation weighs together as one: pairs, and pairs with a third letter, among
//! the ASCII letters and the Latin letters whose weights the collation tailors from its root's.
void addContractions(db::Database &target, const Weigher &weigher, CharacterWeights &weights)
{
    const QString charset = weigher.charset;
    const QString version = weigher.collation.contains(u"uca1400"_s) ? u"_uca1400_ai_ci"_s
                            : weigher.collation.contains(u"520"_s)   ? u"_unicode_520_ci"_s
                                                                     : u"_unicode_ci"_s;
    const QString root = charset + version;
    QList<int> candidates;
    for (int c = 'A'; c <= 'z'; ++c) {
        if (c <= 'Z' || c >= 'a') {
            candidates << c;
        }
    }
    // Latin letters with accents and the like: those the language weighs otherwise than the root.
    Weigher rooted = weigher;
    rooted.collation = root;
    rooted.levels = {1};
    db::Recordset rs = target.openRecordset(u"select n, "_s + rooted.weight(rooted.character(u"n"_s), 0) + u" from "_s +
                                            numbersFrom(0) + u" where n between 192 and 591"_s);
    for (; !rs.eof(); rs.moveNext()) {
        const int n = rs.value(0).toInt();
        if (unitsOf(rs.value(1)) != weights.at(char32_t(n), 0)) {
            candidates << n;
        }
    }
    const QString letters = charactersTable(weigher, candidates);
    const auto weighOne = [&](const QString &text) -> QString {
        return u"weight_string("_s + text + (weigher.levels.size() > 1 ? u" level 1)"_s : u")"_s);
    };
    const QString pair = u"concat(a.x, b.x)"_s;
    rs = target.openRecordset(u"select a.n, b.n, "_s + weigher.weights(pair) + u" from "_s + letters + u" a, "_s +
                              letters + u" b where "_s + weighOne(pair) + u" <> concat("_s + weighOne(u"a.x"_s) +
                              u", "_s + weighOne(u"b.x"_s) + u")"_s);
    QList<std::pair<int, int>> pairs;
    for (; !rs.eof(); rs.moveNext()) {
        const int a = rs.value(0).toInt();
        const int b = rs.value(1).toInt();
        pairs.append({a, b});
        weights.contractions.insert(QString(QChar(char16_t(a))) + QChar(char16_t(b)),
                                    unitsOfRow(rs, 2, weigher.levels.size()));
    }
    if (pairs.isEmpty()) {
        return;
    }
    QStringList pairRows;
    for (const auto &[a, b] : pairs) {
        pairRows << u"select "_s + QString::number(a) + u" n, "_s + QString::number(b) + u" m, concat("_s +
                        weigher.character(QString::number(a)) + u", "_s + weigher.character(QString::number(b)) +
                        u") collate "_s + weigher.collation + u" x"_s;
    }
    const QString triple = u"concat(p.x, c.x)"_s;
    rs = target.openRecordset(u"select p.n, p.m, c.n, "_s + weigher.weights(triple) + u" from ("_s +
                              pairRows.join(u" union all "_s) + u") p, "_s + letters + u" c where "_s +
                              weighOne(triple) + u" <> concat("_s + weighOne(u"p.x"_s) + u", "_s + weighOne(u"c.x"_s) +
                              u")"_s);
    for (; !rs.eof(); rs.moveNext()) {
        weights.contractions.insert(QString(QChar(char16_t(rs.value(0).toInt()))) +
                                        QChar(char16_t(rs.value(1).toInt())) + QChar(char16_t(rs.value(2).toInt())),
                                    unitsOfRow(rs, 3, weigher.levels.size()));
    }
    for (auto c = weights.contractions.cbegin(); c != weights.contractions.cend(); ++c) {
        if (!weights.contractionStarts.contains(c.key().front())) {
            weights.contractionStarts += c.key().front();
        }
    }
}

std::shared_ptr<const CharacterWeights> readWeights(db::Database &target, const QString &collation,
                                                    const QString &charset)
{
    Weigher weigher{collation, charset, levelsOf(target, collation, charset)};
    auto weights = std::make_shared<CharacterWeights>();
    weights->levels = int(weigher.levels.size());
    const size_t levels = weigher.levels.size();

    // Whether the characters past U+FFFF weigh alike (the algorithm's version 4.0.0, and a
    // character set that holds none of them), and what one of them and one past the next plane weigh.
    QStringList beyond;
    for (const char32_t c : {0x1F600, 0x1F601, 0x20000}) {
        beyond << weigher.weights(weigher.character(QString::number(c)));
    }
    db::Recordset rs = target.openRecordset(u"select "_s + beyond.join(u", "_s));
    const std::vector<QString> smile = unitsOfRow(rs, 0, levels);
    weights->beyondAlike = smile == unitsOfRow(rs, int(levels), levels);
    weights->read = weights->beyondAlike ? Plane : 2 * Plane;
    // Past the plane read, a character's own code point stands for its first weight: the server
    // weighs each from its code point; its other weights are those the next plane's first has.
    weights->beyond = weights->beyondAlike ? smile : unitsOfRow(rs, int(2 * levels), levels);

    std::vector<std::vector<QString>> read(weights->read);
    readPlane(target, weigher, 0, read);
    if (!weights->beyondAlike) {
        readPlane(target, weigher, Plane, read);
    }
    if (weigher.levels == std::vector<int>{1, 3}) {
        // Counting case but not accents, the server passes over the case of what has no letter's
        // weight (a combining accent, the accent of a letter that carries one), though WEIGHT_STRING
        // shows it: a character keeps only as many case weights as it has letter weights.
        for (std::vector<QString> &character : read) {
            if (character.size() == 2 && character[1].size() > character[0].size()) {
                character[1].truncate(character[0].size());
            }
        }
    }
    weights->starts.reserve(read.size() * levels + 1);
    for (const std::vector<QString> &character : read) {
        for (size_t level = 0; level < levels; ++level) {
            weights->starts.push_back(quint32(weights->units.size()));
            if (level < character.size()) {
                const QString &units = character[level];
                const auto *begin = reinterpret_cast<const char16_t *>(units.constData());
                weights->units.insert(weights->units.end(), begin, begin + units.size());
            }
        }
    }
    weights->starts.push_back(quint32(weights->units.size()));
    for (size_t level = 0; level < levels; ++level) {
        weights->blank.push_back(weights->at(U' ', int(level)).toString());
    }
    static const QStringList UnicodeSets{u"utf8mb4"_s, u"utf8mb3"_s, u"utf8"_s, u"ucs2"_s,
                                         u"utf16"_s,   u"utf16le"_s, u"utf32"_s};
    if (UnicodeSets.contains(charset) && tailorsALanguage(collation)) {
        addContractions(target, weigher, *weights);
    }
    return weights;
}

} // namespace

void fAskColumnCollations(db::Database &repository, long dbsId, long tsoId, db::Database &target,
                          textCollation::TargetCollations &collations)
{
    const bool postgres = collations.server() == Server::PostgreSQL;
    if (!postgres && collations.server() != Server::MariaDB) {
        return;
    }
    // The text columns of the tables the scenario writes whose definition holds no collation, by
    // table: one question of the server per table, whatever its rows.
    struct Table {
        QString owner;
        QString name;
        QHash<QString, long> columns;
    };
    std::map<long, Table> tables;
    for (db::Recordset rs = repository.openRecordset(
             u"select c.[FK TAB Id], t.[Owner], t.[Name], c.[Name], c.[Id] from [Column] c join [Table] t on "
             "t.[FK DBS Id] = c.[FK DBS Id] and t.[Id] = c.[FK TAB Id] where c.[FK DBS Id] = ? and "
             "(c.[Collation] is null or c.[Collation] = '') and c.[ADO Data Type] in ('adChar', 'adVarChar', "
             "'adLongVarChar', 'adWChar', 'adVarWChar', 'adLongVarWChar', 'adBSTR') and c.[FK TAB Id] in (select "
             "[FK TAB Id] from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?)"_s,
             {QVariant::fromValue(qint64(dbsId)), QVariant::fromValue(qint64(dbsId)),
              QVariant::fromValue(qint64(tsoId))});
         !rs.eof(); rs.moveNext()) {
        Table &table = tables[long(rs.value(0).toLongLong())];
        table.owner = rs.value(1).toString();
        table.name = rs.value(2).toString();
        table.columns.insert(rs.value(3).toString(), long(rs.value(4).toLongLong()));
    }
    if (tables.empty()) {
        return;
    }
    // As a definition read now keeps them: PostgreSQL's "default" by the database's own, a
    // nondeterministic collation by its locale, citext by its type.
    const QString sql =
        postgres ? u"select a.attname, case when c.collname = 'default' then (select datcollate from pg_database "
                   "where datname = current_database()) when not c.collisdeterministic then "
                   "coalesce(to_jsonb(c) ->> 'colllocale', to_jsonb(c) ->> 'colliculocale', c.collname) "
                   "else c.collname end, y.typname from pg_attribute a join pg_class t on t.oid = a.attrelid "
                   "join pg_namespace n on n.oid = t.relnamespace join pg_collation c on c.oid = a.attcollation "
                   "join pg_type y on y.oid = a.atttypid where a.attnum > 0 and not a.attisdropped and t.relname = ? "
                   "and n.nspname = "_s
                 : u"select column_name, collation_name, data_type from information_schema.columns where "
                   "table_name = ? and table_schema = "_s;
    QHash<long, textCollation::TargetCollations::ServerColumn> asked;
    for (const auto &[id, table] : tables) {
        QVariantList params{table.name};
        QString schema = postgres ? u"current_schema()"_s : u"database()"_s;
        if (!table.owner.isEmpty()) {
            params << table.owner;
            schema = u"?"_s;
        }
        try {
            for (db::Recordset rs = target.openRecordset(sql + schema, params); !rs.eof(); rs.moveNext()) {
                const auto column = table.columns.constFind(rs.value(0).toString());
                if (column == table.columns.cend() || rs.value(1).toString().isEmpty()) {
                    continue;
                }
                const QString type = rs.value(2).toString();
                asked.insert(*column, {rs.value(1).toString(), type == u"citext"_s ? type : QString()});
            }
        } catch (const DbError &) {
            // A table the server does not show: its columns compare by the server's default, so named.
        }
    }
    collations.takeServerColumns(std::move(asked));
}

std::optional<TextCollation> fMariaDbCollation(db::Database &target, const QString &collation,
                                               const QString &nativeType)
{
    const QString name = collation.trimmed().toLower();
    const QString type = nativeType.trimmed().toLower().section(u'(', 0, 0).trimmed();
    static const QRegularExpression Plain(u"^[a-z0-9]+_[a-z0-9_]+$"_s);
    if (type.contains(u"binary"_s) || type.contains(u"blob"_s) || !Plain.match(name).hasMatch()) {
        return std::nullopt;
    }
    const QString charset = name.section(u'_', 0, 0);
    static const QStringList UnicodeSets{u"utf8mb4"_s, u"utf8mb3"_s, u"utf8"_s, u"ucs2"_s,
                                         u"utf16"_s,   u"utf16le"_s, u"utf32"_s};
    // The code points of a Unicode set's *_bin, and *_general_ci's own table, are the server's.
    if (UnicodeSets.contains(charset) &&
        (name.endsWith(u"_bin"_s) || name.endsWith(u"_general_ci"_s) || name.endsWith(u"_general_nopad_ci"_s))) {
        return std::nullopt;
    }
    return TextCollation(readWeights(target, name, charset), !name.contains(u"nopad"_s), name);
}

std::optional<TextCollation> fPostgresCollation(db::Database &target, const QString &stored, const QString &nativeType,
                                                bool fixedWidth)
{
    // An index's collation is kept with its marks after the name (";nondeterministic").
    const QString collation = stored.section(u';', 0, 0);
    const QString type = nativeType.trimmed().toLower().section(u'(', 0, 0).trimmed();
    if (type == u"citext"_s) {
        return std::nullopt;
    }
    const bool padded = fixedWidth || type == u"bpchar"_s || type == u"character"_s || type == u"char"_s;
    // The definition keeps a deterministic collation by its name and a nondeterministic one by its
    // locale; a name comes first.
    const QString locale = u"coalesce(to_jsonb(c) ->> 'colllocale', to_jsonb(c) ->> 'colliculocale', c.collcollate)"_s;
    db::Recordset rs = target.openRecordset(u"select c.collprovider, c.collisdeterministic, "_s + locale +
                                                u", c.collname = ? from pg_collation c where c.collname = ? or ("_s +
                                                locale + u" = ? and not c.collisdeterministic) order by 4 desc"_s,
                                            {collation, collation, collation});
    if (rs.eof() || rs.value(1).toBool()) {
        // A deterministic collation holds apart texts that differ in a byte (the database's own
        // locale too, which the catalogue does not list by the name the definition keeps).
        return TextCollation({.padded = padded}, padded ? u"character(n)"_s : collation);
    }
    if (rs.value(0).toString() != u"i"_s) {
        return std::nullopt;
    }
    return TextCollation::icu(rs.value(2).toString(), padded, collation);
}

textCollation::TargetCollations fAskingServer(db::Database &target, textCollation::TargetCollations modelled)
{
    db::Database *server = &target;
    // A server that cannot answer (a catalogue or function it lacks) leaves the program's own rule,
    // which names the collation it stands in for where it is not the server's.
    switch (modelled.server()) {
    case Server::MariaDB:
        modelled.askServer(
            [server](const QString &collation, const QString &nativeType, bool) -> std::optional<TextCollation> {
                try {
                    return fMariaDbCollation(*server, collation, nativeType);
                } catch (const DbError &) {
                    return std::nullopt;
                }
            });
        break;
    case Server::PostgreSQL:
        modelled.askServer([server](const QString &collation, const QString &nativeType,
                                    bool fixedWidth) -> std::optional<TextCollation> {
            try {
                return fPostgresCollation(*server, collation, nativeType, fixedWidth);
            } catch (const DbError &) {
                return std::nullopt;
            }
        });
        break;
    case Server::SQLite:
    case Server::None:
        break;
    }
    return modelled;
}

} // namespace kestrova::serverCollations
