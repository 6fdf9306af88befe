#pragma once

#include "ScenarioFixture.h"

#include <QString>
#include <QVariant>

namespace kestrova::test
{

//! The scenario fixture with one more table of Sales, 3 ALLTYPES, whose columns cover the data
//! types the column-rule panel tells apart: 1 C_CHAR (Character of 5), 2 C_INT (Integer of 5
//! digits), 3 C_DBL (Double 8,2), 4 C_BOOL, 5 C_DATE, 6 C_TIME, 7 C_TS (TimeStamp), 8 C_BLOB and
//! 9 C_FK (an optional Integer foreign key to CUSTOMER.CUST_ID). It has a default rule (scenario 0,
//! rule 3) and a rule of the insert scenario (rule 4, range 1-3), both with a column rule per
//! column whose every setting is stored the way the panel writes it.
class ColumnPanelFixture : public ScenarioFixture
{
public:
    static constexpr long Table = 3;
    static constexpr long ScenarioRule = 4;
    static constexpr long DefaultRule = 3;
    enum Column : long { Char = 1, Int, Dbl, Bool, Date, Time, TimeStamp, Blob, ForeignKey };

    ColumnPanelFixture()
    {
        using namespace Qt::StringLiterals;
        const struct {
            long id;
            const char *name;
            const char *type;
            int length;
            int precision;
            int scale;
        } columns[] = {{Char, "C_CHAR", "Character", 5, 0, 0},    {Int, "C_INT", "Integer", 0, 5, 0},
                       {Dbl, "C_DBL", "Double", 0, 8, 2},         {Bool, "C_BOOL", "Boolean", 0, 0, 0},
                       {Date, "C_DATE", "Date", 0, 0, 0},         {Time, "C_TIME", "Time", 0, 0, 0},
                       {TimeStamp, "C_TS", "TimeStamp", 0, 0, 0}, {Blob, "C_BLOB", "Blob", 20, 0, 0},
                       {ForeignKey, "C_FK", "Integer", 0, 5, 0}};
        execute(u"INSERT INTO [Table] ([Id], [Name], [Owner], [FK DBS Id], [Status]) VALUES (3, 'ALLTYPES', 'dbo', "
                "1, '')"_s);
        for (const auto &c : columns) {
            const bool foreignKey = c.id == ForeignKey;
            execute(u"INSERT INTO [Column] ([Id], [Name], [Kestrova Data Type], [Kestrova Character Maximum Length], "
                    "[Kestrova Numeric Precision], [Kestrova Numeric Scale], [Kestrova Size], [Flag Optional], "
                    "[Flag Identifier], [Sort Order], [FK TAB Id], [FK DBS Id], [Role], [FK COL TAB Id], [FK COL Id], "
                    "[Status]) VALUES (?, ?, ?, ?, ?, ?, 4, ?, ?, ?, 3, 1, ?, ?, ?, '')"_s,
                    {qlonglong(c.id), QString::fromLatin1(c.name), QString::fromLatin1(c.type), c.length, c.precision,
                     c.scale, foreignKey, c.id == Int, qlonglong(c.id), foreignKey ? u"Foreign Key"_s : u"Data"_s,
                     foreignKey ? QVariant(1) : QVariant(), foreignKey ? QVariant(1) : QVariant()});
        }
        for (long scenario : {SystemScenario, InsertScenario}) {
            const long rule = scenario == SystemScenario ? DefaultRule : ScenarioRule;
            execute(u"INSERT INTO [resolver Test Scenario Table] ([FK DBS Id], [FK TSO Id], [FK TAB Id]) "
                    "VALUES (1, ?, 3)"_s,
                    {qlonglong(scenario)});
            execute(u"INSERT INTO [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
                    "[Start Range], [End Range], [Flag Use Generated Data], [Quantity], [Retry Count Data Unique], "
                    "[Status]) VALUES (?, ?, ?, 3, 1, 1, 3, 1, 3, 1000, '')"_s,
                    {qlonglong(rule), qlonglong(rule), qlonglong(scenario)});
            for (const auto &c : columns) {
                const QString type = QString::fromLatin1(c.type);
                const bool dateTime = type == u"Date"_s || type == u"Time"_s || type == u"TimeStamp"_s;
                execute(u"INSERT INTO [TSO Insert Column Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], "
                        "[FK DBS Id], [FK TTR Id], [FK COL Id], [Status], [Code Generate Data Type], [Constant Value], "
                        "[Flag Exclude], [Flag Column Unique], [Flag Compound Column Unique], [Fill The Column], "
                        "[Concat Value with Id], [Generated Value Too Large], [Date Time Increment], "
                        "[Code Output Datetime Edit Pattern], [flag user defined foreign key], "
                        "[Code Output Textfile In Quotes], [Char Output Textfile In Quotes], [Start Range], "
                        "[End Range], [Range order]) VALUES (?, ?, ?, 3, 1, ?, ?, '', 'D', '', 0, 0, 0, 'N', 'N', "
                        "'B', ?, ?, 0, 'D', '', NULL, NULL, 'S')"_s,
                        {qlonglong(c.id), qlonglong(c.id), qlonglong(scenario), qlonglong(rule), qlonglong(c.id),
                         type == u"Date"_s ? QVariant(u"D"_s)
                         : dateTime        ? QVariant(u"N"_s)
                                           : QVariant(),
                         dateTime ? QVariant(u""_s) : QVariant()});
            }
        }
    }

    //! Sets one field of a column rule of the insert scenario's rule 4 (or of the default rule).
    void setRule(long column, const QString &field, const QVariant &value, bool defaultRule = false) const
    {
        using namespace Qt::StringLiterals;
        execute(u"UPDATE [TSO Insert Column Rule] SET ["_s + field +
                    u"] = ? WHERE [FK DBS Id] = 1 AND [FK TSO Id] = ? AND [FK TTR Id] = ? AND [Id] = ?"_s,
                {value, defaultRule ? 0 : 1, qlonglong(defaultRule ? DefaultRule : ScenarioRule), qlonglong(column)});
    }

    //! Every field of a column rule of rule 4, "name=value" joined by "|" (null shown as <null>).
    QString ruleRow(long column) const
    {
        using namespace Qt::StringLiterals;
        modKestrova::RepositoryScope repository;
        db::Recordset rs = repository.db().openRecordset(
            u"SELECT * FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [FK TTR Id] = 4 "
            "AND [Id] = ?"_s,
            {qlonglong(column)});
        QStringList fields;
        for (int i = 0; !rs.eof() && i < rs.fieldCount(); ++i) {
            const QVariant value = rs.value(i);
            fields << rs.field(i).name + u"="_s + (value.isNull() ? u"<null>"_s : value.toString());
        }
        return fields.join(u'|');
    }
};

} // namespace kestrova::test
