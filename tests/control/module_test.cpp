/*
 * Checks the module from outside, as COM would use it: registration, type library, class factories
 * and the control's answers about itself. The registration tests work on a scoped registry, so
 * they can seed entries, deny writes and compare contents before and after. The factory tests
 * follow the module's count of objects and locks through DllCanUnloadNow. They rely on each test
 * releasing what it created, since that count is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <string>

#include "control/vistrel_guids.h"
#include "control/vistrel_proppage.h"
#include "platform/class_factory.h"
#include "platform/module_exports.h"
#include "platform/registration.h"
#include "tests/support/control_fixtures.h"

namespace vistrel {
namespace {

using fixtures::ScopedRegistry;

// The keys below are built from this one during initialisation, so it has to stay first.
const std::string kRoot = "HKEY_CLASSES_ROOT\\";
const std::string kCtrlKey = kRoot + "CLSID\\" + GuidToString(CLSID_Vistrel);
const std::string kPageKey = kRoot + "CLSID\\" + GuidToString(CLSID_VistrelPropPage);
const std::string kLibKey = kRoot + "TypeLib\\" + GuidToString(LIBID_VISTRELLib);

// A missing value is recorded as a test failure and the test goes on with whatever data holds.
// Without a name the key's default value is read.
std::string Value(const CRegistry& reg, const std::string& key, const std::string& name = "") {
    std::string data;
    EXPECT_EQ(reg.QueryValue(key, name, &data), ERROR_SUCCESS) << key << " " << name;
    return data;
}

// The caller owns the returned reference and must release it. A failed request is recorded but
// does not stop the test, so the result can be null.
IClassFactory* Factory(REFCLSID clsid) {
    IClassFactory* f = nullptr;
    EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
    return f;
}

TEST(Registration, WritesTheClassesAndTypeLibraryAndRemovesThemAgain) {
    ScopedRegistry scoped;
    CRegistry& reg = scoped.Get();
    // Two entries that belong to others are planted first, to show that unregistering leaves them
    // alone.
    reg.SetValue(kRoot + "CLSID\\{00000000-1111-2222-3333-444444444444}", "", "another control");
    reg.SetValue(kRoot + ".bmp", "", "Paint.Picture");
    // This has to be a copy, since reg itself is changed by the registration that follows.
    const CRegistry before = reg;

    ASSERT_EQ(DllRegisterServer(), S_OK);
    const std::string module = AfxGetModuleFileName();
    EXPECT_EQ(Value(reg, kCtrlKey), "Vistrel Control");
    EXPECT_EQ(Value(reg, kCtrlKey + "\\InprocServer32"), module);
    EXPECT_EQ(Value(reg, kCtrlKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Value(reg, kCtrlKey + "\\ProgID"), "VISTREL.VistrelCtrl.1");
    EXPECT_EQ(Value(reg, kCtrlKey + "\\ToolboxBitmap32"), module + ", 1");
    // The registry holds the value as decimal text, 131473, which is 0x20191. GetMiscStatus has to
    // report the same number, as the ControlFramework test checks.
    EXPECT_EQ(std::stoul(Value(reg, kCtrlKey + "\\MiscStatus\\1")), 0x20191u);
    EXPECT_TRUE(reg.KeyExists(kCtrlKey + "\\Control"));
    EXPECT_EQ(Value(reg, kCtrlKey + "\\TypeLib"), GuidToString(LIBID_VISTRELLib));
    EXPECT_EQ(Value(reg, kCtrlKey + "\\Version"), "1.0");
    EXPECT_EQ(Value(reg, kRoot + "VISTREL.VistrelCtrl.1\\CLSID"), GuidToString(CLSID_Vistrel));
    EXPECT_EQ(Value(reg, kPageKey), "Vistrel Property Page");
    EXPECT_EQ(Value(reg, kPageKey + "\\InprocServer32"), module);
    EXPECT_EQ(Value(reg, kRoot + "VISTREL.VistrelPropPage.1\\CLSID"), GuidToString(CLSID_VistrelPropPage));
    // The path under the library is its version, then the locale in hex, then the platform. The
    // same 1.0 and 0x409 are what LoadRegTypeLib is asked for further down.
    EXPECT_EQ(Value(reg, kLibKey + "\\1.0\\409\\win32"), module);
    EXPECT_EQ(Value(reg, kRoot + "Interface\\" + GuidToString(IID_DVistrel) + "\\TypeLib"),
              GuidToString(LIBID_VISTRELLib));

    CLSID clsid{};
    const OLECHAR progId[] = u"VISTREL.VistrelCtrl.1";
    ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Vistrel);

    ASSERT_EQ(DllUnregisterServer(), S_OK);
    // One comparison covers both directions: whatever registration added must be gone, and the two
    // planted entries must still be there.
    EXPECT_TRUE(reg.SameContents(before)) << reg.ToText();
    EXPECT_EQ(CLSIDFromProgID(progId, &clsid), REGDB_E_CLASSNOTREG);
}

TEST(Registration, LeavesTheTypeLibraryOfTheOtherBitnessRegistered) {
    ScopedRegistry scoped;
    CRegistry& reg = scoped.Get();
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // The build of the other bitness registered the library too.
    const std::string locale = kLibKey + "\\1.0\\409";
    ASSERT_EQ(reg.SetValue(locale + "\\win64", "", "C:\\x64\\vistrel.dll"), ERROR_SUCCESS);
    // Only the win32 entry belongs to this build. The interface keys are shared with the win64
    // entry that remains, so they may go only with the last platform.
    ASSERT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_FALSE(reg.KeyExists(locale + "\\win32"));
    EXPECT_EQ(Value(reg, locale + "\\win64"), "C:\\x64\\vistrel.dll");
    EXPECT_TRUE(reg.KeyExists(kRoot + "Interface\\" + GuidToString(IID_DVistrel))) << "its interfaces stay";
    EXPECT_FALSE(reg.KeyExists(kCtrlKey));
    EXPECT_FALSE(reg.KeyExists(kRoot + "VISTREL.VistrelCtrl.1")) << "one registry view: the ProgID goes";
    // The win64 entry does not count: with its own entry already gone, a second call reports the
    // type library part as failed.
    EXPECT_EQ(DllUnregisterServer(), SELFREG_E_TYPELIB) << "nothing of this bitness is left to remove";
}

TEST(Registration, ReportsWhichPartFailed) {
    {
        ScopedRegistry scoped;
        // Each block has its own registry, so a denial set in one does not reach the next.
        scoped.Get().DenyWritesUnder(kRoot + "TypeLib");
        EXPECT_EQ(DllRegisterServer(), SELFREG_E_TYPELIB);
    }
    {
        ScopedRegistry scoped;
        // Only the property page's key is blocked. One of the two classes failing is enough to
        // fail the class part.
        scoped.Get().DenyWritesUnder(kPageKey);
        EXPECT_EQ(DllRegisterServer(), SELFREG_E_CLASS);
    }
    {
        ScopedRegistry scoped;
        EXPECT_EQ(DllUnregisterServer(), SELFREG_E_TYPELIB) << "nothing is registered";
        ASSERT_EQ(DllRegisterServer(), S_OK);
        // The denial comes after a successful registration, because it would otherwise make
        // DllRegisterServer fail. It blocks the removal of the key as well as writes to it.
        scoped.Get().DenyWritesUnder(kCtrlKey);
        EXPECT_EQ(DllUnregisterServer(), SELFREG_E_CLASS);
    }
}

TEST(Registration, TypeLibraryIsFoundOnceRegisteredAndAgreesWithTheDispatchMap) {
    ScopedRegistry scoped;
    ITypeLib* lib = nullptr;
    EXPECT_EQ(LoadRegTypeLib(LIBID_VISTRELLib, 1, 0, 0x409, &lib), TYPE_E_LIBNOTREGISTERED);
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // The registered version is 1.0, and a request for 2.0 is not met by it.
    EXPECT_EQ(LoadRegTypeLib(LIBID_VISTRELLib, 2, 0, 0x409, &lib), TYPE_E_LIBNOTREGISTERED);
    ASSERT_EQ(LoadRegTypeLib(LIBID_VISTRELLib, 1, 0, 0x409, &lib), S_OK);
    EXPECT_EQ(lib->GetTypeInfoCount(), 3u);
    BSTR name = nullptr;
    // Index -1 asks for the name of the library itself, not of one of its types.
    ASSERT_EQ(lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(name), u"VISTRELLib");
    SysFreeString(name);

    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_DVistrel, &info), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_EQ(attr->cVars, 32);
    EXPECT_EQ(attr->cFuncs, 1);
    info->ReleaseTypeAttr(attr);
    // The type library and the dispatch map describe the same properties in two places, so they
    // are compared entry by entry: id, type, and read-only exactly where the map has no put
    // function. A property changed in one place only fails here.
    for (UINT i = 0; i < 32; ++i) {
        VARDESC* var = nullptr;
        ASSERT_EQ(info->GetVarDesc(i, &var), S_OK);
        const DispatchEntry& e = CVistrelCtrl::dispatchMap.Entries[i];
        EXPECT_EQ(var->memid, e.Id);
        EXPECT_EQ(var->elemdescVar.tdesc.vt, e.Type);
        EXPECT_EQ((var->wVarFlags & VARFLAG_FREADONLY) != 0, e.Put == nullptr) << e.Name;
        info->ReleaseVarDesc(var);
    }
    FUNCDESC* func = nullptr;
    ASSERT_EQ(info->GetFuncDesc(0, &func), S_OK);
    EXPECT_EQ(func->memid, DISPID_ABOUTBOX);
    info->ReleaseFuncDesc(func);
    info->Release();
    lib->Release();
    ASSERT_EQ(DllUnregisterServer(), S_OK);
}

TEST(Factories, HandOutOnlyTheModulesClassesAndFollowObjectsAndLocks) {
    // A non-null start value shows that the failing call really clears the pointer.
    void* p = reinterpret_cast<void*>(1);
    const CLSID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    EXPECT_EQ(DllGetClassObject(other, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(DllGetClassObject(CLSID_Vistrel, IID_IDispatch, &p), E_NOINTERFACE);

    // The counts checked below mean something only from zero, so an object leaked by an earlier
    // test in this process stops the test here.
    ASSERT_EQ(DllCanUnloadNow(), S_OK);
    IClassFactory* factory = Factory(CLSID_Vistrel);
    ASSERT_NE(factory, nullptr);
    // Any non-null outer object asks for aggregation; the factory itself serves as one.
    IUnknown* outer = factory;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
    IDispatch* first = nullptr;
    IDispatch* second = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_DVistrel, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_NE(first, second) << "every instance is new";
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    first->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    second->Release();
    // The factory is still held at this point, so a factory reference alone does not keep the
    // module loaded. Two objects were counted, and the answer changed only with the second
    // release.
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    // A server lock keeps the module loaded with no object alive.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    factory->Release();
}

TEST(Factories, ThePropertyPageCanBeCreatedButTheControlNamesNoPages) {
    IClassFactory* factory = Factory(CLSID_VistrelPropPage);
    ASSERT_NE(factory, nullptr);
    IUnknown* page = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&page)), S_OK);
    factory->Release();
    // The pointer is first taken down to CCmdTarget, then checked at run time against the page
    // class. This gives a null pointer, not a bad one, if the factory made something else.
    auto* ppg = dynamic_cast<CVistrelPropPage*>(static_cast<CCmdTarget*>(page));
    ASSERT_NE(ppg, nullptr);
    CLSID clsid{};
    EXPECT_EQ(ppg->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_VistrelPropPage);
    EXPECT_EQ(ppg->GetCaption(), " ");
    ASSERT_NE(ppg->GetTemplate(), nullptr);
    EXPECT_EQ(ppg->GetTemplate()->Width, 250);
    EXPECT_EQ(ppg->GetTemplate()->Height, 62);
    EXPECT_EQ(ppg->GetTemplate()->ItemCount, 0u);
    EXPECT_TRUE(ppg->GetTemplate()->Child);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    page->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    IClassFactory* ctlFactory = Factory(CLSID_Vistrel);
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(ctlFactory->CreateInstance(nullptr, IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)),
              S_OK);
    ctlFactory->Release();
    // The list starts with a false count and pointer, so a GetPages that succeeds without filling
    // it in would be caught.
    CAUUID list{7, reinterpret_cast<GUID*>(1)};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    EXPECT_EQ(list.cElems, 0u);
    EXPECT_EQ(list.pElems, nullptr);
    pages->Release();
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ControlFramework : public fixtures::ControlTest {};

TEST_F(ControlFramework, ReportsItsClassTypeNameMiscStatusAndTypeInformation) {
    CLSID clsid{};
    EXPECT_EQ(Ctl().GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Vistrel);
    BSTR name = nullptr;
    ASSERT_EQ(Ctl().GetUserType(USERCLASSTYPE_FULL, &name), S_OK);
    EXPECT_EQ(std::u16string(name), u"Vistrel Control");
    SysFreeString(name);
    DWORD status = 0;
    EXPECT_EQ(Ctl().GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 0x20191u);
    UINT count = 0;
    EXPECT_EQ(Dispatch()->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);

    // The calls above work without registration, but the type information comes from the
    // registered library, so the registry is set up only now.
    ScopedRegistry scoped;
    ASSERT_EQ(DllRegisterServer(), S_OK);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(Dispatch()->GetTypeInfo(0, 0x409, &info), S_OK);
    BSTR typeName = nullptr;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(typeName), u"_DVistrel");
    SysFreeString(typeName);
    info->Release();
    // One type information is reported, so 0 is the only valid index.
    EXPECT_EQ(Dispatch()->GetTypeInfo(1, 0x409, &info), DISP_E_BADINDEX);
    // The library is in English only; callers of the user's default or another locale get it.
    for (LCID lcid : {LCID{0x400}, LCID{0x407}, LCID{0}}) {
        // The cache is unlocked before each request, so that a library held from the previous
        // locale does not answer for this one.
        AfxGetModuleState()->m_typeLibCache.Unlock();
        // Cleared so that a failed call leaves nothing for the Release below; the EXPECT does not
        // stop the loop.
        info = nullptr;
        EXPECT_EQ(Dispatch()->GetTypeInfo(0, lcid, &info), S_OK) << lcid;
        if (info) info->Release();
    }
    AfxGetModuleState()->m_typeLibCache.Unlock();
}

}  // namespace
}  // namespace vistrel
