#include "ReadOnlyFolder.h"

#include "ChildTest.h"

#include <QFile>
#include <QtTest>

namespace kestrova::test
{

namespace
{

const char *const Variable = "KESTROVA_READ_ONLY_FOLDER";

constexpr QFile::Permissions ReadAndList =
    QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

bool canMakeFileIn(const QString &folder)
{
    QFile probe(folder + QStringLiteral("/probe"));
    const bool made = probe.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    probe.close();
    QFile::remove(probe.fileName());
    return made;
}

//! Whether this process makes a file in the folder when the folder is read-only; it is left writable.
bool writesInReadOnlyFolder(const QString &folder)
{
    const bool locked = QFile::setPermissions(folder, ReadAndList);
    const bool made = !locked || canMakeFileIn(folder);
    QFile::setPermissions(folder, ReadAndList | QFile::WriteOwner);
    return made;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder()
{
    if (!m_folder.isValid()) {
        QTest::qFail("no temporary folder to make read-only", __FILE__, __LINE__);
        return;
    }
    if (qEnvironmentVariableIsSet(Variable) || !writesInReadOnlyFolder(m_folder.path())) {
        m_here = true;
        return;
    }
    // Without a mapping root has no power over the files of the namespace that made it: it is
    // held to their permissions as their owner.
    runTestInChild(Variable, QStringLiteral("1"),
                   {QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("unshare --user true 2>/dev/null || exit %1; exec unshare --user \"$0\" \"$1\"")
                        .arg(ChildCannotRun)},
                   "this system lets no test give up root's power over a folder: the read-only case is not run");
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // Writable again, so that the temporary folder can be removed.
    QFile::setPermissions(m_folder.path(), ReadAndList | QFile::WriteOwner);
}

QString ReadOnlyFolder::put(const QString &name, const QByteArray &bytes) const
{
    const QString path = filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
    }
    return path;
}

bool ReadOnlyFolder::lock()
{
    return QFile::setPermissions(m_folder.path(), ReadAndList) && !canMakeFileIn(m_folder.path());
}

} // namespace kestrova::test
