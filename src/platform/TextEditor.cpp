/*
 * Finds the command line of a desktop application that opens one file, from desktop entry files in
 * the standard applications folders. mainGroup reads an entry's [Desktop Entry] keys, and
 * entryCommand turns its Exec key into a program and arguments with the path inserted.
 * applicationCommand tries the xdg-mime default for a type first, then every entry name in the
 * folders. command uses plain text, and documentCommand uses the file's type by extension and then
 * its aliases.
 */
#include "platform/TextEditor.h"

#include "platform/RegularFile.h"
#include "platform/TextLines.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace kestrova::TextEditor
{

namespace
{

const QString PlainText = QStringLiteral("text/plain");

//! The keys of the entry's main group.
QHash<QString, QString> mainGroup(const QString &entryText)
{
    QHash<QString, QString> keys;
    bool inMain = false;
    // A group header switches which keys are kept, so only keys of the [Desktop Entry] group
    // count. A repeated key keeps its last value, and a line with no '=' or a leading '=' is
    // skipped.
    for (const QString &raw : splitTextLines(entryText)) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inMain = line == u"[Desktop Entry]";
        } else if (inMain && !line.startsWith(u'#')) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0) {
                keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
            }
        }
    }
    return keys;
}

bool isTrue(const QString &value)
{
    // Only "true" in any case, or "1", is true; an empty or missing value is false.
    return value.compare(u"true", Qt::CaseInsensitive) == 0 || value == u"1";
}

QString defaultEntryName(const QString &mimeType)
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) {
        return {};
    }
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // A query that runs past three seconds or crashes gives no default, and the search falls back
    // to scanning the entries.
    if (!process.waitForFinished(3000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

QStringList entryCommand(const QString &entryText, const QString &path)
{
    const QHash<QString, QString> keys = mainGroup(entryText);
    if (isTrue(keys.value(QStringLiteral("Terminal"))) || isTrue(keys.value(QStringLiteral("Hidden")))) {
        return {};
    }
    const QStringList words = QProcess::splitCommand(keys.value(QStringLiteral("Exec")));
    QStringList command;
    bool fileGiven = false;
    for (const QString &word : words) {
        // Only the first file code takes the path: "editor %F %U" gives [editor, path].
        if (word == u"%f" || word == u"%F" || word == u"%u" || word == u"%U") {
            if (!fileGiven) {
                command << path;
                fileGiven = true;
            }
        } else if (word.size() == 2 && word.startsWith(u'%') && word != u"%%") {
            // Icons, names and entry locations mean nothing for opening a file.
            continue;
        } else {
            // An escaped percent stays literal: "a%%b" becomes "a%b".
            command << QString(word).replace(QStringLiteral("%%"), QStringLiteral("%"));
        }
    }
    if (command.isEmpty()) {
        return {};
    }
    // An Exec line with no file code still gets the path as its last argument.
    if (!fileGiven) {
        command << path;
    }
    return command;
}

QStringList applicationCommand(const QString &path, const QString &mimeType)
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    QStringList entries;
    const QString preferred = defaultEntryName(mimeType);
    if (!preferred.isEmpty()) {
        entries << preferred;
    }
    for (const QString &folder : folders) {
        // Names go in folder order and then by name, each name once at its first place, after the
        // default.
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            if (!entries.contains(name)) {
                entries << name;
            }
        }
    }
    for (const QString &name : std::as_const(entries)) {
        // The first folder where a name opens as a regular file decides for that name; the break
        // means a same-named entry in a later folder is never read.
        for (const QString &folder : folders) {
            QFile file(QDir(folder).filePath(name));
            if (!openRegularFile(file)) {
                continue;
            }
            const QString text = QString::fromUtf8(file.readAll());
            const QStringList types = mainGroup(text).value(QStringLiteral("MimeType")).split(u';');
            // The default entry is taken even when its MimeType list lacks the type.
            if (name != preferred && !types.contains(mimeType)) {
                break;
            }
            QStringList found = entryCommand(text, path);
            // An entry whose program cannot be found as an executable is passed over.
            if (!found.isEmpty() && !QStandardPaths::findExecutable(found.first()).isEmpty()) {
                return found;
            }
            break;
        }
    }
    return {};
}

QStringList command(const QString &path)
{
    return applicationCommand(path, PlainText);
}

QStringList documentCommand(const QString &path)
{
    // The type comes from the file name alone, not its content.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // A file of no known type is no document of any application.
    if (!type.isValid() || type.isDefault()) {
        return {};
    }
    for (const QString &name : QStringList{type.name()} + type.aliases()) {
        if (QStringList found = applicationCommand(path, name); !found.isEmpty()) {
            return found;
        }
    }
    return {};
}

} // namespace kestrova::TextEditor
