#include "shell/modCommonHelpers.h"

#include "options/OptionsRecord.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/RegularFile.h"
#include "platform/UiService.h"
#include "shell/modKestrova.h"
#include "shell/modSequentialFileServices.h"

#include <QFileInfo>

#include <algorithm>

namespace kestrova::modCommonHelpers
{

namespace
{

QString part(const QString &label, const QString &value)
{
    return value.isEmpty() ? QString() : label + value + u'\'';
}

QString nameFromValuesTable(const QString &sql, long id)
{
    modKestrova::ValuesScope values;
    const db::Recordset rs = values.db().openRecordset(sql, {QVariant(static_cast<qlonglong>(id))});
    return rs.eof() ? QString() : rs.text(QStringLiteral("Name"));
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString fValueSourceDescription(const QString &kind, const QString &path, const QString &table, const QString &column,
                                long categoryId, const QString &dsn, const QString &database, const QString &dbms)
{
    if (kind == u"V") {
        return QStringLiteral("Category: ") + fGetCategoryName(categoryId);
    }
    if (kind == u"D" || kind == u"P") {
        return QStringLiteral("File: ") + modSequentialFileServices::fFileNameFromPath(path);
    }
    if (kind == u"X") {
        return QStringLiteral("Spreadsheet: ") + modSequentialFileServices::fFileNameFromPath(path);
    }
    if (kind == u"O") {
        return fDatabaseSourceDescription(dsn, database, path, table, column, dbms);
    }
    return {};
}

QString fDatabaseSourceDescription(const QString &dsn, const QString &database, const QString &mdbFile,
                                   const QString &table, const QString &column, const QString &dbms)
{
    return part(QStringLiteral(" DBMS: '"), dbms) + part(QStringLiteral(" DSN: '"), dsn) +
           part(QStringLiteral(" Database: '"), database) +
           part(QStringLiteral(" MDB: '"), modSequentialFileServices::fFileNameFromPath(mdbFile)) +
           part(QStringLiteral(" Table: '"), table) + part(QStringLiteral(" Column: '"), column);
}

QString fStripOuterCharacters(const QString &text)
{
    return text.size() >= 2 ? text.mid(1, text.size() - 2) : text;
}

QString fSwapParenthesisPart(const QString &text)
{
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')');
    if (open < 0 || close < 0 || close < open) {
        return text;
    }
    const QString inner = text.mid(open, close - open + 1);
    // The blank between name and inner part is dropped only when it is there, so a label
    // without one loses no character.
    if (open > 0) {
        QString name = text.left(open);
        if (name.endsWith(u' ')) {
            name.chop(1);
        }
        return inner + u' ' + name;
    }
    QString name = text.mid(close + 1);
    if (name.startsWith(u' ')) {
        name.remove(0, 1);
    }
    return name + u' ' + inner;
}

QString fNoApplicationMessage(const QString &path)
{
    return QStringLiteral("No application could open the file '") + path + QStringLiteral("'.");
}

bool OpenDocument(const QString &path)
{
    DocumentOpener &opener = DocumentOpener::instance();
    opener.target = path;
    if (opener.open()) {
        return true;
    }
    ui().exclaim(fNoApplicationMessage(path));
    return false;
}

bool OpenFileWithEditor(const QString &path, bool force)
{
    const optionsRecord::StoredOptions options = optionsRecord::ReadStoredOptions();
    if (!options.openSqlFileWithEditor && !force) {
        return true;
    }
    // An empty name would have the opener say that it cannot open the file ''.
    if (path.trimmed().isEmpty()) {
        ui().exclaim(QStringLiteral("No file is named. Enter the name and path of the file first."));
        return false;
    }
    // An editor given a missing file, a folder or a named pipe would only say that it cannot
    // open it, and the message would blame the editor.
    if (const QString refusal = notAFileText(path); !refusal.isEmpty()) {
        ui().exclaim(QStringLiteral("Cannot open the file: ") + path + QStringLiteral("\r\r") + refusal);
        return false;
    }
    if (!QFileInfo::exists(path)) {
        ui().exclaim(QStringLiteral("Cannot open the file: ") + path + QStringLiteral("\r\rThe file does not exist."));
        return false;
    }
    const QString editor = options.editorExe.trimmed();
    const QString where = QStringLiteral(" editor on the Editor tab of Tools > Options.");
    if (editor.isEmpty() || editor.compare(u"Notepad", Qt::CaseInsensitive) == 0) {
        DocumentOpener &opener = DocumentOpener::instance();
        opener.target = path;
        if (!opener.openAsText()) {
            ui().exclaim(fNoApplicationMessage(path) + QStringLiteral("\r\rThe desktop has no text editor. Choose an") +
                         where);
            return false;
        }
        return true;
    }
    if (!ProcessRunner::instance().start(editor, {path})) {
        ui().exclaim(fNoApplicationMessage(path) + QStringLiteral("\r\rThe editor '") + editor +
                     QStringLiteral("' could not be started. Choose another") + where);
        return false;
    }
    return true;
}

QString fGetCategoryName(long categoryId)
{
    return nameFromValuesTable(QStringLiteral("select * from [Category] where [Id] = ?"), categoryId);
}

QString fGetConversionCodeName(long conversionCodeId)
{
    return nameFromValuesTable(QStringLiteral("select * from [Conversion Code] where [Id] = ?"), conversionCodeId);
}

QString fGetConversionCodeValue(long conversionCodeId, const QString &code)
{
    if (!modKestrova::gValuesDB) {
        throw Error(ErrorNumber::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
    }
    db::Database &values = modKestrova::valuesDb();
    const QVariant id(static_cast<qlonglong>(conversionCodeId));
    db::Recordset rs = values.openRecordset(
        QStringLiteral("select * from [Conversion Code Value] where [FK CNV Id] = ? and [Code] = ? collate nocase"),
        {id, code});
    if (!rs.eof()) {
        return rs.text(QStringLiteral("Value"));
    }
    // The engine folds the case of ASCII letters only; other letters are compared here.
    if (!isAscii(code)) {
        rs = values.openRecordset(QStringLiteral("select * from [Conversion Code Value] where [FK CNV Id] = ?"), {id});
        for (; !rs.eof(); rs.moveNext()) {
            if (rs.text(QStringLiteral("Code")).compare(code, Qt::CaseInsensitive) == 0) {
                return rs.text(QStringLiteral("Value"));
            }
        }
    }
    return code;
}

} // namespace kestrova::modCommonHelpers
