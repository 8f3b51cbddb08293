// CVistrelCtrl: the control. The object is at once the COleControl a container talks to
// and the engine context every decode works on.
#pragma once
#include "engine/context.h"
#include "platform/class_factory.h"
#include "platform/ole_control.h"
#include "platform/safearray.h"

class CVistrelCtrl : public COleControl, public vistrel::EngineContext {
public:
    CVistrelCtrl();
    ~CVistrelCtrl() override;

    class CVistrelCtrlFactory : public COleObjectFactory {
    public:
        using COleObjectFactory::COleObjectFactory;
        BOOL UpdateRegistry(BOOL bRegister) override;
    };
    static CVistrelCtrlFactory factory;
    static const CRuntimeClass classCVistrelCtrl;
    // Makes a control for the factory; null when memory is lacking.
    static CCmdTarget* CreateObject();
    static const DispatchMap dispatchMap;

    const CRuntimeClass* GetRuntimeClass() const override { return &classCVistrelCtrl; }
    const DispatchMap* GetDispatchMap() const override { return &dispatchMap; }
    HRESULT STDMETHODCALLTYPE GetClassID(LPCLSID pClsid) override;
    using COleControl::GetMiscStatus;
    using COleControl::GetTypeInfoCount;

protected:
    UINT GetTypeInfoCount() override { return 1; }
    HRESULT GetTypeLib(LCID lcid, ITypeLib** ppTypeLib) override;
    void DoPropExchange(CPropExchange* pPX) override;
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    UINT GetUserTypeNameID() override;
    DWORD GetMiscStatus() override;
#ifdef _WIN32
    // The message map: the framework's properties verb only.
    const OleVerbEntry* GetVerbMap(ULONG& count) override;
#endif

    // Image sources (vistrel_image_props.cpp).
    void OnMemAddrChanged();
    void OnLoadTIFFFileChanged();
    void OnLoadBMPFileChanged();
    VARIANT GetMemAddrV();
    void SetMemAddrV(const VARIANT& newValue);
    LONG GetMemSizeX();
    void SetMemSizeX(LONG newValue);
    LONG GetMemSizeY();
    void SetMemSizeY(LONG newValue);

    // Settings (vistrel_setting_props.cpp).
    LONG GetCodeKind();
    void SetCodeKind(LONG newValue);
    LONG GetDcdStrLinPos();
    void SetDcdStrLinPos(LONG newValue);
    LONG GetDcdStrColPos();
    void SetDcdStrColPos(LONG newValue);
    LONG GetDcdEndLinPos();
    void SetDcdEndLinPos(LONG newValue);
    LONG GetDcdEndColPos();
    void SetDcdEndColPos(LONG newValue);
    LONG GetBarProperty();
    void SetBarProperty(LONG newValue);
    BSTR GetMultiBar();
    void SetMultiBar(BSTR newValue);
    LONG GetQRJoinMode();
    void SetQRJoinMode(LONG newValue);
    LONG GetMirrorMode();
    void SetMirrorMode(LONG newValue);
    LONG GetSelectRGB();
    void SetSelectRGB(LONG newValue);
    LONG GetModSize();
    void SetModSize(LONG newValue);
    LONG GetDigiThreshold();
    void SetDigiThreshold(LONG newValue);
    LONG GetDigitizeMode();
    void SetDigitizeMode(LONG newValue);
    LONG GetRemoveNoise();
    void SetRemoveNoise(LONG newValue);
    LONG GetReverseBW();
    void SetReverseBW(LONG newValue);
    LONG GetAreaNum();
    void SetAreaNum(LONG newValue);
    LONG GetSelectArea();
    void SetSelectArea(LONG newValue);
    LONG GetPageNo();
    void SetPageNo(LONG newValue);
    LONG GetResolution();
    void SetResolution(LONG newValue);

    // Decoding and results (vistrel_result_props.cpp).
    void SetStart(LONG newValue);
    LONG GetStatus();
    LONG GetErrorStatus();
    VARIANT GetDecDataV();
    VARIANT GetInfDataV();
    // Addresses for callers in the same process, as wide as a pointer.
    intptr_t GetDecData();
    intptr_t GetInfData();

    void AboutBox();

private:
    static const DispatchEntry dispatchEntries[];

    // The area SelectArea names.
    int SelectedArea() const;
    // An accepted write invalidates the control and sets its modified flag.
    void Changed();
    void SetAreaValue(int32_t (&values)[vistrel::kAreaCount], LONG newValue, bool accepted, uint32_t errorBit);
    void SetGlobalValue(int32_t& value, LONG newValue, bool accepted, uint32_t errorBit);
    void SetRectangleValue(int32_t (&values)[vistrel::kAreaCount], uint8_t& rejected, LONG newValue, uint32_t max);
    void SetImageSize(int32_t (&sizes)[vistrel::kAreaCount], uint8_t& rejected, uint8_t otherRejected,
                      uint32_t sourceBit, LONG newValue, uint32_t max);
    // Clears area 0's source bits when it holds an armed file image.
    void DisarmFileImage();
    // The steps a new memory image takes: drops a file image and points area 0 at `image`.
    void UseMemoryImage(const uint8_t* image, size_t bytes);
    // Unlocks the MemAddrV array once the image no longer lies in it.
    void ReleaseUnusedArray();
    bool InOwnedImage(const void* address) const;
    bool InReleasedImage(const void* address) const;  // in the file buffer freed last

    SAFEARRAY* m_memArray = nullptr;  // the MemAddrV array, locked while the image is its data
};
