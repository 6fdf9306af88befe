#include "platform/RowStream.h"

#include "platform/OdbcDatabase.h"
#include "platform/SqliteDatabase.h"

namespace kestrova::db
{

void forEachRow(Database &db, const QString &sql, const RowSink &sink)
{
    // The two back ends are the only implementations of the interface.
    if (db.backend() == Backend::EmbeddedFile) {
        static_cast<SqliteDatabase &>(db).forEachRow(sql, sink);
    } else {
        static_cast<OdbcDatabase &>(db).forEachRow(sql, sink);
    }
}

} // namespace kestrova::db
