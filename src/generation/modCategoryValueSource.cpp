#include "generation/modCategoryValueSource.h"

#include "generation/ScratchDatabase.h"
#include "generation/ValueSourceReading.h"
#include "platform/Errors.h"
#include "platform/RowStream.h"
#include "shell/modKestrova.h"

#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace kestrova::modCategoryValueSource
{

using namespace Qt::StringLiterals;
using namespace modValueSources;

namespace
{

//! A list of up to this many values is held in memory; a longer one is copied once to a scratch
//! file and read from there a block at a time, so that a run's memory stays flat whatever the list.
constexpr long ValuesHeld = 1 << 16;
constexpr long ValuesPerBlock = 1024;

//! A category's values in their sort order, read once per table rule.
class CategoryValues : public SourceData
{
public:
    ~CategoryValues() override { m_insert.reset(); }

    long count = 0;

    //! Reads the category's values in the order the run numbers them: a short list whole, a long
    //! one into the scratch file, row r at [Row] r.
    void read(long categoryId, bool random)
    {
        db::Database &values = modKestrova::valuesDb();
        const QString category = QString::number(categoryId);
        count = long(values.scalar(u"select count(*) from [Value] where [FK CAT Id] = "_s + category).toLongLong());
        modKestrova::gSQL2 =
            u"select [Value] from [Value] where [FK CAT Id] = "_s + category + u" order by [Sort Order] asc"_s;
        m_random = random;
        if (count <= ValuesHeld) {
            m_block.reserve(count);
            db::forEachRow(values, modKestrova::gSQL2,
                           [this](const QVector<QVariant> &row) { m_block.append(row.at(0).toString()); });
            count = long(m_block.size());
            m_first = 1;
            m_whole = true;
            return;
        }
        // The engine would sort a long list in files that it maps into memory, as large as the list:
        // the list is read unsorted instead, in the order its index gives, and ordered by an index
        // of the scratch file that grows row by row. Equal sort orders keep the order read, as the
        // engine's sort keeps them.
        m_file = std::make_unique<scratch::ScratchDatabase>(u"list"_s);
        db::Database &scratch = m_file->db();
        scratch.execute(u"create table [Read] ([Sort Order] integer, [Read] integer, [Value] text)"_s);
        scratch.execute(u"create index [In Order] on [Read] ([Sort Order], [Read])"_s);
        m_insert = scratch.prepare(u"insert into [Read] values (?, ?, ?)"_s);
        long row = 0;
        // Each page of the list is read once: the values database needs no cache of them.
        const QVariant cache = values.scalar(u"PRAGMA cache_size"_s);
        values.execute(u"PRAGMA cache_size = -512"_s);
        const auto restore = qScopeGuard(
            [&values, &cache] { values.execute(u"PRAGMA cache_size = "_s + QString::number(cache.toLongLong())); });
        db::forEachRow(values, u"select [Sort Order], [Value] from [Value] where [FK CAT Id] = "_s + category,
                       [this, &row](const QVector<QVariant> &value) {
                           m_insert->execute({value.at(0), QVariant(qlonglong(++row)), value.at(1)});
                           m_file->written();
                       });
        m_insert.reset();
        scratch.execute(u"create table [List] ([Row] integer primary key, [Value] text)"_s);
        scratch.execute(u"insert into [List] ([Value]) select [Value] from [Read] indexed by [In Order]"
                        " order by [Sort Order], [Read]"_s);
        scratch.execute(u"drop table [Read]"_s);
        m_file->commit();
        count = row;
    }

    //! The value of row `row` (1 to count).
    QString at(long row)
    {
        if (!m_whole && (row < m_first || row >= m_first + long(m_block.size()))) {
            // In turn the next rows follow; drawn at random, one row is all that is needed.
            const long last = m_random ? row : std::min(count, row + ValuesPerBlock - 1);
            m_block.clear();
            const db::Recordset rs =
                m_file->db().openRecordset(u"select [Value] from [List] where [Row] between ? and ? order by [Row]"_s,
                                           {QVariant(qlonglong(row)), QVariant(qlonglong(last))});
            for (db::Recordset r = rs; !r.eof(); r.moveNext()) {
                m_block.append(r.value(0).toString());
            }
            m_first = row;
        }
        return m_block.at(row - m_first);
    }

private:
    bool m_whole = false;
    bool m_random = false;
    //! The values of rows m_first on: the whole list, or a block of a long one.
    QStringList m_block;
    long m_first = 1;
    std::unique_ptr<scratch::ScratchDatabase> m_file;
    std::unique_ptr<db::Statement> m_insert;
};

CategoryValues *loadValues(const ValueSourceSettings &settings)
{
    if (!modKestrova::gValuesDB || !modKestrova::gValuesDB->isOpen()) {
        throw Error(ErrorNumber::ObjectNotSet, u"Object variable or With block variable not set"_s);
    }
    auto list = std::make_unique<CategoryValues>();
    // A source that names no category reads a list without values.
    if (!settings.categoryIdNull) {
        list->read(settings.categoryId, settings.randomOrder());
    }
    CategoryValues *kept = list.get();
    setSourceData(std::move(list));
    return kept;
}

} // namespace

bool fGetCategoryValue(QString &value)
{
    const ValueSourceSettings &settings = currentSettings();
    auto *list = dynamic_cast<CategoryValues *>(sourceData());
    if (list == nullptr) {
        list = loadValues(settings);
    }
    const long count = list->count;
    if (count == 0) {
        return false;
    }
    const long endRow = settings.endAtRow > count ? count : settings.endAtRow;
    const long row = chooseSourceRow(settings.startFromRow, endRow, count);
    if (row < 1) {
        return false;
    }
    value = list->at(row);
    holdValueRead(value);
    return true;
}

} // namespace kestrova::modCategoryValueSource
