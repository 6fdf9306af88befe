#pragma once

#include "platform/Database.h"

#include <QString>
#include <QVector>

//! The table definition that the table builder fills; the shared state holds one (gTableDef).
namespace kestrova::modJetDatabaseServices
{

struct Field {
    QString name;
    db::DaoType type = db::DaoType::Unknown;
    long size = 0;
};

//! A table being defined. It reaches the database with its first field; later fields are
//! added to the stored table at once.
struct TableDef {
    QString name;
    QVector<Field> fields;
    bool appended = false;
};

} // namespace kestrova::modJetDatabaseServices
