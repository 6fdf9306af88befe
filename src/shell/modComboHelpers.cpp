#include "shell/modComboHelpers.h"

#include <QComboBox>

#include <array>

namespace kestrova::modComboHelpers
{

namespace
{

struct TargetDbms {
    const char16_t *name;
    bool deleteSql;
    bool createLoadFile;
};

// The target DBMS vocabulary of the options and the generation run, in the order shown.
constexpr std::array<TargetDbms, 8> TargetDbmsNames{{
    {u"DB2 Universal Database", true, true},
    {u"Jet", true, true},
    {u"NonStop SQL", true, false},
    {u"NonStop SQL (with define)", true, false},
    {u"MS/SQL Server", true, true},
    {u"Oracle", true, true},
    {u"Sybase", true, false},
    {u"Text File - Delimited", false, false},
}};

} // namespace

void FillDBMSCombo(QComboBox &combo, const QString &purpose)
{
    const bool all = purpose == u"All";
    const bool deleteSql = purpose == u"DeleteSQL";
    const bool createLoadFile = purpose == u"CreateLoadFile";
    for (const TargetDbms &dbms : TargetDbmsNames) {
        if (all || (deleteSql && dbms.deleteSql) || (createLoadFile && dbms.createLoadFile)) {
            combo.addItem(QString::fromUtf16(dbms.name));
        }
    }
}

} // namespace kestrova::modComboHelpers
