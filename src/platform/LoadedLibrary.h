#pragma once

#include <string>

// A shared library opened at run time by its soname, and the functions looked up in it.
// The handle is never closed: the libraries opened this way stay for the life of the process.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const char* soname);

    bool isOpen() const { return m_handle != nullptr; }
    // What the loader said when the library could not be opened.
    const std::string& failure() const { return m_failure; }

    // The function `name` (searched in the library and the libraries it depends on), or nullptr.
    // Every lookup that fails is remembered in `failure`.
    template <typename Function>
    bool find(Function*& function, const char* name)
    {
        function = reinterpret_cast<Function*>(symbol(name));
        return function != nullptr;
    }

private:
    void* symbol(const char* name);

    void* m_handle = nullptr;
    std::string m_failure;
};
