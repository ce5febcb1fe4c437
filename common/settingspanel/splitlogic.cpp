#include "common/settingspanel/splitlogic.h"

#include <algorithm>

int oxPlaceSash(const oxSplitWidths& w)
{
    int sash = 0;
    if (w.table > 0 && w.room >= w.table + w.gridWanted)
        sash = w.table + (w.room - w.table - w.gridWanted) / 2; // both whole; the rest shared
    else if (w.table > 0 && w.room >= w.table + w.gridLeast)
        sash = w.table; // the table whole, the grid's values the rest
    else
        sash = std::max(w.room - w.gridWanted, std::min(w.tableLeast, w.room - w.gridLeast));
    return std::max(w.paneLeast, std::min(sash, w.room - w.paneLeast));
}
