#include "TestSupport.h"

#include "shell/RepositorySetup.h"
#include "shell/modKestrova.h"

#include <QDir>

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

} // namespace kestrova::test
