#include "generation/KeyGuard.h"

#include "generation/modColumnValues.h"
#include "keys/CharacterWeights.h"
#include "keys/KeyAdvice.h"
#include "keys/KeySameness.h"
#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "platform/UiService.h"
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

//! Parts of a key's values as the guard keeps them beside the key, apart from anything a value holds.
constexpr QChar PartsApart = QChar(0x1f);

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

void KeyGuard::startRule(long tableId, const std::vector<ColumnRule> &rules,
                         const std::vector<keys::WatchedKey> &watched)
{
    m_rules = &rules;
    m_keys.clear();
    m_parts.assign(rules.size(), 0);
    m_values.resize(rules.size());
    m_null.assign(rules.size(), 0);
    // Most rules have every key counted exactly before the run: they cost no look-up at all.
    if (watched.empty()) {
        return;
    }
    for (const keys::WatchedKey &watching : watched) {
        Key key;
        QStringList ids;
        // Every rule of the table holds the key as a whole, column by column in one order.
        for (const keys::KeyColumn &column :
             watching.whole.isEmpty() ? keys::wholeColumns(watching.columns) : watching.whole) {
            const long colId = column.id;
            ids << QString::number(colId);
            const auto server = std::find_if(watching.server.cbegin(), watching.server.cend(),
                                             [colId](const keys::ServerNumbers &s) { return s.column == colId; });
            if (server != watching.server.cend()) {
                key.places.push_back({Slot::Kind::Server, 0, server->first, server->increment, server->known});
                key.columns << server->name;
                continue;
            }
            const auto found =
                std::find_if(rules.cbegin(), rules.cend(), [colId](const ColumnRule &r) { return r.colId == colId; });
            if (found == rules.cend() || !watching.columns.contains(colId)) {
                Slot slot{Slot::Kind::Default};
                if (const auto value = watching.defaults.find(colId); value != watching.defaults.cend()) {
                    slot.known = true;
                    slot.kept = value->second.kept;
                    slot.shown = value->second.shown;
                    slot.leftToDefault = value->second;
                    key.columns << value->second.column;
                }
                key.places.push_back(std::move(slot));
                continue;
            }
            const size_t part = size_t(found - rules.cbegin());
            key.parts.push_back(part);
            const auto own = watching.collations.find(colId);
            Slot slot{
                Slot::Kind::Written, part, 0, 1, true, own == watching.collations.cend() ? QString() : own->second};
            if (column.prefix > 0) {
                // A key of the leading characters is another than the whole column's.
                slot.prefix = column.prefix;
                ids.last() += u':' + QString::number(slot.prefix);
            }
            if (const auto beside = watching.besideDefaults.find(colId); beside != watching.besideDefaults.cend()) {
                slot.leftToDefault = beside->second;
            }
            key.places.push_back(std::move(slot));
            key.columns << found->name;
            if (readAtRunTime(*found)) {
                key.sourceColumns << found->name;
            }
            if (const auto source = watching.sources.find(colId); source != watching.sources.cend()) {
                key.sources.push_back(source->second);
            }
        }
        if (key.columns.isEmpty()) {
            continue;
        }
        key.readsValueSource = !key.sourceColumns.isEmpty();
        key.nulls = watching.nulls;
        if (key.sourceColumns.isEmpty()) {
            key.sourceColumns = key.columns;
        }
        const auto [id, added] = m_ids.try_emplace({tableId, ids.join(u',')}, int(m_ids.size()));
        (void)added;
        key.id = id->second;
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
        const RowKey row = rowKey(run, key);
        // A key the target keeps apart by its nulls is not compared with other rows; a part left
        // to its default may be null, so the parts written or numbered are all there is of it.
        if (row.unknown || keyNulls::keptApart(key.nulls, row.nulls, size_t(key.columns.size())) ||
            keep(key, row.kept, row.values.join(PartsApart))) {
            continue;
        }
        tellRepeat(run, key, row);
        return false;
    }
    return true;
}

KeyGuard::RowKey KeyGuard::rowKey(const modGenerateData::RunState &run, const Key &key) const
{
    RowKey row;
    for (const Slot &slot : key.places) {
        QString part;
        switch (slot.kind) {
        case Slot::Kind::Written:
            row.shown << keys::fShownKeyValue(m_values[slot.part]);
            row.values << m_values[slot.part];
            if (m_null[slot.part] != 0) {
                // Where the target holds nulls as one value, a null is one no text is.
                ++row.nulls;
                row.kept += u"~"_s;
                continue;
            }
            part = writtenKey(run, slot);
            break;
        case Slot::Kind::Server:
            if (!slot.known) {
                row.unknown = true;
                row.shown << u"?"_s;
                continue;
            }
            part = QString::number(slot.first + (qint64(run.stagingRowId) - 1) * slot.increment);
            row.shown << part;
            row.values << part;
            break;
        case Slot::Kind::Default:
            if (slot.known) {
                part = slot.kept;
                row.shown << slot.shown;
                row.values << slot.shown;
                break;
            }
            // One value in every row of the rule, which no written value is known to be.
            row.kept += u"-"_s;
            continue;
        }
        // Each part with its length: "A,B" + "C" is not "A" + "B,C".
        row.kept += QString::number(part.size()) + u':' + part;
    }
    return row;
}

QString KeyGuard::writtenKey(const modGenerateData::RunState &run, const Slot &slot) const
{
    const ColumnRule &rule = (*m_rules)[slot.part];
    const QString &value = m_values[slot.part];
    const textCollation::TextCollation &collation = collationOf(run, slot);
    if (!slot.readsAhead) {
        // A staged column's values were read, and weighed ahead, by the staging pass.
        slot.readsAhead =
            modValueSources::weighsAhead(rule, collation) && !(run.useStaging && isCode(rule.status, u'T'));
    }
    if (!*slot.readsAhead) {
        return keyValues::fKeySameness(rule, value, collation);
    }
    return modValueSources::keyWeighedAhead(run, rule, value, collation, slot.ahead,
                                            modValueSources::ValuesWeighedAhead);
}

QString KeyGuard::besideDefaultAdvice(const modGenerateData::RunState &run, const Key &key) const
{
    for (const Slot &slot : key.places) {
        const keys::KeyDefault &value = slot.leftToDefault;
        const bool met = slot.kind == Slot::Kind::Default
                             ? slot.known
                             : slot.kind == Slot::Kind::Written && !value.rule.isEmpty() && m_null[slot.part] == 0 &&
                                   keyValues::fKeySameness((*m_rules)[slot.part], m_values[slot.part],
                                                           collationOf(run, slot)) == value.kept;
        if (met && !value.rule.isEmpty()) {
            return keys::fDefaultRepeatAdvice(value.column, value.shown, value.rule);
        }
    }
    return {};
}

QString KeyGuard::whatMadeThemOne(const modGenerateData::RunState &run, const Key &key,
                                  const QStringList &earlier) const
{
    qsizetype at = 0;
    for (const Slot &slot : key.places) {
        // The parts kept in order: a default not known has none.
        if (slot.kind == Slot::Kind::Default && !slot.known) {
            continue;
        }
        const qsizetype i = at++;
        if (slot.kind != Slot::Kind::Written || i >= earlier.size() ||
            keyValues::fSamenessOf((*m_rules)[slot.part], m_values[slot.part], collationOf(run, slot)).kind !=
                keyValues::Sameness::Kind::Text) {
            continue;
        }
        if (QString explained = keys::fOneKeyExplained(earlier[i], m_values[slot.part], collationOf(run, slot));
            !explained.isEmpty()) {
            return explained;
        }
    }
    return {};
}

void KeyGuard::tellRepeat(const modGenerateData::RunState &run, const Key &key, const RowKey &row) const
{
    // The earlier row's values, and what made the first text that differs from its own one.
    const QStringList earlier = m_db->scalar(u"select [Shown] from [Keys] where [Key] = ? and [Value] = ?"_s,
                                             {QVariant(key.id), QVariant(row.kept)})
                                    .toString()
                                    .split(PartsApart);
    QStringList earlierShown;
    for (qsizetype i = 0; i < row.values.size() && i < earlier.size(); ++i) {
        earlierShown << keys::fShownKeyValue(earlier[i]);
    }
    // A part that one rule leaves to its default and another writes: the advice names that rule.
    const QString besideDefault = besideDefaultAdvice(run, key);
    const QString earlierValue =
        earlierShown == row.shown ? QString() : u"\r"_s + u"Earlier value: "_s + earlierShown.join(u", "_s);
    const QString table = modKestrova::gRS2.text(u"Name"_s);
    const QString number = QString::number(run.stagingRowId);
    const QString columns = key.columns.join(u", "_s);
    QString taken = keys::fKeySourcesText(key.sources);
    if (!taken.isEmpty()) {
        taken += u' ';
    }
    ui().msgBox(u"Row "_s + number + u" of the rule for table "_s + table + u" would repeat its key "_s + columns +
                    u": an earlier row holds the same "_s + (key.parts.size() > 1 ? u"values."_s : u"value."_s) +
                    u"\r\r"_s + u"Table: "_s + table + u"\r"_s + u"Key: "_s + columns + u"\r"_s + u"Column: "_s +
                    key.sourceColumns.join(u", "_s) + u"\r"_s + u"Row: "_s + number + u"\r\r"_s + u"Value: "_s +
                    row.shown.join(u", "_s) + earlierValue + u"\r\r"_s + taken +
                    (besideDefault.isEmpty() ? keys::fRepeatAdvice(key.sources, key.readsValueSource, key.parts.size(),
                                                                   whatMadeThemOne(run, key, earlier))
                                             : besideDefault) +
                    u" Nothing of this row was written."_s,
                MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
}

const textCollation::TextCollation &KeyGuard::collationOf(const modGenerateData::RunState &run, const Slot &slot) const
{
    const ColumnRule &rule = (*m_rules)[slot.part];
    const textCollation::TextCollation &whole =
        slot.collation.isEmpty() ? run.textCollationOf(rule)
                                 : run.collations.of(slot.collation, rule.nativeType, rule.fixedWidth);
    if (slot.prefix <= 0) {
        return whole;
    }
    if (!slot.cut) {
        slot.cut = std::make_shared<const textCollation::TextCollation>(whole.leading(slot.prefix));
    }
    return *slot.cut;
}

void KeyGuard::open()
{
    // Beside the staging database, which a run may not have: a scratch file of its own.
    const QString path = modKestrova::gTSODirectory + u"/TestData.guard"_s;
    // What stands at the path and is no file of ours is the user's: the run names it and ends.
    if (const QString refusal = notAFileText(path); !refusal.isEmpty()) {
        throw FileError(ErrorNumber::PathFileAccess, u"Path/File access error"_s, refusal);
    }
    if (QFile earlier(path); earlier.exists() && !earlier.remove()) {
        throw FileError(ErrorNumber::PathFileAccess, u"Path/File access error"_s,
                        path + u": "_s + earlier.errorString());
    }
    m_path = path;
    m_db = db::Database::createFile(m_path);
    m_db->execute(u"PRAGMA synchronous = OFF"_s);
    m_db->execute(u"PRAGMA journal_mode = OFF"_s);
    m_db->execute(u"create table [Keys] ([Key] integer, [Value] text, [Shown] text, primary key ([Key], [Value])) "
                  "without rowid"_s);
    m_insert = m_db->prepare(u"insert or ignore into [Keys] values (?, ?, ?)"_s);
    m_db->beginTransaction();
}

bool KeyGuard::keep(const Key &key, const QString &value, const QString &shown)
{
    const bool added = m_insert->execute({QVariant(key.id), QVariant(value), QVariant(shown)}) > 0;
    if (++m_uncommitted >= KeysPerCommit) {
        m_db->commit();
        m_db->beginTransaction();
        m_uncommitted = 0;
    }
    return added;
}

} // namespace kestrova::keyGuard
