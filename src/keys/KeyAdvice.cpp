#include "keys/KeyAdvice.h"

#include "generation/modValueChecks.h"
#include "keys/KeyParts.h"
#include "scenarios/RuleRows.h"

#include <algorithm>
#include <map>
#include <utility>

namespace kestrova::keys
{

using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

bool unseen(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
        return c != U' ';
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString codePointText(char32_t c)
{
    return u"U+"_s + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
}

//! A selector of a glyph's variant: a mark by its category, but no accent.
bool variationSelector(char32_t c)
{
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x180B && c <= 0x180D) ||
           c == 0x180F;
}

bool combiningMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing) && !variationSelector(c);
}

QList<uint> withoutMarks(const QList<uint> &text)
{
    QList<uint> plain;
    for (const uint c : QString::fromUcs4(reinterpret_cast<const char32_t *>(text.constData()), text.size())
                            .normalized(QString::NormalizationForm_D)
                            .toUcs4()) {
        if (!combiningMark(c)) {
            plain << c;
        }
    }
    return plain;
}

QString fromPoints(const QList<uint> &points)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
}

//! What a character is, as a reason names it, alone and several of it: a blank has no code point
//! to name, every other is named by its own.
std::pair<QString, QString> kindOf(char32_t c)
{
    if (c == U' ') {
        return {u"blank"_s, u"blanks"_s};
    }
    if (variationSelector(c)) {
        return {u"variation selector"_s, u"variation selectors"_s};
    }
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
        return {u"space character"_s, u"space characters"_s};
    case QChar::Other_Control:
        return {u"control character"_s, u"control characters"_s};
    case QChar::Other_Format:
        return {u"format character"_s, u"format characters"_s};
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Mark_SpacingCombining:
        return {u"combining mark"_s, u"combining marks"_s};
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return {u"line separator"_s, u"line separators"_s};
    default:
        break;
    }
    return c > 0xFFFF ? std::pair{u"character past U+FFFF"_s, u"characters past U+FFFF"_s}
                      : std::pair{u"character"_s, u"characters"_s};
}

//! "a trailing blank and a control character (U+0001)", "combining marks (U+0300, U+0301)": the
//! characters by what they are, each kind with its code points; `where` ("leading", "trailing" or
//! empty) stands before the first.
QString charactersText(const QList<uint> &characters, const QString &where)
{
    QStringList kinds;
    std::map<QString, std::pair<QString, QStringList>> named;
    for (const uint c : characters) {
        const auto [one, several] = kindOf(c);
        auto &[plural, points] = named[one];
        if (points.isEmpty() && plural.isEmpty()) {
            kinds << one;
            plural = several;
        }
        if (c != U' ' && !points.contains(codePointText(c))) {
            points << codePointText(c);
        }
    }
    QStringList parts;
    for (const QString &one : kinds) {
        const auto &[several, points] = named.at(one);
        // Blanks are one kind of character, whatever their number.
        const bool single = one == u"blank"_s || points.size() == 1;
        const QString at = parts.isEmpty() && !where.isEmpty() ? where + u' ' : QString();
        QString part = single ? QString(u"a "_s + at + one) : QString(at + several);
        if (!points.isEmpty()) {
            part += u" ("_s + points.join(u", "_s) + u")"_s;
        }
        parts << part;
    }
    return parts.join(u" and "_s);
}

//! The characters of `a` and `b` whose counts differ, in the order they first stand.
QList<uint> differing(const QList<uint> &a, const QList<uint> &b)
{
    std::map<uint, qsizetype> counts;
    for (const uint c : a) {
        ++counts[c];
    }
    for (const uint c : b) {
        --counts[c];
    }
    QList<uint> found;
    for (const QList<uint> *text : {&a, &b}) {
        for (const uint c : *text) {
            if (counts[c] != 0 && !found.contains(c)) {
                found << c;
            }
        }
    }
    return found;
}

//! The code points of the space characters besides the blank (a no-break space, an ideographic
//! space) where the two texts differ, when each stands where the other text has a blank or another
//! space character and nothing else differs; empty otherwise.
QStringList differingSpaces(const QString &a, const QString &b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    if (x.size() != y.size()) {
        return {};
    }
    QStringList spaces;
    for (qsizetype i = 0; i < x.size(); ++i) {
        if (x[i] == y[i]) {
            continue;
        }
        if (QChar::category(x[i]) != QChar::Separator_Space || QChar::category(y[i]) != QChar::Separator_Space) {
            return {};
        }
        for (const uint c : {x[i], y[i]}) {
            if (c != U' ' && !spaces.contains(codePointText(c))) {
                spaces << codePointText(c);
            }
        }
    }
    return spaces;
}

//! A text with every character past U+FFFF as one, for a collation that weighs them all alike.
QList<uint> beyondAlike(const QList<uint> &text)
{
    QList<uint> alike = text;
    for (uint &c : alike) {
        c = c > 0xFFFF ? uint(QChar::ReplacementCharacter) : c;
    }
    return alike;
}

//! What the accents of two texts that are one without them are: "an accent" where each text has
//! letters that they sit on and all can be seen as accents, otherwise the marks themselves.
QString marksText(const QList<uint> &a, const QList<uint> &b, bool bases)
{
    QList<uint> marks[2];
    for (int i = 0; i < 2; ++i) {
        for (const uint c : fromPoints(i == 0 ? a : b).normalized(QString::NormalizationForm_D).toUcs4()) {
            if (combiningMark(c)) {
                marks[i] << c;
            }
        }
    }
    const QList<uint> apart = differing(marks[0], marks[1]);
    const bool seen = std::all_of(apart.cbegin(), apart.cend(), [](uint c) { return c <= 0xFFFF; });
    return bases && seen ? u"an accent"_s : charactersText(apart, {});
}

//! What else makes two texts one that are not the same once the characters that weigh nothing
//! are gone: empty where only the collation's own weights do.
QString otherDifference(const QList<uint> &a, const QList<uint> &b)
{
    const QString x = fromPoints(a);
    const QString y = fromPoints(b);
    // A no-break or ideographic space is no width of a blank: it is a space of its own.
    if (const QStringList inside = differingSpaces(x, y); !inside.isEmpty()) {
        return u"a space character ("_s + inside.join(u", "_s) + u")"_s;
    }
    if (x.toCaseFolded() == y.toCaseFolded()) {
        return u"case"_s;
    }
    const QList<uint> plainA = withoutMarks(a);
    const QList<uint> plainB = withoutMarks(b);
    const bool bases = !plainA.isEmpty() && !plainB.isEmpty();
    if (plainA == plainB) {
        return marksText(a, b, bases);
    }
    if (fromPoints(plainA).toCaseFolded() == fromPoints(plainB).toCaseFolded()) {
        return u"case and "_s + marksText(a, b, bases);
    }
    if (x.normalized(QString::NormalizationForm_KC) == y.normalized(QString::NormalizationForm_KC)) {
        return u"a width"_s;
    }
    if (beyondAlike(a) == beyondAlike(b)) {
        QList<uint> beyond = differing(a, b);
        beyond.removeIf([](uint c) { return c <= 0xFFFF; });
        return charactersText(beyond, {});
    }
    return u""_s;
}

//! A text less the characters that add nothing to its weight under the collation: trailing ones
//! that weigh as the blank it pads with, and anywhere one that weighs nothing at all. An accent
//! is no such character: it is told as an accent.
struct Weighed {
    QList<uint> kept;
    QList<uint> padding;
    QList<uint> ignored;
    //! Where each of `ignored` stood.
    QList<qsizetype> at;

    //! "leading" where the ignored characters among `those` all stand before the kept ones,
    //! "trailing" where after them, else empty.
    QString place(const QList<uint> &those) const
    {
        bool before = !kept.isEmpty();
        bool after = !kept.isEmpty();
        bool any = false;
        for (qsizetype i = 0; i < ignored.size(); ++i) {
            if (those.contains(ignored[i])) {
                any = true;
                // Before the first kept character, its index is below the number removed before it.
                before = before && at[i] == i;
                after = after && at[i] - i >= kept.size();
            }
        }
        return !any ? QString() : (before ? u"leading"_s : (after ? u"trailing"_s : QString()));
    }
};

Weighed weighed(const QString &text, const textCollation::TextCollation &collation)
{
    Weighed w;
    QList<uint> points = text.toUcs4();
    if (collation.ignoresTrailingBlanks()) {
        while (!points.isEmpty() && collation.weighsAsBlank(points.last())) {
            w.padding.prepend(points.takeLast());
        }
    }
    const QString alone = collation.keyOf(u"a"_s);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const uint c = points[i];
        if (c != U' ' && !combiningMark(c) && collation.keyOf(fromPoints({c}) + u"a"_s) == alone) {
            w.ignored << c;
            w.at << i;
        } else {
            w.kept << c;
        }
    }
    return w;
}

//! The column's collation as the message names it: the one stood in for, where the program
//! compares by another, which standIn() then names.
QString collationName(const textCollation::TextCollation &collation)
{
    if (!collation.nearestTo().isEmpty()) {
        return collation.nearestTo();
    }
    return collation.name().isEmpty() ? u"the target's collation"_s : collation.name();
}

} // namespace

QString fUnseenCodePoints(const QString &value)
{
    QStringList points;
    for (const char32_t c : value.toUcs4()) {
        if (unseen(c) && !points.contains(codePointText(c))) {
            points << codePointText(c);
        }
    }
    return points.isEmpty() ? QString() : u" (with "_s + points.join(u", "_s) + u")"_s;
}

QString fShownKeyValue(const QString &value)
{
    return modValueChecks::fShownValue(value) + fUnseenCodePoints(value);
}

QString fQuotedValue(const QString &value)
{
    return u"\""_s + value + u"\""_s + fUnseenCodePoints(value);
}

QString fWhatMadeThemOne(const QString &earlier, const QString &repeated, const textCollation::TextCollation &collation)
{
    if (earlier == repeated) {
        return {};
    }
    if (const qint32 leading = collation.leadingLength(); leading > 0) {
        // A key of the leading characters: what follows them, and what the collation makes one of them.
        const bool bytes = collation.leadsByBytes();
        const auto longer = [&](const QString &text) {
            return (bytes ? text.toUtf8().size() : text.toUcs4().size()) > leading;
        };
        QString within =
            fWhatMadeThemOne(collation.leadingOf(earlier), collation.leadingOf(repeated), collation.leading(0));
        if (!longer(earlier) && !longer(repeated)) {
            return within;
        }
        const QString past = u"what follows their first "_s + QString::number(leading) +
                             (bytes ? u" bytes"_s : u" characters"_s) + u" (the key leaves it out)"_s;
        return within.isEmpty() ? past : within + u" and "_s + past;
    }
    const Weighed a = weighed(earlier, collation);
    const Weighed b = weighed(repeated, collation);
    QString rest;
    if (a.kept != b.kept) {
        rest = otherDifference(a.kept, b.kept);
        if (rest.isEmpty()) {
            return rest;
        }
    }
    QStringList parts;
    if (!rest.isEmpty()) {
        parts << rest;
    }
    if (const QList<uint> padding = differing(a.padding, b.padding); !padding.isEmpty()) {
        // Texts of nothing else have no end for them to trail at.
        parts << charactersText(padding, a.kept.isEmpty() && b.kept.isEmpty() ? QString() : u"trailing"_s);
    }
    if (const QList<uint> ignored = differing(a.ignored, b.ignored); !ignored.isEmpty()) {
        const QString placeA = a.place(ignored);
        const QString placeB = b.place(ignored);
        parts << charactersText(ignored, placeA.isEmpty() || placeB.isEmpty() || placeA == placeB
                                             ? (placeA.isEmpty() ? placeB : placeA)
                                             : QString());
    }
    if (parts.isEmpty()) {
        // The same characters that weigh nothing, standing in other places.
        parts << charactersText(a.ignored + a.padding, {});
    }
    return parts.join(u" and "_s);
}

QString fWhyOneKey(const QString &earlier, const QString &repeated, const textCollation::TextCollation &collation)
{
    const QString what = fWhatMadeThemOne(earlier, repeated, collation);
    if (what.isNull()) {
        return {};
    }
    const QString name = collationName(collation);
    if (what.isEmpty()) {
        return u" (by the weights of "_s + name + collation.standIn() + u")"_s;
    }
    return u" (they differ only in "_s + what + u" under "_s + name + collation.standIn() + u")"_s;
}

QString fOneKeyExplained(const QString &earlier, const QString &repeated, const textCollation::TextCollation &collation)
{
    const QString what = fWhatMadeThemOne(earlier, repeated, collation);
    if (what.isNull()) {
        return {};
    }
    const QString name = collationName(collation);
    if (what.isEmpty()) {
        return u" (the target holds these texts as one key by the weights of "_s + name + collation.standIn() + u")"_s;
    }
    return u" (the target holds texts that differ only in "_s + what + u" as one key under "_s + name +
           collation.standIn() + u")"_s;
}

QString fNarrowKeyText(const NarrowKey &key)
{
    if (key.refused) {
        return u"The rule for table "_s + key.table + u" leaves its key's "_s +
               (key.columns.size() == 1 ? u"column "_s + key.columns.front() +
                                              u" out, but the column takes no null and has no default: the database "
                                              "refuses every row without it."_s
                                        : u"columns "_s + inWords(key.columns) +
                                              u" out, but they take no null and have no default: the database refuses "
                                              "every row without them."_s);
    }
    if (!key.cycling.isEmpty()) {
        return u"The rule for table "_s + key.table + u" makes "_s + QString::number(key.rows) +
               u" rows, but its key "_s + key.columns.join(u", "_s) + u" leaves "_s + key.cycling +
               u" to a sequence that cycles, which gives only "_s + QString::number(key.capacity) +
               (key.capacity == 1 ? u" number"_s : u" different numbers"_s) +
               u" before it starts again: the key would repeat."_s;
    }
    if (key.leftOut) {
        return u"The rule for table "_s + key.table + u" makes "_s + QString::number(key.rows) +
               u" rows, but it leaves "_s +
               (key.columns.size() == 1 ? u"its key's column "_s : u"every column of its key "_s) +
               inWords(key.columns) + u" out, so the database gives every row the same key: the key would repeat."_s;
    }
    if (!key.defaultColumn.isEmpty()) {
        return u"Two rules for table "_s + key.table + u" make its key "_s + key.columns.join(u", "_s) +
               u": one leaves "_s + key.defaultColumn + u" to its default "_s + key.defaultExpression +
               u", whose value only the database knows, and one writes it"_s +
               (key.otherSources.isEmpty() ? QString() : u" from "_s + key.otherSources) + u": the key may repeat."_s;
    }
    if (key.otherRule != 0) {
        // Ranges apart that meet: the column writes only the first characters of their values.
        const QString narrow = key.cutBy.isEmpty()
                                   ? QString()
                                   : u", and "_s + (key.cutBy.size() == 1 ? u"its column "_s : u"its columns "_s) +
                                         inWords(key.cutBy) + (key.cutBy.size() == 1 ? u" holds"_s : u" hold"_s) +
                                         u" too few characters to keep their values apart"_s;
        // Times apart by their counters meet where a day apart.
        const QString round = key.comesRound ? u", and a time of day comes round every 24 hours"_s : QString();
        return u"Two rules for table "_s + key.table + u" make its key "_s + key.columns.join(u", "_s) +
               u", one from "_s + key.sources + u" and one from "_s + key.otherSources + key.explained + narrow +
               round + u": the key would repeat."_s;
    }
    if (key.overflowRow > 0) {
        return u"The rule for table "_s + key.table + u" makes "_s + QString::number(key.rows) +
               u" rows, but its key "_s + key.columns.join(u", "_s) + u" takes its column "_s + key.cutBy.value(0) +
               u" past the year 9999 at row "_s + QString::number(key.overflowRow) +
               u": the run would stop with an overflow."_s;
    }
    if (key.cut && !key.earlier.isEmpty()) {
        // Values the column keeps apart: the target's collation, not the column, makes them one.
        return u"The rule for table "_s + key.table + u" makes "_s + QString::number(key.rows) +
               u" rows, but its key "_s + key.columns.join(u", "_s) +
               (key.atMost ? u" keeps at most "_s : u" keeps only "_s) + QString::number(key.capacity) +
               (key.capacity == 1 ? u" different value"_s : u" different values"_s) + u": the value list \""_s +
               key.list + u"\" gives it "_s + fQuotedValue(key.earlier) + u" and "_s + fQuotedValue(key.repeated) +
               u", which the target holds as one key"_s + key.explained + u", and the key would repeat."_s;
    }
    if (key.cut) {
        return u"The rule for table "_s + key.table + u" makes "_s + QString::number(key.rows) +
               u" rows, but its key "_s + key.columns.join(u", "_s) +
               (key.atMost ? u" keeps at most "_s : u" keeps only "_s) + QString::number(key.capacity) +
               (key.capacity == 1 ? u" different value in its "_s : u" different values in its "_s) +
               (key.cutBy.size() == 1 ? u"column "_s : u"columns "_s) + inWords(key.cutBy) +
               (key.repeated.isEmpty()
                    ? u": the key would repeat."_s
                    : u": the value list \""_s + key.list + u"\" gives it the value "_s + fQuotedValue(key.repeated) +
                          u" more than once, and the key would repeat."_s);
    }
    if (!key.sources.isEmpty()) {
        // Rows that share a parent row share its key, so the key can repeat long before the
        // parent's rows run out: the rows it stays different for are what counts.
        const QString keeps = key.cutBy.isEmpty()
                                  ? u", which keep it different for only "_s
                                  : (key.cutBy.size() == 1 ? u", which its column "_s : u", which its columns "_s) +
                                        inWords(key.cutBy) + (key.cutBy.size() == 1 ? u" keeps"_s : u" keep"_s) +
                                        u" different for only "_s;
        return u"The rule for table "_s + key.table + u" makes "_s + QString::number(key.rows) +
               u" rows, but its key "_s + key.columns.join(u", "_s) + u" takes its values from "_s + key.sources +
               keeps + QString::number(key.capacity) + (key.capacity == 1 ? u" row"_s : u" rows"_s) +
               u": the key would repeat."_s;
    }
    // A range that its columns would cut if widened is still the one range the values come from.
    const bool oneRange = key.column >= 0 || key.widenedEnd > 0;
    const QString source = oneRange ? u" takes its values from the range "_s + QString::number(key.start) + u"-"_s +
                                          QString::number(key.end) + u", which gives only "_s
                                    : u" can take only "_s;
    return u"The rule for table "_s + key.table + u" makes "_s + QString::number(key.rows) + u" rows, but its key "_s +
           key.columns.join(u", "_s) + source + QString::number(key.capacity) +
           (key.capacity == 1 ? u" different value: the key would repeat."_s
                              : u" different values: the key would repeat."_s);
}

//! "the 100 rows of table orders": the rows of the parent rule a column takes its values from. A
//! parent rule that the rule tree does not show is named by its range, as Set Foreign Keys shows
//! it, for the table's own rule may make other rows.
QString fParentRowsText(const KeyPart &part)
{
    const long rows = std::max(1L, part.source.parentRows);
    if (part.parentGenerated) {
        return u"the "_s + QString::number(rows) + (rows == 1 ? u" row of table "_s : u" rows of table "_s) +
               part.parentTable;
    }
    const QString range = part.parentEnd > part.parentStart
                              ? QString::number(part.parentStart) + u"-"_s + QString::number(part.parentEnd)
                              : QString::number(part.parentStart);
    if (part.parentTableInTree) {
        // The user put the parent's table into the rule tree: the rows named are the ones it writes.
        return u"the "_s + QString::number(rows) + (rows == 1 ? u" row "_s : u" rows "_s) + range + u" of table "_s +
               part.parentTable;
    }
    return u"the "_s + QString::number(rows) + (rows == 1 ? u" parent row "_s : u" parent rows "_s) + range +
           u" of table "_s + part.parentTable + u" given in Set Foreign Keys"_s;
}

QString fFewerRowsAdvice(bool oneColumn)
{
    return u"Edit the scenario and make fewer rows (a lower End Range for the rule, or, where its keys are set, "
           "fewer generated for each parent row in Set Foreign Keys), give the key a range that fits its "_s +
           (oneColumn ? u"column"_s : u"columns"_s) + u", or take its values from a value list."_s;
}

namespace
{

bool readsAValueSource(const KeySource &source)
{
    using Kind = KeySource::Kind;
    return source.kind == Kind::ValueList || source.kind == Kind::TextFile || source.kind == Kind::Spreadsheet ||
           source.kind == Kind::OtherDatabase;
}

QString sourceText(const KeySource &source)
{
    switch (source.kind) {
    case KeySource::Kind::ValueList:
        return u"the value list \""_s + source.name + u"\""_s;
    case KeySource::Kind::TextFile:
        return u"the file \""_s + source.name + u"\""_s;
    case KeySource::Kind::Spreadsheet:
        return u"the spreadsheet \""_s + source.name + u"\""_s;
    case KeySource::Kind::OtherDatabase:
        return u"another database"_s;
    case KeySource::Kind::Parent:
        return source.name;
    case KeySource::Kind::Constant:
        return u"the constant "_s + fShownKeyValue(source.name);
    case KeySource::Kind::Range:
        break;
    }
    return u"the range "_s + QString::number(source.start) + u"-"_s + QString::number(source.end);
}

//! "value list", "file" or "spreadsheet".
QString kindText(KeySource::Kind kind)
{
    switch (kind) {
    case KeySource::Kind::ValueList:
        return u"value list"_s;
    case KeySource::Kind::Spreadsheet:
        return u"spreadsheet"_s;
    default:
        return u"file"_s;
    }
}

QString constantsText(const QStringList &constants)
{
    QStringList shown;
    for (const QString &constant : constants) {
        shown << fShownKeyValue(constant);
    }
    return (constants.size() == 1 ? u"the constant "_s : u"the constants "_s) + inWords(shown);
}

//! What to do about a key whose columns `fixed` the rule editor gives nothing but a constant: a
//! rule holds one row of it.
QString oneRowPerRule(const QStringList &fixed)
{
    const bool one = fixed.size() == 1;
    return u"The rule editor gives "_s + (one ? u"the column "_s : u"the columns "_s) + inWords(fixed) +
           (one ? u" only a constant"_s : u" only constants"_s) +
           u", so the key holds one row for each rule of the table: edit the scenario and make one row (an End Range "
           "equal to the Start Range), and each further row with a rule of its own that gives "_s +
           (one ? fixed.front() + u" another constant."_s : u"them other constants."_s);
}

//! "the rule editor gives TAG only a constant": said beside advice that names the key's other columns.
QString onlyConstantText(const QStringList &fixed)
{
    return u"the rule editor gives "_s + inWords(fixed) +
           (fixed.size() == 1 ? u" only a constant"_s : u" only constants"_s);
}

//! What to do about a key whose constants give every row the same values.
QString inPlaceOfConstants(const QStringList &constants, const QString &explained)
{
    return u"Edit the scenario and take the key's values from the row number or a value list in place of "_s +
           constantsText(constants) + explained + u", or make fewer rows (a lower End Range for the rule)."_s;
}

} // namespace

QString fKeySourcesText(const std::vector<KeySource> &sources)
{
    QStringList taken;
    QStringList cutBy;
    for (const KeySource &source : sources) {
        taken << source.column + u" from "_s + sourceText(source);
        if (source.kind == KeySource::Kind::Range && !source.cutBy.isEmpty()) {
            cutBy << source.cutBy;
        }
    }
    if (taken.isEmpty()) {
        return {};
    }
    QString text = u"The key takes "_s + inWords(taken) + u"."_s;
    if (!cutBy.isEmpty()) {
        text += (cutBy.size() == 1 ? u" Its column "_s : u" Its columns "_s) + inWords(cutBy) +
                (cutBy.size() == 1 ? u" cannot hold every number of its range apart."_s
                                   : u" cannot hold every number of their ranges apart."_s);
    }
    return text;
}

QString fRepeatAdvice(const std::vector<KeySource> &sources, bool readsValueSource, size_t parts,
                      const QString &explained)
{
    const auto first = [&sources](auto test) { return std::find_if(sources.cbegin(), sources.cend(), test); };
    // A key the judgement told nothing of is known by its columns alone.
    if (const auto source = first(readsAValueSource);
        source != sources.cend() || (sources.empty() && readsValueSource)) {
        // The sentence before names them: their kinds are enough here.
        QStringList named;
        bool unnamed = source == sources.cend();
        for (const KeySource &s : sources) {
            if (s.kind == KeySource::Kind::OtherDatabase) {
                unnamed = true;
            } else if (readsAValueSource(s) && !named.contains(u"that "_s + kindText(s.kind))) {
                named << u"that "_s + kindText(s.kind);
            }
        }
        const qsizetype read = std::count_if(sources.cbegin(), sources.cend(), readsAValueSource);
        if (read > 1) {
            const bool oneKind = named.size() == 1 && !unnamed;
            return u"Edit "_s +
                   (oneKind ? u"those "_s + kindText(source->kind) + u"s"_s
                            : (unnamed ? u"those value sources"_s : inWords(named))) +
                   u" so that together they give each key once"_s + explained +
                   u", or take the key's values from the row number."_s;
        }
        return u"Edit "_s + (!unnamed ? named.front() : u"the value source"_s) +
               u" so that it gives each value once"_s + explained +
               u", or take the key's values from the row number."_s;
    }
    QStringList cut;
    for (const KeySource &source : sources) {
        if (source.kind == KeySource::Kind::Range && !source.cutBy.isEmpty()) {
            cut << source.column;
        }
    }
    if (!cut.isEmpty()) {
        return u"Edit the scenario and give "_s + inWords(cut) +
               (cut.size() == 1 ? u" a range that its column holds"_s : u" ranges that their columns hold"_s) +
               explained + u", or make fewer rows (a lower End Range for the rule)."_s;
    }
    if (const auto parent = first([](const KeySource &s) { return s.kind == KeySource::Kind::Parent; });
        parent != sources.cend()) {
        return u"In Set Foreign Keys, lower the quantity generated for each parent row (and its increment) or give "
               "the parent rule more rows, and see that the parent's rows differ in "_s +
               parent->parentColumn + explained + u"."_s;
    }
    QStringList constants;
    QStringList fixed;
    for (const KeySource &source : sources) {
        if (source.kind == KeySource::Kind::Constant && source.onlyConstant) {
            fixed << source.column;
        } else if (source.kind == KeySource::Kind::Constant && !constants.contains(source.name)) {
            constants << source.name;
        }
    }
    if (!constants.isEmpty()) {
        return inPlaceOfConstants(constants, explained);
    }
    if (!fixed.isEmpty() && fixed.size() == qsizetype(sources.size())) {
        return oneRowPerRule(fixed);
    }
    if (fixed.isEmpty()) {
        return fFewerRowsAdvice(parts == 1).chopped(1) + explained + u'.';
    }
    // Only the key's columns that take more than a constant can be given a range or a list.
    QStringList others;
    for (const KeySource &source : sources) {
        if (!fixed.contains(source.column) && !others.contains(source.column)) {
            others << source.column;
        }
    }
    return u"Edit the scenario and make fewer rows (a lower End Range for the rule, or, where its keys are set, fewer "
           "generated for each parent row in Set Foreign Keys), or give "_s +
           inWords(others) +
           (others.size() == 1 ? u" a range that fits its column"_s : u" ranges that fit their columns"_s) +
           u" or values from a value list"_s + explained + u": "_s + onlyConstantText(fixed) + u"."_s;
}

QString fDefaultRepeatAdvice(const QString &column, const QString &value, const QString &rule)
{
    return u"Edit the scenario and give "_s + column + u" values of its own in the rule "_s + rule +
           u", which leaves it to its default "_s + value + u", or give it values apart from "_s + value +
           u" in the other rules of the table."_s;
}

QString fNarrowKeyAdvice(const NarrowKey &key)
{
    // The rule editor offers a column it gives only a constant nothing else: the key's other
    // columns, or other rules, are what can part its rows.
    QStringList others = key.columns;
    for (const QString &fixed : key.onlyConstant) {
        others.removeAll(fixed);
    }
    if (key.refused) {
        // No fewer rows mend it: the server takes none.
        return u"In the rule editor, make "_s + (key.columns.size() == 1 ? u"the column "_s : u"the columns "_s) +
               inWords(key.columns) + u" Included on its Properties tab and give "_s +
               (key.columns.size() == 1 ? u"it"_s : u"them"_s) + u" values of its own."_s;
    }
    if (!key.onlyConstant.isEmpty() && others.isEmpty() && key.otherRule == 0 && key.defaultColumn.isEmpty()) {
        return oneRowPerRule(key.onlyConstant);
    }
    if (!key.cycling.isEmpty()) {
        return u"Make at most "_s + QString::number(key.capacity) +
               u" rows in the rule, or, in the rule editor, make "_s + key.cycling +
               u" Included on its Properties tab and give it values of its own."_s;
    }
    if (key.leftOut) {
        return u"In the rule editor, make "_s + (others.size() == 1 ? u"the column "_s : u"the columns "_s) +
               inWords(others) + u" Included on its Properties tab and give "_s +
               (others.size() == 1 ? u"it"_s : u"them"_s) + u" values of its own"_s +
               (key.onlyConstant.isEmpty() ? QString() : u" ("_s + onlyConstantText(key.onlyConstant) + u")"_s) +
               u", or make one row (an End Range equal to the Start Range)."_s;
    }
    const QString constants = constantsText(key.constants);
    if (!key.defaultRule.isEmpty()) {
        return fDefaultRepeatAdvice(key.leftToDefault, key.defaultValue, key.defaultRule);
    }
    if (!key.defaultColumn.isEmpty()) {
        if (key.onlyConstant.contains(key.defaultColumn)) {
            return u"Edit the scenario and give "_s + key.defaultColumn +
                   u" a constant of its own in every rule of the table, or leave it out of every rule."_s;
        }
        return u"Edit the scenario and give "_s + key.defaultColumn +
               u" values of its own in every rule of the table, or leave it out of every rule."_s;
    }
    if (key.otherRule != 0) {
        return key.constants.isEmpty()
                   ? u"Edit the scenario and give each rule of the table values of its own."_s
                   : u"Edit the scenario and give each rule of the table values of its own in place of "_s + constants +
                         u"."_s;
    }
    if (!key.constants.isEmpty()) {
        return inPlaceOfConstants(key.constants, QString());
    }
    if (!key.cutBy.isEmpty() && !key.list.isEmpty()) {
        // The key already takes its values from a list: the list is what gives too few.
        return u"Edit the value list \""_s + key.list +
               u"\" so that it gives every row a different value, or edit the scenario and make fewer rows (a lower "
               "End Range for the rule)."_s;
    }
    if (!key.cutBy.isEmpty()) {
        return fFewerRowsAdvice(key.cutBy.size() == 1);
    }
    if (key.sources.isEmpty()) {
        return {};
    }
    if (key.columns.size() == 1 || (key.onlyParents && key.parentRules <= 1)) {
        return u"In Set Foreign Keys, lower the quantity generated for each parent row (and its increment) to 1, or "
               "give the parent rule more rows: the key takes nothing but the parent's row"_s +
               (key.onlyConstant.isEmpty() ? QString() : u", and "_s + onlyConstantText(key.onlyConstant)) + u"."_s;
    }
    if (key.onlyParents) {
        return u"In Set Foreign Keys, lower the quantity generated for each parent row (and its increment) to 1, or "
               "give the parent rules more rows: the key takes nothing but its parents' rows"_s +
               (key.onlyConstant.isEmpty() ? QString() : u", and "_s + onlyConstantText(key.onlyConstant)) + u"."_s;
    }
    return u"In Set Foreign Keys, lower the quantity generated for each parent row (and its increment), or widen "
           "the range of the key's other columns."_s;
}

void WidenKeyRange(db::Database &db, long dbsId, long tsoId, const NarrowKey &narrow)
{
    if (narrow.column == 0) {
        db.execute(u"UPDATE [TSO Insert Table Rule] SET [End Range] = ? WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                   "AND [Id] = ?"_s,
                   {key(narrow.widenedEnd), key(dbsId), key(tsoId), key(narrow.rule)});
    } else if (narrow.column > 0) {
        db.execute(u"UPDATE [TSO Insert Column Rule] SET [End Range] = ? WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                   "AND [FK TTR Id] = ? AND [FK COL Id] = ?"_s,
                   {key(narrow.widenedEnd), key(dbsId), key(tsoId), key(narrow.rule), key(narrow.column)});
    }
}

} // namespace kestrova::keys
