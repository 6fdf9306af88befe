#include "TinyDisk.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace kestrova::test
{

namespace
{

const char *const Variable = "KESTROVA_TINY_DISK";
//! The child's exit code when no tmpfs can be mounted.
constexpr int NoMount = 77;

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
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag(); tag != nullptr && *tag != '\0') {
        test += u':' + QString::fromLatin1(tag);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(Variable), mountPoint.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A user namespace lets a test that is not run by root mount a file system of its own.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                 QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$%1\" || exit %2; exec \"$0\" \"$1\"")
                     .arg(QString::fromLatin1(Variable))
                     .arg(NoMount),
                 QCoreApplication::applicationFilePath(), test});
    const bool finished = child.waitForFinished(180000);
    const QByteArray output = child.readAll();
    if (finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == NoMount) {
        QTest::qSkip("no tmpfs can be mounted in a private mount namespace: the full-disk case is not run", __FILE__,
                     __LINE__);
        return;
    }
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        QTest::qFail(QByteArray("on the tiny disk:\n" + output).constData(), __FILE__, __LINE__);
    } else if (output.contains("SKIP   : ")) {
        QTest::qSkip(output.constData(), __FILE__, __LINE__);
    }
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
