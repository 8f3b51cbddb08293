// Control fixtures: a CVistrelCtrl made through the module's class factory and driven
// through its dispatch interface, with the scoped registry and dialog hook the module tests
// install.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/vistrel_ctrl.h"
#include "platform/dialog.h"
#include "platform/dispatch_driver.h"
#include "platform/registry.h"

namespace vistrel {
namespace fixtures {

// A control created the way a host creates it; tests read the engine state through Ctl()
// since the control object is the engine context.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CVistrelCtrl& Ctl() const { return *ctl_; }
    // Lets the control go before the test ends (the last reference).
    void ReleaseControl();
    const CDispatchDriver& Driver() const { return driver_; }
    IDispatch* Dispatch() const { return dispatch_; }

    LONG Get(const std::string& name) const;
    HRESULT Put(const std::string& name, LONG value) const { return driver_.PutLong(name, value); }
    HRESULT PutText(const std::string& name, const std::string& text) const { return driver_.PutString(name, text); }
    std::string GetText(const std::string& name) const;
    // Writes an address property (VT_I8).
    HRESULT PutAddress(const std::string& name, const void* address) const;
    LONGLONG GetAddress(const std::string& name) const;
    // The live area error word (ErrorStatus shows a copy only after Start).
    uint32_t LiveError(int area) const { return ctl_->Status.AreaErrorWord[area]; }
    // The elements of a VT_ARRAY result property.
    std::vector<uint8_t> GetBytes(const std::string& name) const;
    std::vector<LONG> GetLongs(const std::string& name) const;
    // Loads a BMP file, runs Start under the CodeKind and returns the decoded bytes ("" when
    // nothing was decoded); records gets the result records (InfDataV).
    std::string DecodeBmp(const std::string& bmp, LONG codeKind, std::vector<LONG>& records) const;

private:
    IDispatch* dispatch_ = nullptr;
    CVistrelCtrl* ctl_ = nullptr;
    CDispatchDriver driver_;
};

// Makes the module use a fresh in-memory registry for the scope.
class ScopedRegistry {
public:
    ScopedRegistry() : previous_(AfxSetRegistry(&registry_)) {}
    ~ScopedRegistry() { AfxSetRegistry(previous_); }
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;
    CRegistry& Get() { return registry_; }

private:
    CRegistry registry_;
    CRegistry* previous_;
};

// Plays the user of every modal dialog for the scope.
class ScopedDialogHook {
public:
    explicit ScopedDialogHook(std::function<void(CDialog&)> hook) { AfxSetDialogHook(std::move(hook)); }
    ~ScopedDialogHook() { AfxSetDialogHook(nullptr); }
    ScopedDialogHook(const ScopedDialogHook&) = delete;
    ScopedDialogHook& operator=(const ScopedDialogHook&) = delete;
};

}  // namespace fixtures
}  // namespace vistrel
