#include "generation/modCategoryValueSource.h"

#include "generation/ValueSourceReading.h"
#include "platform/Errors.h"
#include "shell/modKestrova.h"

#include <QStringList>

#include <memory>

namespace kestrova::modCategoryValueSource
{

using namespace Qt::StringLiterals;
using namespace modValueSources;

namespace
{

//! A category's values in their sort order, read once per table rule.
class CategoryValues : public SourceData
{
public:
    QStringList values;
};

CategoryValues *loadValues(const ValueSourceSettings &settings)
{
    if (!modKestrova::gValuesDB || !modKestrova::gValuesDB->isOpen()) {
        throw Error(ErrorNumber::ObjectNotSet, u"Object variable or With block variable not set"_s);
    }
    modKestrova::gSQL2 = u"select [Value] from [Value] where [FK CAT Id] = ? order by [Sort Order] asc"_s;
    db::Recordset rs = modKestrova::valuesDb().openRecordset(
        modKestrova::gSQL2, {settings.categoryIdNull ? QVariant() : QVariant(qlonglong(settings.categoryId))});
    auto list = std::make_unique<CategoryValues>();
    list->values.reserve(rs.recordCount());
    for (; !rs.eof(); rs.moveNext()) {
        list->values.append(rs.value(0).toString());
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
    const long count = long(list->values.size());
    if (count == 0) {
        return false;
    }
    const long endRow = settings.endAtRow > count ? count : settings.endAtRow;
    const long row = chooseSourceRow(settings.startFromRow, endRow, count);
    if (row < 1) {
        return false;
    }
    value = list->values.at(row - 1);
    holdValueRead(value);
    return true;
}

} // namespace kestrova::modCategoryValueSource
