#include "TinyDisk.h"

#include "ChildTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace kestrova::test
{

namespace
{

const char *const Variable = "KESTROVA_TINY_DISK";

QString fillerPath(const QString &folder)
{
    // Hidden, so that a listing of the folder's files does not show it.
    return folder + QStringLiteral("/.filler");
}

} // namespace

TinyDisk::TinyDisk() : m_folder(qEnvironmentVariable(Variable))
{
    if (isHere()) {
        return;
    }
    QTemporaryDir mountPoint;
    if (!mountPoint.isValid()) {
        QTest::qFail("no temporary folder for the tiny disk", __FILE__, __LINE__);
        return;
    }
    // A user namespace lets a test that is not run by root mount a file system of its own.
    runTestInChild(Variable, mountPoint.path(),
                   {QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                    QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$%1\" || exit %2; exec \"$0\" \"$1\"")
                        .arg(QString::fromLatin1(Variable))
                        .arg(ChildCannotRun)},
                   "no tmpfs can be mounted in a private mount namespace: the full-disk case is not run");
}

QString TinyDisk::put(const QString &name, const QByteArray &bytes) const
{
    const QString path = filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
    }
    return path;
}

bool TinyDisk::fill()
{
    QFile filler(fillerPath(m_folder));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return false;
    }
    // Whole blocks first, then single bytes for what a block no longer fits in.
    const QByteArray block(4096, '\0');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("", 1) == 1) {
    }
    return filler.size() > 0;
}

void TinyDisk::makeRoom()
{
    QFile::remove(fillerPath(m_folder));
}

} // namespace kestrova::test
