#pragma once

#include "shell/modKestrova.h"

#include <QString>

namespace kestrova
{

//! The database a data tool (viewer, SQL builder) works on. It borrows the target connection when
//! the target is connected and otherwise opens one of its own; it never takes the target's place
//! in the shared variables nor changes gTargetState, and closing it closes only its own.
class ToolConnection
{
public:
    enum class Outcome {
        Connected,     //!< the connected target, borrowed
        AutoConnected, //!< the target was not connected; automatic connection opened our own
        NotConnected,  //!< the target was not connected and automatic connection is off (said so)
        Opened,        //!< a value source's or the connection dialog's database, our own
        Failed,        //!< the connect routine failed and said why
    };

    ToolConnection() = default;
    ~ToolConnection() { close(); }
    ToolConnection(const ToolConnection &) = delete;
    ToolConnection &operator=(const ToolConnection &) = delete;

    //! Settles the connection that the role names ("Target", "Value" or "frmDatabaseConnection").
    Outcome open(const QString &role);
    //! Whether open(role) would go to the connect routine: not for a target that is not connected
    //! while automatic connection is off, which open only tells to connect first.
    static bool mayConnect(const QString &role);
    //! Works on a connection its caller holds (the viewer's, for the builder it shows).
    void borrow(db::Database *database, const QString &protocol);
    db::Database *db() const { return m_owned ? m_owned.get() : m_borrowed; }
    bool isOpen() const { return db() != nullptr && db()->isOpen(); }
    //! "A" or "D", as the connection's details say.
    const QString &protocol() const { return m_protocol; }
    //! Closes a connection of its own; a borrowed one stays open.
    void close();

private:
    modKestrova::DatabasePtr m_owned;
    db::Database *m_borrowed = nullptr;
    QString m_protocol;
};

} // namespace kestrova
