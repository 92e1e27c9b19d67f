/*
 * Opens a shared library with every symbol resolved at once and kept local, and remembers the
 * first failure, whether from opening or from a lookup.
 */
#include "platform/LoadedLibrary.h"

#include <dlfcn.h>

LoadedLibrary::LoadedLibrary(const char* soname)
{
    m_handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = ::dlerror();
        m_failure = why ? why : soname;
    }
}

void* LoadedLibrary::symbol(const char* name)
{
    if (!m_handle)
        return nullptr;
    void* found = ::dlsym(m_handle, name);
    if (!found && m_failure.empty())
        m_failure = std::string("missing ") + name;
    return found;
}
