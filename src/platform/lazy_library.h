#pragma once
// A shared library opened by the first call into it, not linked: a start that never
// calls it never loads it. Each function the program calls is defined once, with the
// signature its header declares, and forwards to the library's own, found once:
//   WVN_FORWARD(g_lib, int, name, (int a), (a))
// Only for the .cpp files that define such forwarders.
#include <QtGlobal>

#include <dlfcn.h>

#include <mutex>

struct LazyLibrary {
    constexpr explicit LazyLibrary(const char *name)
        : soname(name)
    {
    }
    const char *soname;
    std::once_flag once;
    void *handle = nullptr;

    // null when the library cannot be opened
    void *open()
    {
        std::call_once(once, [this] { handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL); });
        return handle;
    }
};

// The library's function of that name; a missing one ends the process.
template <typename Fn>
Fn lazyResolve(LazyLibrary &lib, const char *name)
{
    void *h = lib.open();
    void *sym = h ? dlsym(h, name) : nullptr;
    if (!sym)
        qFatal("cannot load %s from %s", name, lib.soname);
    return reinterpret_cast<Fn>(sym);
}

// A mismatch with the header's declaration does not compile.
#define WVN_FORWARD(lib, ret, name, params, args)                                                                     \
    extern "C" ret name params                                                                                        \
    {                                                                                                                  \
        static const auto real = lazyResolve<decltype(&::name)>(lib, #name);                                            \
        return real args;                                                                                              \
    }
