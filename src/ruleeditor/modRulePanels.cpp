#include "ruleeditor/modRulePanels.h"

#include "platform/Errors.h"
#include "scenarios/RuleRows.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modKestrova.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace kestrova::modRulePanels
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

DbError noCurrentRecord(const QString &detail)
{
    return DbError(3021, u"No current record."_s, detail);
}

const QRegularExpression &leadingNumber()
{
    static const QRegularExpression pattern(u"^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?)"_s);
    return pattern;
}

} // namespace

std::optional<long> fRangeBoxValue(const QString &text)
{
    const QRegularExpressionMatch match = leadingNumber().match(text);
    if (!match.hasMatch()) {
        return 0;
    }
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double value = std::nearbyint(match.captured(1).toDouble());
    if (!std::isfinite(value) || value > std::numeric_limits<qint32>::max() ||
        value < std::numeric_limits<qint32>::min()) {
        return std::nullopt;
    }
    return static_cast<long>(value);
}

bool fIsNumeric(const QString &text)
{
    static const QRegularExpression pattern(u"^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"_s);
    return pattern.match(text).hasMatch();
}

QString outOfRangeMessage()
{
    return u"Please enter a number from -2147483648 to 2147483647"_s;
}

TableRuleDetails ReadTableRule(long ruleSetTSOId, long tableRuleId)
{
    RepositoryScope repository;
    db::Recordset rule = repository.db().openRecordset(
        u"SELECT r.[Start Range], r.[End Range], r.[Quantity], t.[Owner], t.[Name] FROM [TSO Insert Table Rule] r "
        "LEFT JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] "
        "WHERE r.[FK DBS Id] = ? AND r.[FK TSO Id] = ? AND r.[Id] = ?"_s,
        {key(gDBSId), key(ruleSetTSOId), key(tableRuleId)});
    if (rule.eof()) {
        throw noCurrentRecord(u"TSO Insert Table Rule "_s + QString::number(tableRuleId));
    }
    return {static_cast<long>(rule.number(u"Start Range"_s)), static_cast<long>(rule.number(u"End Range"_s)),
            static_cast<long>(rule.number(u"Quantity"_s)), rule.text(u"Owner"_s), rule.text(u"Name"_s)};
}

QString ValidateTTRData(std::optional<long> start, std::optional<long> end)
{
    if (!start || !end) {
        return outOfRangeMessage();
    }
    if (*start <= *end || *end == 0) {
        return *start >= 1 ? QString() : u"Please enter a start number greater than zero"_s;
    }
    return u"Start number must be less than or equal to end number"_s;
}

long WriteTableRule(long ruleSetTSOId, long tableRuleId, long start, long end, QString *label)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    const QVariantList keys = {key(gDBSId), key(ruleSetTSOId), key(tableRuleId)};
    const QVariant found = db.scalar(
        u"SELECT COUNT(*) FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ?"_s, keys);
    if (found.toLongLong() == 0) {
        throw noCurrentRecord(u"TSO Insert Table Rule "_s + QString::number(tableRuleId));
    }
    // Dependencies belong to a scenario's own rules: a default rule takes the quantity of its range.
    const long quantity = ruleSetTSOId == 0 ? modTTRandRTDmaintenance::fRangeQuantity(start, end)
                                            : modTTRandRTDmaintenance::fChildQuantity(tableRuleId, start, end);
    db.execute(u"UPDATE [TSO Insert Table Rule] SET [Start Range] = ?, [End Range] = ?, [Quantity] = ? "
               "WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ?"_s,
               QVariantList{key(start), key(end), key(quantity)} + keys);
    if (ruleSetTSOId > 0 && label != nullptr) {
        *label =
            modTTRandRTDmaintenance::fTableRuleLabel(ReadTableRule(ruleSetTSOId, tableRuleId).tableName, start, end);
    }
    return quantity;
}

DeleteRuleDetails ReadDeleteRule(long ruleSetTSOId, long ruleId)
{
    RepositoryScope repository;
    db::Recordset rule =
        repository.db().openRecordset(u"SELECT r.[Where Clause], t.[Owner] FROM [TSO Delete Table Rule] r "
                                      "LEFT JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] "
                                      "WHERE r.[FK DBS Id] = ? AND r.[FK TSO Id] = ? AND r.[Id] = ?"_s,
                                      {key(gDBSId), key(ruleSetTSOId), key(ruleId)});
    if (rule.eof()) {
        throw noCurrentRecord(u"TSO Delete Table Rule "_s + QString::number(ruleId));
    }
    return {rule.text(u"Where Clause"_s), rule.text(u"Owner"_s)};
}

void WriteDeleteRule(long ruleSetTSOId, long ruleId, const QString &whereClause)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    const QVariantList keys = {key(gDBSId), key(ruleSetTSOId), key(ruleId)};
    const QVariant found = db.scalar(
        u"SELECT COUNT(*) FROM [TSO Delete Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ?"_s, keys);
    if (found.toLongLong() == 0) {
        throw noCurrentRecord(u"TSO Delete Table Rule "_s + QString::number(ruleId));
    }
    db.execute(u"UPDATE [TSO Delete Table Rule] SET [Where Clause] = ? WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
               "AND [Id] = ?"_s,
               QVariantList{whereClause} + keys);
}

} // namespace kestrova::modRulePanels
