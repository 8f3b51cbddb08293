// A small container for the registered control, as a form designer would site it: a client
// site and an in-place site around a window of its own. It creates the control from its
// ProgID, sizes it and draws it into a memory device context, activates it in place,
// saves it to a stream and to a property bag and loads it into a new instance, reads its
// class information, property pages and connection points, and opens its About box
// (closed again from a second thread). Needs a display (Xvfb) for the windows.
//   container
// Prints one line per failed check and "N passed, N failed"; exits 1 when a check failed.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Plain integers are enough, because Check runs only on the main thread; the thread that closes
// the About box reports through its own flag.
int g_passed = 0;
int g_failed = 0;

// A failed check is counted and printed but doesn't stop the run, so callers must still guard
// later uses of a pointer that may be null.
void Check(bool ok, const std::string& what) {
    if (ok) {
        ++g_passed;
    } else {
        ++g_failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

const CLSID kPropPageClsid = {0x8205D5CE, 0x22E6, 0x4051, {0xAF, 0xF2, 0x15, 0xF7, 0x55, 0x1D, 0xCF, 0xF8}};
// Used in three places that must agree: the sink's QueryInterface, the connection point lookups
// and the control's default source interface.
const IID kEventsIid = {0x72DCA083, 0x55F2, 0x4817, {0x8B, 0x3A, 0x63, 0x98, 0x68, 0x46, 0xE4, 0x3B}};
// Side of the square picture in pixels. The drawing and in-place checks both expect the control to
// shrink to it.
constexpr int kPicture = 28;

// Returns a reference the caller must drop, or null when p is null or lacks the interface. Callers
// can therefore chain it as "x && SUCCEEDED(x->...)" without a separate test.
template <class T> T* Query(IUnknown* p, REFIID iid) {
    T* out = nullptr;
    if (!p || FAILED(p->QueryInterface(iid, reinterpret_cast<void**>(&out)))) return nullptr;
    return out;
}

// Takes the pointer by reference and clears it, so dropping it again, or dropping one that was
// never filled, does nothing.
template <class T> void Drop(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// A COM object of the container: one reference count over the interfaces it lists.
class Unknown {
public:
    // Virtual because the count deletes the object through this base, and the derived members must
    // be destroyed with it.
    virtual ~Unknown() = default;
    ULONG Add() { return ++m_ref; }
    // The new count is kept in a local, since m_ref no longer exists once the object has deleted
    // itself. The count isn't interlocked, so references must be taken and dropped on one thread.
    ULONG Drop() {
        const ULONG left = --m_ref;
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at 1 for whoever called new. That creator must call Release once when done, as main
    // does for the site.
    ULONG m_ref = 1;
};

// The site: a client site and an in-place site whose window is the container's.
class Site : public Unknown, public IOleClientSite, public IOleInPlaceSite {
public:
    // The window is borrowed: the site never destroys it, and main does so after releasing the
    // site.
    explicit Site(HWND window) : m_window(window) {}

    // Each interface base has its own vtable, so the cast must match the requested id.
    // IID_IUnknown has to give the same pointer every time, as COM compares identities by it; here
    // it's the client site.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *ppv = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
            *ppv = static_cast<IOleInPlaceSite*>(this);
        else
            *ppv = nullptr;
        if (!*ppv) return E_NOINTERFACE;
        Add();
        return S_OK;
    }
    // This one override serves the AddRef of both interface bases, so a reference taken through
    // either keeps the whole site alive.
    ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

    HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** ppmk) override {
        *ppmk = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** ppContainer) override {
        *ppContainer = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // The control takes this window as the parent of its own, which CheckInPlace confirms with
    // GetParent.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override {
        *phwnd = m_window;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    // Counted so that CheckInPlace can demand exactly one notification.
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override {
        ++Activations;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    // The same rectangle serves as position and clip, so no part of the control is cut off. There
    // is no frame or document window to offer, hence the two nulls.
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                               LPRECT lprcPosRect, LPRECT lprcClipRect,
                                               LPOLEINPLACEFRAMEINFO) override {
        *ppFrame = nullptr;
        *ppDoc = nullptr;
        *lprcPosRect = Position;
        *lprcClipRect = Position;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override {
        ++Deactivations;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
    // The request is only recorded. The site doesn't answer with SetObjectRects, so it plays no
    // part in any later change of the control's window size.
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT lprcPosRect) override {
        Requested = *lprcPosRect;
        return S_OK;
    }

    RECT Position = {10, 10, 110, 60};  // 100 x 50
    // Stays empty until the control asks for a rectangle, so a missing request fails the 28 x 28
    // check.
    RECT Requested = {0, 0, 0, 0};
    int Activations = 0;
    int Deactivations = 0;

private:
    HWND m_window;
};

// A property bag of named values.
class Bag : public Unknown, public IPropertyBag {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        *ppv = riid == IID_IUnknown || riid == IID_IPropertyBag ? static_cast<IPropertyBag*>(this) : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        Add();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return Drop(); }
    // An empty v takes the stored type; otherwise the stored value is converted to the type the
    // caller has set in v. An unknown name is an error and leaves v unchanged.
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* v, IErrorLog*) override {
        const auto it = Values.find(name);
        if (it == Values.end()) return E_INVALIDARG;
        return VariantChangeType(v, &it->second, 0, v->vt == VT_EMPTY ? it->second.vt : v->vt);
    }
    HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* v) override {
        VARIANT copy;
        // VariantCopy clears its destination first, so the destination must hold a valid empty
        // variant.
        VariantInit(&copy);
        VariantCopy(&copy, v);
        // A bitwise assignment that hands the copied contents over to the map. Clearing copy here
        // would free a string the map still points to.
        Values[name] = copy;
        return S_OK;
    }
    // VARIANT has no destructor, so the values must be cleared by hand before the bag goes away;
    // CheckPersistence does this.
    std::map<std::wstring, VARIANT> Values;
};

// An event sink: it answers to the event interface only by IDispatch.
class Sink : public Unknown, public IDispatch {
public:
    // The event interface is a dispatch interface with no methods of its own in the vtable, so the
    // IDispatch pointer can answer for its id.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        *ppv = riid == IID_IUnknown || riid == IID_IDispatch || riid == kEventsIid ? static_cast<IDispatch*>(this)
                                                                                  : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        Add();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return Drop(); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Every event would arrive here whatever its id, so a count of 0 shows that none was fired
    // while the sink was connected.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        ++Calls;
        return S_OK;
    }
    int Calls = 0;
};

// Returns a reference for Close to give up, or null when the class isn't registered or can't be
// created. The control is neither initialised nor loaded yet; the caller chooses InitNew or Load.
IOleObject* CreateControl(Site* site) {
    CLSID clsid;
    IOleObject* object = nullptr;
    if (FAILED(CLSIDFromProgID(L"VISTREL.VistrelCtrl.1", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&object))))
        return nullptr;
    // The site is attached before the caller initialises or loads the control, so the control can
    // already reach its container at that point.
    object->SetClientSite(site);
    return object;
}

// The order matters: the object closes while its site is still attached, then lets go of the site,
// then loses the caller's reference. A null object is accepted, so failed creations need no
// special path.
void Close(IOleObject*& object) {
    if (!object) return;
    object->Close(OLECLOSE_NOSAVE);
    object->SetClientSite(nullptr);
    Drop(object);
}

// HIMETRIC has 2540 units to the inch, and MulDiv rounds to the nearest. At 96 dpi, 100 pixels are
// 2645.8 and become 2646, and 28 pixels become 741. Horizontal and vertical resolution are read
// separately.
SIZEL Himetric(int cx, int cy) {
    HDC screen = GetDC(nullptr);
    SIZEL s = {MulDiv(cx, 2540, GetDeviceCaps(screen, LOGPIXELSX)), MulDiv(cy, 2540, GetDeviceCaps(screen, LOGPIXELSY))};
    ReleaseDC(nullptr, screen);
    return s;
}

// Reads the property by name as a script would. A null object, an unknown name, a failed call or a
// value that isn't VT_I4 all give -1, so a property that really holds -1 can't be told from a
// failure.
LONG GetLong(IOleObject* object, const wchar_t* name) {
    IDispatch* d = Query<IDispatch>(object, IID_IDispatch);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID id;
    VARIANT v;
    // Leaves the type at VT_EMPTY, so if Invoke is never reached the final test yields -1 instead
    // of reading garbage.
    VariantInit(&v);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (d && SUCCEEDED(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id)))
        d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr);
    Drop(d);
    return v.vt == VT_I4 ? v.lVal : -1;
}

// Failures aren't reported here. CheckPersistence reads CodeKind back to see that its setting took
// hold.
void PutLong(IOleObject* object, const wchar_t* name, LONG value) {
    IDispatch* d = Query<IDispatch>(object, IID_IDispatch);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    // Automation expects the new value of a property put as an argument named DISPID_PROPERTYPUT,
    // which is why params below counts one argument and one named argument.
    DISPID id, named = DISPID_PROPERTYPUT;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    DISPPARAMS params = {&v, &named, 1, 1};
    if (d && SUCCEEDED(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id)))
        d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    Drop(d);
}

// 32-bit pixels of a memory bitmap, top row first.
struct Canvas {
    Canvas(int width, int height) : Width(width), Height(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run from the top down, so pixel (x, y) is at Bits[y *
        // Width + x].
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        Dc = CreateCompatibleDC(nullptr);
        Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), nullptr, 0);
        // The previous bitmap is kept because it must be selected back before this one can be
        // deleted.
        Old = SelectObject(Dc, Bitmap);
        // Every pixel starts as the marker, so one that still holds it was not drawn on.
        for (int i = 0; i < width * height; ++i) Bits[i] = kMarker;
    }
    ~Canvas() {
        // Deselect, delete the bitmap, then delete the context: GDI won't delete a bitmap that is
        // still selected.
        SelectObject(Dc, Old);
        DeleteObject(Bitmap);
        DeleteDC(Dc);
    }
    DWORD Pixel(int x, int y) const {
        // GDI may batch its calls, so pending drawing has to be finished before the bits are read
        // directly.
        GdiFlush();
        // The top byte isn't part of the colour and GDI may leave anything there, so it is masked
        // off.
        return Bits[y * Width + x] & 0xFFFFFF;
    }
    // Its top byte is zero, so it equals the masked value that Pixel returns.
    static constexpr DWORD kMarker = 0x00FF00FF;
    int Width, Height;
    HDC Dc;
    HBITMAP Bitmap;
    HGDIOBJ Old;
    // The memory belongs to the bitmap section and goes away with the bitmap.
    DWORD* Bits = nullptr;
};

// Draws the content aspect to fill the whole canvas, with no target device. The control must
// already have its extent set, since bounds only says where to draw.
HRESULT DrawInto(IOleObject* object, const Canvas& canvas) {
    IViewObject2* view = Query<IViewObject2>(object, IID_IViewObject2);
    if (!view) return E_NOINTERFACE;
    RECTL bounds = {0, 0, canvas.Width, canvas.Height};
    const HRESULT hr = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas.Dc, &bounds, nullptr,
                                  nullptr, 0);
    view->Release();
    return hr;
}

// Drawing: at 100 x 50 the control resizes itself to 28 x 28 and draws nothing; at 28 x 28 it
// draws bitmap 201 of its module pixel for pixel.
void CheckDrawing(IOleObject* object) {
    SIZEL size = Himetric(100, 50);
    Check(SUCCEEDED(object->SetExtent(DVASPECT_CONTENT, &size)), "SetExtent to 100 x 50 pixels");
    Canvas wide(100, 50);
    Check(SUCCEEDED(DrawInto(object, wide)), "IViewObject::Draw at 100 x 50");
    // Starts true and turns false at the first pixel that differs from the marker, so one check
    // covers all 5000 pixels.
    bool untouched = true;
    for (int y = 0; y < wide.Height; ++y)
        for (int x = 0; x < wide.Width; ++x) untouched = untouched && wide.Pixel(x, y) == Canvas::kMarker;
    Check(untouched, "nothing is drawn at 100 x 50");
    SIZEL now = {};
    // Asked after the draw, because it is the painting that changes the extent. Asked before, it
    // would still give the 100 x 50 set above.
    object->GetExtent(DVASPECT_CONTENT, &now);
    const SIZEL picture = Himetric(kPicture, kPicture);
    Check(now.cx == picture.cx && now.cy == picture.cy, "the paint resized the control to 28 x 28");

    // The control is 28 x 28 by now, so this second draw shows the picture instead of resizing.
    Canvas canvas(kPicture, kPicture);
    Check(SUCCEEDED(DrawInto(object, canvas)), "IViewObject::Draw at 28 x 28");
    // The module handle is found by name because creating the control has already loaded the DLL
    // into this process. LR_CREATEDIBSECTION keeps the bitmap's own colours instead of converting
    // them to the display's format.
    HBITMAP resource = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA("vistrel.dll"), MAKEINTRESOURCEA(201), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    Check(resource != nullptr, "bitmap 201 is in the module");
    if (!resource) return;
    // The resource is copied into the same kind of 32-bit canvas as the control drew on, so pixels
    // can be compared directly whatever the bitmap's own colour depth.
    Canvas expected(kPicture, kPicture);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, resource);
    BitBlt(expected.Dc, 0, 0, kPicture, kPicture, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(resource);
    int differing = 0, dark = 0;
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x) {
            differing += canvas.Pixel(x, y) != expected.Pixel(x, y);
            dark += expected.Pixel(x, y) == 0;
        }
    Check(differing == 0, "the drawn picture is bitmap 201 (" + std::to_string(differing) + " pixels differ)");
    // Guards the comparison above: two canvases of one solid colour would also match. With 784
    // pixels, some but not all must be black.
    Check(dark > 0 && dark < kPicture * kPicture, "bitmap 201 is a picture of dark and light pixels");
}

// In place: a window of the control's own inside the container's; the first paint at the
// site's 100 x 50 asks the site for 28 x 28.
void CheckInPlace(IOleObject* object, Site* site, HWND window) {
    // CheckDrawing left the control at 28 x 28, so the site's rectangle has to offer 100 x 50
    // again for the resize to be seen.
    site->Position = {10, 10, 110, 60};
    HRESULT hr = object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, window, &site->Position);
    Check(SUCCEEDED(hr), "DoVerb(OLEIVERB_INPLACEACTIVATE)");
    Check(site->Activations == 1, "the site saw the in-place activation");
    IOleInPlaceObject* inPlace = Query<IOleInPlaceObject>(object, IID_IOleInPlaceObject);
    HWND child = nullptr;
    Check(inPlace && SUCCEEDED(inPlace->GetWindow(&child)) && IsWindow(child) && GetParent(child) == window,
          "the active control has a window inside the container's");
    if (child) {
        // RDW_UPDATENOW makes the window paint before this call returns, so the control's request
        // has already reached the site when it is checked.
        RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // The left edge must stay at 10, so the expected rectangle runs from 10 to 38: the control
        // shrinks towards its top-left corner.
        Check(site->Requested.right - site->Requested.left == kPicture &&
                  site->Requested.bottom - site->Requested.top == kPicture && site->Requested.left == 10,
              "the paint at 100 x 50 asked the site for 28 x 28");
        RECT r;
        GetWindowRect(child, &r);
        Check(r.right - r.left == kPicture && r.bottom - r.top == kPicture, "the control's window is 28 x 28");
    }
    IOleInPlaceActiveObject* active = Query<IOleInPlaceActiveObject>(object, IID_IOleInPlaceActiveObject);
    Check(active != nullptr, "IOleInPlaceActiveObject");
    Drop(active);
    IOleControl* control = Query<IOleControl>(object, IID_IOleControl);
    CONTROLINFO info = {};
    // The structure's size must be filled in before the call, as the callee uses it to tell the
    // version.
    info.cb = sizeof info;
    Check(control && SUCCEEDED(control->GetControlInfo(&info)) && info.cAccel == 0, "IOleControl: no mnemonics");
    Drop(control);
    // Evaluated from left to right: the deactivation has to come first, since it is what raises
    // the counter and destroys the child window.
    Check(inPlace && SUCCEEDED(inPlace->InPlaceDeactivate()) && site->Deactivations == 1 && !IsWindow(child),
          "InPlaceDeactivate closes the window and tells the site");
    Drop(inPlace);
}

// Saved state keeps the extent, while the properties come back at their defaults.
void CheckPersistence(IOleObject* object, Site* site) {
    // Both values differ from the defaults of 1 and 200 checked below, so a load that restored
    // them would be noticed.
    PutLong(object, L"CodeKind", 16);
    PutLong(object, L"Resolution", 600);
    Check(GetLong(object, L"CodeKind") == 16, "CodeKind = 16 before saving");
    // Unlike the sizes used before, so the loaded extent can only come from the saved state. No
    // paint may follow before the save, as painting changes the extent.
    SIZEL size = Himetric(60, 40);
    object->SetExtent(DVASPECT_CONTENT, &size);
    IPersistStreamInit* persist = Query<IPersistStreamInit>(object, IID_IPersistStreamInit);
    IStream* stream = nullptr;
    // TRUE ties the memory to the stream, so dropping the stream frees both.
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    // IsDirty has to be asked before and after the save, because the TRUE passed to Save is what
    // clears the flag.
    Check(persist && persist->IsDirty() == S_OK, "the control is dirty after changes");
    Check(persist && SUCCEEDED(persist->Save(stream, TRUE)), "IPersistStreamInit::Save");
    Check(persist && persist->IsDirty() == S_FALSE, "saving with fClearDirty clears the dirty flag");
    Drop(persist);

    IOleObject* loaded = CreateControl(site);
    IPersistStreamInit* load = Query<IPersistStreamInit>(loaded, IID_IPersistStreamInit);
    LARGE_INTEGER start = {};
    // Save leaves the stream at its end, so it must be rewound before another control can read it.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    Check(load && SUCCEEDED(load->Load(stream)), "IPersistStreamInit::Load into a new control");
    Drop(load);
    SIZEL got = {};
    if (loaded) loaded->GetExtent(DVASPECT_CONTENT, &got);
    Check(got.cx == size.cx && got.cy == size.cy, "the loaded control has the saved extent");
    Check(GetLong(loaded, L"CodeKind") == 1 && GetLong(loaded, L"Resolution") == 200,
          "the loaded control's properties are at their defaults");
    Close(loaded);

    // A truncated stream is refused.
    ULARGE_INTEGER four = {};
    // Cuts the saved state to its first 4 bytes. A fresh control then tries it, so nothing left
    // from the good load can hide a failure.
    four.QuadPart = 4;
    stream->SetSize(four);
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    loaded = CreateControl(site);
    load = Query<IPersistStreamInit>(loaded, IID_IPersistStreamInit);
    Check(load && FAILED(load->Load(stream)), "a truncated stream is refused");
    Drop(load);
    Close(loaded);
    Drop(stream);

    Bag* bag = new Bag;
    IPersistPropertyBag* toBag = Query<IPersistPropertyBag>(object, IID_IPersistPropertyBag);
    // The last TRUE asks for all properties, including those at their defaults. CodeKind and
    // Resolution would therefore be in the bag if the control saved them at all.
    Check(toBag && SUCCEEDED(toBag->Save(bag, TRUE, TRUE)), "IPersistPropertyBag::Save");
    Drop(toBag);
    // The names are tested with count before the indexing, because operator[] on the map would add
    // a missing name instead of failing.
    Check(bag->Values.size() == 3 && bag->Values.count(L"_ExtentX") && bag->Values.count(L"_ExtentY") &&
              bag->Values.count(L"_Version") && bag->Values[L"_Version"].lVal == 0x10000,
          "the bag holds the version and the extent only");
    loaded = CreateControl(site);
    IPersistPropertyBag* fromBag = Query<IPersistPropertyBag>(loaded, IID_IPersistPropertyBag);
    Check(fromBag && SUCCEEDED(fromBag->Load(bag, nullptr)), "IPersistPropertyBag::Load into a new control");
    Drop(fromBag);
    got = {};
    if (loaded) loaded->GetExtent(DVASPECT_CONTENT, &got);
    Check(got.cx == size.cx && got.cy == size.cy, "the control loaded from the bag has the saved extent");
    Close(loaded);
    // The bag doesn't free its values itself, so they are cleared while this reference still keeps
    // it alive.
    for (auto& v : bag->Values) VariantClear(&v.second);
    bag->Release();
}

void CheckClassInfo(IOleObject* object) {
    DWORD status = 0;
    // Compared as a whole, so an added flag fails as well as a missing one.
    Check(SUCCEEDED(object->GetMiscStatus(DVASPECT_CONTENT, &status)) && status == 0x20191, "misc status 0x20191");
    LPOLESTR name = nullptr;
    Check(SUCCEEDED(object->GetUserType(USERCLASSTYPE_FULL, &name)) && name && std::wstring(name) == L"Vistrel Control",
          "the user type is Vistrel Control");
    // The string was allocated for the caller. CoTaskMemFree accepts null, so a failed call needs
    // no test.
    CoTaskMemFree(name);

    IProvideClassInfo2* info = Query<IProvideClassInfo2>(object, IID_IProvideClassInfo2);
    ITypeInfo* type = nullptr;
    TYPEATTR* attr = nullptr;
    CLSID clsid = {};
    object->GetUserClassID(&clsid);
    // The chain stops at the first failure, so attr is only set when type is valid; that is why
    // testing attr alone is enough below.
    Check(info && SUCCEEDED(info->GetClassInfo(&type)) && SUCCEEDED(type->GetTypeAttr(&attr)) &&
              attr->typekind == TKIND_COCLASS && attr->guid == clsid,
          "IProvideClassInfo gives the control's coclass");
    // The attributes belong to the type info and must be given back before it is released.
    if (attr) type->ReleaseTypeAttr(attr);
    Drop(type);
    GUID events = {};
    Check(info && SUCCEEDED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events)) && events == kEventsIid,
          "the default source interface is the event interface");
    Drop(info);

    // The message map's one verb: the properties verb, which opens no frame without pages.
    IEnumOLEVERB* verbs = nullptr;
    // Room for two although one is expected: asking for 2 and getting S_FALSE with a count of 1
    // proves there is no second verb.
    OLEVERB verb[2] = {};
    ULONG verbCount = 0;
    Check(SUCCEEDED(object->EnumVerbs(&verbs)) && verbs && verbs->Next(2, verb, &verbCount) == S_FALSE && verbCount == 1 &&
              verb[0].lVerb == OLEIVERB_PROPERTIES && verb[0].lpszVerbName &&
              std::wstring(verb[0].lpszVerbName) == L"&Properties..." &&
              verb[0].grfAttribs == OLEVERBATTRIB_ONCONTAINERMENU,
          "EnumVerbs lists the properties verb only");
    if (verbCount == 1) CoTaskMemFree(verb[0].lpszVerbName);
    Drop(verbs);
    Check(object->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr) == S_OK,
          "DoVerb(OLEIVERB_PROPERTIES) succeeds without a property page");

    ISpecifyPropertyPages* pages = Query<ISpecifyPropertyPages>(object, IID_ISpecifyPropertyPages);
    CAUUID list = {};
    Check(pages && SUCCEEDED(pages->GetPages(&list)) && list.cElems == 0, "the control lists no property pages");
    CoTaskMemFree(list.pElems);
    Drop(pages);
    IPropertyPage* page = nullptr;
    Check(SUCCEEDED(CoCreateInstance(kPropPageClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                     reinterpret_cast<void**>(&page))),
          "the property page is registered and can be created");
    PROPPAGEINFO pageInfo = {};
    pageInfo.cb = sizeof pageInfo;
    // The size is reported in pixels and depends on the dialog font, so only its shape is tested:
    // wider than high, and not empty.
    Check(page && SUCCEEDED(page->GetPageInfo(&pageInfo)) && pageInfo.pszTitle &&
              std::wstring(pageInfo.pszTitle) == L" " && pageInfo.size.cx > pageInfo.size.cy &&
              pageInfo.size.cy > 0 && page->IsPageDirty() == S_FALSE,
          "the page's caption is one space and its size that of its 250 x 62 template");
    // The caller owns the three strings. They start as null, so freeing them also works when the
    // page gave none or wasn't created.
    CoTaskMemFree(pageInfo.pszTitle);
    CoTaskMemFree(pageInfo.pszDocString);
    CoTaskMemFree(pageInfo.pszHelpFile);
    Drop(page);

    IConnectionPointContainer* points = Query<IConnectionPointContainer>(object, IID_IConnectionPointContainer);
    IConnectionPoint* point = nullptr;
    Check(points && SUCCEEDED(points->FindConnectionPoint(kEventsIid, &point)), "the event interface's connection point");
    IConnectionPoint* none = nullptr;
    Check(points && points->FindConnectionPoint(IID_IPropertyNotifySink, &none) == CONNECT_E_NOCONNECTION,
          "no other connection point");
    IEnumConnectionPoints* all = nullptr;
    // Two slots again, so that S_FALSE with one fetched shows the list is complete.
    IConnectionPoint* listed[2] = {};
    ULONG fetched = 0;
    IID iid = {};
    Check(points && SUCCEEDED(points->EnumConnectionPoints(&all)) && all->Next(2, listed, &fetched) == S_FALSE &&
              fetched == 1 && SUCCEEDED(listed[0]->GetConnectionInterface(&iid)) && iid == kEventsIid,
          "the enumeration lists the one connection point");
    Drop(listed[0]);
    Drop(all);
    // Starts with one reference, which is held until after the last look at Calls, so the sink
    // outlives its connection.
    Sink* sink = new Sink;
    DWORD cookie = 0;
    Check(point && SUCCEEDED(point->Advise(static_cast<IDispatch*>(sink), &cookie)) && cookie != 0,
          "an event sink connects");
    // The second Unadvise with the same cookie must be refused, which shows that the first really
    // removed the connection.
    Check(point && SUCCEEDED(point->Unadvise(cookie)) && point->Unadvise(cookie) == CONNECT_E_NOCONNECTION,
          "the sink disconnects once");
    Check(sink->Calls == 0, "the control fires no event");
    sink->Release();
    Drop(point);
    Drop(points);
}

// The About box is modal: AboutBox returns only once a second thread has seen the dialog and
// closed it.
DWORD WINAPI CloseAboutBox(LPVOID seen) {
    // 200 tries at 50 ms give the dialog about 10 seconds to appear, less than the 15 seconds
    // CheckAboutBox waits for this thread.
    for (int i = 0; i < 200; ++i) {
        HWND box = FindWindowA(nullptr, "About Vistrel Control");
        if (box && IsWindowVisible(box)) {
            *static_cast<LONG*>(seen) = 1;
            // The flag is set before this message, so it is already 1 when the dialog closes and
            // AboutBox returns. Posting instead of sending lets this thread finish without waiting
            // for the dialog.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(50);
    }
    return 1;
}

void CheckAboutBox(IOleObject* object) {
    LONG seen = 0;
    // The thread has to start first, as the Invoke below blocks until someone closes the dialog.
    // It writes to seen on this stack frame, so the function must not return before the thread has
    // ended.
    HANDLE closer = CreateThread(nullptr, 0, &CloseAboutBox, &seen, 0, nullptr);
    IDispatch* d = Query<IDispatch>(object, IID_IDispatch);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    const HRESULT hr = d ? d->Invoke(DISPID_ABOUTBOX, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr)
                         : E_NOINTERFACE;
    // Copied before the wait, so a dialog found only after AboutBox had returned doesn't count as
    // shown.
    const LONG seenWhenReturned = seen;
    Drop(d);
    WaitForSingleObject(closer, 15000);
    CloseHandle(closer);
    Check(SUCCEEDED(hr), "AboutBox");
    Check(seenWhenReturned == 1, "AboutBox returned after its dialog was shown and closed");
}

LRESULT CALLBACK HostProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

}  // namespace

int main() {
    // Sets up a single-threaded apartment on this thread; the calls that create and use the
    // control depend on it.
    if (FAILED(OleInitialize(nullptr))) return 1;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VistrelTestContainer";
    RegisterClassA(&wc);
    // WS_CLIPCHILDREN keeps the container from painting over the control's window.
    HWND window = CreateWindowExA(0, wc.lpszClassName, "container", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                  300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    Check(window != nullptr, "the container's window (a display is needed)");
    if (window) ShowWindow(window, SW_SHOW);
    Site* site = new Site(window);
    IOleObject* object = CreateControl(site);
    Check(object != nullptr, "the control is created from its ProgID as an OLE object");
    // Without a control or a window the checks are skipped, but the clean-up and the summary below
    // still run, and the failed check sets the exit code.
    if (object && window) {
        IPersistStreamInit* init = Query<IPersistStreamInit>(object, IID_IPersistStreamInit);
        // A new control must be initialised or loaded before use, and CreateControl leaves that to
        // its caller.
        Check(init && SUCCEEDED(init->InitNew()), "IPersistStreamInit::InitNew");
        Drop(init);
        CheckClassInfo(object);
        // The checks share one control, and their order counts: drawing leaves it at 28 x 28,
        // in-place activation expects the site's counters at 0, and the persistence check changes
        // its settings and extent.
        CheckDrawing(object);
        CheckInPlace(object, site, window);
        CheckPersistence(object, site);
        CheckAboutBox(object);
    }
    // The control goes first because it still refers to the site, then the site, then the window
    // the site points to. OleUninitialize comes last, once no COM object is held.
    Close(object);
    site->Release();
    if (window) DestroyWindow(window);
    OleUninitialize();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
