#include "generation/KeyGuard.h"

#include "generation/modColumnValues.h"
#include "platform/UiService.h"
#include "scenarios/KeyRanges.h"
#include "scenarios/KeySameness.h"
#include "shell/modKestrova.h"

#include <QFile>

#include <algorithm>

namespace kestrova::keyGuard
{

using namespace Qt::StringLiterals;
using modGenerateData::ColumnRule;
using modGenerateData::isCode;

namespace
{

//! Kept keys are committed in batches of this many.
constexpr long KeysPerCommit = 50000;

//! The column takes its values from its value source, read while the run runs; a constant
//! comes first, as it does when the value is made.
bool readAtRunTime(const ColumnRule &rule)
{
    return !modColumnValues::fHasConstantValue(rule) && isCode(rule.codeGenerateDataType, u'V');
}

//! What the target takes for no difference where the key's values could differ so from an
//! earlier row's (letters by case or accents, a text by its trailing blanks), as the message's
//! explanation; empty for none.
QString ignoredDifferences(const std::vector<ColumnRule> &rules, const std::vector<size_t> &parts,
                           const std::vector<QString> &values, const keyValues::TextSameness &sameness)
{
    const auto anyText = [&](auto test) {
        return std::any_of(parts.cbegin(), parts.cend(), [&](size_t i) {
            return keyValues::fSamenessOf(rules[i], values[i], sameness).kind == keyValues::Sameness::Kind::Text &&
                   test(i);
        });
    };
    const auto holds = [&values](size_t i, auto test) {
        return std::any_of(values[i].cbegin(), values[i].cend(), test);
    };
    QStringList ignored;
    if (sameness.ignoresCase &&
        anyText([&](size_t i) { return holds(i, [](QChar c) { return c.isUpper() || c.isLower(); }); })) {
        ignored << u"case"_s;
    }
    if (anyText([&](size_t i) { return keyValues::fIgnoresTrailingBlanks(rules[i], sameness); })) {
        ignored << u"trailing blanks"_s;
    }
    if (sameness.ignoresAccents && anyText([&](size_t i) { return holds(i, [](QChar c) { return c.isLetter(); }); })) {
        ignored << u"accents"_s;
    }
    if (ignored.isEmpty()) {
        return {};
    }
    const QString last = ignored.takeLast();
    return u" (the target holds texts that differ only in "_s +
           (ignored.isEmpty() ? last : ignored.join(u", "_s) + u" or "_s + last) + u" as one key)"_s;
}

} // namespace

KeyGuard::~KeyGuard()
{
    m_insert.reset();
    if (m_db) {
        try {
            m_db->close();
        } catch (const std::exception &) {
            // A scratch file: it goes whatever its state.
        }
        m_db.reset();
    }
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
    }
}

void KeyGuard::startRule(long tableId, long ruleId, const std::vector<ColumnRule> &rules,
                         const QSet<QString> &uncounted, bool staged)
{
    m_rules = &rules;
    m_keys.clear();
    m_parts.assign(rules.size(), 0);
    m_values.resize(rules.size());
    m_null.assign(rules.size(), 0);
    // Most rules read nothing while the run runs and were counted: they cost no look-up at all.
    const QString rulePrefix = QString::number(ruleId) + u':';
    const bool anyUncounted = std::any_of(uncounted.cbegin(), uncounted.cend(),
                                          [&rulePrefix](const QString &k) { return k.startsWith(rulePrefix); });
    if (!anyUncounted && std::none_of(rules.cbegin(), rules.cend(), readAtRunTime)) {
        return;
    }

    const auto columnOf = [&rules](long colId) {
        const auto found =
            std::find_if(rules.cbegin(), rules.cend(), [colId](const ColumnRule &r) { return r.colId == colId; });
        return found == rules.cend() ? rules.size() : size_t(found - rules.cbegin());
    };
    std::vector<std::vector<size_t>> candidates;
    std::vector<size_t> identifier;
    bool wholeIdentifier = true;
    const db::Recordset columns = modKestrova::repositoryDb().openRecordset(
        u"select [Id] from [Column] where [FK DBS Id] = ? and [FK TAB Id] = ? and [Flag Identifier] <> 0"
        " order by [Sort Order], [Id]"_s,
        {db::idValue(modKestrova::gDBSId), db::idValue(tableId)});
    for (db::Recordset column = columns; !column.eof(); column.moveNext()) {
        const size_t at = columnOf(long(column.number(u"Id"_s)));
        // A column the rule does not write is numbered by the database, or left out of the key.
        wholeIdentifier = wholeIdentifier && at < rules.size();
        identifier.push_back(at);
    }
    if (wholeIdentifier && !identifier.empty()) {
        candidates.push_back(identifier);
    }
    std::vector<size_t> compound;
    for (size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].flagCompoundColumnUnique) {
            compound.push_back(i);
        }
        if (rules[i].flagColumnUnique) {
            candidates.push_back({i});
        }
    }
    if (!compound.empty()) {
        candidates.push_back(compound);
    }

    // The staging pass holds each unique column, and the compound unique columns together, apart
    // within the rule before anything is written, comparing them as this guard does: for a table
    // that no other rule writes, such a key needs no second look.
    const auto keptApartByStaging = [&](const std::vector<size_t> &parts) {
        if (!staged ||
            !std::all_of(parts.cbegin(), parts.cend(), [&rules](size_t i) { return isCode(rules[i].status, u'T'); })) {
            return false;
        }
        const bool unique = parts.size() == 1 && rules[parts.front()].flagColumnUnique;
        if (!unique && parts != compound) {
            return false;
        }
        return modKestrova::repositoryDb()
            .openRecordset(u"select [Id] from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"
                           " and [FK TAB Id] = ? and [Id] <> ?"_s,
                           {db::idValue(modKestrova::gDBSId), db::idValue(modKestrova::gTSOId), db::idValue(tableId),
                            db::idValue(ruleId)})
            .eof();
    };
    for (std::vector<size_t> &parts : candidates) {
        Key key;
        bool read = false;
        bool nullable = false;
        QStringList ids;
        QList<long> colIds;
        for (const size_t i : parts) {
            const ColumnRule &rule = rules[i];
            key.columns << rule.name;
            ids << QString::number(rule.colId);
            colIds << rule.colId;
            if (readAtRunTime(rule)) {
                read = true;
                key.sourceColumns << rule.name;
            }
            nullable = nullable || isCode(rule.codeGenerateDataType, u'N');
        }
        const bool notCounted = uncounted.contains(keyRanges::fWatchedKeyName(ruleId, colIds));
        if (notCounted && key.sourceColumns.isEmpty()) {
            key.sourceColumns = key.columns;
        }
        if ((!read && !notCounted) || nullable || keptApartByStaging(parts)) {
            continue;
        }
        ids.sort();
        const auto [id, added] = m_ids.try_emplace({tableId, ids.join(u',')}, int(m_ids.size()));
        (void)added;
        key.id = id->second;
        // One key asked for twice (an identifier that is also flagged unique) is kept once.
        if (std::any_of(m_keys.cbegin(), m_keys.cend(), [&key](const Key &k) { return k.id == key.id; })) {
            continue;
        }
        key.parts = std::move(parts);
        for (const size_t i : key.parts) {
            m_parts[i] = 1;
        }
        m_keys.push_back(std::move(key));
    }
    if (!m_keys.empty() && !m_db) {
        open();
    }
}

void KeyGuard::take(size_t column, const QString &value, bool null)
{
    m_values[column] = value;
    m_null[column] = null;
}

bool KeyGuard::rowKeysAreNew(const modGenerateData::RunState &run)
{
    for (const Key &key : m_keys) {
        QString kept;
        QStringList shown;
        bool null = false;
        for (const size_t i : key.parts) {
            null = null || m_null[i] != 0;
            const QString part = keyValues::fKeySameness((*m_rules)[i], m_values[i], run.textKeySameness);
            // Each part with its length: "A,B" + "C" is not "A" + "B,C".
            kept += QString::number(part.size()) + u':' + part;
            shown << m_values[i];
        }
        // A key with a null part is not compared with other rows.
        if (null || keep(key, kept)) {
            continue;
        }
        const QString explained = ignoredDifferences(*m_rules, key.parts, m_values, run.textKeySameness);
        const QString table = modKestrova::gRS2.text(u"Name"_s);
        const QString row = QString::number(run.stagingRowId);
        const QString columns = key.columns.join(u", "_s);
        ui().msgBox(u"Row "_s + row + u" of the rule for table "_s + table + u" would repeat its key "_s + columns +
                        u": an earlier row holds the same "_s + (key.parts.size() > 1 ? u"values."_s : u"value."_s) +
                        u"\r\r"_s + u"Table: "_s + table + u"\r"_s + u"Key: "_s + columns + u"\r"_s + u"Column: "_s +
                        key.sourceColumns.join(u", "_s) + u"\r"_s + u"Row: "_s + row + u"\r\r"_s + u"Value: "_s +
                        shown.join(u", "_s) + u"\r\r"_s + u"Edit the value source so that it gives each value once"_s +
                        explained +
                        u", or take the key's values from the row number. Nothing of this row was written."_s,
                    MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
        return false;
    }
    return true;
}

void KeyGuard::open()
{
    // Beside the staging database, which a run may not have: a scratch file of its own.
    m_path = modKestrova::gTSODirectory + u"/TestData.guard"_s;
    QFile::remove(m_path);
    m_db = db::Database::createFile(m_path);
    m_db->execute(u"PRAGMA synchronous = OFF"_s);
    m_db->execute(u"PRAGMA journal_mode = OFF"_s);
    m_db->execute(u"create table [Keys] ([Key] integer, [Value] text, primary key ([Key], [Value])) without rowid"_s);
    m_insert = m_db->prepare(u"insert or ignore into [Keys] values (?, ?)"_s);
    m_db->beginTransaction();
}

bool KeyGuard::keep(const Key &key, const QString &value)
{
    const bool added = m_insert->execute({QVariant(key.id), QVariant(value)}) > 0;
    if (++m_uncommitted >= KeysPerCommit) {
        m_db->commit();
        m_db->beginTransaction();
        m_uncommitted = 0;
    }
    return added;
}

} // namespace kestrova::keyGuard
