#include "TestSupport.h"

#include "shell/RepositorySetup.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QFile>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kestrova::test
{

RepositoryFixture::RepositoryFixture()
{
    modKestrova::ResetSharedState();
    if (!m_dir.isValid()) {
        return;
    }
    try {
        RepositorySetup::CreateProgramFolder(m_dir.path());
    } catch (const std::exception &e) {
        qWarning("RepositoryFixture: %s", e.what());
        return;
    }
    modKestrova::SplitCommandLine(iniFile());
    modKestrova::ReadIniSettings();
    m_valid = true;
}

RepositoryFixture::~RepositoryFixture()
{
    modKestrova::ResetSharedState();
}

QString RepositoryFixture::iniFile() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("Kestrova.INI"));
}

MemoryCap::MemoryCap(qint64 extraBytes)
{
#if defined(Q_OS_LINUX)
    QFile statm(QStringLiteral("/proc/self/statm"));
    rlimit limit{};
    if (!statm.open(QIODevice::ReadOnly) || getrlimit(RLIMIT_AS, &limit) != 0) {
        return;
    }
    const qint64 used = statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
    m_previous = limit.rlim_cur;
    limit.rlim_cur = rlim_t(used + extraBytes);
    m_set = setrlimit(RLIMIT_AS, &limit) == 0;
#else
    Q_UNUSED(extraBytes);
#endif
}

MemoryCap::~MemoryCap()
{
#if defined(Q_OS_LINUX)
    if (m_set) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = rlim_t(m_previous);
        setrlimit(RLIMIT_AS, &limit);
    }
#endif
}

} // namespace kestrova::test
