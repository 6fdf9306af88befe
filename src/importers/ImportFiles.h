#pragma once

#include "platform/Errors.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

//! The files that definitions are imported from: the model-extraction tools' output (table.txt,
//! column.txt, permval.txt) and the companion tools' export files. Pure functions over lines of
//! text; a line that does not hold what is read throws an Error with the runtime's number.
namespace kestrova::importFiles
{

//! The lines of an 8-bit text file (UTF-8 when it is valid UTF-8, else the Windows code page),
//! without their line ends; no value when the file cannot be opened.
std::optional<QStringList> readLines(const QString &path, QString *refusal = nullptr);

// ---- the model-extraction tools' output ----

//! The model DBMS names of the import dialog, in the list's order.
const QStringList &modelDBMSNames();
//! The tools' form of a model DBMS name (case-sensitive); "" for any other text.
QString extractorDBMSName(const QString &dialogText);
//! The tag that opens the tools' data lines: the tool form, trimmed, in square brackets.
QString dbmsTag(const QString &toolForm);

//! What a column row gets from a type code.
struct ColumnType {
    QString dataType;
    long size = 0;
    long characterLength = 0;
    int precision = 0;
    int scale = 0;
    bool operator==(const ColumnType &) const = default;
};

//! The data type of a model column's type code; length and decimals are read only for the
//! codes that use them.
ColumnType modelColumnType(const QString &code, const QString &length, const QString &decimals);

struct ModelTable {
    QString name;
    QString entity;
};

struct ModelColumn {
    QString table;
    long id = 0; //!< numbered per table across the whole file
    QString name;
    QString attribute;
    ColumnType type;
    bool identifier = false;
    bool optional = true;
    QString refEntity; //!< "" when the column is no foreign key
    QString refAttribute;
};

struct ModelTables {
    QString modelName;
    QVector<ModelTable> tables;
};

//! table.txt: line 3 the model name, data lines of the tag from line 5. Entity names must be
//! unique (a foreign key names its table by entity).
ModelTables parseModelTables(const QStringList &lines, const QString &tag);
//! column.txt: data lines of the tag from line 5, numbered per table.
QVector<ModelColumn> parseModelColumns(const QStringList &lines, const QString &tag);

//! A foreign key resolved against the parsed model: the referring column and what it refers to,
//! as indexes into the tables and Ids within them.
struct ModelForeignKey {
    int table = 0; //!< index into the tables of the column
    long column = 0;
    int refTable = 0;
    long refColumn = 0;
};

//! Resolves every column's foreign key from the file's own tables and columns (the referenced
//! attribute as the file gives it, so a key to a key column resolves too); throws for a table,
//! entity or attribute the files do not hold.
QVector<ModelForeignKey> resolveForeignKeys(const ModelTables &tables, const QVector<ModelColumn> &columns);
//! The index of a table of that exact name, -1 when none.
int tableIndex(const ModelTables &tables, const QString &name);

struct PermittedValues {
    QString table;
    QString column;
    QStringList values; //!< the fields 3, 5, 7, ... that have a partner field
};

//! permval.txt: data lines of the tag from line 5.
QVector<PermittedValues> parsePermittedValues(const QStringList &lines, const QString &tag);

// ---- the companion tools' export files ----

enum class CompanionKind { Probewick, Tallyvane };

//! The words of a line cut at every single blank (two blanks give an empty word between them).
QStringList words(const QString &line);
//! The line less its first `skip` and its last 2 characters; no value when it is too short.
std::optional<QString> innerText(const QString &line, int skip);
//! The report style of a Tallyvane style code: "G" "GUI Report", "R" "Delimited File Reader", else "".
QString tallyvaneStyle(const QString &code);
//! A proposed definition name that can be one folder name; "" when it cannot.
QString proposedName(const QString &word, int maxLength);

//! What the import dialogs show of an export file's header. A word that a line does not hold
//! stays empty; `complete` is false when the file ends inside the lines the dialog reads.
struct CompanionHeader {
    QString toolName;   //!< CAB name (Probewick) or EAB name (Tallyvane)
    QString programId;  //!< Probewick
    QString reportName; //!< Tallyvane: line 3 less its frame
    QString styleCode;  //!< Tallyvane
    QString databasePath;
    QString name;
    QString description;
    bool complete = false;
};
CompanionHeader readCompanionHeader(CompanionKind kind, const QStringList &lines);

struct CompanionColumn {
    QString name;
    ColumnType type;
    bool identifier = false;
    bool optional = true;
};

struct CompanionTable {
    QString name;
    QVector<CompanionColumn> columns;
};

struct CompanionFile {
    QString modelText; //!< "Probewick CAB: " or "Tallyvane EAB: " and the name
    QString databasePath;
    QString tableName; //!< Tallyvane: the one table
    QString styleCode; //!< Tallyvane
    QVector<CompanionTable> tables;
};

//! A whole export file; throws for a file that ends inside its header, a line without the words
//! read, a number word that is not a number, or a Tallyvane file that names no table.
CompanionFile parseCompanionFile(CompanionKind kind, const QStringList &lines);
//! The type of a companion column's type code (the same map for both tools).
ColumnType companionColumnType(const QString &code, const QString &length, const QString &digits,
                               const QString &decimals);

} // namespace kestrova::importFiles
