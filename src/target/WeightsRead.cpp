#include "target/WeightsRead.h"

#include "keys/CharacterWeights.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>

#include <array>
#include <optional>

namespace kestrova::target::weightsRead
{

using namespace Qt::StringLiterals;
using textCollation::CharacterWeights;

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

const QStringList UnicodeSets{u"utf8mb4"_s, u"utf8mb3"_s, u"utf8"_s, u"ucs2"_s, u"utf16"_s, u"utf16le"_s, u"utf32"_s};

//! Whether the character set holds the character numbered by `codePoint`: it comes back as itself,
//! not as the "?" the server puts for one it does not hold.
QString heldText(const Weigher &weigher, const QString &codePoint)
{
    return u"hex(convert("_s + weigher.character(codePoint) + u" using utf32)) = hex(char("_s + codePoint +
           u" using utf32))"_s;
}

//! The weights of each character of a plane into `read`; where `held` is given, whether the
//! character set holds each.
void readPlane(db::Database &target, const Weigher &weigher, char32_t base, std::vector<std::vector<QString>> &read,
               std::vector<bool> *held)
{
    const QString filter = base == 0 ? u" where n < 55296 or n > 57343"_s : QString();
    const QString heldColumn = held != nullptr ? u", "_s + heldText(weigher, u"n"_s) : QString();
    db::Recordset rs = target.openRecordset(u"select n, "_s + weigher.weights(weigher.character(u"n"_s)) + heldColumn +
                                            u" from "_s + numbersFrom(base) + filter);
    const int heldAt = 1 + int(weigher.levels.size());
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 n = rs.value(0).toLongLong();
        if (n >= 0 && size_t(n) < read.size()) {
            read[size_t(n)] = unitsOfRow(rs, 1, weigher.levels.size());
            if (held != nullptr && rs.value(heldAt).toInt() == 0) {
                (*held)[size_t(n)] = false;
            }
        }
    }
}

//! The strings a set holds, its single characters left out, each as its code points. ICU's own
//! marks of its index boundaries (noncharacters first) are none of a collation's.
QList<QList<uint>> stringsOf(const USet *set)
{
    QList<QList<uint>> strings;
    std::array<UChar, 64> text{};
    for (int32_t item = 0; set != nullptr && item < uset_getItemCount(set); ++item) {
        UChar32 start = 0;
        UChar32 end = 0;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, item, &start, &end, text.data(), int32_t(text.size()), &status);
        if (U_FAILURE(status) || length <= 0 || u_hasBinaryProperty(UChar32(text[0]), UCHAR_NONCHARACTER_CODE_POINT)) {
            continue;
        }
        strings << QString::fromUtf16(reinterpret_cast<const char16_t *>(text.data()), length).toUcs4();
    }
    return strings;
}

//! The characters of the first two planes that a Unicode collation of the algorithm may weigh
//! with their neighbours: combining marks, the vowels written before their consonant, and every
//! character that follows another in one of the algorithm's contractions (those of ICU's root,
//! l with a middle dot).
const std::vector<bool> &weighedWithNeighbours()
{
    static const std::vector<bool> marked = [] {
        std::vector<bool> made(0x20000, false);
        for (char32_t c = 0; c < made.size(); ++c) {
            const auto type = int8_t(u_charType(UChar32(c)));
            made[c] = type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
                      u_hasBinaryProperty(UChar32(c), UCHAR_LOGICAL_ORDER_EXCEPTION);
        }
        made[0xB7] = true;
        made[0x387] = true;
        UErrorCode status = U_ZERO_ERROR;
        UCollator *root = ucol_open("", &status);
        USet *contractions = uset_openEmpty();
        if (U_SUCCESS(status) && root != nullptr) {
            ucol_getContractionsAndExpansions(root, contractions, nullptr, true, &status);
        }
        for (const QList<uint> &codePoints : U_SUCCESS(status) ? stringsOf(contractions) : QList<QList<uint>>()) {
            for (qsizetype i = 1; i < codePoints.size(); ++i) {
                if (codePoints[i] < made.size()) {
                    made[codePoints[i]] = true;
                }
            }
        }
        uset_close(contractions);
        if (root != nullptr) {
            ucol_close(root);
        }
        return made;
    }();
    return marked;
}

//! Proves the table read against the server's own comparisons: of the characters the table weighs
//! alike, each is compared by the server with the first; one the server holds apart (big5's
//! characters, whose WEIGHT_STRING gives many the same weight) is weighed by its own code point.
void proveAgainstComparisons(db::Database &target, const Weigher &weigher, CharacterWeights &weights)
{
    QHash<QString, char32_t> first;
    std::vector<std::pair<char32_t, char32_t>> alike;
    for (char32_t c = 0; c < weights.read; ++c) {
        if (!weights.holds(c) || (c >= 0xD800 && c <= 0xDFFF)) {
            continue;
        }
        QString whole;
        for (int level = 0; level < weights.levels; ++level) {
            whole += weights.at(c, level);
            whole += QChar(char16_t(0x100));
        }
        const auto found = first.constFind(whole);
        if (found == first.cend()) {
            first.insert(whole, c);
        } else {
            alike.emplace_back(*found, c);
        }
    }
    constexpr size_t Batch = 2000;
    for (size_t from = 0; from < alike.size(); from += Batch) {
        QStringList rows;
        for (size_t i = from; i < std::min(alike.size(), from + Batch); ++i) {
            rows << u"select "_s + QString::number(alike[i].first) + u" a, "_s + QString::number(alike[i].second) +
                        u" b"_s;
        }
        db::Recordset rs =
            target.openRecordset(u"select b from ("_s + rows.join(u" union all "_s) + u") p where "_s +
                                 weigher.character(u"a"_s) + u" collate "_s + weigher.collation + u" <> "_s +
                                 weigher.character(u"b"_s) + u" collate "_s + weigher.collation);
        for (; !rs.eof(); rs.moveNext()) {
            const qint64 c = rs.value(0).toLongLong();
            if (c >= 0 && c < qint64(weights.read)) {
                if (weights.ownWeight.empty()) {
                    weights.ownWeight.assign(weights.read, false);
                }
                weights.ownWeight[size_t(c)] = true;
            }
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

//! A text's first-level weight, as a column of a query.
QString firstLevel(const Weigher &weigher, const QString &text)
{
    return u"weight_string("_s + text + (weigher.levels.size() > 1 ? u" level 1)"_s : u")"_s);
}

//! The pairs of the characters given (derived table `letters`, as charactersTable makes it) that
//! the collation does not weigh as the one's weight after the other's, with the pair's weights.
db::Recordset pairsNotWeighedApart(db::Database &target, const Weigher &weigher, const QString &letters)
{
    const QString pair = u"concat(a.x, b.x)"_s;
    return target.openRecordset(u"select a.n, b.n, "_s + weigher.weights(pair) + u" from "_s + letters + u" a, "_s +
                                letters + u" b where "_s + firstLevel(weigher, pair) + u" <> concat("_s +
                                firstLevel(weigher, u"a.x"_s) + u", "_s + firstLevel(weigher, u"b.x"_s) + u")"_s);
}

//! The characters the tailoring weighs otherwise than its root, of the first plane.
QList<int> tailoredCharacters(db::Database &target, const Weigher &weigher)
{
    const QString version = weigher.collation.contains(u"uca1400"_s) ? u"_uca1400_ai_ci"_s
                            : weigher.collation.contains(u"520"_s)   ? u"_unicode_520_ci"_s
                                                                     : u"_unicode_ci"_s;
    Weigher rooted = weigher;
    rooted.collation = weigher.charset + version;
    rooted.levels = {1};
    QList<int> tailored;
    for (db::Recordset rs = target.openRecordset(
             u"select n from "_s + numbersFrom(0) + u" where (n < 55296 or n > 57343) and "_s +
             rooted.weight(rooted.character(u"n"_s), 0) + u" <> "_s + weigher.weight(weigher.character(u"n"_s), 0));
         !rs.eof(); rs.moveNext()) {
        tailored << rs.value(0).toInt();
    }
    return tailored;
}

//! Marks the characters given as weighed whole by the server.
void weighWhole(CharacterWeights &weights, const std::vector<char32_t> &characters)
{
    if (characters.empty()) {
        return;
    }
    if (weights.weighedWhole.empty()) {
        weights.weighedWhole.assign(weights.read, false);
    }
    for (const char32_t c : characters) {
        if (c < weights.weighedWhole.size()) {
            weights.weighedWhole[c] = true;
        }
    }
}

//! The locale of the language a collation's name tailors for, as ICU names it; empty where ICU
//! holds none.
QString languageLocale(const QString &collation)
{
    static const QHash<QString, QString> Locales{
        {u"icelandic"_s, u"is"_s},
        {u"latvian"_s, u"lv"_s},
        {u"romanian"_s, u"ro"_s},
        {u"slovenian"_s, u"sl"_s},
        {u"polish"_s, u"pl"_s},
        {u"estonian"_s, u"et"_s},
        {u"spanish"_s, u"es"_s},
        {u"spanish2"_s, u"es@collation=traditional"_s},
        {u"swedish"_s, u"sv"_s},
        {u"turkish"_s, u"tr"_s},
        {u"czech"_s, u"cs"_s},
        {u"danish"_s, u"da"_s},
        {u"lithuanian"_s, u"lt"_s},
        {u"slovak"_s, u"sk"_s},
        {u"persian"_s, u"fa"_s},
        {u"esperanto"_s, u"eo"_s},
        {u"hungarian"_s, u"hu"_s},
        {u"sinhala"_s, u"si"_s},
        {u"german2"_s, u"de@collation=phonebook"_s},
        {u"croatian"_s, u"hr"_s},
        {u"vietnamese"_s, u"vi"_s},
        {u"myanmar"_s, u"my"_s},
        {u"thai"_s, u"th"_s},
        {u"norwegian"_s, u"nb"_s},
        {u"bosnian"_s, u"bs"_s},
    };
    const QStringList words = collation.split(u'_').mid(1);
    for (const QString &word : words) {
        const auto found = Locales.constFind(word);
        if (found != Locales.cend()) {
            return *found;
        }
    }
    return {};
}

//! The texts of two characters or more that ICU's tailoring of the locale weighs as one: where
//! the server's tailoring of the language contracts letters, these are the likely ones, whatever
//! their pairs weigh.
QList<QList<uint>> languageContractions(const QString &locale)
{
    QList<QList<uint>> found;
    UErrorCode status = U_ZERO_ERROR;
    UCollator *tailoring = ucol_open(locale.toLatin1().constData(), &status);
    if (U_FAILURE(status) || tailoring == nullptr) {
        return found;
    }
    USet *tailored = ucol_getTailoredSet(tailoring, &status);
    for (const QList<uint> &codePoints : U_SUCCESS(status) ? stringsOf(tailored) : QList<QList<uint>>()) {
        if (codePoints.size() > 1) {
            found << codePoints;
        }
    }
    if (tailored != nullptr) {
        uset_close(tailored);
    }
    ucol_close(tailoring);
    return found;
}

//! The server's weights of each text given, by level, in the texts' order.
std::vector<std::vector<QString>> serverWeights(db::Database &target, const Weigher &weigher,
                                                const QList<QList<uint>> &texts)
{
    std::vector<std::vector<QString>> weighed(size_t(texts.size()));
    constexpr qsizetype Batch = 1000;
    for (qsizetype from = 0; from < texts.size(); from += Batch) {
        QStringList rows;
        for (qsizetype i = from; i < std::min(texts.size(), from + Batch); ++i) {
            QStringList numbers;
            for (const uint c : texts[i]) {
                numbers << QString::number(c);
            }
            rows << u"select "_s + QString::number(i) + u" i, "_s + weigher.character(numbers.join(u", "_s)) +
                        u" collate "_s + weigher.collation + u" x"_s;
        }
        for (db::Recordset rs = target.openRecordset(u"select i, "_s + weigher.weights(u"x"_s) + u" from ("_s +
                                                     rows.join(u" union all "_s) + u") t"_s);
             !rs.eof(); rs.moveNext()) {
            const qint64 i = rs.value(0).toLongLong();
            if (i >= 0 && i < texts.size()) {
                weighed[size_t(i)] = unitsOfRow(rs, 1, weigher.levels.size());
            }
        }
    }
    return weighed;
}

//! A text's weights at a level as the weights read give them: a contraction read where one
//! starts, each other character by its own.
QString weighedByRead(const CharacterWeights &weights, const QString &text, int level)
{
    QString weighed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool contracted = false;
        for (const qsizetype length : {3, 2}) {
            const auto found = i + length <= text.size() ? weights.contractions.constFind(text.mid(i, length))
                                                         : weights.contractions.cend();
            if (found != weights.contractions.cend()) {
                weighed += found->at(size_t(level));
                i += length - 1;
                contracted = true;
                break;
            }
        }
        if (!contracted) {
            weighed += weights.at(text[i].unicode(), level);
        }
    }
    return weighed;
}

//! Letters that the collation weighs together as one: pairs, and pairs with a third letter, among
//! the ASCII letters and the Latin ones whose weights the collation tailors from its root's, and
//! the longer ones ICU's tailoring of the collation's language holds, where the server weighs them
//! as one. Latin ones of up to three letters are kept with their weights; the characters past the
//! Latin ones that the tailoring weighs apart from its root or contracts are returned, to be
//! weighed whole by the server, whose contractions in those scripts may run longer than three and
//! show in none of their pairs.
void addContractions(db::Database &target, const Weigher &weigher, CharacterWeights &weights)
{
    constexpr uint PastLatin = 0x250;
    QList<int> candidates;
    for (int c = 'A'; c <= 'z'; ++c) {
        if (c <= 'Z' || c >= 'a') {
            candidates << c;
        }
    }
    std::vector<char32_t> whole;
    for (const int c : tailoredCharacters(target, weigher)) {
        if (uint(c) >= PastLatin) {
            whole.push_back(char32_t(c));
        } else if (!candidates.contains(c)) {
            candidates << c;
        }
    }
    const QString letters = charactersTable(weigher, candidates);
    QList<std::pair<int, int>> pairs;
    for (db::Recordset rs = pairsNotWeighedApart(target, weigher, letters); !rs.eof(); rs.moveNext()) {
        const int a = rs.value(0).toInt();
        const int b = rs.value(1).toInt();
        pairs.append({a, b});
        weights.contractions.insert(QString(QChar(char16_t(a))) + QChar(char16_t(b)),
                                    unitsOfRow(rs, 2, weigher.levels.size()));
    }
    if (!pairs.isEmpty()) {
        QStringList pairRows;
        for (const auto &[a, b] : pairs) {
            pairRows << u"select "_s + QString::number(a) + u" n, "_s + QString::number(b) + u" m, concat("_s +
                            weigher.character(QString::number(a)) + u", "_s + weigher.character(QString::number(b)) +
                            u") collate "_s + weigher.collation + u" x"_s;
        }
        const QString triple = u"concat(p.x, c.x)"_s;
        db::Recordset rs = target.openRecordset(
            u"select p.n, p.m, c.n, "_s + weigher.weights(triple) + u" from ("_s + pairRows.join(u" union all "_s) +
            u") p, "_s + letters + u" c where "_s + firstLevel(weigher, triple) + u" <> concat("_s +
            firstLevel(weigher, u"p.x"_s) + u", "_s + firstLevel(weigher, u"c.x"_s) + u")"_s);
        for (; !rs.eof(); rs.moveNext()) {
            const int a = rs.value(0).toInt();
            const int b = rs.value(1).toInt();
            const int c = rs.value(2).toInt();
            weights.contractions.insert(QString(QChar(char16_t(a))) + QChar(char16_t(b)) + QChar(char16_t(c)),
                                        unitsOfRow(rs, 3, weigher.levels.size()));
        }
    }
    weighWhole(weights, whole);
    const QString locale = languageLocale(weigher.collation);
    const QList<QList<uint>> likely = locale.isEmpty() ? QList<QList<uint>>() : languageContractions(locale);
    const std::vector<std::vector<QString>> asked = serverWeights(target, weigher, likely);
    for (qsizetype i = 0; i < likely.size(); ++i) {
        const QList<uint> &codePoints = likely[i];
        const std::vector<QString> &levels = asked[size_t(i)];
        const bool latin = std::all_of(codePoints.cbegin(), codePoints.cend(), [](uint c) { return c < PastLatin; });
        if (levels.size() != size_t(weights.levels) ||
            std::any_of(codePoints.cbegin(), codePoints.cend(), [&](uint c) { return weights.weighsWhole(c); })) {
            continue;
        }
        QString text;
        for (const uint c : codePoints) {
            text += QChar(char16_t(c));
        }
        bool read = std::all_of(codePoints.cbegin(), codePoints.cend(), [](uint c) { return c < Plane; });
        for (int level = 0; read && level < weights.levels; ++level) {
            read = weighedByRead(weights, text, level) == levels[size_t(level)];
        }
        if (read) {
            continue;
        }
        if (latin && codePoints.size() <= 3) {
            weights.contractions.insert(text, levels);
            continue;
        }
        // Any one of its characters weighed whole takes the text to the server; one past the
        // Latin letters spares the Latin ones, which most texts hold.
        std::vector<char32_t> contracted;
        for (const uint c : codePoints) {
            if (latin || c >= PastLatin) {
                contracted.push_back(char32_t(c));
            }
        }
        weighWhole(weights, contracted);
    }
    for (auto c = weights.contractions.cbegin(); c != weights.contractions.cend(); ++c) {
        if (!weights.contractionStarts.contains(c.key().front())) {
            weights.contractionStarts += c.key().front();
        }
    }
}

//! Of the pairs the query gives (a, b), the characters to weigh whole: those past ASCII, or both
//! where neither is.
void addPairedCharacters(db::Recordset &&rs, std::vector<char32_t> &whole)
{
    for (; !rs.eof(); rs.moveNext()) {
        const auto a = char32_t(rs.value(0).toInt());
        const auto b = char32_t(rs.value(1).toInt());
        if (a < 0x80 && b < 0x80) {
            whole.insert(whole.end(), {a, b});
        } else {
            for (const char32_t c : {a, b}) {
                if (c >= 0x80) {
                    whole.push_back(c);
                }
            }
        }
    }
}

//! The held character that opens the script of most of the held characters past U+0800: the
//! partner each character of a large set is tried beside.
std::optional<char32_t> mainScriptCharacter(const QList<int> &held)
{
    QHash<int, std::pair<qsizetype, char32_t>> scripts;
    for (const int c : held) {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(UChar32(c), &status);
        if (c < 0x800 || U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED ||
            script == USCRIPT_UNKNOWN) {
            continue;
        }
        auto found = scripts.find(int(script));
        if (found == scripts.end()) {
            scripts.insert(int(script), {1, char32_t(c)});
        } else {
            ++found->first;
        }
    }
    std::optional<char32_t> main;
    qsizetype most = 0;
    for (const auto &[count, first] : std::as_const(scripts)) {
        if (count > most) {
            most = count;
            main = first;
        }
    }
    return main;
}

//! The characters that a collation of a character set of its own weighs with their neighbours
//! (tis620's Thai vowels, written before their consonant and weighed after it): of each pair of
//! held characters whose weight is not the one's weight after the other's, those past ASCII, or
//! both where neither is. A set of thousands has each pair tried among the characters it holds of
//! the first scripts, and each character it holds beside an ASCII letter and a character of its
//! main script, before and after either.
std::vector<char32_t> weighedWithNeighboursByServer(db::Database &target, const Weigher &weigher,
                                                    const CharacterWeights &weights)
{
    constexpr qsizetype MostPaired = 1024;
    QList<int> held;
    for (char32_t c = 1; c < weights.read; ++c) {
        if (weights.holds(c) && (c < 0xD800 || c > 0xDFFF)) {
            held << int(c);
        }
    }
    std::vector<char32_t> whole;
    if (held.isEmpty()) {
        return whole;
    }
    QList<int> paired = held;
    if (paired.size() > MostPaired) {
        paired.erase(std::find_if(paired.begin(), paired.end(), [](int c) { return c >= 0x800; }), paired.end());
        paired.resize(std::min(paired.size(), MostPaired));
    }
    addPairedCharacters(pairsNotWeighedApart(target, weigher, charactersTable(weigher, paired)), whole);
    if (paired.size() == held.size()) {
        return whole;
    }
    QList<int> partners;
    if (weights.holds(U'a')) {
        partners << 'a';
    }
    if (const std::optional<char32_t> main = mainScriptCharacter(held)) {
        partners << int(*main);
    }
    const QString partnerTable = charactersTable(weigher, partners);
    const auto apart = [&](const QString &first, const QString &second) -> QString {
        const QString pair = u"concat("_s + first + u", "_s + second + u")"_s;
        return firstLevel(weigher, pair) + u" <> concat("_s + firstLevel(weigher, first) + u", "_s +
               firstLevel(weigher, second) + u")"_s;
    };
    constexpr qsizetype Batch = 2000;
    for (qsizetype from = 0; from < held.size(); from += Batch) {
        const QString characters = charactersTable(weigher, held.mid(from, Batch));
        addPairedCharacters(target.openRecordset(u"select c.n, p.n from "_s + characters + u" c, "_s + partnerTable +
                                                 u" p where "_s + apart(u"c.x"_s, u"p.x"_s) + u" or "_s +
                                                 apart(u"p.x"_s, u"c.x"_s)),
                            whole);
    }
    return whole;
}

} // namespace

bool unicodeSet(const QString &charset)
{
    return UnicodeSets.contains(charset);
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

    const bool unicode = UnicodeSets.contains(charset);
    std::vector<std::vector<QString>> read(weights->read);
    // utf8mb3 and ucs2 hold nothing past U+FFFF, though they are Unicode's.
    weights->beyondHeld = target.scalar(u"select "_s + heldText(weigher, QString::number(0x1F600))).toInt() != 0;
    if (!unicode) {
        weights->held.assign(weights->read, true);
    }
    std::vector<bool> *held = unicode ? nullptr : &weights->held;
    readPlane(target, weigher, 0, read, held);
    if (!weights->beyondAlike) {
        readPlane(target, weigher, Plane, read, held);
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
    if (unicode) {
        // The server's WEIGHT_STRING of a whole text is its comparison's: a text holding a character
        // that may be weighed with its neighbours, or one past those read, is asked of it whole.
        const std::vector<bool> &marked = weighedWithNeighbours();
        weights->weighedWhole.assign(marked.begin(), marked.begin() + std::min<size_t>(marked.size(), weights->read));
        weights->beyondWeighedWhole = !weights->beyondAlike;
        if (tailorsALanguage(collation)) {
            addContractions(target, weigher, *weights);
        }
    } else {
        proveAgainstComparisons(target, weigher, *weights);
        weighWhole(*weights, weighedWithNeighboursByServer(target, weigher, *weights));
    }
    return weights;
}

WholeText::WholeText(db::Database &target, const QString &collation, const QString &charset, int levels)
    : m_collation(collation), m_charset(charset), m_levels{1}
{
    if (levels > 1) {
        m_levels = levelsOf(target, collation, charset);
    }
}

std::vector<std::vector<QString>> WholeText::weightsOf(db::Database &target, const QStringList &texts) const
{
    // One derived table of the texts, each with its place: one round trip for them all.
    QStringList rows;
    QVariantList params;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        rows << u"select "_s + QString::number(i) + (i == 0 ? u" i, ? x"_s : u", ?"_s);
        params << texts[i];
    }
    const Weigher weigher{m_collation, m_charset, m_levels};
    std::vector<std::vector<QString>> weights(size_t(texts.size()));
    for (db::Recordset rs =
             target.openRecordset(u"select i, "_s + weigher.weights(u"convert(x using "_s + m_charset + u")"_s) +
                                      u" from ("_s + rows.join(u" union all "_s) + u") t"_s,
                                  params);
         !rs.eof(); rs.moveNext()) {
        const qint64 i = rs.value(0).toLongLong();
        if (i < 0 || i >= texts.size()) {
            continue;
        }
        weights[size_t(i)] = unitsOfRow(rs, 1, m_levels.size());
    }
    return weights;
}

} // namespace kestrova::target::weightsRead
