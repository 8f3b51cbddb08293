/*
 * Sets up the COM server around the control and its property page. Constructing theApp hands the
 * resource table to the module base, and each static factory binds a CLSID to a runtime class and
 * a ProgID. The class-object and unload exports pass straight to the framework, while the two
 * registration exports treat the type library first and the classes second.
 */
#include "control/vistrel_module.h"

#include "control/vistrel_ctrl.h"
#include "control/vistrel_guids.h"
#include "control/vistrel_proppage.h"
#include "control/vistrel_resources.h"
#include "platform/registration.h"

CVistrelApp theApp;

CVistrelApp::CVistrelApp() : COleControlModule(kVistrelResources) {}

// The module's two class factories, made at module load.
CVistrelCtrl::CVistrelCtrlFactory CVistrelCtrl::factory(CLSID_Vistrel, &CVistrelCtrl::classCVistrelCtrl,
                                                         kVistrelCtrlProgID);
CVistrelPropPage::CVistrelPropPageFactory CVistrelPropPage::factory(CLSID_VistrelPropPage,
                                                                    &CVistrelPropPage::classCVistrelPropPage,
                                                                    kVistrelPropPageProgID);

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return AfxDllGetClassObject(rclsid, riid, ppv); }

HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(); }

HRESULT DllRegisterServer() {
    // A failure here returns before any class is touched, so the two error codes tell which step
    // stopped.
    if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), LIBID_VISTRELLib)) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT DllUnregisterServer() {
    if (!AfxOleUnregisterTypeLib(LIBID_VISTRELLib, kTypeLibMajor, kTypeLibMinor, 0)) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
    return S_OK;
}
