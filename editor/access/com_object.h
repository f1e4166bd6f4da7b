#pragma once
// The reference count of the access layer's single-interface COM objects, written once: an
// object starts held by its maker (one reference) and deletes itself with its last Release.
#include "platform/windows_api.h"

#include <initializer_list>

template <class Interface>
class TComObject : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&FRefs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG refs = InterlockedDecrement(&FRefs);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }

 protected:
  TComObject() = default;
  virtual ~TComObject() = default;
  // QueryInterface for an object that is Interface and nothing else: itself for the
  // identifiers in Ids, E_NOINTERFACE for any other.
  HRESULT Answer(REFIID riid, void** ppv, std::initializer_list<IID> Ids) {
    if (ppv == nullptr) return E_POINTER;
    for (const IID& id : Ids)
      if (riid == id) {
        *ppv = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
      }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }

 private:
  LONG FRefs = 1;
};
