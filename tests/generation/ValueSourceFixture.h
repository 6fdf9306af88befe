#pragma once

#include "GenerationFixture.h"

#include "generation/modGenerateData.h"
#include "generation/modValueSources.h"
#include "shell/modKestrova.h"

#include <QFile>
#include <QMap>
#include <QStringList>

namespace kestrova::test
{

//! A definition with one table "ITEM" whose columns read from value sources, the values database
//! open, and a reader that calls the value-source dispatcher row after row the way a run does.
class ValueSourceFixture : public GenerationFixture
{
public:
    ValueSourceFixture()
    {
        if (!isValid()) {
            return;
        }
        modKestrova::OpenValuesDatabase();
        m_table = addTable(QStringLiteral("ITEM"));
    }

    ~ValueSourceFixture() { modValueSources::endValueSourceRun(*m_run); }

    long table() const { return m_table; }
    //! The run state that the reads work on; each fixture starts with a new one.
    modGenerateData::RunState &run() { return *m_run; }

    //! A category of the values database with these values in this sort order.
    static void addCategory(long id, const QStringList &values)
    {
        modKestrova::OpenValuesDatabase();
        db::Database &valuesDb = *modKestrova::gValuesDB;
        valuesDb.execute(
            QStringLiteral("insert into [Category] ([Id], [Name], [Data Type], [Type]) values (?, ?, 'C', 'T')"),
            {qlonglong(id), QStringLiteral("Category %1").arg(id)});
        for (qsizetype i = 0; i < values.size(); ++i) {
            valuesDb.execute(
                QStringLiteral("insert into [Value] ([Id], [Value], [Sort Order], [FK CAT Id]) values (?, ?, ?, ?)"),
                {qlonglong(i + 1), values.at(i), qlonglong(i + 1), qlonglong(id)});
        }
    }

    //! A conversion code with its code/value pairs, in this order.
    static void addConversionCode(long id, const QList<QPair<QString, QString>> &pairs)
    {
        modKestrova::OpenValuesDatabase();
        db::Database &values = *modKestrova::gValuesDB;
        values.execute(QStringLiteral("insert into [Conversion Code] ([Id], [Name]) values (?, ?)"),
                       {qlonglong(id), QStringLiteral("Conversion %1").arg(id)});
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            values.execute(QStringLiteral("insert into [Conversion Code Value] ([Id], [Code], [Value], [FK CNV Id]) "
                                          "values (?, ?, ?, ?)"),
                           {qlonglong(i + 1), pairs.at(i).first, pairs.at(i).second, qlonglong(id)});
        }
    }

    //! The [Value Source] row of a column rule, as the value-source editor stores it: sequential,
    //! interval 1, hold 1, stop at the end, rows 1 to 999999999, quoting from the options; the
    //! fields given replace those defaults. The column rule is switched to code "V".
    static void addValueSource(long ruleId, long tableId, long columnId, const QString &type,
                               const QVariantMap &fields = {})
    {
        QVariantMap row{{QStringLiteral("Type"), type},
                        {QStringLiteral("Start from Row"), 1},
                        {QStringLiteral("End at Row"), 999999999},
                        {QStringLiteral("Read File Order"), QStringLiteral("S")},
                        {QStringLiteral("File Read Interval"), 1},
                        {QStringLiteral("File Read Hold Frequency"), 1},
                        {QStringLiteral("If End of File"), QStringLiteral("S")},
                        {QStringLiteral("Code Input Value In Quotes"), QStringLiteral("D")},
                        {QStringLiteral("FK TCR Id"), qlonglong(columnId)},
                        {QStringLiteral("FK TTR Id"), qlonglong(ruleId)},
                        {QStringLiteral("FK COL Id"), qlonglong(columnId)},
                        {QStringLiteral("FK TAB Id"), qlonglong(tableId)},
                        {QStringLiteral("FK DBS Id"), 1},
                        {QStringLiteral("FK TSO Id"), 1}};
        for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
            row.insert(field.key(), field.value());
        }
        QStringList names;
        QStringList marks;
        QVariantList params;
        for (auto field = row.cbegin(); field != row.cend(); ++field) {
            names << QLatin1Char('[') + field.key() + QLatin1Char(']');
            marks << QStringLiteral("?");
            params << field.value();
        }
        execute(QStringLiteral("insert into [Value Source] (%1) values (%2)")
                    .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                params);
        setColumnRule(ruleId, columnId, QStringLiteral("Code Generate Data Type"), QStringLiteral("V"));
    }

    //! A run-time field of a [Value Source] row as the repository holds it.
    static QVariant runtimeField(long ruleId, long columnId, const QString &field)
    {
        modKestrova::OpenRepository();
        return modKestrova::gRepository->scalar(
            QStringLiteral("select [%1] from [Value Source] where [FK TTR Id] = ? and [FK TCR Id] = ?").arg(field),
            {qlonglong(ruleId), qlonglong(columnId)});
    }

    //! Writes a text file in the fixture's folder (bytes as given) and gives back its path.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = folder() + QLatin1Char('/') + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(bytes);
        }
        return path;
    }

    //! Stands the run state on a column rule of a table rule, as the run does before it asks for
    //! the rule's first row.
    void startRule(long ruleId, long columnId, const QString &columnName, const QString &dataType)
    {
        using namespace modGenerateData;
        modKestrova::OpenRepository();
        db::Database &repository = *modKestrova::gRepository;
        const db::Recordset ttr = repository.openRecordset(
            QStringLiteral("select * from [TSO Insert Table Rule] where [Id] = ?"), {qlonglong(ruleId)});
        m_run->tableRuleId = ruleId;
        m_run->tableId = long(ttr.number(QStringLiteral("FK TAB Id")));
        modKestrova::gRS2 = repository.openRecordset(QStringLiteral("select * from [Table] where [Id] = ?"),
                                                     {ttr.value(QStringLiteral("FK TAB Id"))});
        const db::Recordset options = repository.openRecordset(QStringLiteral("select * from [Options]"));
        m_run->options.inputFileDelimiter = options.text(QStringLiteral("Input File Delimiter"));
        m_rule = ColumnRule{};
        m_rule.id = columnId;
        m_rule.colId = columnId;
        m_rule.codeGenerateDataType = QStringLiteral("V");
        m_rule.name = columnName;
        m_rule.dataTypeName = dataType;
        m_rule.dataType = dataTypeOf(dataType);
        m_run->columnRule = &m_rule;
        m_run->stagingRowId = 0;
        modKestrova::gEndOfValues.clear();
    }

    //! The next row's value, "<EOF>" when the values ended, "<false>" when the dispatcher failed.
    QString next()
    {
        ++m_run->stagingRowId;
        QString value;
        if (modValueSources::fGetValueSourceValue(*m_run, value)) {
            return value;
        }
        return modKestrova::gEndOfValues == QLatin1String("EOF") ? QStringLiteral("<EOF>") : QStringLiteral("<false>");
    }

    //! The values of up to count rows; reading stops after the first that fails.
    QStringList read(int count)
    {
        QStringList values;
        for (int i = 0; i < count; ++i) {
            values << next();
            if (values.last().startsWith(QLatin1Char('<'))) {
                break;
            }
        }
        return values;
    }

private:
    long m_table = 0;
    modGenerateData::ColumnRule m_rule;
    std::unique_ptr<modGenerateData::RunState> m_run = std::make_unique<modGenerateData::RunState>();
};

} // namespace kestrova::test
