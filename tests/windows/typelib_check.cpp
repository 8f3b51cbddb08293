// Checks the type library embedded in the DLL against the control's own description of its
// interface: the library's attributes, every type, and every member of the dispatch
// interface with its name, DISPID, type and whether it can be written, as the dispatch map
// has them. Run under Windows (Wine) with the DLL's path:
//   typelib_check vistrel.dll
// Prints one line per failed check and "N passed, N failed"; exits 1 when a check failed.
#include <cstdio>
#include <string>

#include "control/vistrel_ctrl.h"
#include "control/vistrel_typelib.h"
#include "platform/codepage.h"

namespace {

// Changed only by Check, which lets the run go on after a failure; main reports both and derives
// the exit code from g_failed.
int g_passed = 0;
int g_failed = 0;

void Check(bool ok, const std::string& what) {
    if (ok) {
        ++g_passed;
    } else {
        ++g_failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

// Takes ownership of the BSTR and frees it, so callers can pass a fresh GetDocumentation result
// and must not use it again. A null string gives empty text; one that cannot be converted gives
// "?", so a comparison with the real name fails.
std::string Text(BSTR s) {
    std::string out;
    if (s && !OleTextToAnsi(s, SysStringLen(s), &out)) out = "?";
    SysFreeString(s);
    return out;
}

// The length is tested first because the subtraction would wrap around for a tail longer than s.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Looks up each library member in the map by DISPID. That direction alone would not notice a map
// entry absent from the library, which is why the counts are compared first.
void CheckMembers(ITypeInfo* info, const TYPEATTR& attr, const DispatchMap& map, const std::string& type) {
    size_t methods = 0;
    // An entry with a Call function is a method, any other a property. A map of 10 entries with 2
    // methods must give 2 functions and 8 variables.
    for (size_t i = 0; i < map.Count; ++i) methods += map.Entries[i].Call ? 1 : 0;
    Check(attr.cFuncs == methods, type + ": one function per method of the dispatch map");
    Check(attr.cVars == map.Count - methods, type + ": one variable per property of the dispatch map");
    for (UINT i = 0; i < attr.cVars; ++i) {
        VARDESC* var = nullptr;
        if (FAILED(info->GetVarDesc(i, &var))) {
            Check(false, type + ": variable " + std::to_string(i) + " is readable");
            // Nothing was obtained for this index, so there is nothing to release.
            continue;
        }
        BSTR name = nullptr;
        info->GetDocumentation(var->memid, &name, nullptr, nullptr, nullptr);
        const std::string varName = Text(name);
        // The lookup may find nothing; the check below then fails, and the type and read-only
        // checks, which need the entry, are skipped.
        const DispatchEntry* e = map.Find(var->memid);
        const std::string what = type + "." + varName + " (DISPID " + std::to_string(var->memid) + ")";
        Check(e && !e->Call && varName == e->Name, what + " is a property of that name in the dispatch map");
        if (e) {
            Check(var->elemdescVar.tdesc.vt == e->Type, what + " has the dispatch map's type");
            // The library marks a read-only property with a flag, the map by a null Put; the two
            // must agree in both directions.
            const bool readOnly = (var->wVarFlags & VARFLAG_FREADONLY) != 0;
            Check(readOnly == (e->Put == nullptr), what + " is read-only exactly when it has no put function");
        }
        // The descriptor belongs to the type info and must go back to it; var->memid is not used
        // after this.
        info->ReleaseVarDesc(var);
    }
    for (UINT i = 0; i < attr.cFuncs; ++i) {
        FUNCDESC* func = nullptr;
        if (FAILED(info->GetFuncDesc(i, &func))) {
            Check(false, type + ": function " + std::to_string(i) + " is readable");
            continue;
        }
        BSTR name = nullptr;
        info->GetDocumentation(func->memid, &name, nullptr, nullptr, nullptr);
        const std::string funcName = Text(name);
        const DispatchEntry* e = map.Find(func->memid);
        // The null test comes first, so an unknown DISPID is reported as a failed check instead of
        // being dereferenced.
        Check(e && e->Call && funcName == e->Name && func->invkind == INVOKE_FUNC && func->cParams == 0,
              type + "." + funcName + " is a method without arguments of that name and DISPID in the dispatch map");
        info->ReleaseFuncDesc(func);
    }
}

// Finds the type by GUID, so the order of types in the library does not matter. The name, help
// string, kind and flags are compared for all types, members or interfaces only for the kinds that
// have them.
void CheckType(ITypeLib* lib, const TypeInfoDescriptor& t) {
    ITypeInfo* info = nullptr;
    if (FAILED(lib->GetTypeInfoOfGuid(*t.Guid, &info))) {
        Check(false, std::string(t.Name) + " is in the library by its GUID");
        return;
    }
    BSTR name = nullptr, doc = nullptr;
    // MEMBERID_NIL asks for the documentation of the type itself, not of a member.
    info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr);
    Check(Text(name) == t.Name, std::string(t.Name) + ": the name");
    // A descriptor without a help string matches a missing one in the library, as Text turns null
    // into empty text.
    Check(Text(doc) == (t.HelpString ? t.HelpString : ""), std::string(t.Name) + ": the help string");
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&attr))) {
        Check(attr->typekind == t.Kind, std::string(t.Name) + ": the kind");
        Check(attr->wTypeFlags == t.Flags, std::string(t.Name) + ": the flags");
        if (t.Kind == TKIND_DISPATCH) {
            // A dispatch type with no member map is still checked: against this empty map it must
            // have no functions and no variables.
            static constexpr DispatchMap kNoMembers = {nullptr, 0};
            CheckMembers(info, *attr, t.Members ? *t.Members : kNoMembers, t.Name);
        }
        if (t.Kind == TKIND_COCLASS) {
            Check(attr->cImplTypes == t.InterfaceCount, std::string(t.Name) + ": the number of interfaces");
            // Bounded by both counts, so a wrong number of interfaces, already reported above,
            // cannot index past the descriptor's array.
            for (UINT i = 0; i < attr->cImplTypes && i < t.InterfaceCount; ++i) {
                HREFTYPE ref;
                ITypeInfo* impl = nullptr;
                TYPEATTR* implAttr = nullptr;
                // An implemented interface is reached in steps: index to reference, reference to
                // type info, type info to attributes. The && chain stops at the first failure and
                // leaves the later pointers null.
                const bool found = SUCCEEDED(info->GetRefTypeOfImplType(i, &ref)) &&
                                   SUCCEEDED(info->GetRefTypeInfo(ref, &impl)) && SUCCEEDED(impl->GetTypeAttr(&implAttr));
                Check(found && implAttr->guid == *t.Interfaces[i],
                      std::string(t.Name) + ": interface " + std::to_string(i));
                // The attributes go back before the type info they came from is released.
                if (implAttr) impl->ReleaseTypeAttr(implAttr);
                if (impl) impl->Release();
            }
        }
        info->ReleaseTypeAttr(attr);
    }
    info->Release();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: typelib_check DLL\n");
        return 2;
    }
    // A null path is reported below as E_OUTOFMEMORY, without trying to load anything.
    BSTR path = AnsiToBstr(argv[1]);
    ITypeLib* lib = nullptr;
    // REGKIND_NONE loads the library without registering it, so the check leaves the registry as
    // it was.
    const HRESULT hr = path ? LoadTypeLibEx(path, REGKIND_NONE, &lib) : E_OUTOFMEMORY;
    SysFreeString(path);
    Check(SUCCEEDED(hr), std::string("the type library of ") + argv[1] + " loads");
    if (lib) {
        const TypeLibDescriptor& d = kVistrelTypeLib;
        TLIBATTR* attr = nullptr;
        if (SUCCEEDED(lib->GetLibAttr(&attr))) {
            Check(attr->guid == *d.LibId, "the LIBID");
            Check(attr->wMajorVerNum == d.MajorVersion && attr->wMinorVerNum == d.MinorVersion, "the version");
            Check(attr->lcid == d.Lcid, "the locale");
            // The expected kind follows the bitness of this program, so it has to be built for the
            // same one as the DLL.
            Check(attr->syskind == (sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32), "the system kind of this bitness");
            lib->ReleaseTLibAttr(attr);
        }
        BSTR name = nullptr, doc = nullptr, helpFile = nullptr;
        // Index -1 stands for the library itself rather than one of its types.
        lib->GetDocumentation(-1, &name, &doc, nullptr, &helpFile);
        Check(Text(name) == d.Name, "the library's name");
        Check(Text(doc) == d.HelpString, "the library's help string");
        // Only the end is compared, so a directory in front of the file name is accepted.
        Check(EndsWith(Text(helpFile), d.HelpFile), "the help file");
        // The loop below visits the descriptor's types only; a type that the library has in excess
        // shows up in this count.
        Check(lib->GetTypeInfoCount() == d.TypeCount, "the number of types");
        for (size_t i = 0; i < d.TypeCount; ++i) CheckType(lib, d.Types[i]);
        lib->Release();
    }
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
