#include "keys/TextCollation.h"

#include "keys/CharacterWeights.h"
#include "keys/GeneralCiWeights.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace kestrova::textCollation
{

using namespace Qt::StringLiterals;

namespace
{

//! The weight of every code point of the Basic Multilingual Plane, made once from the table of
//! those that differ: a look-up per character, as the server weighs one.
const std::array<char16_t, 0x10000> &generalCiTable()
{
    static const std::array<char16_t, 0x10000> table = [] {
        std::array<char16_t, 0x10000> made{};
        for (size_t c = 0; c < made.size(); ++c) {
            made[c] = char16_t(c);
        }
        for (const auto &[codePoint, weight] : GeneralCiWeights) {
            made[codePoint] = weight;
        }
        return made;
    }();
    return table;
}

//! One root collator per strength for the whole program: opening one costs far more than
//! weighing a text, and a collator is safe to share for weighing.
std::shared_ptr<const void> rootCollator(Strength strength)
{
    static std::mutex mutex;
    static std::array<std::shared_ptr<UCollator>, 3> collators;
    const std::lock_guard lock(mutex);
    std::shared_ptr<UCollator> &collator = collators[size_t(strength) - 1];
    if (!collator) {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *opened = ucol_open("", &status);
        if (U_FAILURE(status) || opened == nullptr) {
            return {};
        }
        const UColAttributeValue level = strength == Strength::Primary     ? UCOL_PRIMARY
                                         : strength == Strength::Secondary ? UCOL_SECONDARY
                                                                           : UCOL_TERTIARY;
        ucol_setStrength(opened, level);
        collator.reset(opened, ucol_close);
    }
    return collator;
}

//! One collator per locale for the whole program, as for the root's.
std::shared_ptr<const void> localeCollator(const QString &locale)
{
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<UCollator>> collators;
    const std::lock_guard lock(mutex);
    std::shared_ptr<UCollator> &collator = collators[locale];
    if (!collator) {
        QByteArray id = locale.toUtf8();
        UErrorCode status = U_ZERO_ERROR;
        if (!locale.contains(u'@')) {
            // A BCP 47 tag, turned into ICU's own form as the server turns it.
            std::array<char, ULOC_FULLNAME_CAPACITY> name{};
            int32_t parsed = 0;
            const int32_t length =
                uloc_forLanguageTag(id.constData(), name.data(), int32_t(name.size()), &parsed, &status);
            if (U_FAILURE(status) || length < 0 || length >= int32_t(name.size())) {
                return {};
            }
            // The root's tag ("und") is the empty name.
            id = QByteArray(name.data(), length);
        }
        status = U_ZERO_ERROR;
        UCollator *opened = ucol_open(id.constData(), &status);
        if (U_FAILURE(status) || opened == nullptr) {
            return {};
        }
        collator.reset(opened, ucol_close);
    }
    return collator;
}

qsizetype endWithoutBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ') {
        --end;
    }
    return end;
}

QString generalCiKey(const QString &text, qsizetype end)
{
    const std::array<char16_t, 0x10000> &weights = generalCiTable();
    QString key(end, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(key.data());
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype n = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = in[i];
        if (QChar::isHighSurrogate(c) && i + 1 < end && QChar::isLowSurrogate(in[i + 1])) {
            // Every character past U+FFFF weighs the same.
            out[n++] = GeneralCiSupplementaryWeight;
            ++i;
        } else {
            out[n++] = weights[c];
        }
    }
    key.truncate(n);
    return key;
}

QString unicodeKey(const void *collator, const QString &given, qsizetype end, bool beyondBmpAlike)
{
    if (collator == nullptr) {
        return given.left(end);
    }
    QString replaced;
    if (beyondBmpAlike && std::any_of(given.cbegin(), given.cbegin() + end, [](QChar c) { return c.isSurrogate(); })) {
        replaced.reserve(end);
        for (qsizetype i = 0; i < end; ++i) {
            if (given[i].isHighSurrogate() && i + 1 < end && given[i + 1].isLowSurrogate()) {
                replaced += QChar(QChar::ReplacementCharacter);
                ++i;
            } else {
                replaced += given[i];
            }
        }
        end = replaced.size();
    }
    const QString &text = replaced.isNull() ? given : replaced;
    const auto *ucol = static_cast<const UCollator *>(collator);
    const auto *chars = reinterpret_cast<const UChar *>(text.constData());
    std::array<uint8_t, 256> buffer{};
    int32_t length = ucol_getSortKey(ucol, chars, int32_t(end), buffer.data(), int32_t(buffer.size()));
    if (length <= int32_t(buffer.size())) {
        // The key ends in a 0 byte of its own, and holds no other.
        return QString::fromLatin1(reinterpret_cast<const char *>(buffer.data()), qsizetype(length) - 1);
    }
    std::vector<uint8_t> large(size_t(length), 0);
    length = ucol_getSortKey(ucol, chars, int32_t(end), large.data(), length);
    return QString::fromLatin1(reinterpret_cast<const char *>(large.data()), qsizetype(length) - 1);
}

char32_t codePointAt(const QString &text, qsizetype &i, qsizetype end)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < end && text[i + 1].isLowSurrogate()) {
        ++i;
        return QChar::surrogateToUcs4(c, text[i].unicode());
    }
    return c;
}

bool blankWeighed(const CharacterWeights &weights, char32_t c)
{
    if (c >= weights.read) {
        return false;
    }
    bool ignorable = true;
    bool blank = true;
    for (int level = 0; level < weights.levels; ++level) {
        const QStringView at = weights.at(c, level);
        ignorable = ignorable && at.isEmpty();
        blank = blank && at == weights.blank[size_t(level)];
    }
    // A character that weighs nothing among trailing blanks adds nothing to the text.
    return blank || ignorable;
}

//! Whether the table read cannot weigh the text by its characters one by one. A text with a
//! character the column does not hold, or one the server's comparisons part from its weight, is
//! not: the server's weight of the whole would hide what sets it apart.
bool weighedWhole(const CharacterWeights &weights, const QString &text, qsizetype end)
{
    bool whole = false;
    for (qsizetype i = 0; i < end; ++i) {
        const char32_t c = codePointAt(text, i, end);
        if (!weights.holds(c) || (c < weights.ownWeight.size() && weights.ownWeight[c])) {
            return false;
        }
        whole = whole || weights.weighsWhole(c);
    }
    return whole;
}

//! Without the level's trailing weights that are the blank's, from `levelStart` on: comparing two
//! texts, the server pads the shorter with blanks at every level after the first, and at the first
//! where the collation pads.
void chopTrailingBlanks(QString &key, qsizetype levelStart, QStringView blank)
{
    if (blank.isEmpty()) {
        return;
    }
    while (key.size() - levelStart >= blank.size() && QStringView(key).right(blank.size()) == blank) {
        key.chop(blank.size());
    }
}

//! The server's weights of a whole text, each level without the trailing weights it pads with.
QString paddedWholeKey(const CharacterWeights &weights, const QString &whole, bool padded)
{
    QString key;
    key.reserve(whole.size());
    qsizetype from = 0;
    for (int level = 0; from <= whole.size(); ++level) {
        qsizetype to = whole.indexOf(QChar(char16_t(0x100)), from);
        if (to < 0) {
            to = whole.size();
        }
        if (level > 0) {
            key += QChar(char16_t(0x100));
        }
        const qsizetype levelStart = key.size();
        key += QStringView(whole).sliced(from, to - from);
        if ((padded || level > 0) && size_t(level) < weights.blank.size()) {
            chopTrailingBlanks(key, levelStart, weights.blank[size_t(level)]);
        }
        from = to + 1;
    }
    return key;
}

//! A weight that no other character has: the character's own code point, in units that are no
//! byte of a weight and no surrogate, so that a key kept on disk as UTF-8 keeps it.
void addOwnWeight(QString &key, char32_t c)
{
    key += QChar(char16_t(0x101));
    key += QChar(char16_t(0x200 + (c >> 11)));
    key += QChar(char16_t(0x800 + (c & 0x7FF)));
}

//! The text's characters' weights one after another, level by level; a padded text without the
//! trailing characters that weigh as the blank. A text the table cannot weigh character by
//! character is weighed whole by the server, where it can be asked.
QString weightsKey(const CharacterWeights &weights, const QString &text, bool padded, const WholeTextWeights *whole)
{
    qsizetype end = text.size();
    if (padded) {
        while (end > 0) {
            qsizetype last = end - 1;
            char32_t c = text[last].unicode();
            if (text[last].isLowSurrogate() && last > 0 && text[last - 1].isHighSurrogate()) {
                --last;
                c = QChar::surrogateToUcs4(text[last], text[last + 1]);
            }
            // A mark that weighs nothing may still join the character before it (и and a breve
            // are й): where the server weighs such texts whole, it stays.
            if (!blankWeighed(weights, c) || (whole != nullptr && weights.weighsWhole(c))) {
                break;
            }
            end = last;
        }
    }
    if (whole != nullptr && weighedWhole(weights, text, end)) {
        return paddedWholeKey(weights, whole->of(text.left(end)), padded);
    }
    QString key;
    key.reserve(end * 2 * weights.levels);
    for (int level = 0; level < weights.levels; ++level) {
        if (level > 0) {
            // Apart from every byte of a weight.
            key += QChar(char16_t(0x100));
        }
        const qsizetype levelStart = key.size();
        for (qsizetype i = 0; i < end; ++i) {
            if (!weights.contractionStarts.isEmpty() && weights.contractionStarts.contains(text[i])) {
                bool contracted = false;
                for (const qsizetype length : {3, 2}) {
                    if (i + length > end) {
                        continue;
                    }
                    const auto found = weights.contractions.constFind(text.mid(i, length));
                    if (found != weights.contractions.cend()) {
                        key += found->at(size_t(level));
                        i += length - 1;
                        contracted = true;
                        break;
                    }
                }
                if (contracted) {
                    continue;
                }
            }
            const char32_t c = codePointAt(text, i, end);
            if (!weights.holds(c) || (c < weights.ownWeight.size() && weights.ownWeight[c])) {
                // Apart from every other character: one the character set does not hold is
                // refused, not stored as another; one the server's comparisons part from those the
                // table weighs alike is its own.
                if (level == 0) {
                    addOwnWeight(key, c);
                }
            } else if (c < weights.read) {
                key += weights.at(c, level);
            } else if (weights.beyondAlike || level > 0) {
                key += weights.beyond[size_t(level)];
            } else {
                // Weighed by its own code point, apart from every other character.
                addOwnWeight(key, c);
            }
        }
        // The first level's trailing blanks went with the characters that weigh as the blank.
        if (level > 0) {
            chopTrailingBlanks(key, levelStart, weights.blank[size_t(level)]);
        }
    }
    return key;
}

QString lowerKey(const QString &text, qsizetype end)
{
    // Character by character, as the server's lower() maps each one: İ is i, not i and a mark.
    QString key;
    key.reserve(end);
    for (qsizetype i = 0; i < end; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < end && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // The simple mapping, one character for one, as the C library's towlower gives it.
        const auto lower = char32_t(u_tolower(UChar32(c)));
        if (QChar::requiresSurrogates(lower)) {
            key += QChar(QChar::highSurrogate(lower));
            key += QChar(QChar::lowSurrogate(lower));
        } else {
            key += QChar(char16_t(lower));
        }
    }
    return key;
}

QString asciiCaseKey(const QString &text, qsizetype end)
{
    QString key = text.left(end);
    for (QChar &c : key) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return key;
}

} // namespace

TextCollation::TextCollation() = default;

TextCollation::TextCollation(Rule rule, QString name, QString nearestTo)
    : m_rule(rule), m_name(std::move(name)), m_nearestTo(std::move(nearestTo))
{
    if (m_rule.weighing == Weighing::Unicode) {
        m_collator = rootCollator(m_rule.strength);
    }
}

TextCollation::TextCollation(std::shared_ptr<const CharacterWeights> weights, bool padded, QString name,
                             std::shared_ptr<const WholeTextWeights> whole)
    : m_rule{.weighing = Weighing::Weights, .padded = padded}, m_name(std::move(name)), m_weights(std::move(weights)),
      m_whole(std::move(whole))
{
}

std::optional<TextCollation> TextCollation::icu(const QString &locale, bool padded, QString name)
{
    std::shared_ptr<const void> collator = localeCollator(locale);
    if (!collator) {
        return std::nullopt;
    }
    TextCollation made({.weighing = Weighing::Locale, .padded = padded}, std::move(name));
    made.m_collator = std::move(collator);
    return made;
}

QString TextCollation::keyOf(const QString &text) const
{
    return wholeKeyOf(m_leading > 0 ? leadingOf(text) : text);
}

TextCollation TextCollation::leading(qint32 length) const
{
    TextCollation made = *this;
    made.m_leading = std::max<qint32>(length, 0);
    return made;
}

bool TextCollation::leadsByBytes() const
{
    // MariaDB's binary types and its binary collation: the only ones whose prefix counts bytes.
    return m_rule.weighing == Weighing::Exact && m_name == u"binary"_s;
}

QString TextCollation::leadingOf(const QString &text) const
{
    if (m_leading <= 0) {
        return text;
    }
    if (leadsByBytes()) {
        // The bytes as the text is written, each as one character, so that two texts are one
        // exactly where their leading bytes are, a character cut through the middle too.
        return QString::fromLatin1(text.toUtf8().left(m_leading));
    }
    if (text.size() <= m_leading) {
        return text;
    }
    qsizetype end = 0;
    for (qint32 taken = 0; taken < m_leading && end < text.size(); ++taken) {
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
    }
    return text.left(end);
}

QString TextCollation::wholeKeyOf(const QString &text) const
{
    if (m_rule.weighing == Weighing::Weights) {
        return weightsKey(*m_weights, text, m_rule.padded, m_whole.get());
    }
    const qsizetype end = m_rule.padded ? endWithoutBlanks(text) : text.size();
    switch (m_rule.weighing) {
    case Weighing::Exact:
        return end == text.size() ? text : text.left(end);
    case Weighing::GeneralCi:
        return generalCiKey(text, end);
    case Weighing::AsciiCase:
        return asciiCaseKey(text, end);
    case Weighing::Lower:
        return lowerKey(text, end);
    case Weighing::CaseFolded:
        return text.left(end).toCaseFolded();
    case Weighing::Unicode:
        return unicodeKey(m_collator.get(), text, end, m_rule.beyondBmpAlike);
    case Weighing::Locale:
        return unicodeKey(m_collator.get(), text, end, false);
    case Weighing::Weights:
        break;
    }
    return text;
}

bool TextCollation::weighsAsBlank(char32_t c) const
{
    return m_rule.weighing == Weighing::Weights ? blankWeighed(*m_weights, c) : c == U' ';
}

bool TextCollation::ignoresCase() const
{
    switch (m_rule.weighing) {
    case Weighing::Exact:
        return false;
    case Weighing::Unicode:
        return m_rule.strength != Strength::Tertiary;
    case Weighing::Weights:
    case Weighing::Locale:
        return keyOf(u"a"_s) == keyOf(u"A"_s);
    default:
        return true;
    }
}

bool TextCollation::ignoresAccents() const
{
    if (m_rule.weighing == Weighing::Weights || m_rule.weighing == Weighing::Locale) {
        return keyOf(u"\u00e9"_s) == keyOf(u"e"_s);
    }
    return m_rule.weighing == Weighing::GeneralCi ||
           (m_rule.weighing == Weighing::Unicode && m_rule.strength == Strength::Primary);
}

void TextCollation::ahead(const std::function<void()> &weighing) const
{
    if (m_whole) {
        m_whole->ahead(weighing);
    }
}

bool TextCollation::weighsKnown(const std::function<void()> &weighing) const
{
    if (!m_whole) {
        weighing();
        return true;
    }
    return m_whole->weighsKnown(weighing);
}

std::optional<char32_t> TextCollation::notHeldIn(const QString &text) const
{
    if (m_rule.weighing != Weighing::Weights || (m_weights->held.empty() && m_weights->beyondHeld)) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = codePointAt(text, i, text.size());
        if (!m_weights->holds(c)) {
            return c;
        }
    }
    return std::nullopt;
}

QString TextCollation::standIn() const
{
    const QString failed = m_askFailed.isEmpty() ? QString() : u", since "_s + m_askFailed;
    if (m_nearestTo.isEmpty()) {
        return m_standIn.isEmpty() ? failed : m_standIn + failed;
    }
    return u", compared as "_s + m_name + u", the nearest collation known to the program to "_s + m_nearestTo + failed;
}

TextCollation TextCollation::askFailed(QString why) const
{
    TextCollation made = *this;
    made.m_askFailed = std::move(why);
    return made;
}

TextCollation TextCollation::notProven(QString name, QString why)
{
    TextCollation made(Rule{}, std::move(name));
    made.m_askFailed = why;
    made.m_notProven = std::move(why);
    return made;
}

QString TextCollation::unproven() const
{
    if (!m_notProven.isEmpty() || !m_whole) {
        return m_notProven;
    }
    return m_whole->refused();
}

TextCollation TextCollation::standingIn(QString why) const
{
    TextCollation made = *this;
    made.m_standIn = std::move(why);
    return made;
}

namespace
{

const Rule ExactRule{};
const Rule PaddedRule{.padded = true};

TextCollation mariaDbCollation(const QString &collation, const QString &type)
{
    static const QStringList BinaryTypes{u"binary"_s, u"varbinary"_s,  u"tinyblob"_s,
                                         u"blob"_s,   u"mediumblob"_s, u"longblob"_s};
    if (BinaryTypes.contains(type) || collation == u"binary"_s) {
        // Bytes as they stand, trailing blanks too.
        return TextCollation(ExactRule, u"binary"_s);
    }
    const QString charset = collation.section(u'_', 0, 0);
    static const QStringList UnicodeSets{u"utf8mb4"_s, u"utf8mb3"_s, u"utf8"_s, u"ucs2"_s,
                                         u"utf16"_s,   u"utf16le"_s, u"utf32"_s};
    const bool unicodeSet = UnicodeSets.contains(charset);
    const bool padded = !collation.contains(u"nopad"_s) && !collation.contains(u"0900"_s);
    if (unicodeSet && collation.endsWith(u"_bin"_s)) {
        return TextCollation({.padded = padded}, collation);
    }
    if (unicodeSet && (collation.endsWith(u"_general_ci"_s) || collation.endsWith(u"_general_nopad_ci"_s))) {
        return TextCollation({.weighing = Weighing::GeneralCi, .padded = padded}, collation);
    }
    if (!unicodeSet) {
        // A character set of its own: the program knows none of its collations.
        return collation.endsWith(u"_ci"_s) ? TextCollation({.weighing = Weighing::GeneralCi, .padded = padded},
                                                            u"utf8mb4_general_ci"_s, collation)
                                            : TextCollation({.padded = padded}, u"utf8mb4_bin"_s, collation);
    }
    // The others are the Unicode collation algorithm's: the root collation at their strength, and
    // where they tailor it to a language, the root is the nearest.
    const QStringList words = collation.split(u'_');
    const Strength strength = words.contains(u"cs"_s)   ? Strength::Tertiary
                              : words.contains(u"as"_s) ? Strength::Secondary
                                                        : Strength::Primary;
    // Only the collations of version 5.2.0 and later weigh each character past U+FFFF.
    const bool later = words.contains(u"520"_s) || words.contains(u"0900"_s) || words.contains(u"uca1400"_s);
    const Rule unicode{.weighing = Weighing::Unicode, .padded = padded, .strength = strength, .beyondBmpAlike = !later};
    // ICU's root is of a later version than the server's, and tailors no language: the nearest,
    // never the same (the server's own weights are read where it can be asked).
    return TextCollation(unicode, u"the Unicode collation algorithm's root collation"_s, collation);
}

TextCollation postgresCollation(const QString &collation, const QString &type, bool fixedWidth)
{
    if (type == u"citext"_s) {
        return TextCollation({.weighing = Weighing::Lower}, u"citext"_s);
    }
    const bool padded = fixedWidth || type == u"bpchar"_s || type == u"character"_s || type == u"char"_s;
    // A nondeterministic ICU collation names the strength it compares at; every other one is
    // deterministic and holds apart what differs in a byte.
    const QString locale = collation.toLower();
    const Strength strength = locale.contains(u"level1"_s)   ? Strength::Primary
                              : locale.contains(u"level2"_s) ? Strength::Secondary
                                                             : Strength::Tertiary;
    if (strength != Strength::Tertiary) {
        // The root locale's is the program's own; a language's tailoring has the root as its nearest.
        const Rule unicode{.weighing = Weighing::Unicode, .padded = padded, .strength = strength};
        // Only the root at a strength and nothing else is the program's own; other keywords (what
        // punctuation weighs, case kept apart) and a language's tailoring have it as their nearest.
        static const QRegularExpression Root(u"^(und|root)-u-ks-level[12]$"_s);
        if (Root.match(locale).hasMatch()) {
            return TextCollation(unicode, collation);
        }
        return TextCollation(unicode, u"the Unicode collation algorithm's root collation"_s, collation);
    }
    return TextCollation({.padded = padded}, padded ? u"character(n)"_s : collation);
}

TextCollation sqliteCollation(const QString &collation)
{
    const QString name = collation.toUpper();
    if (name == u"NOCASE"_s) {
        return TextCollation({.weighing = Weighing::AsciiCase}, name);
    }
    if (name == u"RTRIM"_s) {
        return TextCollation(PaddedRule, name);
    }
    if (name == u"BINARY"_s) {
        return TextCollation(ExactRule, name);
    }
    return TextCollation(ExactRule, u"BINARY"_s, collation);
}

} // namespace

TextCollation collationOf(Server server, const QString &collation, const QString &nativeType, bool fixedWidth,
                          const TextCollation &targetDefault)
{
    const QString name = collation.trimmed().toLower();
    const QString type = nativeType.trimmed().toLower().section(u'(', 0, 0).trimmed();
    switch (server) {
    case Server::MariaDB:
        if (name.isEmpty() && !type.contains(u"binary"_s) && !type.contains(u"blob"_s)) {
            return targetDefault;
        }
        return mariaDbCollation(name, type);
    case Server::PostgreSQL:
        if (name.isEmpty() && type.isEmpty() && !fixedWidth) {
            return targetDefault;
        }
        return postgresCollation(name, type, fixedWidth);
    case Server::SQLite:
        if (name.isEmpty()) {
            return targetDefault;
        }
        return sqliteCollation(collation.trimmed());
    case Server::None:
        break;
    }
    return targetDefault;
}

TextCollation serverDefault(Server server)
{
    switch (server) {
    case Server::MariaDB:
        return TextCollation({.weighing = Weighing::GeneralCi, .padded = true}, u"utf8mb4_general_ci"_s);
    case Server::PostgreSQL:
        return TextCollation(ExactRule, u"default"_s);
    case Server::SQLite:
        return TextCollation(ExactRule, u"BINARY"_s);
    case Server::None:
        break;
    }
    return {};
}

TargetCollations::TargetCollations() = default;

TargetCollations::TargetCollations(Server server)
    : m_server(server), m_usual(serverDefault(server)),
      m_fixedWidth(collationOf(server, {}, {}, true, serverDefault(server)))
{
}

TargetCollations::TargetCollations(TextCollation usual, TextCollation fixedWidth)
    : m_usual(std::move(usual)), m_fixedWidth(std::move(fixedWidth))
{
}

void TargetCollations::askServer(Asked asked)
{
    m_named = std::make_shared<Named>();
    m_named->asked = std::move(asked);
}

void TargetCollations::takeServerColumns(QHash<long, ServerColumn> columns)
{
    const QString unread = u", the server's default, which stands in for the column's own collation: the definition "
                           "holds none, and reading the definition again gives it"_s;
    QHash<long, TextCollation> unanswered;
    for (auto column = columns.cbegin(); column != columns.cend(); ++column) {
        if (!column->notAnswered.isEmpty()) {
            unanswered.insert(column.key(), TextCollation::notProven({}, column->notAnswered));
        }
    }
    m_columns = std::make_shared<const Columns>(Columns{std::move(columns), m_usual.standingIn(unread),
                                                        m_fixedWidth.standingIn(unread), std::move(unanswered)});
}

const TextCollation &TargetCollations::ofColumn(long columnId, const QString &collation, const QString &nativeType,
                                                bool fixedWidth) const
{
    if (!collation.isEmpty() || !m_columns) {
        return of(collation, nativeType, fixedWidth);
    }
    const auto asked = m_columns->asked.constFind(columnId);
    if (asked == m_columns->asked.cend()) {
        if (nativeType.isEmpty()) {
            return fixedWidth ? m_columns->unreadFixedWidth : m_columns->unread;
        }
        return of(collation, nativeType, fixedWidth);
    }
    if (!asked->notAnswered.isEmpty()) {
        return *m_columns->unanswered.constFind(columnId);
    }
    return of(asked->collation, asked->nativeType.isEmpty() ? nativeType : asked->nativeType, fixedWidth);
}

const TextCollation &TargetCollations::of(const QString &collation, const QString &nativeType, bool fixedWidth) const
{
    // Most columns name nothing of their own: no look-up at all.
    if ((collation.isEmpty() && nativeType.isEmpty()) || m_server == Server::None) {
        return fixedWidth ? m_fixedWidth : m_usual;
    }
    const QString named = collation + u'\n' + nativeType + (fixedWidth ? u"\n1"_s : u"\n0"_s);
    QHash<QString, TextCollation> &collations = m_named->collations;
    auto found = collations.constFind(named);
    if (found == collations.cend()) {
        std::optional<TextCollation> asked;
        if (m_named->asked && !collation.isEmpty()) {
            asked = m_named->asked(collation, nativeType, fixedWidth);
        }
        found = collations.insert(named, asked ? *std::move(asked)
                                               : collationOf(m_server, collation, nativeType, fixedWidth, m_usual));
    }
    return *found;
}

} // namespace kestrova::textCollation
