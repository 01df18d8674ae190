#include "startup/StarterSetup.h"

#include "document/Utf8.h"

namespace pellugo {

ReadyStarter readyStarter(const StartupState &state, bool placeOnly)
{
    ReadyStarter ready;
    const bool german = state.texts.german;
    const std::string starter(StarterFileName);
    const std::optional<StarterPlace> place = state.host ? starterPlaceOf(*state.host, ready.errors) : std::nullopt;
    if (!place) {
        ready.problem = german ? pathText(state.launchFile) + ": Die Registry nennt keinen Ordner Local AppData, in den "
                                     + starter + " für Starter-Blöcke gehört."
                               : pathText(state.launchFile) + ": the registry names no Local AppData folder, where "
                                     + starter + " goes for starter blocks";
        return ready;
    }
    if (placeOnly) {
        ready.windowsPath = place->windowsPath;
        ready.outcome = StarterDeploy::Outcome::Current;
        return ready;
    }
    const std::optional<std::filesystem::path> own = ownStarterCopy(state.programFile);
    if (!own) {
        const std::string program = pathText(state.programFile.filename());
        ready.problem = german ? starter + " liegt nicht neben " + program + " und kann daher nicht nach "
                                     + place->windowsPath + " kopiert werden."
                               : starter + " is not installed beside " + program + ", so it cannot be copied to "
                                     + place->windowsPath;
        return ready;
    }
    const StarterDeploy deployed = deployStarter(*own, place->hostPath);
    ready.outcome = deployed.outcome;
    if (deployed.outcome == StarterDeploy::Outcome::Failed) {
        ready.problem = deployed.error;
        return ready;
    }
    ready.windowsPath = place->windowsPath;
    return ready;
}

} // namespace pellugo
