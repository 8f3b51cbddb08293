// File image input shared by the BMP and TIFF readers: the load notifications.
#pragma once

namespace vistrel {

struct EngineContext;

// Notification of LoadBMPFile (the path is in ctx.LoadBMPFile). Returns 1 when the file was
// read and the areas armed (the control then invalidates itself and sets its modified flag).
int OnLoadBMPFileChanged(EngineContext& ctx);
// Notification of LoadTIFFFile (page PageNo, or 1 when PageNo is 0); 1 on success as above.
int OnLoadTIFFFileChanged(EngineContext& ctx);
// The page scan's load of page CurrentPage of LoadTIFFFile: the areas are checked, cropped
// and armed as by a load of that page, so an area whose rectangle misses it keeps 0x40. On
// failure the areas are left as they are (unarmed by the scan); 1 on success.
int LoadScannedTiffPage(EngineContext& ctx);

}  // namespace vistrel
