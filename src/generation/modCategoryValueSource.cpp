#include "generation/modCategoryValueSource.h"

#include "generation/ScratchDatabase.h"
#include "generation/ValueSourceReading.h"
#include "platform/Errors.h"
#include "platform/RowStream.h"
#include "shell/modKestrova.h"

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
        m_file = std::make_unique<scratch::ScratchDatabase>(u"list"_s);
        m_file->db().execute(u"create table [List] ([Row] integer primary key, [Value] text)"_s);
        m_insert = m_file->db().prepare(u"insert into [List] values (?, ?)"_s);
        long row = 0;
        db::forEachRow(values, modKestrova::gSQL2, [this, &row](const QVector<QVariant> &value) {
            m_insert->execute({QVariant(qlonglong(++row)), value.at(0)});
            m_file->written();
        });
        m_insert.reset();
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
