/*
 * Closes the six data files, the three static ones first.
 */
#include "datafiles/DataFileSet.h"

namespace tess {

void DataFileSet::CloseAll() {
    Art.Close();
    ArtIdx.Close();
    TileData.Close();
    Config.Close();
    Verdata.Close();
    AnimData.Close();
}

}  // namespace tess
