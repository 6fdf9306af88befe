#pragma once

#include <QString>

namespace kestrova::test
{

//! The path of a fixture: tests/fixtures/<relative>.
QString fixturePath(const QString &relative);

//! Compares generated text with its expected file, tests/fixtures/<relative>. A difference leaves
//! the text beside the test as actual-<file name> for review. Run with KESTROVA_UPDATE_GOLDEN=1,
//! the expected file is rewritten with the text instead, and the comparison passes.
void compareWithGolden(const QString &actual, const QString &relative);

} // namespace kestrova::test
