/*
 * Bridges a handler and its stored envelope: builds the envelope from the handler's version and
 * record, and picks the loading or the fresh-start call on the way back.
 */
#include "framework/serialization/save_data_wrapper.hpp"

#include "framework/serialization/i_save_data_handler.hpp"

namespace Fennowcraft {

SaveDataWrapper::SaveDataWrapper(ISaveDataHandler& dataHandler, bool resetDirty) {
    version = dataHandler.SaveDataVersion();
    data = dataHandler.GetSaveData();
    if (resetDirty) {
        // Cleared only after the record was taken, so an exception from GetSaveData leaves the
        // handler dirty.
        dataHandler.SetIsDirtySaveData(false);
    }
}

std::optional<SaveDataWrapper> SaveDataExtensions::GetSaveDataWrapper(ISaveDataHandler& handler) {
    if (!handler.IsDirtySaveData()) {
        return std::nullopt;
    }
    return SaveDataWrapper(handler, false);
}

void SaveDataExtensions::CreateOrLoadSaveData(ISaveDataHandler& handler,
                                              const std::optional<SaveDataWrapper>& loaded) {
    if (loaded) {
        handler.LoadSaveDataWrapper(*loaded);
    } else {
        handler.CreateNewSaveData();
    }
}

}  // namespace Fennowcraft
