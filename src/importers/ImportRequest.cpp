#include "importers/ImportRequest.h"

#include "definitions/DefinitionCreation.h"
#include "importers/modCOOLGenImport.h"
#include "importers/modCompanionImport.h"
#include "shell/modKestrova.h"

#include <QFile>

namespace kestrova::importers
{

using namespace Qt::StringLiterals;

namespace
{

const ImportRequest *s_current = nullptr;

} // namespace

const ImportRequest *currentImport()
{
    return s_current;
}

ImportScope::ImportScope(const ImportRequest &request) : m_previous(s_current)
{
    s_current = &request;
}

ImportScope::~ImportScope()
{
    s_current = m_previous;
}

bool createDefinition(const ImportRequest &request)
{
    request.madeCategories.clear();
    request.madeFiles.clear();
    modKestrova::gDBSCreateKind = request.kind;
    ImportScope scope(request);
    if (modDatabaseMaintenance::fCreateDatabaseDefinition()) {
        return true;
    }
    removePermittedValues(request);
    for (const QString &file : std::as_const(request.madeFiles)) {
        QFile::remove(file);
    }
    return false;
}

bool isImportKind(const QString &kind)
{
    return kind == u"COOLGen"_s || kind == u"Probewick"_s || kind == u"Tallyvane"_s;
}

QString sourceLetter(const QString &kind)
{
    if (kind == u"COOLGen"_s) {
        return u"C"_s;
    }
    return kind == u"Probewick"_s ? u"T"_s : u"R"_s;
}

void showStatus(const QString &text)
{
    if (s_current != nullptr && s_current->showStatus) {
        s_current->showStatus(text);
    }
}

bool runImporter()
{
    if (s_current == nullptr) {
        return false;
    }
    if (s_current->kind == u"COOLGen"_s) {
        return modDatabaseMaintenance::fImportCOOLGenModel(*s_current);
    }
    if (s_current->kind == u"Probewick"_s) {
        return modDatabaseMaintenance::fImportProbewickFile(*s_current);
    }
    if (s_current->kind == u"Tallyvane"_s) {
        return modDatabaseMaintenance::fImportTallyvaneFile(*s_current);
    }
    return false;
}

void afterDefaultScenario()
{
    if (s_current != nullptr && s_current->kind == u"COOLGen"_s && s_current->permittedValues) {
        modDatabaseMaintenance::fImportCOOLGenPermittedValues(*s_current);
    }
}

} // namespace kestrova::importers
