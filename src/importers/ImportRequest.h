#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

//! What an import dialog hands to the creation driver and its importer: the values of its
//! controls, and how the run reports back to the dialog and the main window.
namespace kestrova::importers
{

struct ImportRequest {
    QString kind; //!< the creation kind: "COOLGen", "Probewick" or "Tallyvane"
    QString name;
    QString description;
    // The model import.
    QString datFile; //!< the model file, or its folder
    QString dbms;    //!< the model DBMS name as the dialog lists it
    bool permittedValues = false;
    // The companion-file imports.
    QString exportFile;
    //! The first status panel of the dialog (the model import only).
    std::function<void(const QString &)> showStatus;
    //! The main window's model label.
    std::function<void(const QString &)> showModelName;
    //! The value lists that the permitted-values import has stored, so that a creation that fails
    //! after it can take them away again.
    mutable QList<long> madeCategories;
    //! Likewise the extraction's output files that were not there before it.
    mutable QStringList madeFiles;
};

//! The request of the import dialog whose OK is creating a definition; nullptr at other times.
const ImportRequest *currentImport();

//! Makes a request the current one for the lifetime of the scope.
class ImportScope
{
public:
    explicit ImportScope(const ImportRequest &request);
    ~ImportScope();
    ImportScope(const ImportScope &) = delete;
    ImportScope &operator=(const ImportScope &) = delete;

private:
    const ImportRequest *m_previous;
};

//! True for the creation kinds that an importer fills.
bool isImportKind(const QString &kind);
//! The definition's source letter of an import kind: "C", "T" or "R".
QString sourceLetter(const QString &kind);
//! Shows a progress text in the dialog of the current import, when it has a status panel.
void showStatus(const QString &text);

} // namespace kestrova::importers
