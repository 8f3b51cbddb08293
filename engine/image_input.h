// File image input shared by the BMP and TIFF readers: the load notifications.
#pragma once

namespace vistrel {

struct EngineContext;

// Notification of LoadBMPFile (the path is in ctx.LoadBMPFile). Returns 1 when the file was
// read and the areas armed (the control then invalidates itself and sets its modified flag).
int OnLoadBMPFileChanged(EngineContext& ctx);
// Notification of LoadTIFFFile (page PageNo, or 1 when PageNo is 0); 1 on success as above.
int OnLoadTIFFFileChanged(EngineContext& ctx);

}  // namespace vistrel
