#include "generation/modCategoryValueSource.h"

#include "generation/ScratchDatabase.h"
#include "generation/ValueSourceReading.h"
#include "platform/Errors.h"
#include "platform/RowStream.h"
#include "shell/modKestrova.h"

#include <QStringList>

#include <algorithm>
#include <map>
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

//! A long list in its sort order, row r at [Row] r of its scratch file.
struct ListCopy {
    std::unique_ptr<scratch::ScratchDatabase> file;
    long count = 0;
};

//! The copies kept by the outermost ListCopiesScope, by category; none outside one.
std::map<long, std::shared_ptr<ListCopy>> *s_copies = nullptr;

//! The copy of the category's list that an earlier reader made; none where none is kept.
std::shared_ptr<ListCopy> keptCopy(long categoryId)
{
    if (s_copies != nullptr) {
        if (const auto kept = s_copies->find(categoryId); kept != s_copies->end()) {
            return kept->second;
        }
    }
    return {};
}

//! The category's long list, copied to a scratch file.
std::shared_ptr<ListCopy> copyOfList(db::Database &values, long categoryId)
{
    // The engine would sort a long list in files that it maps into memory, as large as the list:
    // the list is copied unsorted instead, in the order its index gives, and ordered by an index
    // of the scratch file that grows row by row. Equal sort orders keep the order read, as the
    // engine's sort keeps them. The copy is one statement of the engine's: a million values
    // passed one by one through the program would take longer than the run that reads them.
    auto copy = std::make_shared<ListCopy>();
    copy->file = std::make_unique<scratch::ScratchDatabase>(u"list"_s);
    db::Database &scratch = copy->file->db();
    scratch.execute(u"create table [Read] ([Sort Order] integer, [Value] text)"_s);
    scratch.execute(u"create index [In Order] on [Read] ([Sort Order])"_s);
    copy->file->copyFrom(values.filePath(),
                         u"insert into [Read] select [Sort Order], [Value] from [Source].[Value]"
                         " where [FK CAT Id] = ?"_s,
                         {QVariant(qlonglong(categoryId))});
    scratch.execute(u"create table [List] ([Row] integer primary key, [Value] text)"_s);
    scratch.execute(u"insert into [List] ([Value]) select [Value] from [Read] indexed by [In Order]"
                    " order by [Sort Order], [Read].rowid"_s);
    scratch.execute(u"drop table [Read]"_s);
    copy->file->commit();
    copy->count = long(scratch.scalar(u"select coalesce(max([Row]), 0) from [List]"_s).toLongLong());
    if (s_copies != nullptr) {
        s_copies->emplace(categoryId, copy);
    }
    return copy;
}

//! A category's values in their sort order, read once per table rule.
class CategoryValues : public SourceData
{
public:
    long count = 0;

    //! Reads the category's values in the order the run numbers them: a short list whole, a long
    //! one into the scratch file, row r at [Row] r.
    void read(long categoryId, bool random)
    {
        m_random = random;
        m_copy = keptCopy(categoryId);
        if (m_copy) {
            count = m_copy->count;
            return;
        }
        db::Database &values = modKestrova::valuesDb();
        // Each page of the list is read once, its count included: it needs no cache of them.
        const scratch::SmallCacheScope readOnce(values);
        const QString category = QString::number(categoryId);
        count = long(values.scalar(u"select count(*) from [Value] where [FK CAT Id] = "_s + category).toLongLong());
        modKestrova::gSQL2 =
            u"select [Value] from [Value] where [FK CAT Id] = "_s + category + u" order by [Sort Order] asc"_s;
        if (count <= ValuesHeld) {
            m_block.reserve(count);
            db::forEachRow(values, modKestrova::gSQL2,
                           [this](const QVector<QVariant> &row) { m_block.append(row.at(0).toString()); });
            count = long(m_block.size());
            m_first = 1;
            m_whole = true;
            return;
        }
        m_copy = copyOfList(values, categoryId);
        count = m_copy->count;
    }

    //! The value of row `row` (1 to count).
    QString at(long row)
    {
        if (!m_whole && (row < m_first || row >= m_first + long(m_block.size()))) {
            // In turn the next rows follow; drawn at random, one row is all that is needed.
            const long last = m_random ? row : std::min(count, row + ValuesPerBlock - 1);
            m_block.clear();
            const db::Recordset rs = m_copy->file->db().openRecordset(
                u"select [Value] from [List] where [Row] between ? and ? order by [Row]"_s,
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
    std::shared_ptr<ListCopy> m_copy;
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

ListCopiesScope::ListCopiesScope()
{
    if (s_copies == nullptr) {
        s_copies = new std::map<long, std::shared_ptr<ListCopy>>();
        m_outermost = true;
    }
}

ListCopiesScope::~ListCopiesScope()
{
    if (m_outermost) {
        delete s_copies;
        s_copies = nullptr;
    }
}

} // namespace kestrova::modCategoryValueSource
