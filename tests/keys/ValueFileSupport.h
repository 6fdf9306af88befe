#pragma once

#include "LiveRunSupport.h"
#include "ValueSourceFixture.h"
#include "shell/modKestrova.h"
#include "valuesources/modValueSourceEditor.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

//! A key read from a file while the run runs, which the run watches rather than counts.
namespace kestrova::test
{

//! A delimited text file as the value-source editor stores it for a column rule: its first field,
//! read in order from its first line, stopping at its end.
inline void readKeyFromFile(long tcr, long ttr, long col, long tab, const QString &path)
{
    using namespace Qt::StringLiterals;
    modValueSourceEditor::Settings s;
    s.type = u"D"_s;
    s.nameAndPath = path;
    s.startRow = u"1"_s;
    s.endRow = u"999999999"_s;
    s.delimitedFieldNumber = u"1"_s;
    s.delimiter = u","_s;
    s.readInterval = u"1"_s;
    s.readOrder = u"S"_s;
    s.holdFrequency = u"1"_s;
    s.inputInQuotes = u"N"_s;
    s.endOfValues = u"S"_s;
    QVERIFY(!modValueSourceEditor::fValidate(s));
    modKestrova::OpenRepository();
    modValueSourceEditor::SaveValueSource(*modKestrova::gRepository, {tcr, ttr, col, tab, 1, 1}, s);
}

//! The same for the column rule of table rule `ttr` and column `col`.
inline void readKeyFromFile(long ttr, long col, long tab, const QString &path)
{
    using namespace Qt::StringLiterals;
    modKestrova::OpenRepository();
    const long tcr = long(modKestrova::gRepository
                              ->scalar(u"select [Id] from [TSO Insert Column Rule] where [FK TTR Id] = ? and "
                                       "[FK COL Id] = ?"_s,
                                       {qlonglong(ttr), qlonglong(col)})
                              .toLongLong());
    readKeyFromFile(tcr, ttr, col, tab, path);
}

//! The run scenario's column rule of `column` in table t: of the rule given, or of the first.
inline void setColumnRule(const QString &column, const QString &field, const QVariant &value, long rule = 0)
{
    using namespace Qt::StringLiterals;
    const db::Recordset found = columnRuleOf(column, u"t"_s);
    QVERIFY(!found.eof());
    GenerationFixture::execute(u"update [TSO Insert Column Rule] set [%1] = ? where [FK TTR Id] = ? and "
                               "[FK TAB Id] = ? and [FK COL Id] = ?"_s.arg(field),
                               {value, rule != 0 ? qlonglong(rule) : found.value(1), found.value(2), found.value(3)});
}

//! A copy of table rule `rule`, with its column rules, `offset` after it: its Id.
inline long copyOfRule(long rule, long offset)
{
    using namespace Qt::StringLiterals;
    const qlonglong copy = rule + offset;
    for (const QString &table : {u"TSO Insert Table Rule"_s, u"TSO Insert Column Rule"_s}) {
        const bool tableRule = table == u"TSO Insert Table Rule"_s;
        const QString key = tableRule ? u"Id"_s : u"FK TTR Id"_s;
        GenerationFixture::execute(u"create temp table [copied] as select * from [%1] where [%2] = ?"_s.arg(table, key),
                                   {qlonglong(rule)});
        GenerationFixture::execute(u"update [copied] set [%1] = ?"_s.arg(key), {copy});
        GenerationFixture::execute(tableRule ? u"update [copied] set [Sort Order] = [Sort Order] + ?"_s
                                             : u"update [copied] set [Id] = [Id] + ?"_s,
                                   {qlonglong(offset)});
        GenerationFixture::execute(u"insert into [%1] select * from [copied]"_s.arg(table));
        GenerationFixture::execute(u"drop table [copied]"_s);
    }
    return long(copy);
}

//! A second rule of a table, a copy of its rule `rule` written after it: its Id.
inline long secondRule(long rule)
{
    return copyOfRule(rule, 1000);
}

//! A second rule of table t, a copy of the first rule (the one that writes `column`) written after
//! it: its Id.
inline long secondRule(const QString &column)
{
    using namespace Qt::StringLiterals;
    return secondRule(long(columnRuleOf(column, u"t"_s).value(1).toLongLong()));
}

//! The run scenario's column rule of a column of one table: its Id, table rule, table and column.
struct RuleOfColumn {
    long id = 0;
    long rule = 0;
    long table = 0;
    long column = 0;
};

inline RuleOfColumn ruleOfColumn(const QString &column, const QString &table)
{
    const db::Recordset found = columnRuleOf(column, table);
    return {long(found.value(0).toLongLong()), long(found.value(1).toLongLong()), long(found.value(2).toLongLong()),
            long(found.value(3).toLongLong())};
}

//! A value list as the value-source editor stores it for a column rule of table rule `ttr`: the
//! values in turn, as list `category`, stopping at its end.
inline void readKeyFromList(const RuleOfColumn &rule, long ttr, long category, const QStringList &values)
{
    using namespace Qt::StringLiterals;
    ValueSourceFixture::addCategory(category, values);
    modValueSourceEditor::Settings s;
    s.type = u"V"_s;
    s.categoryId = category;
    s.startRow = u"1"_s;
    s.endRow = u"999999999"_s;
    s.readInterval = u"1"_s;
    s.readOrder = u"S"_s;
    s.holdFrequency = u"1"_s;
    s.inputInQuotes = u"D"_s;
    s.endOfValues = u"S"_s;
    QVERIFY(!modValueSourceEditor::fValidate(s));
    modKestrova::OpenRepository();
    modValueSourceEditor::SaveValueSource(*modKestrova::gRepository, {rule.id, ttr, rule.column, rule.table, 1, 1}, s);
}

inline QString fileOf(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
    return path;
}

inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! Two rules of table t (a, b, v with a unique (a, b)), each of 5 rows writing b 1-5: the first
//! leaves a to its default, the second writes `constant` in a (empty: the range 1-5), or, where it
//! reads "file:" and values apart by commas, the values of a file in `folder`, read while the run
//! runs. The second rule's Id.
inline long defaultBesideWritten(const QString &folder, const QString &constant)
{
    using namespace Qt::StringLiterals;
    createRunScenario();
    setRunQuantity(5);
    setColumnRule(u"a"_s, u"Flag Exclude"_s, 1);
    setColumnRule(u"b"_s, u"Start Range"_s, 1);
    setColumnRule(u"b"_s, u"End Range"_s, 5);
    const long second = secondRule(u"b"_s);
    setColumnRule(u"a"_s, u"Flag Exclude"_s, 0, second);
    if (constant.isEmpty()) {
        setColumnRule(u"a"_s, u"Start Range"_s, 1, second);
        setColumnRule(u"a"_s, u"End Range"_s, 5, second);
    } else if (constant.startsWith(u"file:"_s)) {
        const db::Recordset a = columnRuleOf(u"a"_s, u"t"_s);
        readKeyFromFile(second, long(a.value(3).toLongLong()), long(a.value(2).toLongLong()),
                        fileOf(folder, u"a.txt"_s, constant.mid(5).split(u',').join(u'\n').toUtf8() + '\n'));
    } else {
        setColumnRule(u"a"_s, u"Constant Value"_s, constant, second);
        setColumnRule(u"a"_s, u"Concat Value with Id"_s, u"N"_s, second);
    }
    return second;
}

} // namespace kestrova::test
