#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova::test
{

//! A small file system of the test's own, to be filled up: the test function (with its data row)
//! runs once more in a child process of this test, in a private mount namespace where a
//! temporary folder is a tmpfs of its own. A test starts with
//!
//!     test::TinyDisk disk;
//!     if (!disk.isHere()) {
//!         return;
//!     }
//!
//! In the test's own process the constructor runs the child and makes its verdict this test's
//! (a skip where the system lets no test mount a file system); isHere() is then false. In the
//! child isHere() is true and the test goes on on the disk.
class TinyDisk
{
public:
    TinyDisk();
    TinyDisk(const TinyDisk &) = delete;
    TinyDisk &operator=(const TinyDisk &) = delete;

    bool isHere() const { return !m_folder.isEmpty(); }
    //! The folder the tiny file system is mounted on (in the child only).
    QString folder() const { return m_folder; }
    QString filePath(const QString &name) const { return m_folder + u'/' + name; }
    //! Writes a file of that name on the disk (an earlier file that a save must keep); its path.
    QString put(const QString &name, const QByteArray &bytes) const;

    //! Takes every free byte of the disk with a file of its own; false when the disk cannot be
    //! filled.
    bool fill();
    //! Gives the room back.
    void makeRoom();

private:
    QString m_folder;
};

} // namespace kestrova::test
