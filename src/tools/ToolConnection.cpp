#include "tools/ToolConnection.h"

#include "definitions/DatabaseConnections.h"
#include "platform/UiService.h"

namespace kestrova
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

ToolConnection::Outcome ToolConnection::open(const QString &role)
{
    close();
    gConnectCaller = role;
    if (role == u"Target"_s) {
        if (gTargetState != u"D"_s) {
            QString protocol = gDataAccess;
            if (!modDatabaseMaintenance::fOpenDatabaseConnection(protocol, true)) {
                return Outcome::Failed;
            }
            db::Database *target = (protocol == u"A"_s ? gADOConnection : gDAODatabase).get();
            if (target != nullptr) {
                m_protocol = protocol;
                m_borrowed = target;
                return Outcome::Connected;
            }
        } else if (!mayConnect(role)) {
            ui().msgBox(u"Please connect to the target database."_s, MsgButtons::OK, MsgIcon::Exclamation,
                        u"Kestrova"_s);
            return Outcome::NotConnected;
        }
        m_owned = modDatabaseMaintenance::fOpenOwnConnection(m_protocol);
        return m_owned ? Outcome::AutoConnected : Outcome::Failed;
    }
    m_owned = modDatabaseMaintenance::fOpenOwnConnection(m_protocol);
    return m_owned ? Outcome::Opened : Outcome::Failed;
}

bool ToolConnection::mayConnect(const QString &role)
{
    return role != u"Target"_s || gTargetState != u"D"_s || gAutoConnect;
}

void ToolConnection::borrow(db::Database *database, const QString &protocol)
{
    close();
    m_borrowed = database;
    m_protocol = protocol;
}

void ToolConnection::close()
{
    modDatabaseMaintenance::closeConnection(m_owned);
    m_borrowed = nullptr;
}

} // namespace kestrova
