/*
 * Drops the record's bundle, emptying the field before the unload runs.
 */
#include "host/resource/game_asset.h"

namespace host {

void CGameAsset::Unload() {
  if (assetBundle) {
    std::shared_ptr<engine::Bundle> bundle = std::move(assetBundle);
    assetBundle.reset();
    bundle->Unload(true);
  }
}

}  // namespace host
