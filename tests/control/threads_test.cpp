// Controls on several threads at once, as a host with a worker pool runs them: each thread
// creates its own control through the shared class factory and decodes the QR images of the
// real-image corpus over and over; every result equals that of a single-threaded run, and the
// module's count of live objects and locks comes back to zero.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/vistrel_guids.h"
#include "platform/class_factory.h"
#include "platform/dialog.h"
#include "platform/dispatch_driver.h"
#include "platform/module_exports.h"
#include "platform/safearray.h"
#include "platform/registry.h"
#include "tests/support/control_fixtures.h"

namespace vistrel {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 2;

struct Image {
    std::string Path;
    LONG CodeKind;
};

// The corpus QR Code (CodeKind 1) and Micro QR (CodeKind 2) images.
std::vector<Image> CorpusQrImages() {
    const std::filesystem::path corpus = std::filesystem::path(VISTREL_SOURCE_DIR) / ".." / "shared" / "corpus";
    std::ifstream manifest(corpus / "manifest.tsv");
    std::vector<Image> images;
    std::string line;
    std::getline(manifest, line);  // header
    while (std::getline(manifest, line)) {
        std::istringstream row(line);
        std::string folder, stem, symbology;
        std::getline(row, folder, '\t');
        std::getline(row, stem, '\t');
        std::getline(row, symbology, '\t');
        if (symbology == "qr" || symbology == "microqr")
            images.push_back({(corpus / folder / (stem + ".bmp")).string(), symbology == "qr" ? 1 : 2});
    }
    return images;
}

template <class T> std::vector<T> Elements(const VARIANT& v) {
    std::vector<T> out;
    void* data = nullptr;
    if (!(v.vt & VT_ARRAY) || !v.parray || FAILED(SafeArrayAccessData(v.parray, &data))) return out;
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(v.parray, 1, &lo);
    SafeArrayGetUBound(v.parray, 1, &hi);
    out.assign(static_cast<T*>(data), static_cast<T*>(data) + (hi - lo + 1));
    SafeArrayUnaccessData(v.parray);
    return out;
}

// Everything a host reads after one decode, as one text: the dispatch results, the status
// words, the records and the data bytes.
std::string Decode(IClassFactory* factory, const Image& image) {
    IDispatch* control = nullptr;
    if (FAILED(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&control)))) return "create";
    const CDispatchDriver driver(control);
    std::ostringstream out;
    out << driver.PutLong("CodeKind", image.CodeKind) << driver.PutString("LoadBMPFile", image.Path)
        << driver.PutLong("Start", 0);
    LONG status = -1, error = -1;
    out << driver.GetLong("Status", &status) << driver.GetLong("ErrorStatus", &error) << " " << status << " "
        << error << ":";
    VARIANT v;
    out << driver.GetProperty("InfDataV", &v);
    for (LONG f : Elements<LONG>(v)) out << " " << f;
    VariantClear(&v);
    out << driver.GetProperty("DecDataV", &v) << ":";
    const std::vector<uint8_t> bytes = Elements<uint8_t>(v);
    out << std::string(bytes.begin(), bytes.end());
    VariantClear(&v);
    control->Release();
    return out.str();
}

IClassFactory* ControlFactory() {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(DllGetClassObject(CLSID_Vistrel, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    return factory;
}

TEST(ControlThreads, EightThreadsReadTheCorpusQrImagesAsOneThreadDoes) {
    const std::vector<Image> images = CorpusQrImages();
    if (images.empty()) GTEST_SKIP() << "no corpus";

    IClassFactory* factory = ControlFactory();
    ASSERT_NE(factory, nullptr);
    std::vector<std::string> expected;
    int read = 0;
    for (const Image& image : images) {
        expected.push_back(Decode(factory, image));
        read += expected.back().compare(0, 8, "00000 1 ") == 0;
    }
    factory->Release();
    EXPECT_GT(read, static_cast<int>(images.size()) / 2) << "most corpus QR images read";
    ASSERT_EQ(DllCanUnloadNow(), S_OK);

    // Each thread takes the factory from the module itself, holds a server lock while it
    // works, and starts at its own place in the list so that different images overlap.
    std::vector<std::vector<std::string>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            IClassFactory* own = nullptr;
            if (FAILED(DllGetClassObject(CLSID_Vistrel, IID_IClassFactory, reinterpret_cast<void**>(&own)))) return;
            own->LockServer(TRUE);
            results[t].assign(images.size(), "");
            for (int round = 0; round < kRounds; ++round)
                for (size_t k = 0; k < images.size(); ++k) {
                    const size_t i = (k + static_cast<size_t>(t) * images.size() / kThreads) % images.size();
                    const std::string r = Decode(own, images[i]);
                    if (round == 0 || r != results[t][i]) results[t][i] += r;
                    DllCanUnloadNow();  // a host may ask at any time
                }
            own->LockServer(FALSE);
            own->Release();
        });
    for (std::thread& th : threads) th.join();

    for (int t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < images.size(); ++i)
            EXPECT_EQ(results[t][i], expected[i]) << "thread " << t << ": " << images[i].Path;
    EXPECT_EQ(DllCanUnloadNow(), S_OK) << "every object and lock counted out";
}

// The module-wide registry override and dialog hook switched while controls on other threads
// look up their type library and show their About box: every call sees one whole registry
// and one whole hook.
TEST(ControlThreads, RegistryAndDialogHookSwitchWhileControlsRun) {
    CRegistry registries[2];
    for (CRegistry& r : registries) {
        AfxSetRegistry(&r);
        ASSERT_EQ(DllRegisterServer(), S_OK);
    }
    std::atomic<int> shown[2] = {{0}, {0}};
    auto hook = [&](int k) {
        return [&, k](CDialog& dlg) {
            ++shown[k];
            dlg.EndDialog(IDOK);
        };
    };
    fixtures::ScopedDialogHook scoped(hook(0));
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            IClassFactory* factory = ControlFactory();
            if (!factory) return;
            while (!done) {
                IDispatch* control = nullptr;
                if (FAILED(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&control)))) {
                    ++failures;
                    continue;
                }
                ITypeInfo* info = nullptr;
                if (FAILED(control->GetTypeInfo(0, 0x409, &info)) || !info)
                    ++failures;
                else
                    info->Release();
                const CDispatchDriver driver(control);
                DISPID about = 0;
                if (FAILED(driver.GetIDOfName("AboutBox", &about)) || FAILED(driver.Invoke0(about))) ++failures;
                control->Release();
            }
            factory->Release();
        });
    // Switch until the threads have shown a good number of About boxes (a bound keeps a
    // control that never shows one from holding the test).
    for (int round = 0; round < 400 || (shown[0] + shown[1] < 200 && failures == 0 && round < 1000000); ++round) {
        AfxSetRegistry(&registries[round % 2]);
        AfxSetDialogHook(hook(round % 2));
        std::this_thread::yield();
    }
    done = true;
    for (std::thread& th : threads) th.join();
    AfxSetRegistry(nullptr);
    EXPECT_EQ(failures, 0);
    EXPECT_GE(shown[0] + shown[1], 200);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace vistrel
