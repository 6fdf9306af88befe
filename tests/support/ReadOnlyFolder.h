#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kestrova::test
{

//! A folder that the test may not write in, as a user meets one whose permissions forbid it
//! (mode 0555). Root writes in such a folder all the same: where the test runs as root, the test
//! function (with its data row) runs once more in a child process in a user namespace of its own
//! that maps no user, where the folder's permissions hold for it as for anyone. A test starts with
//!
//!     test::ReadOnlyFolder locked;
//!     if (!locked.isHere()) {
//!         return;
//!     }
//!
//! puts the files that it needs there, and then calls lock(). In the test's own process the
//! constructor may run the child and make its verdict this test's; isHere() is then false.
class ReadOnlyFolder
{
public:
    ReadOnlyFolder();
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool isHere() const { return m_here; }
    QString folder() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    //! Writes a file of that name in the folder (an earlier file that a save must keep); its path.
    QString put(const QString &name, const QByteArray &bytes) const;
    //! Takes the right to write in the folder away; false when this process writes in it all the same.
    bool lock();

private:
    QTemporaryDir m_folder;
    bool m_here = false;
};

} // namespace kestrova::test
