#include "platform/shared_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// clang names AddressSanitizer by __has_feature, gcc by __SANITIZE_ADDRESS__.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REGDISC_HAS_ASAN 1
#endif
#endif
#ifndef REGDISC_HAS_ASAN
#define REGDISC_HAS_ASAN 0
#endif

namespace regdisc {

SharedLibrary::SharedLibrary(const std::string &fileName) : fileName_(fileName)
{
#ifdef _WIN32
    handle_ = reinterpret_cast<void *>(LoadLibraryA(fileName.c_str()));
#else
    // The library's own references are bound first to itself and what it needs: a symbol
    // of the same name that the program already has (QuaZip's copy of minizip beside the
    // XLSX writer's minizip) is then never taken for the library's. The sanitizers cannot
    // run such a library; their builds link nothing of the kind.
#if defined(RTLD_DEEPBIND) && !defined(__SANITIZE_ADDRESS__) && !REGDISC_HAS_ASAN
    handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
#else
    handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
#endif
}

void *SharedLibrary::symbol(const char *name) const
{
    if (!handle_)
        return nullptr;
#ifdef _WIN32
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

}  // namespace regdisc
