/*
 * Attaches the shell's autocompletion to an edit field and feeds it the stored recent layouts
 * through a COM string enumerator. The enumerator holds a snapshot of the list and a position in
 * it; Reset loads a new snapshot, Next hands out copies and Clone duplicates both.
 * OfferRecentLayouts creates the two objects, joins them with Init and then gives up its own
 * references.
 */
#include "win/recent_list.h"

#include <objbase.h>
#include <shldisp.h>
#include <shlguid.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "win/win_settings.h"
#include "win/win_text.h"

namespace nahtstein::win {

namespace {

// The strings the autocompletion enumerates, read again at every Reset, which it calls
// before each completion.
class RecentEnum final : public IEnumString {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumString)) {
      *object = static_cast<IEnumString*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, LPOLESTR* strings, ULONG* fetched) override {
    if (!strings) return E_POINTER;
    ULONG n = 0;
    for (; n < count && next_ < items_.size(); ++n, ++next_) {
      const std::wstring& item = items_[next_];
      // The caller frees each string with CoTaskMemFree, so it must come from the COM allocator.
      auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((item.size() + 1) * sizeof(wchar_t)));
      if (!copy) break;
      item.copy(copy, item.size());
      copy[item.size()] = L'\0';
      strings[n] = copy;
    }
    if (fetched) *fetched = n;
    // A short delivery is S_FALSE: asked for 10 with 3 left, it hands out 3.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    next_ = std::min<size_t>(items_.size(), next_ + count);
    return next_ < items_.size() ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    items_.clear();
    for (const std::string& path : RecentLayouts()) items_.push_back(Wide(path));
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumString** copy) override {
    if (!copy) return E_POINTER;
    auto* other = new RecentEnum;
    other->items_ = items_;
    other->next_ = next_;
    *copy = other;
    return S_OK;
  }

 private:
  // Private, so that the object can end only through Release.
  ~RecentEnum() = default;
  // Starts at one, the reference of whoever called new.
  std::atomic<ULONG> references_{1};
  std::vector<std::wstring> items_;
  size_t next_ = 0;
};

}  // namespace

bool OfferRecentLayouts(HWND edit) {
  IAutoComplete2* complete = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AutoComplete, nullptr, CLSCTX_INPROC_SERVER, IID_IAutoComplete2,
                              reinterpret_cast<void**>(&complete))))
    return false;
  auto* source = new RecentEnum;
  // A new enumerator is empty until its first Reset.
  source->Reset();
  const bool ok = SUCCEEDED(complete->Init(edit, source, nullptr, nullptr));
  if (ok) complete->SetOptions(ACO_AUTOSUGGEST | ACO_UPDOWNKEYDROPSLIST);
  // The field keeps the completion alive for as long as it exists.
  source->Release();
  complete->Release();
  return ok;
}

}  // namespace nahtstein::win
