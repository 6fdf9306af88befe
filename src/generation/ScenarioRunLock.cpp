#include "generation/ScenarioRunLock.h"

#include "platform/Errors.h"
#include "platform/UiService.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QFileInfo>

namespace kestrova::scenarioRunLock
{

using namespace Qt::StringLiterals;

bool fTakeScenario(modGenerateData::RunWindow &window, std::unique_ptr<HeldLock> &held)
{
    const QString folder = modKestrova::gTSODirectory;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return true;
    }
    const QDir scenario(folder);
    const QString path = scenario.filePath(u"TestData.lock"_s);
    held = std::make_unique<HeldLock>(path);
    switch (held->state()) {
    case HeldLock::State::Held:
        // The files a run makes beside its staging database and its scratch files: what a killed
        // run left of them goes now, unless a making of another kind (a key check of a window) is
        // at work in the folder.
        removeLeftMakings({scenario.filePath(u"TestData.mdb"_s), scenario.filePath(u"TestData.list"_s),
                           scenario.filePath(u"TestData.keys"_s)});
        return true;
    case HeldLock::State::HeldByAnother:
        ui().msgBox(u"Another run of the Test Scenario '"_s + modKestrova::gTSOName + u"' is under way."_s + u"\r\r"_s +
                        u"Wait until it ends, then run the scenario again. This run wrote nothing."_s,
                    MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
        window.runDeclined(u"another run of the scenario is under way"_s);
        return false;
    case HeldLock::State::NotTaken:
        break;
    }
    if (const QString refusal = notAFileText(path); !refusal.isEmpty()) {
        ui().msgBox(
            u"Error occurred trying to take the Test Scenario for this run."_s + u"\r\r"_s +
                errorLineWithReason(FileError(ErrorNumber::PathFileAccess, u"Path/File access error"_s, refusal)),
            MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
        window.runDeclined(refusal);
        return false;
    }
    held.reset();
    return true;
}

} // namespace kestrova::scenarioRunLock
