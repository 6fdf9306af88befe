#pragma once

#include "platform/ScriptedUi.h"

#include <QString>
#include <QTemporaryDir>

namespace kestrova::test
{

//! A ready program folder in a temporary directory: Kestrova.INI, an empty repository (every
//! table, no rows but what the first start writes), the values database and the definitions
//! folder, as kestrova-setup lays them out. The shared state is reset and the INI read, so
//! OpenRepository works at once; a ScriptedUi answers every box while the fixture lives.
class RepositoryFixture
{
public:
    RepositoryFixture();
    ~RepositoryFixture();

    bool isValid() const { return m_valid; }
    QString folder() const { return m_dir.path(); }
    QString iniFile() const;
    ScriptedUi &ui() { return *m_ui; }
    //! The folder stays when the fixture ends (to walk the program on it by hand).
    void keepFolder() { m_dir.setAutoRemove(false); }

private:
    QTemporaryDir m_dir;
    ScriptedUiScope m_ui;
    bool m_valid = false;
};

//! Caps the address space of this process, above what it uses now, while the object lives, so
//! that reading a hostile file that asks for too much fails with bad_alloc instead of taking
//! the machine. Does nothing where the platform has no such limit.
class MemoryCap
{
public:
    explicit MemoryCap(qint64 extraBytes);
    ~MemoryCap();
    MemoryCap(const MemoryCap &) = delete;
    MemoryCap &operator=(const MemoryCap &) = delete;

private:
    bool m_set = false;
    quint64 m_previous = 0;
};

} // namespace kestrova::test
