/*
 * Sets the journal's path and permitted folders, then sweeps it and logs the outcome.
 */
#include "shell/leftover_parts.h"

#include "shell/game_state_folder.h"
#include "shell/persist_wiring.h"
#include "storage/part_journal.h"

namespace tovrel {

void remove_leftover_parts(Runtime& rt) {
    PartJournal& journal = rt.vm.general.part_journal;
    std::filesystem::path folder = game_state_folder(rt);
    // Joining the name to an empty folder would give a relative path in the working directory, so
    // the path stays empty instead.
    journal.file = folder.empty() ? folder : folder / kPartJournalName;
    journal.folders = {rt.storage.game_folder};
    if (std::filesystem::path data = game_data_folder(rt); !data.empty()) {
        journal.folders.push_back(data);
    }
    JournalSweep sweep = sweep_part_journal(journal);
    // The sweep is already done; without a log only the report is skipped.
    if (!rt.options.log) {
        return;
    }
    for (const std::filesystem::path& part : sweep.removed) {
        rt.options.log("start-up: removed " + part.string() + ", left by a run that was killed");
    }
    for (const std::filesystem::path& part : sweep.refused) {
        rt.options.log("start-up: not removed (not a file the runtime writes): " + part.string());
    }
}

} // namespace tovrel
