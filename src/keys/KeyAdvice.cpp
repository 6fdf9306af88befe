#include "keys/KeyAdvice.h"

#include "generation/modValueChecks.h"
#include "keys/KeyParts.h"
#include "scenarios/RuleRows.h"

#include <algorithm>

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

QString withoutMarks(const QString &text)
{
    QString plain;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing) {
            plain += c;
        }
    }
    return plain;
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

QString beyondAlike(const QString &text)
{
    QString alike;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            alike += QChar(QChar::ReplacementCharacter);
            ++i;
        } else {
            alike += text[i];
        }
    }
    return alike;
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
                             (bytes ? u" bytes"_s : u" characters"_s) + u", which the key does not hold"_s;
        return within.isEmpty() ? past : within + u" and "_s + past;
    }
    // Trailing characters that weigh as the blank the collation pads with.
    const auto trimmed = [&collation](const QString &text, QStringList &spaces) {
        if (!collation.ignoresTrailingBlanks()) {
            return text;
        }
        QList<uint> points = text.toUcs4();
        while (!points.isEmpty() && collation.weighsAsBlank(points.last())) {
            if (points.last() != U' ' && !spaces.contains(codePointText(points.last()))) {
                spaces << codePointText(points.last());
            }
            points.removeLast();
        }
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
    };
    QStringList spaces;
    const QString a = trimmed(earlier, spaces);
    const QString b = trimmed(repeated, spaces);
    if (a == b) {
        return spaces.isEmpty() ? u"a trailing blank"_s
                                : u"a trailing space character ("_s + spaces.join(u", "_s) + u")"_s;
    }
    // A no-break or ideographic space is no width of a blank: it is a space of its own.
    if (const QStringList inside = differingSpaces(a, b); !inside.isEmpty()) {
        return u"a space character ("_s + inside.join(u", "_s) + u")"_s;
    }
    if (a.toCaseFolded() == b.toCaseFolded()) {
        return u"case"_s;
    }
    if (withoutMarks(a) == withoutMarks(b)) {
        return u"an accent"_s;
    }
    if (withoutMarks(a).toCaseFolded() == withoutMarks(b).toCaseFolded()) {
        return u"case and an accent"_s;
    }
    if (a.normalized(QString::NormalizationForm_KC) == b.normalized(QString::NormalizationForm_KC)) {
        return u"a width"_s;
    }
    if (beyondAlike(a) == beyondAlike(b)) {
        return u"a character past U+FFFF"_s;
    }
    return u""_s;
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
               (key.repeated.isEmpty() ? u": the key would repeat."_s
                                       : u": the value list \""_s + key.list + u"\" gives it the value \""_s +
                                             key.repeated + u"\" more than once, and the key would repeat."_s);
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
